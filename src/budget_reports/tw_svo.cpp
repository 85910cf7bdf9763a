// The summary report dialog: its controls, the grid on the recorded balances or the turnover groups, and the
// summary report itself. The turnover statement is in tw_svo_turnover.cpp.
#include "budget_reports/tw_svo.h"

#include "budget/branch_openers.h"
#include "budget/period_collection.h"
#include "budget/twnd_bud.h"
#include "budget_reports/summary_report.h"
#include "platform/dbf/table.h"
#include "platform/files/paths.h"
#include "platform/sheet/workbook.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "shell/main_window.h"
#include "tables/budget_balances.h"
#include "tables/classifier_rows.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "ui/data_source.h"
#include "ui/display_format.h"
#include "ui/grid.h"
#include "ui/grid_columns.h"
#include "ui/navigator.h"
#include "ui/radio_group.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Runs the summary report and keeps its closing balances as a chain, each run starting from a
// recorded one. DataSource1 is shared by both reports of the window: FormShow puts it on the
// recorded balances or leaves it closed under the turnover columns, which Button3Click fills.
// Button1Click collects the documents, takes the opening balance from the grid's current row,
// writes and saves the workbook, appends the closing balance and reopens the grid on it. Both
// reports find their template and output path through reportTemplate and outputPath.
Tw_svo::Tw_svo(ui::Workstation& ws)
    : Window(ws, QStringLiteral("w_svo"), QStringLiteral("Сводный отчет")), showWorkbook([this](const QString& path) { dialogs().showFile(path); })
{
    Label1 = make<QLabel>(QStringLiteral("Label1"));
    Label2 = make<QLabel>(QStringLiteral("Label2"));
    Label3 = make<QLabel>(QStringLiteral("Label3"));
    // A QLabel has no double-click signal, so the event filter catches the event and calls
    // Label1DblClick.
    Label1->installEventFilter(this);
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"), QStringLiteral("#,#"));
    Edit1->hide();
    DataSource1 = new ui::DataSource(this);
    storeEditsOnLeaving(*DataSource1);
    ui::setFieldFormat(*DataSource1, QStringLiteral("SUMO"), {QStringLiteral("#,#.000"), QStringLiteral("#.000"), {}});
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(DataSource1);
    using N = ui::Navigator;
    DBNavigator1->setVisibleButtons({N::First, N::Prior, N::Next, N::Last, N::Delete, N::Cancel, N::Refresh});
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource1);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Сформировать св.отч."));
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Сформировать спр.об."));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Выход"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Edit1);
    buttons->addStretch();
    for (QPushButton* b : {Button1, Button3, Button2})
        buttons->addWidget(b);
    auto* main = new QVBoxLayout(this);
    for (QLabel* l : {Label1, Label2, Label3})
        main->addWidget(l);
    main->addWidget(DBNavigator1);
    main->addWidget(DBGrid1, 1);
    main->addLayout(buttons);
    resize(640, 420);

    on(Button1, &QPushButton::clicked, &Tw_svo::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_svo::Button2Click);
    on(Button3, &QPushButton::clicked, &Tw_svo::Button3Click);
}

Tw_svo::~Tw_svo()
{
    // Covers a window destroyed while its grid is still open, when FormHide has not closed the
    // source.
    DataSource1->close();
}

bool Tw_svo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label1 && event->type() == QEvent::MouseButtonDblClick)
        dispatch([this] { Label1DblClick(); });
    // The double click is not swallowed here; the base class still decides what becomes of the
    // event.
    return Window::eventFilter(watched, event);
}

void Tw_svo::Label1DblClick()
{
    Edit1->show();
}

void Tw_svo::FormShow()
{
    // A value other than tost, an unset property included, leads to the turnover columns. They
    // stay without rows until Button3Click opens its query.
    if (property("svo_grid").toString() == u"tost") {
        openBalances();
    } else {
        DataSource1->close();
        DBGrid1->setColumns(ui::fieldColumns({{"V_OPL", "V_OPL"},
                                              {"TIP", "TIP"},
                                              {"STATIA", "STATIA"},
                                              {"SUMMA_ZA_PERIOD", "SUMMA_ZA_PERIOD"},
                                              {"KOL", "KOL"}}));
    }
}

void Tw_svo::FormHide()
{
    DataSource1->close();
}

void Tw_svo::Button2Click()
{
    // Settled before closing, the same order openingBalance uses before it reads a value.
    DataSource1->settle();
    DataSource1->close();
    // Both report buttons are hidden on leaving, so the next opener has to show the one it needs
    // and a button of the earlier use does not linger.
    Button1->hide();
    Button3->hide();
    setModalResult(ui::ModalResult::Ok);
    hide();
}

void Tw_svo::openBalances()
{
    const QString& db = ws.state.db_path;
    if (!dbf::Table::exists(db, QStringLiteral("ostbud"))) // folders made before the summary report
        tables::createTable(db, QStringLiteral("ostbud"), tables::budgetBalances);
    DataSource1->close();
    DBGrid1->setColumns(ui::fieldColumns({{"R1", "Комментарий"}, {"DT", "Дата"}, {"SUMO", "Остаток,т.р"}}));
    DataSource1->open(std::make_unique<ui::TableCursor>(dbf::Table::open(db, QStringLiteral("ostbud"))));
}

double Tw_svo::openingBalance()
{
    // The balance comes from the row the grid stands on, not from the latest one, so moving the
    // cursor chooses where the report starts. A closed source or an empty table gives 0, as for a
    // first report.
    DataSource1->settle();
    if (!DataSource1->active() || DataSource1->isEmpty())
        return 0;
    return DataSource1->value(QStringLiteral("SUMO")).toDouble();
}

QString Tw_svo::outputPath(const QString& name) const
{
    const QString folder = files::makePath(files::join(ws.state.db_path, QStringLiteral("excel")));
    // The prefix goes down to the day only: on 5 March 2007 the name starts with 050307_. A second
    // run on the same day therefore gets the same path.
    return sheet::xlsxPath(files::join(folder, text::formatDate(text::today(), u"ddmmyy") + u'_' + name));
}

sheet::Workbook Tw_svo::reportTemplate(const QString& name) const
{
    return sheet::Workbook::openTemplate(files::resolveOrNew(ws.state.db_path, sheet::xlsxPath(name)));
}

namespace {

std::vector<budget_reports::BusinessUnit> businessUnits(const QString& db)
{
    // Units keep the order in which the classifier rows are returned.
    std::vector<budget_reports::BusinessUnit> units;
    for (const tables::ClassifierRow& row : tables::classifierRows(db, QStringLiteral("bizp")))
        units.push_back({row.code, row.name});
    return units;
}

} // namespace

void Tw_svo::Button1Click()
{
    // The quarter, the period and the months all come from the budget window, so without it the
    // run ends silently.
    if (!ws.wnd_bud)
        return;
    Twnd_bud& bud = *ws.wnd_bud;
    const QString quarter = budget::quarterOnView(bud);
    const QString& db = ws.state.db_path;
    dialogs().message(QStringLiteral("Сначала закройте все таблицы в EXCEL !"));
    // Has to come before readCollected below, which reads the collection folder for this same
    // period.
    ws.wnd_main->getdoc(3, bud.dts1->date(), bud.dtp1->date());

    budget_reports::SummaryInput in;
    in.documents = budget_reports::readCollected(budget::collectionFolder(ws.state));
    in.receiptPlan = budget_reports::readLoadRows(db, QStringLiteral("bp") + quarter);
    in.expensePlan = budget_reports::readLoadRows(db, QStringLiteral("b") + quarter);
    in.units = businessUnits(db);
    // Must be read before DataSource1 is closed further down, because a closed source gives 0.
    in.opening = openingBalance();
    // With no radio item chosen the index is -1, and summaryMonths gets an empty text.
    const int item = bud.rb1->itemIndex();
    in.months = budget_reports::summaryMonths(item < 0 ? QString() : bud.rb1->items().value(item));

    sheet::Workbook book = reportTemplate(QStringLiteral("bsv.xls"));
    // One call both fills the first sheet and returns the closing balance that is recorded below.
    const double closing = budget_reports::writeSummary(book.sheet(1), in);
    const QString path = outputPath(QStringLiteral("bsv.xls"));
    book.save(path);

    // The balance is recorded only once the workbook holding it is saved.
    DataSource1->close();
    {
        // The enclosing block ends the life of this table object before openBalances opens the
        // same table for the grid.
        dbf::Table balances = dbf::Table::open(db, QStringLiteral("ostbud"));
        balances.append();
        balances.field("R1").set(QStringLiteral("Расчет ") + text::formatDate(text::today()));
        balances.field("DT").set(text::today());
        balances.field("SUMO").set(closing);
        balances.post();
    }
    openBalances();
    // Moves to the end, where the new row was appended, so its closing balance is the opening one
    // of the next run: a closing of 120.5 is read back as 120.5.
    DataSource1->last();
    showWorkbook(path);
    dialogs().message(QStringLiteral("Сводный отчет сформирован в файле EXCEL"));
}
