// The options dialog of the agency-contracts calendar report; the period starts 90 days before the day the
// program started.
#include "contracts/tw_agdg.h"

#include "platform/text/clock.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Gathers the report's criteria and leaves their use to the caller: four free-text fields and two
// dates stay readable through public members after the dialog ends. Button1 answers
// ModalResult::Ok and Button2 answers No, so a caller has to test for Ok here, not for the Yes
// that Tw_gpo and Tw_gpp give. FormCreate sets the starting period.
Tw_agdg::Tw_agdg(ui::Workstation& ws)
    : Window(ws, QStringLiteral("w_agdg"), QStringLiteral("Отчет по агентским договорам"))
{
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    Edit2 = make<QLineEdit>(QStringLiteral("Edit2"));
    Edit3 = make<QLineEdit>(QStringLiteral("Edit3"));
    Edit4 = make<QLineEdit>(QStringLiteral("Edit4"));
    const auto date = [this](const char* name) {
        auto* d = make<QDateEdit>(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        return d;
    };
    dtp1 = date("dtp1");
    dtp2 = date("dtp2");
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("ОК"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("ЦФО"), Edit1);
    form->addRow(QStringLiteral("ВИД ДЕЯТ."), Edit2);
    form->addRow(QStringLiteral("СТАТЬЯ"), Edit3);
    form->addRow(QStringLiteral("ПРОЕКТ"), Edit4);
    form->addRow(QStringLiteral("С"), dtp1);
    form->addRow(QStringLiteral("ПО"), dtp2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* page = new QVBoxLayout(this);
    page->addLayout(form);
    page->addLayout(buttons);
    // CustomizeWindowHint with only the title hint leaves the title bar without a close button, so
    // the mouse ends the dialog through Button1 or Button2.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    on(Button1, &QPushButton::clicked, [this] { setModalResult(ui::ModalResult::Ok); });
    on(Button2, &QPushButton::clicked, [this] { setModalResult(ui::ModalResult::No); });
}

void Tw_agdg::FormCreate()
{
    // Calendar days, not three months: a start on 31.03.2024 gives 01.01.2024. This class has no
    // FormShow that would set the dates again on a later showing.
    dtp1->setDate(text::today().addDays(-90));
    dtp2->setDate(text::today());
}
