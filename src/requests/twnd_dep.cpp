// The department dialog.
#include "requests/twnd_dep.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Asks for a list of department numbers as free text and ends with OK or Cancel; the text is
// neither checked nor split here, so whoever reads Edit1 handles blanks, stray commas and the
// empty entry that stands for all departments.
Twnd_dep::Twnd_dep(ui::Workstation& ws) : ui::Window(ws, QStringLiteral("wnd_dep"), QStringLiteral("Департаменты"))
{
    // Set before the first showing, because Qt hides a visible window when its flags change.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* root = new QVBoxLayout(this);
    Label1 = make<QLabel>(QStringLiteral("Label1"), QStringLiteral("Введите через ЗПТ номера Департаментов (пусто-ВСЕ)"));
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    root->addWidget(Label1);
    root->addWidget(Edit1);
    auto* buttons = new QHBoxLayout;
    root->addLayout(buttons);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Отчет"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));
    Button1->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    setCloseOnEscape(true);
    on(Button1, &QPushButton::clicked, &Twnd_dep::Button1Click);
    on(Button2, &QPushButton::clicked, &Twnd_dep::Button2Click);
}
