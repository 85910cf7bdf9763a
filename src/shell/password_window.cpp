// Password edits and the new-password window shown after a login with the empty password.
#include "shell/password_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

// Hooks textEdited, which Qt emits for the user's changes but not for setText, so writing the
// upper-case text back inside the handler does not call the handler again.
QLineEdit* makePasswordEdit(QLineEdit* e)
{
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(kPasswordMaxLength);
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        // setText moves the cursor to the end, so its place is kept and put back: "c" typed
        // between B and D of "ABD" leaves "ABCD" with the cursor after C.
        const int pos = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(pos);
    });
    return e;
}

QString passwordPairRefusal(const QString& password, const QString& again)
{
    // Compared first, so the empty-password refusal is reached only when both texts are empty: ""
    // with "A" is reported as differing, "" with "" as empty.
    if (password != again)
        return QString::fromUtf16(kPasswordsDiffer);
    if (password.isEmpty())
        return QString::fromUtf16(kEmptyPassword);
    return {};
}

} // namespace shell

Twnd_pnew::Twnd_pnew(ui::Workstation& ws)
    : Window(ws, QStringLiteral("wnd_pnew"), QString::fromUtf16(shell::kSetPasswordCaption))
{
    auto* prompt = new QLabel(QString::fromUtf16(shell::kSetPasswordPrompt), this);
    prompt->setWordWrap(true);
    Edit1 = shell::makePasswordEdit(make<QLineEdit>(QStringLiteral("Edit1")));
    Edit2 = shell::makePasswordEdit(make<QLineEdit>(QStringLiteral("Edit2")));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Сохранить"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));
    Button1->setDefault(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Пароль"), Edit1);
    form->addRow(QStringLiteral("Повтор пароля"), Edit2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addWidget(prompt);
    root->addLayout(form);
    root->addLayout(buttons);
    setCloseOnEscape(true);

    on(Button1, &QPushButton::clicked, &Twnd_pnew::Button1Click);
    on(Edit1, &QLineEdit::returnPressed, [this] { Edit2->setFocus(); });
    on(Edit2, &QLineEdit::returnPressed, &Twnd_pnew::Button1Click);
    on(Button2, &QPushButton::clicked, &Twnd_pnew::Button2Click);
}

void Twnd_pnew::Button1Click()
{
    const QString refusal = shell::passwordPairRefusal(Edit1->text(), Edit2->text());
    // Returning before the modal result is set leaves both edits as typed, so the user can correct
    // the pair.
    if (!refusal.isEmpty()) {
        dialogs().message(refusal, ui::MessageKind::Warning);
        return;
    }
    setModalResult(ui::ModalResult::Ok);
}

void Twnd_pnew::Button2Click()
{
    setModalResult(ui::ModalResult::Cancel);
}

// Reads Edit1 alone, since Button1Click accepts only equal texts. After a cancelled run it still
// returns whatever was typed, so the caller must look at the modal result first.
QString Twnd_pnew::password() const
{
    return Edit1->text();
}
