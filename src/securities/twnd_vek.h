// The bill cash desk "Касса": documents to be paid by bills ('B') and those
// whose transfer act was issued ('V'), the act's text, its bill list VEK, the
// printed act and the issue mark.
#pragma once

#include "platform/dbf/table.h"
#include "ui/window.h"

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace ui {
class DataSource;
class Grid;
class Navigator;
class RadioGroup;
} // namespace ui

class Twnd_vek : public ui::Window {
  Q_OBJECT
public:
  explicit Twnd_vek(ui::Workstation &ws);
  ~Twnd_vek() override;

  std::optional<dbf::Table> docTable; // doc
  std::optional<dbf::Table>
      vekTable;           // VEK, the bill list of the act being drawn up
  ui::DataSource *Tabvek; // the documents
  ui::DataSource *Tab;    // the bill list

  QLabel *heading;     // "Вексельные операции"
  ui::RadioGroup *rg1; // "Фильтр": "все", "новые", "выданные"
  QPlainTextEdit *osnMemo;  // OSN of the current document, read-only
  QTabWidget *PageControl1; // "Список", "Акт"
  ui::Grid *DBGrid1;        // documents
  ui::Navigator *DBNavigator1;
  ui::Grid *DBGrid2; // bill list
  ui::Navigator *DBNavigator2;
  QLineEdit *DBEditNP, *DBEditD4, *DBEditSUM, *DBEditSUMPR, *DBEditGROUND,
      *DBEditNMPOL, *DBEditBNKPL;
  QPlainTextEdit *M1;   // the act's body
  QPlainTextEdit *m2;   // its signature block
  QPushButton *Button1; // "Выход"
  QPushButton *Button2; // "Шаблон акта"
  QPushButton *Button3; // "Сумма пр."
  QPushButton *BitBtn1; // "Выдать"
  QPushButton *BitBtn2; // "Отменить выдачу"
  QPushButton *BitBtn3; // "Печать"

  void FormCreate() override;
  void FormShow() override;
  void FormHide() override;
  void Button1Click();
  void rg1Click();
  void Button3Click();
  void Button2Click();
  void BitBtn3Click();
  void BitBtn1Click();
  void BitBtn2Click();
  void TabvekBeforePost();
  void TabAfterInsert();

private:
  void buildLayout();
  QWidget *buildListPage();
  QWidget *buildActPage();
  void openTables();
  void closeTables();
  bool hasDocument() const;
  QString text(const char *field) const;
  // A step decided on the current document as stored, under its lock
  // (ui::stepOnStored): `check` gives the refusal, `write` sets the values.
  // A document another copy archived or deleted meanwhile is refused with a
  // message and nothing is written. True when written.
  bool onStoredDocument(const std::function<QString()> &check,
                        const std::function<void()> &write,
                        ui::MessageKind kind);
};
