// The registers of payment orders window.
#include "orders/tw_rpp.h"

#include "orders/order_registers.h"
#include "orders/register_print.h"
#include "platform/report/engine.h"
#include "platform/sql/filter.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/grid_columns.h"
#include "ui/radio_group.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <set>

namespace {

// Builds registers of payment orders from the table doc. Button6Click turns the choices into two
// filters, openLists shows the candidates and the register list through them, and a double click
// on a candidate rewrites its NDS and rereads the register list. The number comes from
// Button2Click or from a journal row. Button5Click and Button4Click then check readiness, prepare
// the output, stamp the number into the orders and write the register, in that order. Each list
// has its own dbf table in an optional, read by a data source, so the source is closed before its
// table is replaced.
ui::Column plain(const char* field, const char* caption, const QString& format = {})
{
    ui::Column c;
    c.field = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.format = format;
    return c;
}

// The width of a long text column: the purpose of a tax order runs to 500 characters, the list shows its start
// as it shows the plain purpose beside it.
constexpr int kLongTextChars = 40;

// A column as wide as `chars` characters.
ui::Column columnOfChars(const char* field, int chars)
{
    ui::Column c = plain(field, "");
    c.chars = chars;
    return c;
}

// The field name doubles as the caption, which nobody sees while the column is invisible.
ui::Column hidden(const char* field)
{
    ui::Column c = plain(field, field);
    c.visible = false;
    return c;
}

} // namespace

// Widgets are made first because the layouts, the columns and the connections further down use
// their pointers. No table is opened here; that waits for FormShow and Button6Click.
Tw_rpp::Tw_rpp(ui::Workstation& ws) : Window(ws, QStringLiteral("w_rpp"), QStringLiteral("Реестр платежных поручений"))
{
    qvp = new ui::DataSource(this);
    qvp->setObjectName(QStringLiteral("qvp"));
    qvn = new ui::DataSource(this);
    qvn->setObjectName(QStringLiteral("qvn"));
    // The register list and the journal are for reading. qvp is left writable, since
    // DBGrid3DblClick stores NDS through it.
    qvn->setReadOnly(true);
    qnr = new ui::DataSource(this);
    qnr->setObjectName(QStringLiteral("qnr"));
    qnr->setReadOnly(true);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выход"));
    cb1 = make<QComboBox>(QStringLiteral("cb1"));
    // The position of each choice is its meaning: Button6Click hands the index to registerFilters,
    // so reordering these texts would change which orders are selected.
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QStringLiteral("Выбор документов"),
                               QStringList{"Собственные п.п.", "Все на оформлении", "Все п.п.(вкл.отправленные)",
                                           "Все отправленные", "Все собственные п.п.", "Отправл.собств.п.п."});
    // The index is passed on as well, and FormShow sets it straight from org_kind, so the order of
    // the entries must agree with that number.
    rg14 = make<ui::RadioGroup>(QStringLiteral("rg14"), QString(), QStringList{"ВСЕ", "ДОРН", "ЛЮМА"});
    Button6 = make<QPushButton>(QStringLiteral("Button6"), QStringLiteral("Выбрать документы"));
    DBGrid3 = make<ui::Grid>(QStringLiteral("DBGrid3"));
    DBGrid3->setToolTip(QStringLiteral("Двойной щелчок по строке ВКЛ-ВЫКЛ документ из реестра"));
    DBGrid2 = make<ui::Grid>(QStringLiteral("DBGrid2"));
    DBGrid2->setToolTip(QStringLiteral("Список документов , ВКЛ в реестр"));
    L12 = make<QLabel>(QStringLiteral("L12"));
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBGrid1->setToolTip(QStringLiteral("Двойной щелчок по строке  выбирает номер реестра"));
    dtp1 = make<QDateEdit>(QStringLiteral("dtp1"));
    dtp1->setCalendarPopup(true);
    dtp1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Номер Реестра"));
    Button5 = make<QPushButton>(QStringLiteral("Button5"), QStringLiteral("Реестр "));
    Button4 =
        make<QPushButton>(QStringLiteral("Button4"), QStringLiteral("Реестр платежей (спец.форма по одному счету)"));
    cbe = make<QCheckBox>(QStringLiteral("cbe"), QStringLiteral("В формате EXCEL"));
    cbn = make<QCheckBox>(QStringLiteral("cbn"), QStringLiteral("№ заявки"));
    Edit2 = make<QLineEdit>(QStringLiteral("Edit2"));
    Edit3 = make<QLineEdit>(QStringLiteral("Edit3"), QStringLiteral("ЭЛЕКТРОННО"));
    Edit4 = make<QLineEdit>(QStringLiteral("Edit4"), QStringLiteral("5"));
    Edit5 = make<QLineEdit>(QStringLiteral("Edit5"));

    auto* heading = new QHBoxLayout;
    heading->addWidget(new QLabel(QStringLiteral("Формирование и печать Реестра платежных поручений"), this), 1);
    heading->addWidget(Button1);
    auto* choice = new QVBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("Выбор расч.счета"), this));
    choice->addWidget(cb1);
    choice->addWidget(rg1);
    choice->addWidget(rg14);
    choice->addWidget(Button6);
    choice->addWidget(L12);
    choice->addStretch();
    auto* lists = new QVBoxLayout;
    lists->addWidget(new QLabel(QStringLiteral("Список подходящих документов"), this));
    lists->addWidget(DBGrid3, 1);
    lists->addWidget(new QLabel(QStringLiteral("Список документов для реестра"), this));
    lists->addWidget(DBGrid2, 1);
    auto* number = new QFormLayout;
    number->addRow(new QLabel(QStringLiteral("   Журнал номеров Реестров п.п."), this));
    number->addRow(DBGrid1);
    number->addRow(QStringLiteral("Дата Реестра"), dtp1);
    number->addRow(Button2, Edit1);
    number->addRow(cbe);
    number->addRow(Button5);
    number->addRow(QStringLiteral("Название Реестра"), Edit2);
    number->addRow(QStringLiteral("Вид плат."), Edit3);
    number->addRow(QStringLiteral("Очередн.пл."), Edit4);
    number->addRow(QStringLiteral("Плательщик"), Edit5);
    number->addRow(cbn);
    number->addRow(Button4);
    auto* body = new QHBoxLayout;
    body->addLayout(choice);
    body->addLayout(lists, 1);
    body->addLayout(number);
    auto* root = new QVBoxLayout(this);
    root->addLayout(heading);
    root->addLayout(body, 1);
    resize(1250, 700);
    cbe->setChecked(true);

    // The state is no field of the table: inclusionText derives it from the NDS of the row.
    auto state = ui::Column::calculated(QStringLiteral("Состояние док."), [](const ui::RowValues& row) {
        return QVariant(orders::inclusionText(row[QStringLiteral("NDS")]));
    });
    const QString money = QStringLiteral("#,#.00");
    DBGrid3->setDataSource(qvp);
    DBGrid3->setColumns({state, plain("NP", "№ п.п"), plain("D4", "Дата п.п."), plain("SUM", "Сумма", money),
                         plain("ACCPL", "Сч.плат."), plain("R1", "Сотрудник"), plain("ACCPOL", "Сч.получ."),
                         plain("GROUND", "Основание"), plain("R2", "№ реестра"), plain("NOMDOC", "-"), hidden("NMPOL"),
                         hidden("KVIT"), hidden("ZR1"), hidden("ID"), hidden("NDS")});
    // The grid takes no typing although its source is writable; in this window NDS changes through
    // the double click.
    DBGrid3->setReadOnly(true);
    DBGrid2->setDataSource(qvn);
    // The purpose as the special register prints it: a tax order's fields in front of its purpose.
    auto purpose = ui::Column::calculated(QStringLiteral("назначение для отчета"), [](const ui::RowValues& row) {
        const auto get = [&row](const char* field) { return row[QString::fromLatin1(field)].toString(); };
        // The parts go in by position, with GROUND, the plain purpose, as the last one. Moving a
        // field here would put its value in another place of the printed purpose.
        return QVariant(
            orders::reportPurpose({get("P101"), get("KBK"), get("OKATO"), get("P106"), get("P1071"), get("P1072"),
                                   get("P1073"), get("P108"), get("P109"), get("P110"), get("GROUND")}));
    });
    purpose.chars = kLongTextChars;
    DBGrid2->setColumns({plain("NP", "NP"), plain("D4", "D4"), plain("SUM", "SUM", money), plain("ACCPL", "ACCPL"),
                         plain("R1", "R1"), plain("ACCPOL", "ACCPOL"), plain("NMPOL", "NMPOL"),
                         plain("GROUND", "GROUND"), plain("BNKPOL", "BNKPOL"), plain("R2", "R2"),
                         plain("OKATO", "OKATO"), purpose, plain("NOMDOC", "NOMDOC"), plain("SEMN", "SEMN"),
                         plain("N", "N")});
    DBGrid2->setReadOnly(true);
    // The journal has no column titles: the number, who took it, the date and time, and the unused R1.
    DBGrid1->horizontalHeader()->hide();
    DBGrid1->setDataSource(qnr);
    DBGrid1->setColumns(
        {columnOfChars("NUMR", 5), columnOfChars("FIOKV", 15), plain("DT", ""), plain("TM", ""), plain("R1", "")});
    DBGrid1->setReadOnly(true);

    on(Button1, &QPushButton::clicked, &Tw_rpp::Button1Click);
    on(Button6, &QPushButton::clicked, &Tw_rpp::Button6Click);
    on(Button2, &QPushButton::clicked, &Tw_rpp::Button2Click);
    on(Button5, &QPushButton::clicked, &Tw_rpp::Button5Click);
    on(Button4, &QPushButton::clicked, &Tw_rpp::Button4Click);
    on(DBGrid3, &QAbstractItemView::doubleClicked, &Tw_rpp::DBGrid3DblClick);
    on(DBGrid1, &QAbstractItemView::doubleClicked, &Tw_rpp::DBGrid1DblClick);
}

Tw_rpp::~Tw_rpp()
{
    // The tables are members and are destroyed before the sources, which are child objects deleted
    // later by the base class. Closing here keeps a source from outliving the table its cursor was
    // built on.
    closeAll();
}

// Sources are closed before the tables are reset, because their cursors were built on those
// tables. Calling it again with nothing open is normal: FormHide, the destructor and FormShow may
// follow one another.
void Tw_rpp::closeAll()
{
    for (ui::DataSource* source : {qvp, qvn, qnr})
        source->close();
    candidates.reset();
    registerList.reset();
    journal.reset();
}

// Starts each showing afresh: number, count and lists are cleared, the date is set to today, and
// the account list is read again from the orders.
void Tw_rpp::FormShow()
{
    const auto& st = ws.state;
    rg14->setVisible(st.org_kind_set);
    if (st.org_kind_set) {
        // A negative index means no choice yet. A choice made at an earlier showing is kept, as
        // the window is hidden and not destroyed on exit.
        if (rg14->itemIndex() < 0)
            rg14->setItemIndex(st.org_kind);
        // With org_kind 2 the group is shown but cannot be changed.
        rg14->setEnabled(st.org_kind != 2);
    }
    L12->clear();
    L12->hide();
    Edit1->clear();
    dtp1->setDate(text::today());
    closeAll();
    // The set drops repeats and sorts: accounts read as "B", "A", blank, "B" come out as "A", "B".
    std::set<QString> accounts;
    {
        // A separate table that lives for this block alone, so it is gone before the journal is
        // opened.
        dbf::Table doc = dbf::Table::open(st.db_path, QStringLiteral("doc"));
        for (doc.first(); !doc.eof(); doc.next()) {
            const QString account = doc.field(QStringLiteral("ACCPL")).asString().trimmed();
            if (!account.isEmpty())
                accounts.insert(account);
        }
    }
    cb1->clear();
    // Index 0 stands for no particular account. Button6Click and registerReady test for an index
    // above 0, so this entry must stay first.
    cb1->addItem(QStringLiteral(" Все счета"));
    for (const QString& a : accounts)
        cb1->addItem(a);
    cb1->setCurrentIndex(0);
    {
        const QSignalBlocker quiet(rg1);
        rg1->setItemIndex(0);
    }
    // Just the journal is opened here. The two lists stay closed until Button6Click, which is why
    // the handlers that use them test active() first.
    openJournal();
}

void Tw_rpp::FormHide()
{
    closeAll();
}

void Tw_rpp::Button1Click()
{
    hide();
}

// The source is closed before emplace destroys the previous table. The cursor ends on the last
// row, so a number appended by Button2Click is in view.
void Tw_rpp::openJournal()
{
    qnr->close();
    journal.emplace(dbf::Table::open(ws.state.db_path, QStringLiteral("tabnr")));
    qnr->open(std::make_unique<ui::TableCursor>(*journal));
    qnr->last();
}

void Tw_rpp::Button6Click()
{
    L12->show();
    // The first entry, or none at all, is passed on as an empty account.
    const QString account = cb1->currentIndex() > 0 ? cb1->currentText() : QString();
    const orders::RegisterFilters f = orders::registerFilters(rg1->itemIndex(), ws.state.user_fio, ws.state.dorn_mode,
                                                              account, ws.state.org_kind_set, rg14->itemIndex());
    // The filters are kept in members because the register list is reopened later, after a double
    // click and after stamping. A change in the choices therefore has no effect on the lists until
    // this button is pressed again.
    filterR_ = f.registerList;
    filterC_ = f.candidates;
    openLists();
}

// Opens the candidates and then the register list, each on its own handle to doc, so the two can
// stand on different records under different filters. An empty filter leaves the table unfiltered.
void Tw_rpp::openLists()
{
    qvp->close();
    candidates.emplace(dbf::Table::open(ws.state.db_path, QStringLiteral("doc")));
    if (!filterC_.isEmpty())
        sql::setFilter(*candidates, filterC_);
    qvp->open(std::make_unique<ui::TableCursor>(*candidates));
    openRegisterList();
}

// Rereads the register list under the stored filter and refreshes what depends on it, the count in
// L12 and the payer in Edit5. Called alone when the orders have changed but the candidates need
// not be reopened.
void Tw_rpp::openRegisterList()
{
    qvn->close();
    registerList.emplace(dbf::Table::open(ws.state.db_path, QStringLiteral("doc")));
    if (!filterR_.isEmpty())
        sql::setFilter(*registerList, filterR_);
    qvn->open(std::make_unique<ui::TableCursor>(*registerList));
    L12->setText(QString::number(qvn->rowCount()));
    // The payer comes from the row the source stands on after opening: INNPL "7700" and NMPL "Abc"
    // give "7700 Abc". An empty list clears the field.
    Edit5->setText(qvn->isEmpty() ? QString()
                                  : qvn->value(QStringLiteral("INNPL")).toString().trimmed() + u' ' +
                                        qvn->value(QStringLiteral("NMPL")).toString().trimmed());
}

void Tw_rpp::DBGrid3DblClick()
{
    if (!qvp->active() || qvp->isEmpty())
        return;
    const QVariant nds = qvp->value(QStringLiteral("NDS"));
    // Just a stored 0 counts as included; an invalid or blank value does not. So 0 becomes 1,
    // while 1, blank and no value become 0.
    const bool included = nds.isValid() && nds.toString().trimmed() == u"0";
    // The row is noted before the post and the reread, so that the selection can be put back on
    // it.
    const int row = qvp->currentRow();
    qvp->edit();
    qvp->setValue(QStringLiteral("NDS"), included ? 1 : 0);
    qvp->post();
    openRegisterList();
    // The row is restored by position, and not at all if the list has become shorter than that.
    if (row < qvp->rowCount())
        qvp->moveTo(row);
}

// Takes a number for the current user, with the working date of the workstation and the time of
// the clock. A refusal is shown as it comes and leaves the number already in Edit1 untouched.
void Tw_rpp::Button2Click()
{
    const orders::TakenNumber taken =
        orders::takeRegisterNumber(ws.state.db_path, ws.state.user_fio, ws.state.work_date, text::now().time());
    if (!taken.refusal.isEmpty()) {
        dialogs().message(taken.refusal, ui::MessageKind::Warning);
        return;
    }
    Edit1->setText(taken.number);
    // The journal is reopened so that the grid shows the number just taken.
    openJournal();
}

void Tw_rpp::DBGrid1DblClick()
{
    if (!qnr->active() || qnr->isEmpty())
        return;
    Edit1->setText(qnr->value(QStringLiteral("NUMR")).toString().trimmed());
    const QDate date = text::parseDate(qnr->value(QStringLiteral("DT")).toString().trimmed());
    // A date that cannot be parsed leaves the date in dtp1 as it was, while the number has already
    // been taken over.
    if (date.isValid())
        dtp1->setDate(date);
}

// Checks run in a fixed order and stop at the first failure with its message, so the user sees one
// at a time. The special register, with oneAccount set, also needs a single payer account and a
// title; the general one does not.
bool Tw_rpp::registerReady(bool oneAccount)
{
    // A closed list, an empty one and a zero SUM on the row the source stands on are answered
    // alike.
    if (!qvn->active() || qvn->isEmpty() || qvn->value(QStringLiteral("SUM")).toDouble() == 0) {
        dialogs().message(QStringLiteral("Сначала выберите документы для реестра"), ui::MessageKind::Warning);
        return false;
    }
    if (oneAccount && cb1->currentIndex() <= 0) {
        dialogs().message(QStringLiteral("Сначала выберите единственный счет плательщика"), ui::MessageKind::Warning);
        return false;
    }
    if (Edit1->text().trimmed().isEmpty()) {
        dialogs().message(QStringLiteral("Сначала укажите номер реестра"), ui::MessageKind::Warning);
        return false;
    }
    if (oneAccount && Edit2->text().trimmed().isEmpty()) {
        dialogs().message(QStringLiteral("Сначала укажите наименование реестра"), ui::MessageKind::Warning);
        return false;
    }
    return true;
}

// Every order of the register list carries the register's number after its client-bank code.
void Tw_rpp::stampOrders()
{
    const QString number = Edit1->text().trimmed();
    // Record numbers are gathered before anything is written, so the walk through the filtered
    // list cannot be disturbed by the changes to R2.
    QList<qint64> records;
    for (registerList->first(); !registerList->eof(); registerList->next())
        records << registerList->recNo();
    qvn->close();
    // The writing goes through a fresh, unfiltered handle, where each record is reached by its
    // number.
    dbf::Table doc = dbf::Table::open(ws.state.db_path, QStringLiteral("doc"));
    for (const qint64 rec : records) {
        doc.go(rec);
        doc.edit();
        doc.field(QStringLiteral("R2")).set(orders::stampedR2(doc.field(QStringLiteral("R2")).asString(), number));
        doc.post();
    }
    // Replaces the table in registerList by one read after the stamping. Callers must use the
    // member after this call and keep no earlier reference to the old table.
    openRegisterList();
}

// Output of the general register. Nothing is written to the orders until registerReady has passed
// and the output has been prepared.
void Tw_rpp::Button5Click()
{
    if (!registerReady(false))
        return;
    const orders::RegisterPrintContext context = orders::registerPrintContext(ws.state, dtp1->date(), Edit1->text());
    // What the register is written with is found before any order is stamped.
    orders::RegisterOutput output = orders::prepareRegisterOutput(ws.state, cbe->isChecked(), false);
    stampOrders();
    // Read after the stamping, from the table that stampOrders has just reopened.
    const orders::RegisterRows rows = orders::readGeneralRegister(ws.state, *registerList);
    // Accounts that were not found are reported one by one, and the register is still written
    // afterwards.
    for (const QString& account : rows.missing)
        dialogs().message(orders::missingAccountText(account), ui::MessageKind::Warning);
    orders::writeGeneralRegister(ws, output, context, rows);
}

// Same sequence as Button5Click, with the stricter check and the special form asked for by the
// last argument of prepareRegisterOutput.
void Tw_rpp::Button4Click()
{
    if (!registerReady(true))
        return;
    const orders::RegisterPrintContext context = orders::registerPrintContext(ws.state, dtp1->date(), Edit1->text());
    orders::RegisterOutput output = orders::prepareRegisterOutput(ws.state, cbe->isChecked(), true);
    stampOrders();
    // Filled by position: title, payer, kind of payment, priority, then the request number switch.
    // The edits are not in the order of their numbers.
    orders::SpecialRegisterHeading heading{Edit2->text(), Edit5->text(), Edit3->text(), Edit4->text(),
                                           cbn->isChecked()};
    orders::writeSpecialRegister(ws, output, context, heading, *registerList);
}
