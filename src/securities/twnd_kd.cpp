// The cash order window: layout, printvek made when missing, the bills of one
// order number, new orders from them, amounts and count in words, the signatory
// pickers and the print of one order.
#include "securities/twnd_kd.h"

#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/sql/query.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "securities/cash_desk.h"
#include "securities/cash_order_layouts.h"
#include "securities/form_parts.h"
#include "tables/cash_desk_layouts.h"
#include "tables/create.h"
#include "tables/table_once.h"
#include "ui/data_source.h"
#include "ui/field_link.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/pick_targets.h"
#include "ui/query_cursor.h"
#include "ui/radio_group.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace securities {

// Called on each showing of the window, so it relies on createTableOnce leaving an existing
// printvek alone. The callback builds the table under the scratch name it is handed, not directly
// as printvek.
void ensureCashOrderTable(const QString &dbPath) {
  tables::createTableOnce(
      dbPath, QStringLiteral("printvek"), [&dbPath](const QString &scratch) {
        tables::createTable(dbPath, scratch, tables::cashOrders);
      });
}

} // namespace securities

namespace {

using securities::formRow;
using securities::gridColumn;

// Indexed by the choice in rg2, so the order must match its captions: 0 "собств" reads vek1, 1
// "авалир" vek2, 2 "др.эмит" vek3.
const char *const kRegisterTables[] = {"vek1", "vek2", "vek3"};

// One set of columns serves all three registers, so a field named here has to exist in each of
// them.
QList<ui::Column> kdBillColumns() {
  return {
      gridColumn("EMIT", "Эмитент"),
      gridColumn("SERV", "Серия"),
      gridColumn("NUMV", "Номер"),
      gridColumn("NOMIN", "Номинал", "#,#.00"),
      gridColumn("SUMPO", "Сумма покупки", "#,#.00"),
      gridColumn("NPO", "Прих док"),
      gridColumn("DPO", "Дата прих"),
      gridColumn("NRO", "Расх док"),
      gridColumn("DRO", "Дата расх"),
      gridColumn("DEP", "Подразделение"),
  };
}

QList<ui::Column> orderColumns() {
  QList<ui::Column> columns{
      gridColumn("DK", "Вид"),           gridColumn("NM", "Номер"),
      gridColumn("D1", "Дата"),          gridColumn("SN", "Номинал"),
      gridColumn("SP", "Сумма покупки"), gridColumn("KOL", "Кол."),
      gridColumn("ORG", "Контрагент"),   gridColumn("RST", "По реестру"),
  };
  // Worked out from the text of D1 and not stored in the table. Button7Click computes the same
  // words again for the printed order.
  columns.append(ui::Column::calculated(
      QStringLiteral("Дата прописью"), [](const ui::RowValues &row) {
        return QVariant(securities::orderDateWords(
            row[QStringLiteral("D1")].toString().trimmed()));
      }));
  return columns;
}

} // namespace

// The two data sources are created before buildLayout, which attaches grids, edits and the
// navigator to them. The buttons are connected after it, because their pointers are filled there.
// Everything made with this window as parent is deleted by Qt along with it.
Twnd_kd::Twnd_kd(ui::Workstation &ws)
    : Window(ws, QStringLiteral("wnd_kd"),
             QStringLiteral("оформление кассового документа")) {
  tv = new ui::DataSource(this);
  tv->setObjectName(QStringLiteral("tv"));
  storeEditsOnLeaving(*tv);
  qvvek = new ui::DataSource(this);
  qvvek->setObjectName(QStringLiteral("qvvek"));
  buildLayout();
  const std::pair<QPushButton *, void (Twnd_kd::*)()> buttons[] = {
      {Button1, &Twnd_kd::Button1Click}, {Button2, &Twnd_kd::Button2Click},
      {Button3, &Twnd_kd::Button3Click}, {Button4, &Twnd_kd::Button4Click},
      {Button5, &Twnd_kd::Button5Click}, {Button6, &Twnd_kd::Button6Click},
      {Button7, &Twnd_kd::Button7Click}, {Button8, &Twnd_kd::Button8Click},
      {Button9, &Twnd_kd::Button9Click},
  };
  for (const auto &[b, handler] : buttons)
    on(b, &QPushButton::clicked, handler);
}

// Members such as printTable are destroyed before the base class deletes its child objects, tv
// among them. Closing the sources here drops their cursors while the table they were built on
// still exists.
Twnd_kd::~Twnd_kd() {
  qvvek->close();
  tv->close();
}

void Twnd_kd::buildLayout() {
  const auto button = [this](const char *name, const char *caption) {
    return make<QPushButton>(QString::fromLatin1(name),
                             QString::fromUtf8(caption));
  };
  // The order of the items is part of the logic: index 0 is read as incoming when bills are
  // selected and when an order is made, and the same 0 or 1 is stored in DK.
  rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QString(),
                             QStringList{QStringLiteral("приходный ордер"),
                                         QStringLiteral("расходный ордер")});
  rg2 = make<ui::RadioGroup>(QStringLiteral("rg2"), QString(),
                             QStringList{QStringLiteral("собств"),
                                         QStringLiteral("авалир"),
                                         QStringLiteral("др.эмит")});
  Edit1 = make<QLineEdit>(QStringLiteral("Edit1"), QStringLiteral("1"));
  Button5 = button("Button5", "Отбор векс.");
  Button6 = button("Button6", "Формир.");
  Button1 = button("Button1", "Номинал и кол .прописью");
  Button2 = button("Button2", "Гл.бух");
  Button3 = button("Button3", "Руководитель");
  Button8 = button("Button8", "Кассир");
  Button9 = button("Button9", "Исполн.");
  Button7 = button("Button7", "Печать");
  Button4 = button("Button4", "Выход");

  auto *choice = new QHBoxLayout;
  choice->addWidget(rg1);
  choice->addWidget(rg2);
  choice->addWidget(new QLabel(QStringLiteral("Номер"), this));
  choice->addWidget(Edit1);
  choice->addWidget(Button5);
  choice->addWidget(Button6);
  choice->addStretch();
  choice->addWidget(Button7);
  choice->addWidget(Button4);

  DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
  DBGrid1->setDataSource(qvvek);
  DBGrid1->setColumns(kdBillColumns());
  // Both lists are for viewing; an order is edited through the fields of the card, which share tv
  // with the lower grid.
  DBGrid1->setReadOnly(true);
  DBGrid2 = make<ui::Grid>(QStringLiteral("DBGrid2"));
  DBGrid2->setDataSource(tv);
  DBGrid2->setColumns(orderColumns());
  DBGrid2->setReadOnly(true);
  auto *lists = new QWidget(this);
  auto *listsLayout = new QVBoxLayout(lists);
  listsLayout->setContentsMargins(0, 0, 0, 0);
  listsLayout->addWidget(DBGrid1, 1);
  listsLayout->addWidget(
      new QLabel(QStringLiteral("Список кассовых документов"), lists));
  listsLayout->addWidget(DBGrid2, 1);

  auto *splitter = new QSplitter(this);
  splitter->addWidget(buildOrderCard());
  splitter->addWidget(lists);
  // Index 1 is the pair of lists, so extra width goes to them while the card keeps its size.
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({560, 700});

  auto *main = new QVBoxLayout(this);
  main->addLayout(choice);
  main->addWidget(splitter, 1);
  resize(1280, 780);
}

// Builds the card of the current order. Each edit is bound to a field of tv and named after it, so
// NM gives DBEditNM; moving in the grid or the navigator therefore changes what the whole card
// shows.
QWidget *Twnd_kd::buildOrderCard() {
  auto *card = new QWidget(this);
  const auto edit = [this](const char *field) {
    auto *e = make<QLineEdit>(QStringLiteral("DBEdit") + QLatin1String(field));
    ui::bind(e, *tv, QString::fromLatin1(field));
    return e;
  };
  DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
  DBNavigator1->setDataSource(tv);
  // No button for adding a record is listed: orders in this window are made by Button6Click from
  // selected bills.
  DBNavigator1->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior,
                                   ui::Navigator::Next, ui::Navigator::Last,
                                   ui::Navigator::Delete, ui::Navigator::Post,
                                   ui::Navigator::Cancel});
  auto *form = new QFormLayout(card);
  form->addRow(DBNavigator1);
  form->addRow(QStringLiteral("Номер    документа,                    дата"),
               formRow(card, {edit("NM"), edit("D1")}));
  form->addRow(QStringLiteral("Подразделение , код"),
               formRow(card, {edit("PDR"), edit("KOD")}));
  form->addRow(QStringLiteral("Принято от / Выдать"), edit("ORG"));
  form->addRow(QStringLiteral("Через т."), edit("FIO"));
  form->addRow(QStringLiteral("По реестру"), edit("RST"));
  form->addRow(QStringLiteral("Кол."),
               formRow(card, {edit("KOL"), edit("KOLPR")}));
  form->addRow(QStringLiteral("Сумма покупки"), edit("SP"));
  form->addRow(QStringLiteral("номинал"), edit("SN"));
  form->addRow(QString(), edit("SNPR"));
  form->addRow(Button1);
  form->addRow(QStringLiteral("В т.ч."), edit("R3"));
  form->addRow(QStringLiteral("Кас.симв."), edit("R1"));
  // The signatory buttons stand in the label column, each beside the field it is about.
  form->addRow(Button2, edit("FGB"));
  form->addRow(Button3, edit("FRK"));
  form->addRow(QStringLiteral("Должность руководителя"), edit("RUKOV"));
  form->addRow(Button8, edit("FKK"));
  form->addRow(Button9, edit("FII"));
  form->addRow(QStringLiteral("Паспорт"), edit("PASP"));
  return card;
}

void Twnd_kd::FormCreate() {
  rg1->setItemIndex(0);
  rg2->setItemIndex(0);
}

// Starts from a closed state, so showing the window again reopens the table from scratch. The
// order is fixed: the table must exist before it is opened, and be open before a cursor is made on
// it. The window then stands on the last order.
void Twnd_kd::FormShow() {
  closeTables();
  const QString &db = ws.state.db_path;
  securities::ensureCashOrderTable(db);
  printTable.emplace(dbf::Table::open(db, QStringLiteral("printvek")));
  tv->open(std::make_unique<ui::TableCursor>(*printTable));
  tv->last();
}

void Twnd_kd::FormHide() { closeTables(); }

// Releases everything the window reads, in dependency order: a pending edit is settled while its
// cursor is open, the cursor is closed, and only then is the table let go. FormShow calls this
// before the first opening too, so each step must accept a source that was never opened.
void Twnd_kd::closeTables() {
  tv->settle();
  tv->close();
  qvvek->close();
  printTable.reset();
}

void Twnd_kd::Button4Click() { hide(); }

bool Twnd_kd::hasOrder() const { return securities::hasCurrentRecord(*tv); }

QString Twnd_kd::text(const char *field) const {
  return securities::currentText(*tv, QString::fromLatin1(field));
}

// Selects the bills that carry the typed order number; Button6Click then turns this selection into
// an order. For "авалир", "расходный ордер" and number 25 the query is "select * from vek2 where
// NRO=:num" with num set to "25".
void Twnd_kd::Button5Click() {
  const int table = rg2->itemIndex();
  // With no item chosen the index is -1, which would read outside kRegisterTables.
  if (table < 0)
    return;
  const bool incoming = rg1->itemIndex() == 0;
  // The number is a value of the query, never part of its text.
  sql::Params params;
  params.set(QStringLiteral("num"), Edit1->text().trimmed());
  // Table and field names cannot be query parameters, so they are joined into the text, but only
  // from constants of the code.
  const QString query = QStringLiteral("select * from ") +
                        QString::fromLatin1(kRegisterTables[table]) +
                        (incoming ? QStringLiteral(" where NPO=:num")
                                  : QStringLiteral(" where NRO=:num"));
  qvvek->close();
  qvvek->open(std::make_unique<ui::QueryCursor>(
      sql::Query(ws.state.db_path, query, params)));
  qvvek->setReadOnly(true);
}

// Makes one order out of all the selected bills: the register text, count and sums come from every
// row, while the date and department come from the current row alone. Nothing is written until the
// user confirms.
void Twnd_kd::Button6Click() {
  if (!qvvek->active() || qvvek->isEmpty()) {
    dialogs().message(
        QStringLiteral("Не отобраны ценные бумаги.Операция отменяется"));
    return;
  }
  const bool incoming = rg1->itemIndex() == 0;
  if (!dialogs().confirm(
          incoming ? QStringLiteral("Добавить новый ПРИХОДНЫЙ ордер?")
                   : QStringLiteral("Добавить новый РАСХОДНЫЙ ордер?")))
    return;
  if (!tv->active())
    return;
  // Reads a field of a given row without moving the cursor, so the current row is still the user's
  // choice when it is needed below.
  const auto value = [this](int row, const char *field) {
    return qvvek->value(row, qvvek->requireField(QString::fromLatin1(field)));
  };
  std::vector<securities::OrderBill> bills;
  double nominal = 0;
  double purchase = 0;
  for (int row = 0; row < qvvek->rowCount(); ++row) {
    bills.push_back({value(row, "EMIT").toString(),
                     value(row, "SERV").toString(),
                     value(row, "NUMV").toString()});
    // An empty amount converts to 0, so such a bill still adds to the count but not to the sum.
    nominal += value(row, "NOMIN").toDouble();
    purchase += value(row, "SUMPO").toDouble();
  }
  // With no current row the index is -1 and row 0 is used; it exists, because an empty selection
  // was turned away above.
  const int current = std::max(qvvek->currentRow(), 0);
  const QDate date = value(current, incoming ? "DPO" : "DRO").toDate();
  tv->insert();
  try {
    tv->setValue(QStringLiteral("DK"), incoming ? 0 : 1);
    tv->setValue(QStringLiteral("NM"), Edit1->text());
    // A bill with no valid date gives the order an empty D1 rather than stopping the work.
    tv->setValue(QStringLiteral("D1"),
                 date.isValid() ? text::formatDate(date) : QString());
    tv->setValue(QStringLiteral("PDR"), value(current, "DEP").toString());
    tv->setValue(QStringLiteral("KOL"), QString::number(bills.size()));
    tv->setValue(QStringLiteral("RST"), securities::orderRegister(bills));
    tv->setValue(QStringLiteral("SN"), text::formatNumber(nominal, u"0.00"));
    tv->setValue(QStringLiteral("SP"), text::formatNumber(purchase, u"0.00"));
    tv->post();
  } catch (...) {
    // A failure on the way must not leave a half-filled new record open on the card. The check is
    // needed because the editing may already have ended when the exception arrives; the exception
    // then goes on to the caller.
    if (tv->editing())
      tv->cancel();
    throw;
  }
}

// Turns the amounts and count of the current order into words. Settling first makes the
// calculation use what the user has just typed. If orderWords gives no result, its refusal is
// shown and the record stays unchanged.
void Twnd_kd::Button1Click() {
  if (!tv->settleOnRecord())
    return;
  const securities::OrderWordsResult result =
      securities::orderWords(text("SP"), text("SN"), text("KOL"));
  if (!result.words) {
    dialogs().message(result.refusal, ui::MessageKind::Warning);
    return;
  }
  // SP and SN are written back in the form orderWords returned, next to their words. The same step
  // empties KOD and replaces PDR with a fixed text, so a department that Button6Click copied from
  // the bill is lost here.
  ui::writeRecord(
      *tv,
      {{"SP", result.words->sp},
       {"SN", result.words->sn},
       {"SNPR", result.words->snpr},
       {"KOLPR", result.words->kolpr},
       {"KOD", QString()},
       {"PDR", QStringLiteral("Казначейство ОАО ЖУВ \"ЦЭЛ РОССИИ\"")}},
      true);
}

// Opens the shared picker for one of the four signatories. The mode and the cleared text go into
// the workstation state before the window is shown, so they are in place when it appears.
void Twnd_kd::openSignatoryPicker(int mode) {
  ws.state.ref_pick_mode = mode;
  ws.state.ref_pick_text.clear();
  if (ui::Window *picker = ws.window(u"s_v")) {
    // Showing a window that is already visible raises no new show event in Qt. Hiding it first
    // makes the picker go through its opening again with the new mode.
    if (picker->isVisible())
      picker->hide();
    picker->show();
    picker->raise();
    picker->activateWindow();
  }
}

// The four handlers differ only in the mode, which is all that tells the picker which button was
// pressed; the numbers must stay distinct.
void Twnd_kd::Button2Click() { openSignatoryPicker(10); }
void Twnd_kd::Button3Click() { openSignatoryPicker(11); }
void Twnd_kd::Button8Click() { openSignatoryPicker(12); }
void Twnd_kd::Button9Click() { openSignatoryPicker(13); }

// Prints the current order through a one-row report source built from its fields. Number and kind
// together must be unique, otherwise the print is refused. Once an order is settled, both outcomes
// leave the list on the last one.
void Twnd_kd::Button7Click() {
  if (!tv->settleOnRecord())
    return;
  const int nm = tv->requireField(QStringLiteral("NM"));
  const int dk = tv->requireField(QStringLiteral("DK"));
  const QString number = tv->value(nm).toString();
  const int kind = tv->value(dk).toInt();
  // The orders of this number and kind, compared as values.
  int same = 0;
  // The current order counts itself, so 1 is the normal result and 2 means a duplicate. With
  // number 5 stored twice as kind 0 and once as kind 1, the incoming ones are refused and the
  // outgoing one prints.
  for (int row = 0; row < tv->rowCount(); ++row)
    if (tv->value(row, nm).toString() == number &&
        tv->value(row, dk).toInt() == kind)
      ++same;
  if (same >= 2) {
    dialogs().message(QStringLiteral(
        "Документов с таким номером более 1 . Операция отменяется"));
    tv->last();
    return;
  }
  QStringList fields;
  QVariantList row;
  // Copies all fields by name, so a column added to the table reaches the report without a change
  // here.
  for (int f = 0; f < tv->fields().size(); ++f) {
    fields << tv->fields()[f].name;
    row << tv->value(f);
  }
  // An extra column that the table does not have: the date in words, under the name d1pr.
  fields << QStringLiteral("d1pr");
  row << securities::orderDateWords(text("D1"));
  report::MemoryRowSource source(fields, {row});
  // The kind, 0 or 1 from DK, is handed over for the choice of layout, together with the cash desk
  // texts read afresh for each print.
  const report::Layout layout = securities::cashOrderLayout(
      kind, securities::readCashDeskTexts(ws.state.db_path));
  const report::Document document = report::buildDocument(layout, source);
  // The list moves only after the document is built; the values were copied from the order being
  // printed, so the preview still shows that order.
  tv->last();
  dialogs().preview(document);
}
