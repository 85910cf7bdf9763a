// Tw_l ("Лимит", instance w_l): the limits, their mask rows and the investment article links, with the limit
// statement and the project statement of the period.
#pragma once

#include "ui/window.h"

#include <QDate>
#include <functional>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace ui {
class DataSource;
class Grid;
class Navigator;
}

namespace contracts {
class PeriodCollection;
}

class Tw_l : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_l(ui::Workstation& ws);

    // The statements collect the period through this link (src/app wires it); without it their buttons stay
    // disabled. The link must outlive the window.
    void setPeriodCollection(contracts::PeriodCollection* link);

    ui::DataSource* Tl;     // limit
    ui::DataSource* tsl;    // limst, the mask rows
    ui::DataSource* Tlin;   // limin, in the order of the main article S2

    ui::Navigator* DBNavigator1;   // limits
    QLineEdit* DBEdit1;            // NML
    QLineEdit* DBEdit2;            // IDL
    QLineEdit* DBEdit3;            // STEK
    QLineEdit* DBEdit4;            // SST
    QLineEdit* DBEdit5;            // DTST
    QCheckBox* cb1;                // "Учесть"
    QLineEdit* DBEdit6;            // DTR
    QLineEdit* DBEdit7;            // DTP
    QLineEdit* DBEdit8;            // DOCR
    QLineEdit* DBEdit9;            // DOCP
    QLineEdit* DBEdit10;           // R2
    QDateEdit* dtp1;               // start of the period
    QDateEdit* dtp2;               // end of the period
    QCheckBox* cb2;                // "вкл.подг."
    QCheckBox* cb3;                // "отчет"
    QCheckBox* cb4;                // "детально"
    QPushButton* Button1;          // "Справка по лимиту"
    QPushButton* Button2;          // "Справка по проектам"
    QTabWidget* PageControl1;
    ui::Grid* DBGrid1;             // "Список лимитов"
    ui::Navigator* DBNavigator2;   // mask rows
    QLineEdit* DBEdit11;           // IDL
    QLineEdit* DBEdit12;           // DK
    QLineEdit* DBEdit13;           // TPB
    QLineEdit* DBEdit14;           // ZFO
    QLineEdit* DBEdit15;           // VIDDT
    QLineEdit* DBEdit16;           // PROEKT
    ui::Grid* DBGrid2;
    QPushButton* Button3;          // "Этот лимит"
    QPushButton* Button4;          // "Все настройки"
    ui::Navigator* DBNavigator3;   // investment links
    ui::Grid* DBGrid3;
    QPushButton* Button5;          // "Выход"

    void FormShow() override;
    void FormHide() override;
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();

    // How a written workbook is shown (tests watch it instead).
    std::function<void(const QString& path)> showWorkbook;

private:
    void buildLayout();
    void openMasks(std::optional<int> idl);
    void newMaskRow();
    QString reportPath(const QString& suffix) const;

    contracts::PeriodCollection* collection_ = nullptr;
};
