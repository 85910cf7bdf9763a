// The password edits of the users window and the window in which a user who logged in with the empty password
// sets a password before the work begins.
#pragma once

#include "ui/window.h"

class QLineEdit;
class QPushButton;

namespace shell {

inline constexpr char16_t kEmptyPassword[] = u"Пароль не может быть пустым";
inline constexpr char16_t kPasswordsDiffer[] = u"Повторите ввод пароля";
inline constexpr char16_t kUserTableBusy[] =
    u"Пароль не сохранен: таблица пользователей открыта в другой копии программы. Повторите позже";
inline constexpr char16_t kSetPasswordCaption[] = u"Смена пароля";
inline constexpr char16_t kSetPasswordPrompt[] = u"Вход выполнен с пустым паролем. Задайте пароль для входа в систему";

// Longest password set here: the one-way form has room for any length, the edits stop here.
inline constexpr int kPasswordMaxLength = 64;

// Makes `edit` a password edit: shown as "*", at most kPasswordMaxLength characters, turned to upper case as the
// user types (passwords set by the system are upper case). Returns `edit`.
QLineEdit* makePasswordEdit(QLineEdit* edit);

// The refusal for the typed pair, or empty when the pair can be stored.
QString passwordPairRefusal(const QString& password, const QString& again);

} // namespace shell

// The window asking for the new password (twice); "Сохранить" ends its modal run with Ok only for a pair that
// can be stored, "Отмена" and Esc as cancelled.
class Twnd_pnew : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_pnew(ui::Workstation& ws);

    QLineEdit* Edit1;   // new password
    QLineEdit* Edit2;   // the same again
    QPushButton* Button1;   // "Сохранить"
    QPushButton* Button2;   // "Отмена"

    void Button1Click();
    void Button2Click();
    // The password typed, once the run ended with Ok.
    QString password() const;
};
