// The cash order window "оформление кассового документа": the bills of the
// first register that carry an incoming or outgoing cash order number, the
// orders kept in printvek, their amounts and count in words, signatories and
// the printed orders КО-1 and КО-2.
#pragma once

#include "platform/dbf/table.h"
#include "ui/window.h"

#include <optional>

class QLineEdit;
class QPushButton;

namespace ui {
class DataSource;
class Grid;
class Navigator;
class RadioGroup;
} // namespace ui

namespace securities {
// Makes printvek in `dbPath` when it is missing; two copies at once end with
// one table.
void ensureCashOrderTable(const QString &dbPath);
} // namespace securities

class Twnd_kd : public ui::Window {
  Q_OBJECT
public:
  explicit Twnd_kd(ui::Workstation &ws);
  ~Twnd_kd() override;

  std::optional<dbf::Table> printTable; // printvek
  ui::DataSource
      *tv; // the cash orders; the reference picker writes signatories here
  ui::DataSource *qvvek; // the selected bills

  ui::RadioGroup *rg1; // "приходный ордер" / "расходный ордер"
  ui::RadioGroup *rg2;  // "собств" / "авалир" / "др.эмит"
  QLineEdit *Edit1;     // order number
  QPushButton *Button5; // "Отбор векс."
  QPushButton *Button6; // "Формир."
  QPushButton *Button1; // "Номинал и кол .прописью"
  QPushButton *Button2; // "Гл.бух"
  QPushButton *Button3; // "Руководитель"
  QPushButton *Button8; // "Кассир"
  QPushButton *Button9; // "Исполн."
  QPushButton *Button7; // "Печать"
  QPushButton *Button4; // "Выход"
  ui::Navigator *DBNavigator1;
  ui::Grid *DBGrid1; // the selected bills
  ui::Grid *DBGrid2; // "Список кассовых документов"

  void FormCreate() override;
  void FormShow() override;
  void FormHide() override;
  void Button5Click();
  void Button6Click();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button8Click();
  void Button9Click();
  void Button7Click();
  void Button4Click();

private:
  void buildLayout();
  QWidget *buildOrderCard();
  bool hasOrder() const;
  QString text(const char *field) const;
  void openSignatoryPicker(int mode);
  void closeTables();
};
