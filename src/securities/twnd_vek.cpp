// The bill cash desk window: layout, the documents of doc by state, the act's
// bill list VEK and the fields every post of a document writes.
#include "securities/twnd_vek.h"

#include "platform/dbf/error.h"
#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/sql/filter.h"
#include "platform/text/numbers.h"
#include "securities/act_layout.h"
#include "securities/cash_desk.h"
#include "securities/form_parts.h"
#include "shell/amount_words.h"
#include "ui/data_source.h"
#include "ui/display_format.h"
#include "ui/field_link.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/radio_group.h"
#include "ui/report_rows.h"
#include "ui/stored_step.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

using securities::formRow;
using securities::gridColumn;

// The filter of each item of "Фильтр", its states given as values.
struct StateFilter {
  // The condition text, with :a bound to `first` and :b to `second`. rg1Click binds :b only when
  // `second` is set, so a condition that uses :b needs both values.
  const char *text;
  const char *first;
  const char *second;
};
// The position here is the item index of rg1, so the two lists must keep the same order: 0 is
// "все" (B or V), 1 is "новые" (B), 2 is "выданные" (V). rg1Click ignores an index past the end.
constexpr StateFilter kStateFilters[] = {
    {"(kvit=:a)or(kvit=:b)", "B", "V"},
    {"kvit=:a", "B", nullptr},
    {"kvit=:a", "V", nullptr},
};

const QString kIssuedMark = QStringLiteral("V");
const QString kToPayMark = QStringLiteral("B");
// Shown to the user and also compared with the fault text of dbf::Error in onStoredDocument. The
// comparison is exact: with another wording here the error would be thrown on instead of being
// reported as a warning.
const QString kDeletedElsewhere =
    QStringLiteral("Запись удалена другим пользователем");

QList<ui::Column> documentColumns() {
  return {
      gridColumn("KVIT", "-"),
      gridColumn("N", "N заявки"),
      gridColumn("NP", "N"),
      gridColumn("D4", "Дата"),
      gridColumn("SUM", "Общ.сумма"),
      gridColumn("NMPOL", "Получатель"),
      gridColumn("BNKPL", "Уполномоч.сотрудник"),
      gridColumn("GROUND", "Основание"),
      gridColumn("R1", "Исполнитель"),
      gridColumn("FIOZ", "Заказчик"),
      gridColumn("VALZ", "Вал.з."),
      gridColumn("SUMZ", "Сумма заявки", "#,#.00"),
      gridColumn("D1", "Дата з."),
      gridColumn("D2", "D2"),
      gridColumn("D3", "D3"),
      gridColumn("D5", "D5"),
      gridColumn("Z", "Z"),
      gridColumn("FIOKV", "FIOKV"),
  };
}

QList<ui::Column> vekBillColumns() {
  return {
      gridColumn("NM", "Эмитент"),     gridColumn("SER", "Серия"),
      gridColumn("NOMER", "Номер"),    gridColumn("NOM", "Номинал", "#,#.00"),
      gridColumn("MS", "Место сост."), gridColumn("DS", "Дата сост"),
      gridColumn("DP", "Дата погаш"),
  };
}

} // namespace

// Both data sources exist before buildLayout, which binds the edits, grids and navigators to them;
// the connections come after it, since rg1 and the buttons are created there.
Twnd_vek::Twnd_vek(ui::Workstation &ws)
    : Window(ws, QStringLiteral("wnd_vek"), QStringLiteral("Касса")) {
  Tabvek = new ui::DataSource(this);
  ui::setFieldFormat(*Tabvek, QStringLiteral("SUM"),
                     {QStringLiteral("#,#.00"), QStringLiteral("#.00"), {}});
  Tabvek->setObjectName(QStringLiteral("Tabvek"));
  Tab = new ui::DataSource(this);
  Tab->setObjectName(QStringLiteral("Tab"));
  buildLayout();

  ui::DataEvents documentEvents;
  documentEvents.beforePost = [this] { TabvekBeforePost(); };
  Tabvek->setEvents(documentEvents);
  Tab->setEvents({.newRecord = [this] { TabAfterInsert(); }});
  storeEditsOnLeaving(*Tab);
  storeEditsOnLeaving(*Tabvek);
  // osnMemo is not bound to the OSN field. This copies the text in when the current document
  // changes or the rows are reloaded, and clears the memo when there is no current document, so
  // the text of an earlier document does not stay on show.
  const auto showBasis = [this] {
    osnMemo->setPlainText(hasDocument()
                              ? Tabvek->value(QStringLiteral("OSN")).toString()
                              : QString());
  };
  connect(Tabvek, &ui::DataSource::dataChanged, this, showBasis);
  connect(Tabvek, &ui::DataSource::rowsReset, this, showBasis);
  connect(rg1, &ui::RadioGroup::changed, this, [this] {
    dispatch([this] {
      ui::settleForChoice(*Tabvek, *rg1);
      rg1Click();
    });
  });
  on(Button1, &QPushButton::clicked, &Twnd_vek::Button1Click);
  on(Button2, &QPushButton::clicked, &Twnd_vek::Button2Click);
  on(Button3, &QPushButton::clicked, &Twnd_vek::Button3Click);
  on(BitBtn1, &QPushButton::clicked, &Twnd_vek::BitBtn1Click);
  on(BitBtn2, &QPushButton::clicked, &Twnd_vek::BitBtn2Click);
  on(BitBtn3, &QPushButton::clicked, &Twnd_vek::BitBtn3Click);
  // Maximised without frame buttons: "Выход" is the way out.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowState(windowState() | Qt::WindowMaximized);
}

// The cursors in Tabvek and Tab are built on docTable and vekTable. Members are destroyed before
// the child data sources, so closing the sources here keeps the cursors from outliving their
// tables.
Twnd_vek::~Twnd_vek() {
  Tabvek->close();
  Tab->close();
}

void Twnd_vek::buildLayout() {
  heading = make<QLabel>(QStringLiteral("heading"),
                         QStringLiteral("Вексельные операции"));
  QFont bold = heading->font();
  bold.setBold(true);
  bold.setPointSize(bold.pointSize() + 4);
  heading->setFont(bold);
  rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QStringLiteral("Фильтр"),
                             QStringList{QStringLiteral("все"),
                                         QStringLiteral("новые"),
                                         QStringLiteral("выданные")});
  if (auto *box = qobject_cast<QBoxLayout *>(rg1->layout()))
    box->setDirection(QBoxLayout::LeftToRight);
  Button1 =
      make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выход"));
  auto *top = new QHBoxLayout;
  top->addWidget(heading);
  top->addSpacing(24);
  top->addWidget(rg1);
  top->addStretch();
  top->addWidget(Button1);

  osnMemo = make<QPlainTextEdit>(QStringLiteral("DBMemo1"));
  osnMemo->setReadOnly(true);
  osnMemo->setToolTip(QStringLiteral("список векселей"));
  PageControl1 = make<QTabWidget>(QStringLiteral("PageControl1"));
  PageControl1->addTab(buildListPage(), QStringLiteral("Список"));
  PageControl1->addTab(buildActPage(), QStringLiteral("Акт"));

  auto *splitter = new QSplitter(this);
  splitter->addWidget(osnMemo);
  splitter->addWidget(PageControl1);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({220, 1100});

  auto *main = new QVBoxLayout(this);
  main->addLayout(top);
  main->addWidget(splitter, 1);
  resize(1300, 800);
}

QWidget *Twnd_vek::buildListPage() {
  auto *page = new QWidget(this);
  DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
  DBNavigator1->setDataSource(Tabvek);
  DBNavigator1->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior,
                                   ui::Navigator::Next, ui::Navigator::Last,
                                   ui::Navigator::Refresh});
  DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
  DBGrid1->setDataSource(Tabvek);
  DBGrid1->setColumns(documentColumns());
  DBGrid1->setReadOnly(true);
  auto *layout = new QVBoxLayout(page);
  layout->addWidget(DBNavigator1, 0, Qt::AlignLeft);
  layout->addWidget(DBGrid1, 1);
  return page;
}

QWidget *Twnd_vek::buildActPage() {
  auto *page = new QWidget(this);
  // Makes an edit bound to one field of the current document in Tabvek. The object name is
  // "DBEdit" plus the field, for example DBEditSUM; the field name must be plain Latin text.
  const auto edit = [this](const char *field, const char *format = "") {
    auto *e = make<QLineEdit>(QStringLiteral("DBEdit") + QLatin1String(field));
    ui::bind(e, *Tabvek, QString::fromLatin1(field),
             QString::fromLatin1(format));
    return e;
  };
  DBEditNP = edit("NP");
  DBEditD4 = edit("D4");
  DBEditSUM = edit("SUM");
  DBEditSUMPR = edit("SUMPR");
  DBEditGROUND = edit("GROUND");
  DBEditNMPOL = edit("NMPOL");
  DBEditBNKPL = edit("BNKPL");
  Button3 =
      make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Сумма пр."));
  Button2 = make<QPushButton>(QStringLiteral("Button2"),
                              QStringLiteral("Шаблон акта"));
  BitBtn3 =
      make<QPushButton>(QStringLiteral("BitBtn3"), QStringLiteral("Печать"));
  BitBtn1 =
      make<QPushButton>(QStringLiteral("BitBtn1"), QStringLiteral("Выдать"));
  BitBtn2 = make<QPushButton>(QStringLiteral("BitBtn2"),
                              QStringLiteral("Отменить выдачу"));

  auto *form = new QFormLayout;
  form->addRow(
      QStringLiteral("№"),
      formRow(page,
              {DBEditNP, new QLabel(QStringLiteral("Дата"), page), DBEditD4}));
  form->addRow(QStringLiteral("Общая сумма"),
               formRow(page, {DBEditSUM, Button3}));
  form->addRow(QStringLiteral("Сумма прописью"), DBEditSUMPR);
  form->addRow(QStringLiteral("Основание"), DBEditGROUND);
  form->addRow(QStringLiteral("Получатель"), DBEditNMPOL);
  form->addRow(QStringLiteral("Сотрудник"), DBEditBNKPL);
  auto *buttons = new QHBoxLayout;
  for (QPushButton *b : {Button2, BitBtn3, BitBtn1, BitBtn2})
    buttons->addWidget(b);
  buttons->addStretch();

  M1 = make<QPlainTextEdit>(QStringLiteral("M1"));
  m2 = make<QPlainTextEdit>(QStringLiteral("m2"));
  for (QPlainTextEdit *memo : {M1, m2}) {
    // Without wrapping, one line on the screen is one line of the act, since BitBtn3Click splits
    // the text at newlines only. The fixed-width font keeps text aligned with spaces in its
    // columns.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono = memo->font();
    mono.setFamily(QStringLiteral("monospace"));
    memo->setFont(mono);
  }
  m2->setMaximumHeight(80);

  DBNavigator2 = make<ui::Navigator>(QStringLiteral("DBNavigator2"));
  DBNavigator2->setDataSource(Tab);
  DBNavigator2->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior,
                                   ui::Navigator::Next, ui::Navigator::Last,
                                   ui::Navigator::Insert, ui::Navigator::Delete,
                                   ui::Navigator::Post, ui::Navigator::Cancel});
  DBNavigator2->setConfirmDelete(false);
  DBGrid2 = make<ui::Grid>(QStringLiteral("DBGrid2"));
  DBGrid2->setDataSource(Tab);
  DBGrid2->setColumns(vekBillColumns());
  DBGrid2->setToolTip(
      QStringLiteral("Используется только для оформления новых актов. Для "
                     "оплаченных данные не актуальны"));

  auto *layout = new QVBoxLayout(page);
  layout->addLayout(form);
  layout->addLayout(buttons);
  layout->addWidget(M1, 2);
  layout->addWidget(m2);
  layout->addWidget(DBNavigator2, 0, Qt::AlignLeft);
  layout->addWidget(DBGrid2, 2);
  return page;
}

void Twnd_vek::FormCreate() {
  // The tables are opened by each showing, in the database folder the main
  // window set.
  PageControl1->setCurrentIndex(0);
}

void Twnd_vek::FormShow() {
  // Opened before rg1 is set, because rg1Click returns at once while docTable is empty and would
  // then set no filter.
  openTables();
  // "все" and then "новые": each showing lists the new acts, whatever was
  // chosen last.
  rg1->setItemIndex(0);
  rg1->setItemIndex(1);
}

void Twnd_vek::FormHide() { closeTables(); }

void Twnd_vek::Button1Click() { hide(); }

// Tables of an earlier showing are closed first, so the folder is taken anew from db_path. Each
// table is opened before its cursor, which is built on the object held in the optional.
void Twnd_vek::openTables() {
  closeTables();
  const QString &db = ws.state.db_path;
  docTable.emplace(dbf::Table::open(db, QStringLiteral("doc")));
  vekTable.emplace(dbf::Table::open(db, QStringLiteral("VEK")));
  Tabvek->open(std::make_unique<ui::TableCursor>(*docTable));
  Tab->open(std::make_unique<ui::TableCursor>(*vekTable));
}

// The order matters: settle while the table is still open, close to let go of the cursor, and only
// then reset the tables the cursors were built on. openTables also calls this on the first
// showing, when nothing is open yet.
void Twnd_vek::closeTables() {
  for (ui::DataSource *s : {Tab, Tabvek}) {
    s->settle();
    s->close();
  }
  docTable.reset();
  vekTable.reset();
}

void Twnd_vek::rg1Click() {
  const int item = rg1->itemIndex();
  if (!docTable || item < 0 || item >= int(std::size(kStateFilters)))
    return;
  Tabvek->settle();
  const StateFilter &f = kStateFilters[item];
  sql::Params params;
  params.set(QStringLiteral("a"), QString::fromLatin1(f.first));
  if (f.second)
    params.set(QStringLiteral("b"), QString::fromLatin1(f.second));
  sql::setFilter(*docTable, QString::fromLatin1(f.text), {}, params);
  // The filter sits on the table, so the cursor is refreshed before the rows are tested. The list
  // then starts at its first document; an empty list is left without a move.
  Tabvek->refresh();
  if (!Tabvek->isEmpty())
    Tabvek->first();
}

// Runs before a document is posted, so values typed by hand into these three fields are replaced:
// BNKPL is stored as "КАССА" and R1 as the current user.
void Twnd_vek::TabvekBeforePost() {
  // Kept as text: as a number the value would lose its leading zeros.
  Tabvek->setValue(QStringLiteral("ACCPL"),
                   QStringLiteral("00000810000000000000"));
  Tabvek->setValue(QStringLiteral("BNKPL"), QStringLiteral("КАССА"));
  Tabvek->setValue(QStringLiteral("R1"), ws.state.user_fio);
}

// A starting value for a new row only; another issuer can be typed over it, and existing rows are
// not touched.
void Twnd_vek::TabAfterInsert() {
  Tab->setValue(QStringLiteral("NM"), QStringLiteral("Сбербанк РФ"));
}

bool Twnd_vek::hasDocument() const {
  return securities::hasCurrentRecord(*Tabvek);
}

QString Twnd_vek::text(const char *field) const {
  return securities::currentText(*Tabvek, QString::fromLatin1(field));
}

bool Twnd_vek::onStoredDocument(const std::function<QString()> &check,
                                const std::function<void()> &write,
                                ui::MessageKind kind) {
  try {
    return ui::stepOnStored(dialogs(), *Tabvek, check, write, kind);
  } catch (const dbf::Error &e) {
    // Only a deletion by another user is turned into a message here. Other dbf errors go on to the
    // caller unchanged.
    if (e.fault() != kDeletedElsewhere)
      throw;
    // After the message ui::Abort ends the whole handler, so in BitBtn3Click the code after the
    // call does not print an act for a document that is gone.
    dialogs().message(kDeletedElsewhere, ui::MessageKind::Warning);
    throw ui::Abort();
  }
}

void Twnd_vek::Button3Click() {
  // The total in words with kopecks, of the total as stored; an amount beyond
  // the words' reach is refused as the main window does.
  QString words;
  // `check` has to run first, as it leaves the words in the captured variable for `write`. It
  // returns the refusal text, or an empty string to let the write go ahead.
  onStoredDocument(
      [&] {
        try {
          // The sum is brought to two decimals first, so a round total such as 1500 is passed with
          // two zeros for the kopecks.
          words = shell::amountInWords(
                      text::formatNumber(
                          Tabvek->value(QStringLiteral("SUM")).toDouble(),
                          u"0.00"))
                      .words;
        } catch (const std::invalid_argument &refusal) {
          // Only std::invalid_argument counts as a refusal; its text becomes the warning and SUMPR
          // stays as it was. Other exceptions leave this check.
          return QString::fromUtf8(refusal.what());
        }
        return QString();
      },
      [&] { Tabvek->setValue(QStringLiteral("SUMPR"), words.left(120)); },
      ui::MessageKind::Warning);
}

// Fills the two memos from the current document and the texts read from the database folder,
// replacing anything typed there before. Nothing is stored: BitBtn3Click prints the memos as they
// stand, so the wording can be changed by hand between the two steps.
void Twnd_vek::Button2Click() {
  if (!hasDocument())
    return;
  securities::ActDocument doc;
  doc.recipient = text("NMPOL");
  doc.employee = text("BNKPL");
  doc.total = Tabvek->value(QStringLiteral("SUM")).toDouble();
  doc.words = Tabvek->value(QStringLiteral("SUMPR")).toString();
  doc.basis = text("GROUND");
  const securities::CashDeskTexts texts =
      securities::readCashDeskTexts(ws.state.db_path);
  M1->setPlainText(securities::actBodyLines(doc, texts).join(u'\n'));
  m2->setPlainText(securities::actSignatureLines(doc, texts).join(u'\n'));
}

void Twnd_vek::BitBtn3Click() {
  // The document is settled before any check reads it; with no record to stand on, nothing is
  // printed.
  if (!Tabvek->settleOnRecord())
    return;
  const QString issued = QStringLiteral(
      "Акт помечен как оплаченный. Для печати сначала отмените оплату");
  if (text("KVIT") == kIssuedMark) {
    dialogs().message(issued);
    return;
  }
  // The row being edited is settled before the loop, so that its values count in the list and in
  // the total.
  Tab->settle();
  std::vector<securities::ActBill> bills;
  double listTotal = 0;
  // Rows are read by number, so the loop makes no move in the list. Nominals of 100000 and 50000
  // give a listTotal of 150000, which is then checked against SUM of the stored document.
  for (int row = 0; row < Tab->rowCount(); ++row) {
    const auto value = [this, row](const char *field) {
      return Tab->value(row, Tab->requireField(QString::fromLatin1(field)));
    };
    securities::ActBill b{value("NM").toString(), value("SER").toString(),
                          value("NOMER").toString(), value("NOM").toDouble()};
    listTotal += b.nominal;
    bills.push_back(b);
  }
  // Checked again on the document as stored, under the lock the list is
  // written under: another copy may have issued the act, or changed its
  // total, since it was shown. The whole list and the executor in one write,
  // so a failure leaves no half list.
  if (!onStoredDocument(
          [&] {
            if (text("KVIT") == kIssuedMark)
              return issued;
            return securities::actTotalRefusal(
                listTotal, Tabvek->value(QStringLiteral("SUM")).toDouble());
          },
          [&] {
            Tabvek->setValue(QStringLiteral("OSN"),
                             securities::actBillList(bills));
            Tabvek->setValue(QStringLiteral("R1"), ws.state.user_fio);
          },
          ui::MessageKind::Information))
    return;

  securities::ActPrint act;
  act.number = text("NP");
  act.date = text("D4");
  act.body = M1->toPlainText().split(u'\n');
  act.signature = m2->toPlainText().split(u'\n');
  // True for an empty list or when the last bill has a date in DS; only a last row with a blank DS
  // switches it off. The test for an empty list comes first because the row number would otherwise
  // be -1.
  act.withDrawing =
      bills.empty() ||
      !Tab->value(Tab->rowCount() - 1, Tab->requireField(QStringLiteral("DS")))
           .toString()
           .trimmed()
           .isEmpty();
  // The report reads VEK through a table of its own, so walking the rows does not go through Tab
  // and its cursor. `list` has to live until buildDocument has returned, as `rows` is built on it.
  dbf::Table list = dbf::Table::open(ws.state.db_path, QStringLiteral("VEK"));
  ui::TableRows rows(list);
  dialogs().preview(report::buildDocument(securities::actLayout(act), rows));
}

void Twnd_vek::BitBtn1Click() {
  // The act as stored is checked, under the lock its mark is written under.
  onStoredDocument(
      [this] {
        // Both the sum in words and the basis must be filled: an act with GROUND but an empty
        // SUMPR is refused and keeps its mark.
        return text("SUMPR").isEmpty() || text("GROUND").isEmpty()
                   ? QStringLiteral(
                         "Акт оформлен неполностью.Операция отменяется")
                   : QString();
      },
      [this] { Tabvek->setValue(QStringLiteral("KVIT"), kIssuedMark); },
      ui::MessageKind::Information);
}

// Putting the mark back to B also opens the way to print the act again, since BitBtn3Click refuses
// acts marked V.
void Twnd_vek::BitBtn2Click() {
  // Taken back whatever the act's state.
  onStoredDocument([] { return QString(); },
                   [this] { Tabvek->setValue(QStringLiteral("KVIT"), kToPayMark); },
                   ui::MessageKind::Information);
}
