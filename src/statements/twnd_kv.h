// The reconciliation window "Квитовка документов": the expense lines of the
// operations pool beside the paid documents of doc, their reconciliation,
// expenses recorded from lines, consolidated payments and the archive.
#pragma once

#include "platform/dbf/table.h"
#include "statements/reconciliation.h"
#include "ui/window.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace ui {
class DataSource;
class Grid;
class RadioGroup;
} // namespace ui

class Twnd_kv : public ui::Window {
  Q_OBJECT
public:
  explicit Twnd_kv(ui::Workstation &ws);
  ~Twnd_kv() override;

  // --- tables and their data sources ---
  std::optional<dbf::Table> poolTable; // zelto005, expense lines
  std::optional<dbf::Table> docTable;  // doc, paid documents
  ui::DataSource *Tabv;                // lines
  ui::DataSource
      *Tabz; // documents (the counterparty book writes the payee here)

  // --- widgets ---
  ui::Grid *DBGrid1; // lines
  ui::Grid *DBGrid2; // documents
  QProgressBar *progress;
  QPushButton *BitBtn1; // "Снять фильтр"
  QPushButton *BitBtn2; // "Сквитовать"
  QPushButton *BitBtn3; // delete the line
  QPushButton
      *BitBtn4; // "В архив" (shown by the login for the right to archive)
  QPushButton *BitBtn5; // replace the article of a reconciled document
  QPushButton *Button1; // "Выход"
  QPushButton *Button2; // "Автоквитовка"
  QPushButton *Button3; // "Департамент"
  QPushButton *Button4; // "По умолчанию"
  QPushButton *Button5; // "Получатель"
  QPushButton *Button6; // "Сводное п.п."
  QPushButton *b1;      // expense without a request
  QCheckBox *cb1;       // "фильтр по номеру"
  QCheckBox *cb2;       // "По 3 посл.цифрам"
  QCheckBox *ccv;       // "Сводные"
  // Default parameters: article, quarter, rate, currency, name, payee,
  // department, business unit.
  QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8,
      *Edit9, *Edit10, *Edit11, *Edit12, *Edit13, *Edit14;
  ui::RadioGroup *rg1; // budget kind "дофин", "текущ", "задол"
  ui::RadioGroup *rg0; // form "ден", "век"
  QFrame *panel6;      // central mode: classification
  QComboBox *ccb1, *ccb2, *ccb3, *ccb4;
  QLineEdit *Edit15, *Edit16, *Edit17,
      *Edit18; // ЦФО, project, activity kind, type

  // --- handlers ---
  void FormShow() override;
  void FormHide() override;
  void DBGrid1CellClick(); // the number filter
  void BitBtn1Click();
  void BitBtn2Click();
  void BitBtn3Click();
  void BitBtn4Click();
  void BitBtn5Click();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void b1Click();
  void cb1Click();

  // The documents' base filter, and the filter of the number filter (the line's
  // number a parameter).
  void setDocumentFilter(const QString &lineNumber = {});

private:
  void buildLayout();
  void openTables();
  void closeTables();
  void reopen(); // both lists read again, each near its former row
  statements::Reconciler reconciler();
  std::optional<qint64> currentLine(); // nothing without a current line
  std::optional<qint64> currentDocument();
  // Runs the budget window in its posting choice over the leaves of `table`;
  // true when an article was chosen.
  bool chooseArticle(const QString &table, const QString &amount,
                     const QString &currency, const QString &rate, int funds,
                     bool bills);
  void classificationChosen(QComboBox *box, QLineEdit *edit);
};
