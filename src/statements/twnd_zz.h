// The offsets window "зачеты": the documents of doc paid by offset, their
// number, date and receipt article, and their execution into the payments
// archive and the receipts.
#pragma once

#include "platform/dbf/table.h"
#include "ui/window.h"

#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class DataSource;
class Grid;
class Navigator;
} // namespace ui

class Twnd_zz : public ui::Window {
  Q_OBJECT
public:
  explicit Twnd_zz(ui::Workstation &ws);
  ~Twnd_zz() override;

  std::optional<dbf::Table> docTable; // doc, offsets
  ui::DataSource *qz; // the list; the budget window's receipts pick writes here

  ui::Grid *DBGrid1;
  ui::Navigator *DBNavigator1;
  QLineEdit *DBEdit1, *DBEdit2, *DBEdit3, *DBEdit4, *DBEdit5, *DBEdit6,
      *DBEdit7, *DBEdit8, *DBEdit9, *DBEdit10, *DBEdit11, *DBEdit12, *DBEdit13,
      *DBEdit14, *DBEdit15, *DBEdit16, *DBEdit17;
  QPlainTextEdit *DBMemo1; // GROUND
  QPlainTextEdit *DBMemo2; // OSN
  QPushButton *Button1;    // "Бюджет по доходам"
  QPushButton *Button2;    // "Выход"
  QPushButton *Button3;    // "Исполнить (в архив)"
  QPushButton *Button4;    // "---"

  void FormShow() override;
  void FormHide() override;
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();

private:
  void buildLayout();
  std::optional<qint64> currentOffset(); // a pending edit posted first
  void reread();
};
