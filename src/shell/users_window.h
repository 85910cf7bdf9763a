// Twnd_padm: the administration of the user table: users, their rights and passwords (stored one-way).
#pragma once

#include "ui/data_source.h"
#include "ui/window.h"

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class Grid;
class RadioGroup;
}

class Twnd_padm : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_padm(ui::Workstation& ws);

    ui::DataSource Tabuser; // nms

    QLabel* Panel1;
    QLineEdit* DBEdit1; // KOD
    QLineEdit* DBEdit2; // FIO
    QLineEdit* DBEdit3; // VKS
    QLineEdit* DBEdit4; // DEPS
    QLabel* Label3;     // caption of DEPS
    ui::RadioGroup* DBRadioGroup1; // TYPE
    std::array<QCheckBox*, 40> DBCheckBox{}; // F1..F40, objectNames DBCheckBox1..DBCheckBox40
    QLineEdit* Edit1;   // new password
    QLineEdit* Edit2;   // the same again
    ui::Grid* DBGrid1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;

    void FormShow() override;
    void FormHide() override;
    void Button1Click(); // "Выход"
    void Button2Click(); // "Новый"
    void Button3Click(); // "Удалить"
    void Button4Click(); // "Сохранить пароль"

    // The login name of the user of this copy, who cannot be deleted here (set after the login).
    void setLoggedInUser(const QString& kod) { loggedIn_ = kod; }

private:
    QString loggedIn_;
};

namespace shell {
inline constexpr char16_t kCannotDeleteSelf[] = u"Нельзя удалить пользователя, под именем которого выполнен вход";
}
