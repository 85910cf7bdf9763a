// The tax payment templates window "Шаблон налоговых платежей": templates by
// kind of tax or by the order's payer KPP, a new template of a chosen kind, the
// drop-down lists of tax fields beside the template's own, the backward search,
// the KBK and OKTMO directories, and the pick that fills the current rouble order.
#pragma once

#include "platform/dbf/table.h"
#include "ui/window.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class DataSource;
class Grid;
class Navigator;
class RadioGroup;
} // namespace ui

class Twnd_nal : public ui::Window {
    Q_OBJECT
public:
    explicit Twnd_nal(ui::Workstation& ws);
    ~Twnd_nal() override;

    std::optional<dbf::Table> nalog;
    ui::DataSource* Tabsb;
    QPushButton *Button1, *Button2, *Button3, *Button4;
    ui::Navigator* DBNavigator1;
    QLineEdit* Edit1;
    QLabel* Label2;
    ui::RadioGroup* rg1; // kind: "На прибыль", "На имущество", "Прочие"
    QCheckBox* cb1;      // "только налоговые поля п.п."
    QComboBox *ComboBox1, *ComboBox2, *ComboBox3, *ComboBox4, *ComboBox5;
    ui::Grid* DBGrid1;

    void FormShow() override;
    void FormHide() override;
    void Button1Click();
    void rg1Click();
    void Button2Click(); // "Поиск" / "Далее", backwards
    void Button3Click(); // "КБК"
    void Button4Click(); // "OKTMO"
    void DBGrid1DblClick();

    // Lists the templates under `filter` (empty: all of them).
    void openTemplates(const QString& filter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void closeTemplates();
    void beforeInsert();
    void afterInsert();
    void showDirectory(int target);
};
