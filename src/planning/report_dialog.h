// TW_zi ("Укажите параметры отчета", instance W_zi): the year, quarter,
// inclusions and filters of the department budget-execution report.
#pragma once

#include "planning/budget_report.h"
#include "ui/window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TW_zi : public ui::Window {
  Q_OBJECT
public:
  explicit TW_zi(ui::Workstation &ws);

  QLabel *Label1;  // "ГОД"
  QComboBox *cb1;  // year
  QComboBox *cb2;  // quarter
  QCheckBox *ccb1; // states 3 and 4
  QCheckBox *ccb2; // state 2
  QLineEdit *e2;   // article filter
  QLineEdit *e1;   // payee's taxpayer number filter
  QCheckBox *ccb3; // "Без 0 значений"
  QCheckBox *cba;  // all departments
  QPushButton *Button1;
  QPushButton *Button2;

  void FormShow() override;
  void Button1Click();
  void Button2Click();
  void Label1DblClick();

  planning::ReportParams params() const;
};
