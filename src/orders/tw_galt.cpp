// The daily register's parameters window.
#include "orders/tw_galt.h"

#include "orders/daily_register.h"
#include "orders/register_print.h"
#include "platform/text/clock.h"
#include "ui/data_source.h"
#include "ui/field_link.h"
#include "ui/radio_group.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kMoney = QStringLiteral("#,#.00");

// One column of a slot page. The stem and the slot number make the field name, and the page's
// prefix before that makes the edit's name: "BK" in slot 3 is field BK3 and edit Tm_BK3. `money`
// selects the number mask and a column that does not stretch.
struct Column {
    const char* stem;
    const char* caption;
    bool money;
};

} // namespace

// Builds the widgets and ties them to field names only. No table is open yet: the data sources get
// their cursors in FormShow, each time the window is shown.
Tw_galt::Tw_galt(ui::Workstation& ws) : Window(ws, QStringLiteral("w_galt"), QStringLiteral("параметры реестра"))
{
    // The title bar gets no close button, so the two buttons are the ordinary way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    DataSource1 = new ui::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource2 = new ui::DataSource(this);
    DataSource2->setObjectName(QStringLiteral("DataSource2"));
    DataSource3 = new ui::DataSource(this);
    DataSource3->setObjectName(QStringLiteral("DataSource3"));
    for (ui::DataSource* source : {DataSource1, DataSource2, DataSource3})
        storeEditsOnLeaving(*source);
    dtp1 = make<QDateEdit>(QStringLiteral("dtp1"));
    dtp2 = make<QDateEdit>(QStringLiteral("dtp2"));
    for (QDateEdit* d : {dtp1, dtp2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    cb1 = make<QCheckBox>(QStringLiteral("cb1"), QStringLiteral("Только выбранные"));
    ccb2 = make<QCheckBox>(QStringLiteral("ccb2"), QStringLiteral("ВКЛ ПОСТУПЛЕНИЯ ЗА"));
    ccb2->setChecked(true);
    // The order of these items matters: Button1Click casts the chosen index straight to
    // orders::DailySort, so a new or moved item needs the same change there.
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QStringLiteral("Сортировка"),
                               QStringList{"№ п.п.", "Департамент", "Получатель", "Банк плат"});
    rg1->setItemIndex(0);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Сформировать"));
    Button1->setDefault(true);
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));

    // A page of slots: one row per slot, a data-aware edit per column.
    const auto page = [this](ui::DataSource* source, const QString& prefix, int rows,
                             std::initializer_list<Column> columns) {
        auto* w = new QWidget(this);
        auto* grid = new QGridLayout(w);
        // Grid column 0 holds the slot numbers and row 0 the captions, so the edits start at 1, 1.
        int col = 1;
        for (const Column& c : columns)
            grid->addWidget(new QLabel(QString::fromUtf8(c.caption), w), 0, col++);
        for (int i = 1; i <= rows; ++i) {
            grid->addWidget(new QLabel(QString::number(i), w), i, 0);
            col = 1;
            for (const Column& c : columns) {
                const QString field = QString::fromLatin1(c.stem) + QString::number(i);
                auto* e = make<QLineEdit>(prefix + field);
                ui::bind(e, *source, field, c.money ? kMoney : QString());
                grid->addWidget(e, i, col, c.money ? Qt::AlignLeft : Qt::Alignment());
                // `col` moves on only here, after both the edit and its stretch have used it. Text
                // columns share the spare width.
                grid->setColumnStretch(col++, c.money ? 0 : 1);
            }
        }
        // The row after the last slot takes the spare height, which keeps the slots together at
        // the top.
        grid->setRowStretch(rows + 1, 1);
        return w;
    };
    auto* pages = make<QTabWidget>(QStringLiteral("PageControl1"));
    // This page and the next share DataSource1: balances and placements are different fields of
    // the same drgalt record.
    pages->addTab(page(DataSource1, QStringLiteral("Tm_"), 8,
                       {{"BK", "Банк (счет)", false}, {"S", "Остаток", true}, {"AC", "Счет", false}}),
                  QStringLiteral("Вх.остатки на счетах"));
    // Kept in a named variable because three pages use it; the list's array lives as long as this
    // variable.
    const std::initializer_list<Column> placement{
        {"BR", "Размещение", false}, {"SS", "Сумма", true}, {"DT", "Срок", false}};
    pages->addTab(page(DataSource1, QStringLiteral("Tm_"), 8, placement), QStringLiteral("Размещение"));
    // The two additional pages repeat the field names BR1, SS1 and so on over other tables. The
    // prefixes keep the edits' names apart.
    pages->addTab(page(DataSource2, QStringLiteral("Tm1_"), 5, placement), QStringLiteral("Доп размещение"));
    pages->addTab(page(DataSource3, QStringLiteral("tm2_"), 5, placement), QStringLiteral("Доп.размещение 2"));
    // Signature lines in pairs: the position, then the name.
    auto* signatures = new QWidget(this);
    auto* lines = new QGridLayout(signatures);
    const char* const captions[] = {"Утверждено", "Согласовано", "Фин.рук.", "Казначейство"};
    for (int k = 0; k < 4; ++k) {
        lines->addWidget(new QLabel(QString::fromUtf8(captions[k]), signatures), k, 0);
        for (int j = 0; j < 2; ++j) {
            // Pair k takes fields 2k+1 and 2k+2: the first line edits NM1 and NM2, the fourth NM7
            // and NM8.
            const QString field = QStringLiteral("NM") + QString::number(2 * k + j + 1);
            auto* e = make<QLineEdit>(QStringLiteral("Tm_") + field);
            ui::bind(e, *DataSource1, field);
            lines->addWidget(e, k, j + 1);
        }
    }
    lines->setRowStretch(4, 1);
    pages->addTab(signatures, QStringLiteral("Подписи"));

    auto* choices = new QHBoxLayout;
    choices->addWidget(new QLabel(QStringLiteral("Дата реестра"), this));
    choices->addWidget(dtp1);
    choices->addWidget(cb1);
    choices->addWidget(ccb2);
    choices->addWidget(dtp2);
    choices->addStretch();
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(rg1);
    bottom->addStretch();
    bottom->addLayout(buttons);
    auto* root = new QVBoxLayout(this);
    root->addLayout(choices);
    root->addWidget(pages, 1);
    root->addLayout(bottom);

    on(Button1, &QPushButton::clicked, &Tw_galt::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_galt::Button2Click);
}

// The tables are members and would be destroyed before the base class deletes the child data
// sources, whose cursors are built on them; closing here keeps the right order.
Tw_galt::~Tw_galt()
{
    closeAll();
}

void Tw_galt::closeAll()
{
    // The sources must be closed before the tables they read are reset. Calling this again with
    // nothing open is expected: FormShow starts with it, and hiding the window repeats it after a
    // button has done it.
    for (ui::DataSource* source : {DataSource1, DataSource2, DataSource3})
        source->close();
    Tm.reset();
    Tm1.reset();
    tm2.reset();
}

// Both buttons call this before anything else. Button1Click needs it because the register's
// parameters are read again from the database folder, not from the edits.
void Tw_galt::postAll()
{
    for (ui::DataSource* source : {DataSource1, DataSource2, DataSource3})
        source->settle();
}

void Tw_galt::FormShow()
{
    // The clock is read once, so both dates come from the same day even at midnight. Receipts
    // default to the day before: on 1 March 2024 that is 29 February.
    const QDateTime now = text::now();
    dtp1->setDate(now.date());
    dtp2->setDate(now.date().addDays(-1));
    closeAll();
    const QString& db = ws.state.db_path;
    const std::pair<std::optional<dbf::Table>*, const char*> tables[] = {
        {&Tm, "drgalt"}, {&Tm1, "dr1galt"}, {&tm2, "dr2galt"}};
    for (const auto& [table, name] : tables) {
        table->emplace(dbf::Table::open(db, QString::fromLatin1(name)));
        // The parameters live in the table's one record; a table left empty gets it.
        if ((*table)->recordCount() == 0) {
            (*table)->append();
            (*table)->post();
        }
    }
    // Runs once the record is sure to exist and before DataSource1 opens, so the edits show the
    // refreshed balances from the start.
    const QStringList notNumbers = orders::refreshDailyBalances(*Tm, db);
    DataSource1->open(std::make_unique<ui::TableCursor>(*Tm));
    DataSource2->open(std::make_unique<ui::TableCursor>(*Tm1));
    DataSource3->open(std::make_unique<ui::TableCursor>(*tm2));
    // Only a warning, shown after the sources are open; the window stays usable and the balances
    // named can be typed in.
    if (!notNumbers.isEmpty())
        dialogs().message(QStringLiteral("Остаток в справочнике счетов не является "
                                         "числом, входящий остаток не "
                                         "заполнен: ") +
                              notNumbers.join(QStringLiteral(", ")),
                          ui::MessageKind::Warning);
}

void Tw_galt::FormHide()
{
    closeAll();
}

void Tw_galt::Button2Click()
{
    // Cancelling gives up the register, not the edits: parameters changed in the window are
    // settled before the tables close.
    postAll();
    closeAll();
    // A modal run ends through its result; a window shown on its own has nobody waiting for one
    // and is just hidden.
    if (inModalRun())
        setModalResult(ui::ModalResult::No);
    else
        hide();
}

void Tw_galt::Button1Click()
{
    postAll();
    const ui::WorkingState& st = ws.state;
    orders::DailyChoice choice;
    choice.registerDate = dtp1->date();
    choice.receiptsDate = dtp2->date();
    choice.receipts = ccb2->isChecked();
    choice.onlyMarked = cb1->isChecked();
    // With no item chosen the index is -1, which is taken as 0, the first sorting.
    choice.sort = orders::DailySort(std::max(0, rg1->itemIndex()));
    choice.userFio = st.user_fio;
    // Everything the register needs is found before anything is written.
    orders::RegisterOutput output = orders::templateOutput(st, QStringLiteral("rgalt.xls"));
    // With receipts switched off nothing is read and the register gets an empty list. The receipts
    // date limits this list alone; the write-offs below depend on the marks and the sorting.
    const QList<orders::DailyDocument> receipts =
        choice.receipts ? orders::readDailyReceipts(st.db_path, choice.receiptsDate, choice.sort)
                        : QList<orders::DailyDocument>();
    const QList<orders::DailyDocument> writeOffs =
        orders::readDailyWriteOffs(st.db_path, choice.onlyMarked, choice.sort);
    // Fills the workbook in memory. Mismatches do not stop the run: each is shown as a warning and
    // the register is still saved.
    const QStringList mismatches = orders::fillDailyRegister(output.book->sheet(1), orders::readDailyParams(st.db_path),
                                                             choice, receipts, writeOffs);
    for (const QString& m : mismatches)
        dialogs().message(m, ui::MessageKind::Warning);
    // The file must be saved before showFile, which is given only its path. An exception up to
    // here skips the closing steps below, so the window stays open with its tables.
    output.book->save(output.savedAs);
    dialogs().showFile(output.savedAs);
    closeAll();
    if (inModalRun())
        setModalResult(ui::ModalResult::Ok);
    else
        hide();
}
