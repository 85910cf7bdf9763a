// Tw_sap (w_sap): the service window that prepares data for the accounting system's migration — paid
// documents of a period, payee requisites, the assembled contract registers, their checks and workbooks.
#pragma once

#include "planning/sap_preparation.h"
#include "platform/sql/query.h"
#include "ui/window.h"

#include <optional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class DataSource;
class Grid;
} // namespace ui

class Tw_sap : public ui::Window {
    Q_OBJECT
public:
    explicit Tw_sap(ui::Workstation& ws);
    ~Tw_sap() override;

    QDateEdit *dtp1, *dtp2;
    QLabel *Label1, *Label2, *Label3, *Label7, *Label8;
    QCheckBox* cb1; // "очистка"
    QCheckBox* cb2; // "без кпп и банков"
    QCheckBox* cd;  // "этапы"
    QLineEdit* ee1; // archive name stem
    QPlainTextEdit* m1;
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7, *Button8, *Button9, *Button10;
    ui::DataSource* DataSource2; // Q2: dgvr_sap by code and stage
    ui::DataSource* DataSource3; // Q3: rows per code
    ui::Grid* DBGrid1;
    ui::Grid* DBGrid2;
    std::optional<QList<planning::Payee>> Q1; // the payee list while it is open

    void FormHide() override;
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();

    QString preparationFolder() const; // ~/qel/db/d_sap
    bool contractsAssembled();         // dgvr_sap is there, else says so

private:
    void openContracts();
    void closeContracts();
};
