// The export-mode dialog: the choice stays as the user left it from one export to the next.
#include "shell/export_mode_dialog.h"

#include "ui/radio_group.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

Twnd_esim::Twnd_esim(ui::Workstation& ws) : Window(ws, QStringLiteral("wnd_esim"), QStringLiteral("Выгрузка"))
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QStringLiteral("Выгружаем "),
                               QStringList{QStringLiteral("только новые"), QStringLiteral("все за период")});
    // Set only when the window is built. Neither handler puts it back, so a window shown again
    // still has the user's last choice.
    rg1->setItemIndex(0);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выгрузка"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));
    // Enter starts the export, by default in the "только новые" mode; Escape closes the window.
    Button1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addWidget(rg1);
    root->addLayout(buttons);
    setCloseOnEscape(true);

    on(Button1, &QPushButton::clicked, &Twnd_esim::Button1Click);
    on(Button2, &QPushButton::clicked, &Twnd_esim::Button2Click);
}

void Twnd_esim::Button1Click()
{
    // The question is asked only for index 1, and && skips it for the usual mode. A refusal sets
    // no modal result, so the dialog stays open and the user can switch the mode or cancel.
    if (rg1->itemIndex() == 1 && !dialogs().confirm(QString::fromUtf16(shell::kExportAllQuestion))) {
        dialogs().message(QString::fromUtf16(shell::kExportCancelled));
        return;
    }
    setModalResult(ui::ModalResult::Ok);
}

void Twnd_esim::Button2Click()
{
    // Leaves the radio group as it is, so a choice made before cancelling is kept too.
    setModalResult(ui::ModalResult::Cancel);
}
