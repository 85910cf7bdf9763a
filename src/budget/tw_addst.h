// Tw_addst (w_addst, "добавление статьи"): the article, ЦФО, activity kind and project of an article to add,
// with a list of the year's projects and a search in it by a phrase. Shown modally: Yes ("Создать") or No; the
// edits keep what was typed between uses.
#pragma once

#include "ui/window.h"

#include <QStringList>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class Tw_addst : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_addst(ui::Workstation& ws);

    QLineEdit* Edit1;      // "Статья", 17 characters
    QLineEdit* Edit2;      // "ЦФО", 8
    QLineEdit* Edit3;      // "Вид Дт", 2
    QLineEdit* Edit4;      // "Проект", 10
    QComboBox* cb13;       // the year's projects: code + "/" + name in capitals
    QLineEdit* Edit5;      // phrase
    QPushButton* Button3;  // "Поиск проекта по словосочетанию"
    QListWidget* lb1;      // projects containing the phrase
    QPushButton* Button1;  // "Создать"
    QPushButton* Button2;  // "Отмена"

    void FormShow() override;
    void cb13Change();
    void lb1DblClick();
    void Button3Click();
    void EditKeyUp();
    void Button1Click();
    void Button2Click();

private:
    void takeProject(const QString& item);
    QStringList projects_;
};
