// The dialog choosing where the roll-up runs.
#include "budget/twnd_rb.h"

#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Builds a dialog with two places to run the roll-up and hands the answer back through the modal
// result. Each show preselects an item again, and both buttons only set the result and hide the
// window. Cancel leaves the selection in rg1 as it is, so the result has to be checked before rg1
// is read.
Twnd_rb::Twnd_rb(ui::Workstation& ws) : ui::Window(ws, QStringLiteral("wnd_rb"), QStringLiteral("Способ расчета бюджета"))
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QString(),
                               QStringList{QStringLiteral("На сервере системы"), QStringLiteral("На лок.ПК сотрудника")});
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("ОК"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));
    Button1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addWidget(rg1);
    root->addLayout(buttons);
    setCloseOnEscape(true);
    on(Button1, &QPushButton::clicked, &Twnd_rb::Button1Click);
    on(Button2, &QPushButton::clicked, &Twnd_rb::Button2Click);
}

void Twnd_rb::FormShow()
{
    // Item 0 is the server and item 1 the local copy, in the order given to rg1.
    rg1->setItemIndex(ws.state.vayn_mode ? 0 : 1);
}

void Twnd_rb::Button1Click()
{
    setModalResult(ui::ModalResult::Ok);
    hide();
}

void Twnd_rb::Button2Click()
{
    setModalResult(ui::ModalResult::Cancel);
    hide();
}
