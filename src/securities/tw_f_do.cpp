// The deposit report dialog: its lists are read once at start, its choices stay as the user left them.
#include "securities/tw_f_do.h"
#include "platform/text/clock.h"

#include "platform/text/clock.h"
#include "securities/deposits.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Collects the user's choices for a deposit report and hands them over as one DepositReportChoice.
// FormCreate sets the starting values and fills the two tick lists, and must run before the dialog
// is shown for the lists to have items. Button1Click ends the dialog with Ok after checking that a
// report part is ticked, Button2Click ends it with No. The caller then reads choice(), which takes
// the values from the controls themselves, so they remain for the next run.
QStringList ticked(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            items.append(list->item(i)->text());
    return items;
}

void fill(QListWidget* list, const QStringList& items)
{
    list->clear();
    for (const QString& text : items) {
        // The list passed as parent owns the item, and clear() above deletes the items of an
        // earlier fill.
        auto* item = new QListWidgetItem(text, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The check box is drawn only once the item has a check state, so it is set explicitly,
        // and ticked() finds nothing until the user ticks.
        item->setCheckState(Qt::Unchecked);
    }
}

QGroupBox* framed(const QString& title, QWidget* inside)
{
    // The box has no parent yet; it gets one when the layout it is added to belongs to the dialog.
    auto* box = new QGroupBox(title);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(inside);
    return box;
}

} // namespace

Tw_f_do::Tw_f_do(ui::Workstation& ws) : Window(ws, QStringLiteral("w_f_do"), QStringLiteral("Отчет по сделкам"))
{
    // The customize hint drops the default title-bar buttons and the title hint brings back the
    // caption alone.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QStringLiteral("состояние"), securities::depositStageItems());
    rg2 = make<ui::RadioGroup>(QStringLiteral("rg2"), QStringLiteral("календарный период"),
                               securities::depositPeriodItems());
    dtp1 = make<QDateEdit>(QStringLiteral("dtp1"));
    dtp2 = make<QDateEdit>(QStringLiteral("dtp2"));
    for (QDateEdit* d : {dtp1, dtp2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    clb2 = make<QListWidget>(QStringLiteral("clb2"));
    clb3 = make<QListWidget>(QStringLiteral("clb3"));
    cb1 = make<QCheckBox>(QStringLiteral("cb1"), QStringLiteral("сделки"));
    cb2 = make<QCheckBox>(QStringLiteral("cb2"), QStringLiteral("банки"));
    cb3 = make<QCheckBox>(QStringLiteral("cb3"), QStringLiteral("типы"));
    cb4 = make<QCheckBox>(QStringLiteral("cb4"), QStringLiteral("типы-банки"));
    // With one part ticked from the start, Button1Click accepts the dialog as first opened.
    cb1->setChecked(true);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Сформировать"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));

    auto* period = new QVBoxLayout;
    period->addWidget(rg2);
    auto* dates = new QHBoxLayout;
    dates->addWidget(dtp1);
    dates->addWidget(dtp2);
    period->addLayout(dates);
    auto* choices = new QHBoxLayout;
    choices->addWidget(rg1);
    choices->addLayout(period);
    auto* lists = new QHBoxLayout;
    lists->addWidget(framed(QStringLiteral("типы сделок"), clb2));
    lists->addWidget(framed(QStringLiteral("банки"), clb3));
    auto* parts = new QHBoxLayout;
    for (QCheckBox* box : {cb1, cb2, cb3, cb4})
        parts->addWidget(box);
    parts->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* main = new QVBoxLayout(this);
    main->addLayout(choices);
    // The stretch of 1 gives spare height to the two lists, the part that grows with the data.
    main->addLayout(lists, 1);
    main->addLayout(parts);
    main->addLayout(buttons);
    resize(640, 520);

    on(Button1, &QPushButton::clicked, &Tw_f_do::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_f_do::Button2Click);
}

void Tw_f_do::FormCreate()
{
    // Indexes count from 0, so 4 is the fifth stage item and 0 the first period.
    rg1->setItemIndex(4);
    rg2->setItemIndex(0);
    // The starting range ends today: on 31 March it runs from 1 March to 31 March.
    dtp1->setDate(text::today().addDays(-30));
    dtp2->setDate(text::today());
    const securities::DepositLists lists = securities::readDepositLists(ws.state.db_path);
    // The numbering crosses over: clb3 holds banks and clb2 types, while check box cb2 stands for
    // banks and cb3 for types.
    fill(clb3, lists.banks);
    fill(clb2, lists.types);
    if (!lists.missing.isEmpty())
        dialogs().message(lists.missing, ui::MessageKind::Error);
}

void Tw_f_do::Button1Click()
{
    // A report with no part would have nothing to write, so the dialog stays open after the
    // message. Ticked types, banks and dates are not checked here.
    if (!cb1->isChecked() && !cb2->isChecked() && !cb3->isChecked() && !cb4->isChecked()) {
        dialogs().message(QStringLiteral("Не указан вид отчета"));
        return;
    }
    setModalResult(ui::ModalResult::Ok);
}

void Tw_f_do::Button2Click()
{
    setModalResult(ui::ModalResult::No);
}

securities::DepositReportChoice Tw_f_do::choice() const
{
    securities::DepositReportChoice c;
    c.stage = rg1->itemIndex();
    c.period = rg2->itemIndex();
    c.from = dtp1->date();
    c.to = dtp2->date();
    // With nothing ticked the list is empty, not filled with the whole set of types; the same
    // holds for banks.
    c.types = ticked(clb2);
    c.banks = ticked(clb3);
    c.deals = cb1->isChecked();
    c.byBank = cb2->isChecked();
    c.byType = cb3->isChecked();
    c.byTypeAndBank = cb4->isChecked();
    return c;
}
