// The VAT dialog.
#include "orders/tw_nds.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Takes one amount as text in e1, starting from "0", and ends through Button1Click, which serves
// both a modal run and a plain showing.
Tw_nds::Tw_nds(ui::Workstation& ws) : Window(ws, QStringLiteral("w_nds"), QStringLiteral("Сумма НДС"))
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    e1 = make<QLineEdit>(QStringLiteral("e1"), QStringLiteral("0"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("ОК"));
    Button1->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Сумма НДС"), this));
    layout->addWidget(e1);
    layout->addWidget(Button1);
    on(Button1, &QPushButton::clicked, &Tw_nds::Button1Click);
    // Return in the field clicks the button, so both ways out share one handler.
    connect(e1, &QLineEdit::returnPressed, Button1, &QPushButton::click);
}

void Tw_nds::Button1Click()
{
    // A plain showing has no result to set, so it just hides.
    if (inModalRun())
        setModalResult(ui::ModalResult::Ok);
    else
        hide();
}
