// The offsets window: the list of offsets with their editable fields, the
// receipt article picked in the budget window or taken back, and the execution.
#include "statements/twnd_zz.h"

#include "budget/budget_picks.h"
#include "budget/document_booking.h"
#include "budget/posting.h"
#include "budget/twnd_bud.h"
#include "platform/sql/filter.h"
#include "statements/offsets.h"
#include "ui/data_source.h"
#include "ui/field_link.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Shows the doc records selected as offsets and lets the user complete, budget and execute them.
// FormShow opens docTable, filters it and puts a cursor over it into qz, which feeds the grid, the
// navigator and the bound fields; FormHide takes this down in reverse. The actions start from
// currentOffset, which settles a pending edit and yields the record number. Button1 then points
// the shared budget window at the right quarter table, while Button3 and Button4 hand the record
// number to the statements functions and reread the list. qz must exist before buildLayout, which
// binds widgets to it.
Twnd_zz::Twnd_zz(ui::Workstation &ws)
    : Window(ws, QStringLiteral("wnd_zz"), QStringLiteral("зачеты")) {
  qz = new ui::DataSource(this);
  qz->setObjectName(QStringLiteral("qz"));
  storeEditsOnLeaving(*qz);
  buildLayout();
  on(Button1, &QPushButton::clicked, &Twnd_zz::Button1Click);
  on(Button2, &QPushButton::clicked, &Twnd_zz::Button2Click);
  on(Button3, &QPushButton::clicked, &Twnd_zz::Button3Click);
  on(Button4, &QPushButton::clicked, &Twnd_zz::Button4Click);
}

// The cursor inside qz works on docTable, a member that is destroyed right after this body, while
// qz itself is a child object deleted later by the base class. Closing here keeps the cursor from
// outliving its table.
Twnd_zz::~Twnd_zz() { qz->close(); }

// Creates the widgets, binds them to qz and then arranges them, in that order, because the layouts
// take the finished widgets.
void Twnd_zz::buildLayout() {
  DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
  DBGrid1->setDataSource(qz);
  // The grid is for choosing a record; editing goes through the bound fields below it.
  DBGrid1->setReadOnly(true);
  QList<ui::Column> columns = ui::fieldColumns({{"N", "Заявка"},
                                        {"NP", "№ док"},
                                        {"D4", "от"},
                                        {"FIOZ", "Заказчик"},
                                        {"NMPOL", "Получатель"},
                                        {"SUM", "Сумма"},
                                        {"VAL", "Вал"},
                                        {"NBAL", "Статья расходов"},
                                        {"KABP", "Статья доходов"}});
  // The loop takes each column by reference, so the amount format lands in the list before it is
  // handed to the grid.
  for (ui::Column &c : columns)
    if (c.field == QLatin1String("SUM"))
      c.format = QStringLiteral("#,#.00");
  DBGrid1->setColumns(columns);
  DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
  DBNavigator1->setDataSource(qz);
  DBNavigator1->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior,
                                   ui::Navigator::Next, ui::Navigator::Last,
                                   ui::Navigator::Refresh});
  struct Bound {
    // A pointer to the window's own member, since the edit does not exist yet when the table is
    // built and the loop fills it in.
    QLineEdit **edit;
    const char *field;
    bool readOnly;
    const char *format;
  };
  // The order matters: the loop numbers the object names from 1, so row n has to be DBEditn. Five
  // fields can be typed into: NP, D4, ACCPOL, NMPOL and KURSO. KABP is read-only because the
  // article is set by a pick in the budget window and removed by Button4.
  const Bound bound[] = {
      {&DBEdit1, "N", true, nullptr},
      {&DBEdit2, "NP", false, nullptr},
      {&DBEdit3, "D4", false, "dd.mm.yyyy"},
      {&DBEdit4, "D1", true, "dd.mm.yyyy"},
      {&DBEdit5, "FIOZ", true, nullptr},
      {&DBEdit6, "ACCPOL", false, nullptr},
      {&DBEdit7, "NMPOL", false, nullptr},
      {&DBEdit8, "SUM", true, "#,#.00"},
      {&DBEdit9, "VAL", true, nullptr},
      {&DBEdit10, "KURSO", false, nullptr},
      {&DBEdit11, "KV", true, nullptr},
      {&DBEdit12, "NBAL", true, nullptr},
      {&DBEdit13, "NMBAL", true, nullptr},
      {&DBEdit14, "BICBPOL", true, nullptr},
      {&DBEdit15, "KABP", true, nullptr},
      {&DBEdit16, "BNKPOL", true, nullptr},
      {&DBEdit17, "TBUD", true, nullptr},
  };
  int i = 1;
  for (const Bound &b : bound) {
    *b.edit = make<QLineEdit>(QStringLiteral("DBEdit%1").arg(i++));
    (*b.edit)->setReadOnly(b.readOnly);
    // A null format becomes an empty string, as for a field bound without one.
    ui::bind(*b.edit, *qz, QString::fromLatin1(b.field),
             b.format ? QString::fromLatin1(b.format) : QString());
  }
  DBMemo1 = make<QPlainTextEdit>(QStringLiteral("DBMemo1"));
  DBMemo2 = make<QPlainTextEdit>(QStringLiteral("DBMemo2"));
  ui::bind(DBMemo1, *qz, QStringLiteral("GROUND"));
  ui::bind(DBMemo2, *qz, QStringLiteral("OSN"));
  for (QPlainTextEdit *m : {DBMemo1, DBMemo2})
    m->setMaximumHeight(60);
  Button1 = make<QPushButton>(QStringLiteral("Button1"),
                              QStringLiteral("Бюджет по доходам"));
  Button2 =
      make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Выход"));
  Button3 = make<QPushButton>(QStringLiteral("Button3"),
                              QStringLiteral("Исполнить (в архив)"));
  // The caption is only dashes, so the tooltip is what tells the user that the button removes the
  // receipt article.
  Button4 = make<QPushButton>(QStringLiteral("Button4"), QStringLiteral("---"));
  Button4->setToolTip(QStringLiteral("Убрать статью бюджета доходов"));

  auto *request = new QFormLayout;
  request->addRow(QStringLiteral("Заявка"), DBEdit1);
  auto *number = new QHBoxLayout;
  number->addWidget(DBEdit2);
  // A refusal names the field as its label shows it.
  auto *dated = new QLabel(QStringLiteral("от"), this);
  // QFormLayout makes a label the buddy of a widget added as a row, but not of one nested in a
  // row's layout, so the date needs its link set by hand.
  dated->setBuddy(DBEdit3);
  number->addWidget(dated);
  number->addWidget(DBEdit3);
  number->addWidget(new QLabel(QStringLiteral("за"), this));
  number->addWidget(DBEdit4);
  request->addRow(QStringLiteral("№ док"), number);
  request->addRow(QStringLiteral("Заказчик"), DBEdit5);
  auto *payee = new QHBoxLayout;
  payee->addWidget(DBEdit6);
  payee->addWidget(DBEdit7, 1);
  request->addRow(QStringLiteral("Получатель"), payee);
  auto *sum = new QHBoxLayout;
  sum->addWidget(DBEdit8);
  sum->addWidget(DBEdit9);
  sum->addWidget(new QLabel(QStringLiteral("Курс"), this));
  sum->addWidget(DBEdit10);
  request->addRow(QStringLiteral("Сумма"), sum);

  auto *expenses = new QGroupBox(QStringLiteral("Бюджет по расходам"), this);
  auto *expensesLayout = new QFormLayout(expenses);
  auto *expenseArticle = new QHBoxLayout;
  expenseArticle->addWidget(DBEdit11);
  expenseArticle->addWidget(DBEdit12);
  expenseArticle->addWidget(DBEdit17);
  expensesLayout->addRow(QStringLiteral("Кв., статья"), expenseArticle);
  expensesLayout->addRow(QStringLiteral("Наименование"), DBEdit13);
  expensesLayout->addRow(QStringLiteral("Назначение зачета по расходам"),
                         DBMemo1);

  auto *receipts =
      new QGroupBox(QStringLiteral("Назначение зачета по доходам"), this);
  auto *receiptsLayout = new QFormLayout(receipts);
  auto *receiptArticle = new QHBoxLayout;
  receiptArticle->addWidget(DBEdit14);
  receiptArticle->addWidget(DBEdit15);
  receiptArticle->addWidget(Button1);
  receiptArticle->addWidget(Button4);
  receiptsLayout->addRow(QStringLiteral("Кв., статья"), receiptArticle);
  receiptsLayout->addRow(QStringLiteral("Наименование"), DBEdit16);
  receiptsLayout->addRow(QStringLiteral("Назначение"), DBMemo2);

  auto *buttons = new QHBoxLayout;
  buttons->addWidget(DBNavigator1);
  buttons->addStretch();
  buttons->addWidget(Button3);
  buttons->addWidget(Button2);
  auto *root = new QVBoxLayout(this);
  auto *title = new QLabel(QStringLiteral("Оформление зачета"), this);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  root->addWidget(title);
  root->addWidget(DBGrid1, 1);
  root->addLayout(request);
  root->addWidget(expenses);
  root->addWidget(receipts);
  root->addLayout(buttons);
  resize(980, 760);
}

void Twnd_zz::FormShow() {
  // On a repeated show qz may still hold a cursor over the previous table, which the emplace below
  // destroys.
  qz->close();
  docTable.emplace(dbf::Table::open(ws.state.db_path, QStringLiteral("doc")));
  // The filter is set before the cursor is opened, so the list starts with the offsets alone.
  sql::setFilter(*docTable, statements::kOffsetDocuments);
  qz->open(std::make_unique<ui::TableCursor>(*docTable));
}

void Twnd_zz::FormHide() {
  // The cursor goes before the table it works on.
  qz->close();
  docTable.reset();
}

void Twnd_zz::Button2Click() { hide(); }

// Serves as the guard of the three actions: nullopt means that the table is closed or that the
// source could not settle on a record. The record number is read after settling, from the table
// that the list's cursor moves, so other reads of docTable in the action concern the same record.
std::optional<qint64> Twnd_zz::currentOffset() {
  if (!docTable || !qz->settleOnRecord())
    return std::nullopt;
  return docTable->recNo();
}

// Keeps the place by row position, not by record number, since the action may have taken the
// record out of the list. If the last of five rows (position 4) goes, four remain and min(4, 3)
// selects the new last row. An empty list, or one with no current row before, is left alone.
void Twnd_zz::reread() {
  const int row = qz->currentRow();
  qz->refresh();
  if (row >= 0 && !qz->isEmpty())
    qz->moveTo(std::min(row, qz->rowCount() - 1));
}

// "Бюджет по доходам": the receipts budget of the offset's year and quarter,
// for the pick.
void Twnd_zz::Button1Click() {
  // currentOffset comes first, so a pending edit is settled even when there is no budget window to
  // open.
  if (!currentOffset() || !ws.wnd_bud)
    return;
  // Its amount stands in the row of the article it holds: a second article
  // would book it twice.
  if (!docTable->field("KABP").asString().trimmed().isEmpty()) {
    dialogs().message(QString::fromUtf16(budget::kOffsetBookedAlready),
                      ui::MessageKind::Warning);
    return;
  }
  auto &st = ws.state;
  // The quarter table the pick books into is the one the offset's own date
  // and quarter name.
  const budget::Booking booking = budget::bookingOf(
      st, budget::BookedDocument::Offset,
      [this](const char *field) { return docTable->field(field).value(); });
  // An empty text means that the quarter's budget is there; otherwise the text is the message to
  // show.
  if (const QString missing = budget::quarterBudgetMissing(
          st.db_path, booking, QStringLiteral("Операция отменяется"));
      !missing.isEmpty()) {
    dialogs().message(missing, ui::MessageKind::Warning);
    return;
  }
  const QString &table = booking.table;
  // The budget window is steered through the shared workstation state. It is changed only after
  // the last refusal, so a cancelled request leaves that window's table and mode alone.
  st.budget_table = table;
  st.bud_open_table.clear();
  st.bud_mode = 0;
  st.bud_receipts = true;
  Twnd_bud &bud = *ws.wnd_bud;
  const budget::ViewQuery query{QStringLiteral("select * from ") + table +
                                    QStringLiteral(" order by tpb"),
                                {}};
  // Both lists of the budget window get the same query, and reopen follows once both are set.
  bud.setListQuery(bud.qv10, query);
  bud.setListQuery(bud.Qvmo1, query);
  bud.reopen();
  // The navigator is cut down to moving and refreshing, as the rows are here to be picked from.
  bud.dbn1->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior,
                               ui::Navigator::Next, ui::Navigator::Last,
                               ui::Navigator::Refresh});
}

// "---": the receipt article taken back out of the budget.
void Twnd_zz::Button4Click() {
  const auto rec = currentOffset();
  if (!rec)
    return;
  // The function gets the record number and not this window's cursor, so the list is reread
  // afterwards to show the record as it now stands.
  statements::takeReceiptArticleBack(ws.state, dialogs(), *rec);
  reread();
}

// "Исполнить (в архив)".
void Twnd_zz::Button3Click() {
  const auto rec = currentOffset();
  if (!rec)
    return;
  // The refusal is worked out on the record that currentOffset settled, and before the question,
  // so the user is not asked to confirm something that cannot be done.
  if (const auto refusal = statements::offsetRefusal(*docTable)) {
    dialogs().message(*refusal, ui::MessageKind::Warning);
    // A missing number is typed at once into its box; the article is picked by its button.
    if (DBEdit2->text().trimmed().isEmpty())
      DBEdit2->setFocus();
    return;
  }
  if (!dialogs().confirm(QString::fromUtf16(statements::kExecuteQuestion)))
    return;
  // The reconciler receives the budget posting as a callback, which ties addbddg to this window's
  // state and dialogs.
  const statements::Reconciler r{
      ws.state, dialogs(), [this](const budget::Posting &p) {
        return budget::addbddg(ws.state, dialogs(), p);
      }};
  const bool done = statements::executeOffset(r, *rec);
  // The list is reread whether or not the execution succeeded, while the success message depends
  // on done.
  reread();
  if (done)
    dialogs().message(QString::fromUtf16(statements::kExecuted));
}
