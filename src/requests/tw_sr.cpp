// The payment term dialog.
#include "requests/tw_sr.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>

// Lets the user pick a date and confirm or cancel it; no date is set here or on showing, so the
// caller puts the starting value into DateTimePicker1 and reads it back after OK, checking the
// modal result first because Cancel keeps an edited date.
Tw_sr::Tw_sr(ui::Workstation& ws) : ui::Window(ws, QStringLiteral("w_sr"), QStringLiteral("Срок оплаты"))
{
    auto* row = new QHBoxLayout(this);
    DateTimePicker1 = make<QDateEdit>(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DateTimePicker1->setCalendarPopup(true);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("ОК"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));
    row->addWidget(DateTimePicker1);
    row->addWidget(Button1);
    row->addWidget(Button2);
    setCloseOnEscape(true);
    on(Button1, &QPushButton::clicked, &Tw_sr::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_sr::Button2Click);
}
