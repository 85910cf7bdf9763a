// The bank book. The directory is open only while the book is shown; the refresh takes it exclusively, so the
// book lets its own cursor go for that time.
#include "shell/twnd_b.h"
#include "platform/text/clock.h"

#include "shell/reference_picks.h"
#include "ui/grid.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shows the bank directory, finds a bank by its number, hands a chosen one to shell::pickBank and
// starts three bulk operations. openDirectory sets up the pair that the rest relies on: bank, the
// table that the search moves, and tbank, the source over it that feeds the grid. Both are dropped
// by closeDirectory, on hiding and around the refresh, which reopens them whether it succeeds or
// fails. The two carry-overs run with the directory open. Grid edits are settled before a search,
// a pick or a bulk operation touches the data.
struct ColumnSpec {
    const char* field;
    const char* caption;
};

// The fields users work with first; the directory's other fields follow as they are.
constexpr ColumnSpec kColumns[] = {
    {"NEWNUM", "БИК"},   {"KSNP", "Корсчет"}, {"NAMEP", "Название"}, {"", "Продолжение названия - 2 стр"},
    {"NNP", "Место"},    {"TNP", "Тип"},      {"VKEYDEL", "Дата обновления"}, {"TELEF", "Телефон"},
    {"ADR", "Адрес"},
};

} // namespace

Twnd_b::Twnd_b(ui::Workstation& ws) : Window(ws, QStringLiteral("wnd_b"), QStringLiteral("Спр.банков"))
{
    tbank = new ui::DataSource(this);
    tbank->setObjectName(QStringLiteral("tbank"));
    storeEditsOnLeaving(*tbank);
    Panel1 = make<QLabel>(QStringLiteral("Panel1"), QStringLiteral("Справочник банков"));
    QFont heading = Panel1->font();
    heading.setBold(true);
    Panel1->setFont(heading);
    Label1 = make<QLabel>(QStringLiteral("Label1"));
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    // A Russian BIK has nine digits.
    Edit1->setMaxLength(9);
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    ProgressBar1 = make<QProgressBar>(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("ОБНОВЛЕНИЕ"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Контрагенты"));
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Подготовленные П.П."));
    Button4 = make<QPushButton>(QStringLiteral("Button4"), QStringLiteral("Новый"));
    Button5 = make<QPushButton>(QStringLiteral("Button5"), QStringLiteral("Удалить"));
    Button6 = make<QPushButton>(QStringLiteral("Button6"), QStringLiteral("Выход"));

    auto* top = new QHBoxLayout;
    top->addWidget(Panel1);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("Поиск по БИК"), this));
    top->addWidget(Edit1);
    top->addWidget(Label1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Button4, Button5, Button1, Button2, Button3})
        buttons->addWidget(b);
    buttons->addWidget(ProgressBar1, 1);
    buttons->addWidget(Button6);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(DBGrid1, 1);
    main->addLayout(buttons);

    DBGrid1->setDataSource(tbank);
    on(DBGrid1, &QTableView::doubleClicked, &Twnd_b::DBGrid1DblClick);
    // textEdited reports typing only, so text set from code starts no search.
    on(Edit1, &QLineEdit::textEdited, &Twnd_b::Edit1KeyUp);
    const std::pair<QPushButton*, void (Twnd_b::*)()> handlers[] = {
        {Button1, &Twnd_b::Button1Click}, {Button2, &Twnd_b::Button2Click}, {Button3, &Twnd_b::Button3Click},
        {Button4, &Twnd_b::Button4Click}, {Button5, &Twnd_b::Button5Click}, {Button6, &Twnd_b::Button6Click},
    };
    for (const auto& [button, handler] : handlers)
        on(button, &QPushButton::clicked, handler);
    resize(1100, 650);
}

Twnd_b::~Twnd_b()
{
    // The cursor goes first, while bank, a member destroyed after this body, still exists.
    tbank->close();
}

void Twnd_b::openDirectory()
{
    // Makes the call valid in either state: an open directory is dropped and read again.
    closeDirectory();
    // Read anew with each opening. The calculated column captures this, not a copy, so it and
    // currentBank use the same kinds_.
    kinds_ = shell::readPlaceKinds(ws.state.db_path);
    bank.emplace(dbf::Table::open(ws.state.db_path, QString::fromUtf16(shell::kBankDirectory)));
    bank->setOrder({{QStringLiteral("NEWNUM")}});
    QList<ui::Column> columns;
    for (const ColumnSpec& spec : kColumns) {
        ui::Column c;
        // An empty field name marks the calculated column, whose text placeLine makes from TNP,
        // NNP and the kinds.
        if (*spec.field == 0) {
            c = ui::Column::calculated(QString::fromUtf8(spec.caption), [this](const ui::RowValues& row) {
                return QVariant(shell::placeLine(row[QStringLiteral("TNP")].toString(),
                                                 row[QStringLiteral("NNP")].toString(), kinds_));
            });
        } else {
            c.field = QString::fromLatin1(spec.field);
            c.caption = QString::fromUtf8(spec.caption);
        }
        columns << c;
    }
    // Appends the fields that kColumns does not name, without a caption. Letter case is ignored,
    // so a field stored as "newnum" counts as NEWNUM and is not shown twice. The empty name in
    // kColumns equals no real field.
    for (const dbf::FieldDef& f : bank->fields()) {
        const bool listed = std::any_of(std::begin(kColumns), std::end(kColumns), [&](const ColumnSpec& s) {
            return f.name.compare(QLatin1String(s.field), Qt::CaseInsensitive) == 0;
        });
        if (!listed) {
            ui::Column c;
            c.field = f.name;
            columns << c;
        }
    }
    DBGrid1->setColumns(columns);
    // Passed as an lvalue, not moved, because Edit1KeyUp goes on using bank. It must be open and
    // ordered by now.
    tbank->open(std::make_unique<ui::TableCursor>(*bank));
    Label1->setText(QStringLiteral("Банков: %1").arg(tbank->rowCount()));
}

void Twnd_b::closeDirectory()
{
    // Reverse of the opening: the cursor over the table goes before the table itself.
    tbank->close();
    bank.reset();
}

void Twnd_b::FormShow()
{
    openDirectory();
}

void Twnd_b::FormHide()
{
    closeDirectory();
}

shell::BankDetails Twnd_b::currentBank() const
{
    // Reads the current row, so callers must first make sure there is one, as DBGrid1DblClick does
    // with settleOnRecord.
    const auto f = [this](const char* name) { return tbank->value(QString::fromLatin1(name)).toString(); };
    return shell::bankDetails(f("NAMEP"), f("NEWNUM"), f("KSNP"), f("TNP"), f("NNP"), kinds_);
}

void Twnd_b::DBGrid1DblClick()
{
    if (!tbank->settleOnRecord())
        return;
    shell::pickBank(ws, currentBank());
    hide();
}

void Twnd_b::Edit1KeyUp()
{
    // bank is empty while the directory is closed, and there is nothing to search then.
    if (!bank)
        return;
    tbank->settle();
    bank->findNearest({Edit1->text().trimmed()});
    // A number beyond the last one leaves the search past the end; stepping back to the last row
    // keeps a row current.
    if (bank->eof())
        bank->last();
    // The search moved bank, not tbank, so the source has to be told before the grid can follow.
    tbank->refresh();
}

// "ОБНОВЛЕНИЕ"
void Twnd_b::Button1Click()
{
    dialogs().message(shell::refreshNotice(ws.state.db_path));
    tbank->settle();
    closeDirectory();
    DBGrid1->hide();
    // An equal minimum and maximum put a Qt progress bar into its busy state, which suits work
    // that reports no progress here. The range 0 to 1 set later ends it.
    ProgressBar1->setRange(0, 0);
    shell::BankRefreshCounts counts;
    try {
        counts = shell::refreshBankDirectory(ws.state.db_path, [] { return text::today(); });
    } catch (...) {
        ProgressBar1->setRange(0, 1);
        DBGrid1->show();
        // The window gets its grid and rows back before the error goes on; the report of counts is
        // skipped.
        openDirectory();
        throw;
    }
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(1);
    DBGrid1->show();
    // Reopened before the report, so the rows and the count in Label1 are already the new ones
    // while the message stands.
    openDirectory();
    dialogs().message(shell::refreshReport(counts));
}

// The counterparty book shows kl while it is open; it re-reads the rows the carry-over changed.
void Twnd_b::refreshCounterpartyBook()
{
    // The book is reached by window and object name, so renaming "Wnd_k" or "Tabk" there would
    // silently stop this refresh. A book that does not exist or has its source closed is passed
    // over.
    if (ui::Window* book = ws.window(u"Wnd_k"))
        if (auto* source = book->findChild<ui::DataSource*>(QStringLiteral("Tabk")); source && source->active())
            source->refresh();
}

// "Контрагенты"
void Twnd_b::Button2Click()
{
    tbank->settle();
    const shell::CounterpartyCarryCounts counts = shell::carryBanksToCounterparties(ws.state.db_path);
    // Done before the message, so an open counterparty book is current while the report is read.
    refreshCounterpartyBook();
    dialogs().message(shell::counterpartyCarryReport(counts));
}

// "Подготовленные П.П."
void Twnd_b::Button3Click()
{
    tbank->settle();
    const shell::OrderCarryCounts counts = shell::carryBanksToOrders(ws.state.db_path, dialogs());
    dialogs().message(shell::orderCarryReport(counts));
}

void Twnd_b::Button4Click()
{
    tbank->insert();
}

void Twnd_b::Button5Click()
{
    // With no rows there is nothing to delete, and the click does nothing.
    if (!tbank->isEmpty())
        tbank->remove();
}

void Twnd_b::Button6Click()
{
    hide();
}
