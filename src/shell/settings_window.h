// Twnd_d ("Дата"): the business date, the document counters, the exchange folders and the payer code of the
// settings record, and the journal of register numbers for a period.
#pragma once

#include "ui/data_source.h"
#include "ui/window.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class Grid;
class Navigator;
}

class Twnd_d : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_d(ui::Workstation& ws);

    ui::DataSource Tabd; // DATA, on the settings record
    ui::DataSource Qr;   // tabnr rows of the period

    QDateEdit* dtp1;
    QLineEdit* Edit1; // NUM
    QLineEdit* Edit2; // NUMPP1
    QLineEdit* Edit3; // NUMPP2
    QLabel* Label3;   // caption of SIM
    QLabel* Label4;   // caption of KPP
    QLineEdit* DBEdit1; // SIM
    QLineEdit* DBEdit2; // KPP
    QLineEdit* DBEdit3; // SBX
    QLineEdit* DBEdit4; // SRN
    QLineEdit* DBEdit5; // NRN
    QDateEdit* dt1;
    QDateEdit* dt2;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;
    QPushButton* Button6;
    ui::Grid* DBGrid1;
    ui::Navigator* DBNavigator1;

    void FormShow() override;
    void FormHide() override;
    void Button1Click(); // "Выход"
    void Button2Click(); // "Установить дату"
    void Button3Click(); // "Текущий ном.заявки"
    void Button4Click(); // "Начало номеров п.п."
    void Button5Click(); // "Текущий номер п.п."
    void Button6Click(); // "Показать"

signals:
    // The business date was set: the main window shows it in its header.
    void workDateSet(const QString& workDate);

private:
    void storeCounter(QLineEdit* edit, const QString& field);
};
