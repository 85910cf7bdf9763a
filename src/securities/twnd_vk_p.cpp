// The dialog "ВИД ОТЧЕТА по списку документов" of the paper register.
#include "securities/twnd_vk_p.h"

#include "securities/form_parts.h"
#include "securities/paper_reports.h"
#include "ui/radio_group.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

Twnd_vk_p::Twnd_vk_p(ui::Workstation& ws)
    : Window(ws, QStringLiteral("wnd_vk_p"), QStringLiteral("ВИД ОТЧЕТА по списку документов"))
{
    // The choice ends by "Отчет" or "Отмена" only.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QString(), securities::paperListItems());
    // The first list is chosen from the start, so "Отчет" has a choice to work with even when the
    // user touches nothing.
    rg1->setItemIndex(0);
    dtp1 = securities::calendar(make<QDateEdit>(QStringLiteral("dtp1")));
    dtp2 = securities::calendar(make<QDateEdit>(QStringLiteral("dtp2")));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Отчет"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));

    auto* period = new QGroupBox(QStringLiteral("Период отбора"), this);
    auto* form = new QFormLayout(period);
    form->addRow(QStringLiteral("С"), dtp1);
    form->addRow(QStringLiteral("По"), dtp2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rg1);
    layout->addWidget(period);
    layout->addLayout(buttons);

    on(Button1, &QPushButton::clicked, &Twnd_vk_p::Button1Click);
    on(Button2, &QPushButton::clicked, &Twnd_vk_p::Button2Click);
}

// Puts both ends of the period on one day, so the dialog starts with a one-day range that the user
// can widen; dates from an earlier run are overwritten. rg1 is not touched, so a dialog used again
// keeps the list chosen before.
void Twnd_vk_p::prepare(const QDate& date)
{
    dtp1->setDate(date);
    dtp2->setDate(date);
}

// Only the modal result is set: the chosen list and the dates stay in rg1, dtp1 and dtp2 and are
// to be read from there.
void Twnd_vk_p::Button1Click()
{
    setModalResult(ui::ModalResult::Ok);
}

void Twnd_vk_p::Button2Click()
{
    setModalResult(ui::ModalResult::Cancel);
}
