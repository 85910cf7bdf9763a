// The report-kind dialog of the bill appendices.
#include "securities/tw_f_o.h"
#include "platform/text/clock.h"

#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Asks which bill report to make and for which date, and ends with Ok or No for the caller to read
// the controls. The position of a text in this list is its meaning: rg1Click and Button3Click test
// the item numbers 0 to 5, so a kind inserted or moved here requires changing both. Choosing a
// kind shows or hides the date and Panel2, and the first showing picks item 0 if nothing is
// chosen.
QStringList reportKinds()
{
    return {QStringLiteral("Приложение 1 (векселя на дату)"),
            QStringLiteral("Приложение 2 (погашение за месяц)"),
            QStringLiteral("Приложение 3 (сделки за месяц)"),
            QStringLiteral("Приложение 4 (погашение за квартал)"),
            QStringLiteral("Приложение 5 (погашение с нач.года)"),
            QStringLiteral("начальная загрузка БД (c 11 строки)")};
}

} // namespace

Tw_f_o::Tw_f_o(ui::Workstation& ws) : Window(ws, QStringLiteral("w_f_o"), QStringLiteral("Отчеты по векселям"))
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QStringLiteral("Вид отчета"), reportKinds());
    cb1 = make<QCheckBox>(QStringLiteral("cb1"));
    cb1->setToolTip(QStringLiteral("Даты приема и снятия, ключи сортировки и групп справа от таблицы"));
    dtp1 = make<QDateEdit>(QStringLiteral("dtp1"));
    dtp2 = make<QDateEdit>(QStringLiteral("dtp2"));
    for (QDateEdit* d : {dtp1, dtp2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    Panel2 = make<QFrame>(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    Panel2->setMinimumHeight(12);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Сформировать"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Справка"));

    auto* head = new QHBoxLayout;
    head->addWidget(cb1);
    head->addStretch();
    auto* dates = new QHBoxLayout;
    dates->addWidget(dtp1);
    dates->addWidget(dtp2);
    // Panel2 takes the rest of the row beside the dates.
    dates->addWidget(Panel2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button3);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* main = new QVBoxLayout(this);
    main->addLayout(head);
    main->addWidget(rg1);
    main->addLayout(dates);
    main->addLayout(buttons);

    // This also covers an index set by FormShow, so the controls follow the kind without a
    // separate call there.
    connect(rg1, &ui::RadioGroup::changed, this, [this] { dispatch([this] { rg1Click(); }); });
    on(Button1, &QPushButton::clicked, &Tw_f_o::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_f_o::Button2Click);
    on(Button3, &QPushButton::clicked, &Tw_f_o::Button3Click);
}

void Tw_f_o::FormCreate()
{
    dtp1->setDate(text::today().addDays(-1));
    dtp2->setDate(text::today());
    // The first date still gets yesterday's value, but rg1Click never brings it back into view.
    dtp1->hide();
    // Called directly to settle the visibility before any kind is chosen: with index -1 both the
    // report date and Panel2 are hidden.
    rg1Click();
}

void Tw_f_o::FormShow()
{
    // Only a missing choice is replaced, so the kind from the previous run stays.
    if (rg1->itemIndex() < 0)
        rg1->setItemIndex(0);
}

void Tw_f_o::rg1Click()
{
    const int item = rg1->itemIndex();
    // The initial load leaves both controls as the previous kind had them: coming from item 3
    // Panel2 stays visible, coming from item 0 it stays hidden.
    if (item == 5)
        return;
    dtp2->setVisible(item >= 0);
    // Item 3 is the quarter appendix, the fourth text of reportKinds.
    Panel2->setVisible(item == 3);
}

void Tw_f_o::Button1Click()
{
    setModalResult(ui::ModalResult::Ok);
}

void Tw_f_o::Button2Click()
{
    setModalResult(ui::ModalResult::No);
}

void Tw_f_o::Button3Click()
{
    // For item 0 the help states which bills count as held on the date: accepted on or before it,
    // and removed later or not at all.
    const int item = rg1->itemIndex();
    if (item == 0)
        dialogs().message(QStringLiteral("СНЯТИЕ С УЧЕТА больше даты \"ПО\" или НЕ УКАЗАНО\n"
                                         "и ПРИЕМ НА УЧЕТ меньше/равно даты \"ПО\" "));
    else if (item >= 1 && item <= 4)
        dialogs().message(QStringLiteral("\n"));
}
