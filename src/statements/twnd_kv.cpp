// The reconciliation window: its layout, the two lists with their filters, and
// the payee and department books (the operations on lines and documents are in
// twnd_kv_actions.cpp).
#include "statements/twnd_kv.h"

#include "platform/sql/filter.h"
#include "requests/paydoc_states.h"
#include "shell/main_window.h"
#include "shell/twnd_k.h"
#include "tables/names.h"
#include "ui/choice_list.h"
#include "ui/data_source.h"
#include "ui/flow_layout.h"
#include "ui/grid.h"
#include "ui/radio_group.h"
#include "ui/sizing.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

QString trimmedValue(const QVariant &v) { return v.toString().trimmed(); }

// Amounts read in the grid's money form, as the detail edits and the roubles column show them.
QList<ui::Column> withMoney(QList<ui::Column> columns, const char *field) {
  // The loop variable is a reference because the format is written into the by-value copy of the
  // list, which is then returned. Columns with another field name pass through unchanged.
  for (ui::Column &c : columns)
    if (c.field == QLatin1String(field))
      c.format = QStringLiteral("#,#.00");
  return columns;
}

QList<ui::Column> lineColumns() {
  return withMoney(ui::fieldColumns({{"DK", "="},
                           {"ACCOR", "Счет плат"},
                           {"NUM", "№"},
                           {"DATA", "Дата"},
                           {"DEB", "Сумма"},
                           {"OSN", "Основание"},
                           {"COR", "Сквитовано по заявкам"},
                           {"NAZN", "Банк плательщика"},
                           {"INNPOL", "Инн пол"},
                           {"POL", "Получатель"},
                           {"PAC", "Сч пол"},
                           {"PBN", "Банк пол"},
                           {"PKS", "Кс бп"},
                           {"PBIC", "Бик бп"}}), "DEB");
}

// The list is built in two parts so that the calculated rouble column stands directly after SUM,
// the amount it is worked out from.
QList<ui::Column> documentColumns() {
  QList<ui::Column> c = withMoney(ui::fieldColumns({{"KVIT", "-"},
                                                    {"KL", "Квит"},
                                                    {"ACCPL", "Счет плат"},
                                                    {"NP", "№"},
                                                    {"SUM", "Сумма"}}),
                                  "SUM");
  // This column has no field of its own in the table. The lambda computes it for each row from the
  // SUM and KURSO of that same row.
  c << ui::Column::calculated(
      QStringLiteral("Руб.экв."),
      [](const ui::RowValues &row) -> QVariant {
        const QVariant sum = row[QStringLiteral("SUM")];
        const auto rub = requests::paymentInRoubles(
            sum.isValid() ? std::optional(sum.toDouble()) : std::nullopt,
            row[QStringLiteral("KURSO")].toString());
        // Without a rouble amount the cell gets an empty variant rather than a zero, which would
        // read as a real result.
        return rub ? QVariant(*rub) : QVariant();
      },
      QStringLiteral("#,#.00"));
  c << ui::fieldColumns({{"NBAL", "Статья б"},
                         {"NMBAL", "Наименование"},
                         {"FIOZ", "Заказчик"},
                         {"N", "Заявка"},
                         {"D3", "Дата опл."},
                         {"VAL", "Вал"},
                         {"KURSO", "Курс"},
                         {"NMPOL", "Получатель"},
                         {"ACCPOL", "Сч пол"},
                         {"DEP", "Деп"},
                         {"VAYN", "Орг"}});
  return c;
}

} // namespace

// Only the data sources, widgets and connections are made here. The tables are opened by FormShow
// and closed by FormHide, so between showings the sources have nothing to read.
Twnd_kv::Twnd_kv(ui::Workstation &ws)
    : Window(ws, QStringLiteral("wnd_kv"),
             QStringLiteral("Квитовка документов")) {
  Tabv = new ui::DataSource(this);
  Tabv->setObjectName(QStringLiteral("Tabv"));
  Tabz = new ui::DataSource(this);
  Tabz->setObjectName(QStringLiteral("Tabz"));
  storeEditsOnLeaving(*Tabv);
  storeEditsOnLeaving(*Tabz);
  // The place of this call matters: it hands Tabv and Tabz to the grids, so the sources must exist
  // before it, and it assigns the widget pointers that the connections below use.
  buildLayout();

  on(DBGrid1, &QAbstractItemView::clicked, &Twnd_kv::DBGrid1CellClick);
  on(BitBtn1, &QPushButton::clicked, &Twnd_kv::BitBtn1Click);
  on(BitBtn2, &QPushButton::clicked, &Twnd_kv::BitBtn2Click);
  on(BitBtn3, &QPushButton::clicked, &Twnd_kv::BitBtn3Click);
  on(BitBtn4, &QPushButton::clicked, &Twnd_kv::BitBtn4Click);
  on(BitBtn5, &QPushButton::clicked, &Twnd_kv::BitBtn5Click);
  on(Button1, &QPushButton::clicked, &Twnd_kv::Button1Click);
  on(Button2, &QPushButton::clicked, &Twnd_kv::Button2Click);
  on(Button3, &QPushButton::clicked, &Twnd_kv::Button3Click);
  on(Button4, &QPushButton::clicked, &Twnd_kv::Button4Click);
  on(Button5, &QPushButton::clicked, &Twnd_kv::Button5Click);
  on(Button6, &QPushButton::clicked, &Twnd_kv::Button6Click);
  on(b1, &QPushButton::clicked, &Twnd_kv::b1Click);
  on(cb1, &QCheckBox::clicked, &Twnd_kv::cb1Click);
  // Each classification box is paired with the edit that holds its code. Edit18, the type, has no
  // box and is filled by typing or by b1Click.
  const std::pair<QComboBox *, QLineEdit *> classifications[] = {
      {ccb1, Edit14}, {ccb2, Edit15}, {ccb3, Edit16}, {ccb4, Edit17}};
  for (const auto &[box, edit] : classifications) {
    // Qt emits activated only for a choice made by the user, so filling or clearing a box in code
    // does not overwrite its edit. The two pointers are captured by value because the loop's names
    // end with each pass.
    on(box, &QComboBox::activated,
       [this, box, edit] { classificationChosen(box, edit); });
    // The list shows the item of the code its box holds, or nothing.
    ui::followEdit(box, edit, ui::ItemValue::Code);
  }
}

// The sources are child objects, which Qt deletes only after the members of this class are gone.
// Closing here releases the cursors while poolTable and docTable still exist.
Twnd_kv::~Twnd_kv() { closeTables(); }

// Creates the widgets first and arranges them afterwards, since the layout code uses the pointers
// set in the first half. No table is read here.
void Twnd_kv::buildLayout() {
  const auto button = [this](const char *name, const char *caption,
                             const char *hint = nullptr) {
    // Object names are plain Latin text, while captions and hints contain Cyrillic and so must be
    // decoded as UTF-8.
    auto *b = make<QPushButton>(QString::fromLatin1(name),
                                QString::fromUtf8(caption));
    if (hint)
      b->setToolTip(QString::fromUtf8(hint));
    return b;
  };
  const auto edit = [this](const char *name, int width = 0) {
    auto *e = make<QLineEdit>(QString::fromLatin1(name));
    // Zero, the default, means no width limit, so such an edit can take the space its layout gives
    // it.
    if (width)
      e->setMaximumWidth(width);
    return e;
  };
  DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
  DBGrid1->setDataSource(Tabv);
  DBGrid1->setReadOnly(true);
  DBGrid1->setColumns(lineColumns());
  DBGrid2 = make<ui::Grid>(QStringLiteral("DBGrid2"));
  DBGrid2->setDataSource(Tabz);
  DBGrid2->setReadOnly(true);
  DBGrid2->setColumns(documentColumns());
  progress = make<QProgressBar>(QStringLiteral("ProgressBar1"));
  progress->hide();

  BitBtn1 = button("BitBtn1", "Снять фильтр", "Снять фильтр");
  BitBtn2 = button("BitBtn2", "Сквитовать");
  BitBtn3 = button("BitBtn3", "Удалить", "Удалить документ выписки");
  BitBtn4 = button("BitBtn4", "В архив");
  BitBtn5 = button("BitBtn5", "Заменить статью",
                   "Заменить статью бюджета в сквитованной заявке");
  Button1 = button("Button1", "Выход");
  Button2 = button("Button2", "Автоквитовка");
  Button3 = button("Button3", "Департамент");
  Button4 = button("Button4", "По умолчанию");
  Button5 = button("Button5", "Получатель");
  Button6 = button("Button6", "Сводное п.п.");
  // Hidden until BitBtn4Click stops at a head document with "Сводные" unchecked. FormShow hides it
  // again, as does a successful Button6Click.
  Button6->hide();
  b1 = button("b1", "Без заявки", "Квитовка расхода без заявки");
  cb1 = make<QCheckBox>(QStringLiteral("cb1"),
                        QStringLiteral("фильтр по номеру"));
  cb2 = make<QCheckBox>(QStringLiteral("cb2"),
                        QStringLiteral("По 3 посл.цифрам"));
  // The state of this box is passed to both the automatic and the manual reconciliation, so a
  // change here affects both buttons.
  cb2->setChecked(true);
  ccv = make<QCheckBox>(QStringLiteral("ccv"), QStringLiteral("Сводные"));

  Edit1 = edit("Edit1", 160);
  Edit2 = edit("Edit2", 30);
  Edit3 = edit("Edit3", 80);
  Edit4 = edit("Edit4", 50);
  Edit5 = edit("Edit5");
  Edit6 = edit("Edit6", 100);
  Edit7 = edit("Edit7", 180);
  Edit8 = edit("Edit8");
  Edit9 = edit("Edit9", 120);
  Edit10 = edit("Edit10", 180);
  Edit11 = edit("Edit11");
  Edit12 = edit("Edit12", 60);
  Edit13 = edit("Edit13");
  Edit14 = edit("Edit14", 60);
  // Rate 1 goes with the currency RUR set below, the same pair that accountCurrency returns for a
  // rouble account.
  Edit3->setText(QStringLiteral("1"));
  Edit4->setText(QStringLiteral("RUR"));
  rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QString(),
                             QStringList{"дофин", "текущ", "задол"});
  // The item index is itself the value stored as the document's funds: 0 for "дофин", 1 for
  // "текущ", 2 for "задол". Reordering the captions would change what gets recorded.
  rg1->setItemIndex(1);
  rg0 = make<ui::RadioGroup>(QStringLiteral("rg0"), QString(),
                             QStringList{"ден", "век"});
  // Index 1, "век", is what the operations read as payment in bills, so the order of these two
  // captions matters as well.
  rg0->setItemIndex(0);
  panel6 = make<QFrame>(QStringLiteral("panel6"));
  ccb1 = make<QComboBox>(QStringLiteral("ccb1"));
  ccb2 = make<QComboBox>(QStringLiteral("ccb2"));
  ccb3 = make<QComboBox>(QStringLiteral("ccb3"));
  ccb4 = make<QComboBox>(QStringLiteral("ccb4"));
  Edit15 = edit("Edit15", 100);
  Edit16 = edit("Edit16", 100);
  Edit17 = edit("Edit17", 100);
  Edit18 = edit("Edit18", 40);

  // Defaults panel, below the lists.
  auto *defaults = new QGridLayout;
  const auto label = [this](const char *caption) {
    return new QLabel(QString::fromUtf8(caption), this);
  };
  defaults->addWidget(label("Статья"), 0, 0);
  defaults->addWidget(Edit1, 0, 1);
  defaults->addWidget(Edit5, 0, 2, 1, 3);
  defaults->addWidget(label("Кв."), 0, 5);
  defaults->addWidget(Edit2, 0, 6);
  defaults->addWidget(label("Вал"), 0, 7);
  defaults->addWidget(Edit4, 0, 8);
  defaults->addWidget(label("Курс"), 0, 9);
  defaults->addWidget(Edit3, 0, 10);
  defaults->addWidget(rg1, 1, 0, 1, 3);
  defaults->addWidget(rg0, 1, 3, 1, 2);
  defaults->addWidget(label("Орг"), 1, 5);
  defaults->addWidget(Edit14, 1, 6);
  defaults->addWidget(Button3, 1, 7);
  defaults->addWidget(Edit12, 1, 8);
  defaults->addWidget(Edit13, 1, 9, 1, 2);
  defaults->addWidget(Button5, 2, 0);
  defaults->addWidget(Edit11, 2, 1, 1, 2);
  defaults->addWidget(label("ИНН"), 2, 3);
  defaults->addWidget(Edit9, 2, 4);
  defaults->addWidget(label("Счет"), 2, 5);
  defaults->addWidget(Edit10, 2, 6, 1, 3);
  defaults->addWidget(label("Банк"), 3, 0);
  defaults->addWidget(Edit8, 3, 1, 1, 2);
  defaults->addWidget(label("БИК"), 3, 3);
  defaults->addWidget(Edit6, 3, 4);
  defaults->addWidget(label("К/с"), 3, 5);
  defaults->addWidget(Edit7, 3, 6, 1, 3);
  defaults->addWidget(Button4, 3, 9, 1, 2);

  // A layout set on panel6 makes the widgets added to it children of the panel, so FormShow can
  // hide the boxes, edits and captions together by hiding panel6.
  auto *central = new QHBoxLayout(panel6);
  central->setContentsMargins(0, 0, 0, 0);
  for (QWidget *w : std::initializer_list<QWidget *>{ccb1, ccb2, ccb3, ccb4})
    central->addWidget(w, 1);
  // The first entry is written out as std::pair because bare braces have no type to deduce. It
  // fixes the element type for the entries after it.
  for (const auto &[caption, e] : {std::pair{"ЦФО", Edit15},
                                   {"Проект", Edit16},
                                   {"Вид д.", Edit17},
                                   {"Тип", Edit18}}) {
    central->addWidget(new QLabel(QString::fromUtf8(caption), panel6));
    central->addWidget(e);
  }

  // The button rows wrap and the defaults panel scrolls, so the window fits a small screen.
  auto *lineButtonsPanel = new QWidget(this);
  auto *lineButtons = new ui::FlowLayout(lineButtonsPanel);
  for (QWidget *w : std::initializer_list<QWidget *>{cb1, BitBtn1, BitBtn3, b1})
    lineButtons->addWidget(w);
  auto *left = new QWidget(this);
  auto *leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(
      new QLabel(QStringLiteral("Документы выписок (расход)"), left));
  // The stretch of 1 gives the spare height to the grid, and the caption and button row keep their
  // own height. The right side does the same.
  leftLayout->addWidget(DBGrid1, 1);
  leftLayout->addWidget(lineButtonsPanel);

  auto *docButtonsPanel = new QWidget(this);
  auto *docButtons = new ui::FlowLayout(docButtonsPanel);
  for (QWidget *w : std::initializer_list<QWidget *>{
           cb2, Button2, BitBtn2, BitBtn5, ccv, Button6, BitBtn4})
    docButtons->addWidget(w);
  auto *right = new QWidget(this);
  auto *rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addWidget(
      new QLabel(QStringLiteral("Оплаченные документы"), right));
  rightLayout->addWidget(DBGrid2, 1);
  rightLayout->addWidget(docButtonsPanel);

  // The splitter lets the user share the width between lines and documents. Each side carries its
  // own buttons, so they move with their list.
  auto *split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(left);
  split->addWidget(right);
  auto *bottom = new QHBoxLayout;
  bottom->addWidget(progress, 1);
  bottom->addStretch();
  bottom->addWidget(Button1);
  auto *root = new QVBoxLayout(this);
  root->addWidget(split, 1);
  // The defaults grid and panel6 share one parent widget so that they scroll as a single block
  // under the lists.
  auto *lower = new QWidget(this);
  auto *lowerLayout = new QVBoxLayout(lower);
  lowerLayout->setContentsMargins(0, 0, 0, 0);
  lowerLayout->addLayout(defaults);
  lowerLayout->addWidget(panel6);
  root->addWidget(ui::scrollingPanel(lower, this));
  root->addLayout(bottom);
  resize(1300, 780);
}

// Brings the window back to a known state at each showing: number filter off, "Сводные" off,
// "Сводное п.п." hidden, and both tables opened afresh. The default parameters in the edits are
// kept from the last time.
void Twnd_kv::FormShow() {
  const auto &st = ws.state;
  panel6->setVisible(st.dorn_mode);
  for (QLineEdit *e : {Edit15, Edit16, Edit17, Edit18})
    e->setVisible(st.dorn_mode);
  // The boxes are emptied before the main window is called, so no items from an earlier showing
  // remain in them.
  if (st.dorn_mode && ws.wnd_main) {
    for (QComboBox *box : {ccb1, ccb2, ccb3, ccb4})
      box->clear();
    ws.wnd_main->sbudp(3);
  }
  ccv->setChecked(false);
  Button6->hide();
  cb1->setChecked(false);
  // setChecked does not emit clicked, so cb1Click does not run above. Without this line, a window
  // hidden with the number filter on would come back with the filter off and automatic
  // reconciliation still disabled.
  Button2->setEnabled(true);
  openTables();
}

void Twnd_kv::FormHide() { closeTables(); }

void Twnd_kv::Button1Click() { hide(); }

// Starts with closeTables because emplace destroys a table already held, and a source might still
// have a cursor on it. Each table gets its filter before its source is opened over it.
void Twnd_kv::openTables() {
  closeTables();
  const QString &db = ws.state.db_path;
  poolTable.emplace(dbf::Table::open(db, tables::operationsPoolName));
  sql::setFilter(*poolTable, statements::kExpenseLines);
  docTable.emplace(dbf::Table::open(db, QStringLiteral("doc")));
  sql::setFilter(*docTable, statements::kReconciledDocuments);
  // The source moves over the very table held in the member. currentLine, currentDocument and
  // BitBtn4Click rely on this when they move the source and then read the table's record number.
  Tabv->open(std::make_unique<ui::TableCursor>(*poolTable));
  Tabz->open(std::make_unique<ui::TableCursor>(*docTable));
}

// The sources are settled and closed first, and only then are the tables destroyed, since the
// cursors work on those tables. It may also be called with nothing open, as openTables does at the
// first showing.
void Twnd_kv::closeTables() {
  for (ui::DataSource *s : {Tabv, Tabz}) {
    s->settle();
    s->close();
  }
  poolTable.reset();
  docTable.reset();
}

// Called after an operation that may have changed or removed rows. The place is remembered as a
// row position, not as a record, so a different record may be current afterwards.
void Twnd_kv::reopen() {
  for (ui::DataSource *s : {Tabv, Tabz}) {
    if (!s->active())
      continue;
    const int row = s->currentRow();
    s->refresh();
    // The old row is limited to the last one left. With row 9 current and 8 rows remaining, min(9,
    // 7) moves to row 7. An empty list, or one that had no current row, is left alone.
    if (row >= 0 && !s->isEmpty())
      s->moveTo(std::min(row, s->rowCount() - 1));
  }
}

// Called without an argument it restores the base filter; with a number it narrows the list to
// documents whose np equals it.
void Twnd_kv::setDocumentFilter(const QString &lineNumber) {
  if (!docTable)
    return;
  // The test is for null, not for empty. The default argument is null and means no number filter,
  // while an empty but non-null string is still compared with np.
  if (lineNumber.isNull()) {
    sql::setFilter(*docTable, statements::kReconciledDocuments);
  } else {
    // The bank's number is a value, never filter text.
    sql::Params params;
    params.set(QStringLiteral("num"), lineNumber);
    sql::setFilter(*docTable,
                   statements::kReconciledDocuments +
                       QStringLiteral("and(np=:num)"),
                   {}, params);
  }
  // The filter was changed on the table, so the source has to read again to show it. The old row
  // means nothing in the new selection, hence the move to the first.
  Tabz->refresh();
  if (!Tabz->isEmpty())
    Tabz->first();
}

// Gives the record number of the current line, or nothing when the tables are closed or the source
// can't settle on a record. Operations take this number before they start, because a row position
// may shift while they work.
std::optional<qint64> Twnd_kv::currentLine() {
  if (!poolTable || !Tabv->settleOnRecord())
    return std::nullopt;
  return poolTable->recNo();
}

// After a successful call docTable stands on the returned record. BitBtn5Click depends on that
// when it reads the table directly.
std::optional<qint64> Twnd_kv::currentDocument() {
  if (!docTable || !Tabz->settleOnRecord())
    return std::nullopt;
  return docTable->recNo();
}

void Twnd_kv::DBGrid1CellClick() {
  if (!cb1->isChecked() || Tabv->isEmpty())
    return;
  // Character fields in a dbf table are padded with spaces, so the number is trimmed before it is
  // compared.
  setDocumentFilter(trimmedValue(Tabv->value(QStringLiteral("NUM"))));
}

// Only the document list is reset. cb1 keeps its state, so with the box still checked the next
// click on a line narrows the list again.
void Twnd_kv::BitBtn1Click() { setDocumentFilter(); }

// Automatic reconciliation and the number filter exclude each other: Button2 is available only
// while the box is unchecked.
void Twnd_kv::cb1Click() { Button2->setEnabled(!cb1->isChecked()); }

void Twnd_kv::BitBtn3Click() {
  // Rows may exist without one being current, so both cases are tested before the user is asked
  // anything.
  if (Tabv->isEmpty() || Tabv->currentRow() < 0)
    return;
  if (!dialogs().confirm(
          QStringLiteral("Удаляем документ из списка документов выписок?")))
    return;
  Tabv->remove();
}

// "Получатель": the counterparty book's pick goes into the current document and
// the payee boxes.
void Twnd_kv::Button5Click() {
  auto &st = ws.state;
  // One of these four flags is true at a time and tells the book whom the pick is for. They are
  // set before the book is shown.
  st.cpty_to_recon = true;
  st.cpty_to_contract = false;
  st.cpty_to_order = false;
  st.cpty_to_request = false;
  st.cpty_view_only = false;
  if (!ws.Wnd_k)
    return;
  // Qt's show does nothing on a window that is already visible, so the book is hidden first to be
  // shown anew with the new flags. It is not modal: this handler returns at once, and the book
  // delivers the pick itself.
  if (ws.Wnd_k->isVisible())
    ws.Wnd_k->hide();
  ws.Wnd_k->show();
  ws.Wnd_k->raise();
}

// "Департамент": the department book, modal; its Yes gives the department to
// the panel and the document.
void Twnd_kv::Button3Click() {
  auto &st = ws.state;
  ui::Window *book = ws.window(u"wnd_spr");
  if (!book)
    return;
  // The choice parameters go into the shared state before the book runs, and the search text of an
  // earlier use is cleared.
  st.spr_kind = 0;
  st.pick_caller = 10;
  st.spr_search.clear();
  // With any result other than Yes, neither the panel nor the document is touched.
  if (dialogs().runModal(*book) != ui::ModalResult::Yes)
    return;
  // The panel is filled even when there is no current document, because Button4Click takes the
  // department from these two edits for the documents it records.
  Edit12->setText(st.picked_dep_no);
  Edit13->setText(st.picked_dep_name);
  if (Tabz->active() && !Tabz->isEmpty() && Tabz->currentRow() >= 0) {
    // Number and name are both set before the single post, so the document is stored with the two
    // together.
    Tabz->setValue(QStringLiteral("DEP"), st.picked_dep_no);
    Tabz->setValue(QStringLiteral("FIOZ"), st.picked_dep_name);
    Tabz->post();
  }
}

void Twnd_kv::classificationChosen(QComboBox *box, QLineEdit *edit) {
  // List items begin with their code, followed by a slash. For "12 / Name" the section before the
  // first slash is "12 ", trimmed to "12"; an item without a slash is taken whole. An empty item
  // leaves the edit as it was.
  const QString item = box->currentText();
  if (!item.isEmpty())
    edit->setText(item.section(u'/', 0, 0).trimmed());
}
