// The accounting-data preparation window: each button one step, the window keeping only its open lists.
#include "planning/tw_sap.h"

#include "platform/dbf/table.h"
#include "platform/files/local_folder.h"
#include "platform/files/paths.h"
#include "platform/sheet/workbook.h"
#include "platform/text/dates.h"
#include "shell/main_window.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/query_cursor.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

// Offers the steps of preparing accounting data as separate buttons and shows their counts, lists
// and messages. Paid documents are fetched by the main window; payees are read into Q1, which the
// workbook step reuses until the window hides. Contracts follow an order: Button4Click checks the
// registers, assembles dgvr_sap in the preparation folder and opens two lists over it, while
// Button8Click reopens them without assembling. The duplicate check needs only the assembled
// table, but the contract workbook and the search for orphan stages need the list open.
Tw_sap::Tw_sap(ui::Workstation& ws) : ui::Window(ws, QStringLiteral("w_sap"), QStringLiteral("w_sap"))
{
    dtp1 = make<QDateEdit>(QStringLiteral("dtp1"));
    dtp2 = make<QDateEdit>(QStringLiteral("dtp2"));
    for (QDateEdit* d : {dtp1, dtp2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    // Labels and names are paired by position, so a new label needs an entry in both arrays and a
    // higher loop bound.
    QLabel** labels[] = {&Label1, &Label2, &Label3, &Label7, &Label8};
    const char* labelNames[] = {"Label1", "Label2", "Label3", "Label7", "Label8"};
    for (int i = 0; i < 5; ++i)
        *labels[i] = make<QLabel>(QString::fromLatin1(labelNames[i]), QStringLiteral("0"));
    cb1 = make<QCheckBox>(QStringLiteral("cb1"), QStringLiteral("очистка"));
    cb2 = make<QCheckBox>(QStringLiteral("cb2"), QStringLiteral("без кпп и банков"));
    cd = make<QCheckBox>(QStringLiteral("cd"), QStringLiteral("этапы"));
    for (QCheckBox* b : {cb1, cb2, cd})
        b->setChecked(true);
    // The default already has the all-digit form that Button9Click asks for.
    ee1 = make<QLineEdit>(QStringLiteral("ee1"), QStringLiteral("1501"));
    ee1->setMaximumWidth(90);
    m1 = make<QPlainTextEdit>(QStringLiteral("m1"));
    const char* captions[] = {"архив расх ", "пл рекв", "->EX", "сборка договоров", "Дубли",
                              "В ексел",     "ОШИБКИ",  "Open", "Button9",          "договора сап"};
    QPushButton** buttons[] = {&Button1, &Button2, &Button3, &Button4, &Button5,
                               &Button6, &Button7, &Button8, &Button9, &Button10};
    // Names count from 1 while the arrays count from 0: i = 3 makes "Button4" with the caption
    // "сборка договоров". Reordering the captions alone would put them on the wrong buttons.
    for (int i = 0; i < 10; ++i)
        *buttons[i] = make<QPushButton>(QStringLiteral("Button%1").arg(i + 1), QString::fromUtf8(captions[i]));
    DataSource2 = new ui::DataSource(this);
    DataSource3 = new ui::DataSource(this);
    DataSource2->setReadOnly(true);
    DataSource3->setReadOnly(true);
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBGrid2 = make<ui::Grid>(QStringLiteral("DBGrid2"));
    DBGrid1->setDataSource(DataSource2);
    DBGrid2->setDataSource(DataSource3);
    DBGrid1->setReadOnly(true);
    DBGrid2->setReadOnly(true);

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Период"), this), 0, 0);
    g->addWidget(dtp1, 0, 1);
    g->addWidget(dtp2, 0, 2);
    g->addWidget(Button1, 0, 3);
    g->addWidget(Label1, 0, 4);
    g->addWidget(Button2, 1, 3);
    g->addWidget(Label2, 1, 4);
    g->addWidget(cb1, 2, 1);
    g->addWidget(cb2, 2, 2);
    g->addWidget(Button3, 2, 3);
    g->addWidget(Label3, 2, 4);
    g->addWidget(cd, 3, 1);
    g->addWidget(Button4, 3, 3);
    g->addWidget(Label7, 3, 4);
    g->addWidget(Label8, 3, 5);
    auto* row = new QHBoxLayout;
    // Button9 is left out of this group because it stands beside ee1, whose text it reads.
    for (QPushButton* b : {Button5, Button6, Button7, Button8, Button10})
        row->addWidget(b);
    row->addStretch();
    row->addWidget(ee1);
    row->addWidget(Button9);
    auto* grids = new QSplitter(Qt::Vertical, this);
    grids->addWidget(DBGrid1);
    grids->addWidget(DBGrid2);
    auto* bottom = new QSplitter(Qt::Horizontal, this);
    bottom->addWidget(grids);
    bottom->addWidget(m1);
    bottom->setStretchFactor(0, 3);
    auto* root = new QVBoxLayout(this);
    root->addLayout(g);
    root->addLayout(row);
    root->addWidget(bottom, 1);
    resize(1000, 640);

    on(Button1, &QPushButton::clicked, &Tw_sap::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_sap::Button2Click);
    on(Button3, &QPushButton::clicked, &Tw_sap::Button3Click);
    on(Button4, &QPushButton::clicked, &Tw_sap::Button4Click);
    on(Button5, &QPushButton::clicked, &Tw_sap::Button5Click);
    on(Button6, &QPushButton::clicked, &Tw_sap::Button6Click);
    on(Button7, &QPushButton::clicked, &Tw_sap::Button7Click);
    on(Button8, &QPushButton::clicked, &Tw_sap::Button8Click);
    on(Button9, &QPushButton::clicked, &Tw_sap::Button9Click);
}

// The data sources are children of the window and still exist while this body runs, so their
// queries can be closed here.
Tw_sap::~Tw_sap()
{
    closeContracts();
}

// The registers, the assembled table, the contract template and its finished workbook are all
// looked for under this one folder, so a change here moves every contract step together.
QString Tw_sap::preparationFolder() const
{
    return files::join(ws.state.local_db_dir, QStringLiteral("d_sap"));
}

// Dropping Q1 as well makes the next payee workbook after reopening the window read the payees
// afresh.
void Tw_sap::FormHide()
{
    closeContracts();
    Q1.reset();
}

// Also runs when the lists are already closed, for example in the destructor after FormHide.
void Tw_sap::closeContracts()
{
    DataSource2->close();
    DataSource3->close();
}

// Looks for the table on disk, not for an open list, so a table assembled in an earlier session is
// enough.
bool Tw_sap::contractsAssembled()
{
    const QString folder = preparationFolder();
    if (dbf::Table::exists(folder, planning::kAssembledContracts))
        return true;
    dialogs().message(QStringLiteral("Нет таблицы собранных договоров %1 в папке %2: сначала выполните "
                                     "\"сборка договоров\"")
                          .arg(planning::kAssembledContracts, folder),
                      ui::MessageKind::Warning);
    return false;
}

void Tw_sap::openContracts()
{
    // Both lists may still be open from an earlier press, so they are closed before being queried
    // again.
    closeContracts();
    const QString folder = preparationFolder();
    // The order by code and then stage is also the order in which Button7Click hands the rows to
    // its search.
    DataSource2->open(std::make_unique<ui::QueryCursor>(
        sql::Query(folder, QStringLiteral("select * from dgvr_sap order by cod,et"))));
    // One line per code: three rows sharing a code appear here as a single line with the count 3.
    DataSource3->open(std::make_unique<ui::QueryCursor>(
        sql::Query(folder, QStringLiteral("select count(*),cod  from dgvr_sap group by cod "))));
}

void Tw_sap::Button1Click()
{
    if (!ws.wnd_main)
        return;
    ws.wnd_main->getdoc_sap(dtp1->date(), dtp2->date());
    // Tsap1 may be null after the call; the label then shows 0.
    Label1->setText(QString::number(ws.wnd_main->Tsap1 ? ws.wnd_main->Tsap1->recordCount() : 0));
}

// Always reads the payees again, replacing the list held in Q1; this is the way to refresh it
// while the window stays open.
void Tw_sap::Button2Click()
{
    Q1 = planning::readPayees(ws.state.local_db_dir);
    Label2->setText(QString::number(Q1->size()));
}

void Tw_sap::Button3Click()
{
    // Reads the payees only if there is no list yet, and guarantees that Q1 holds a value before
    // it is dereferenced below.
    if (!Q1)
        Button2Click();
    sheet::Workbook book = sheet::Workbook::openTemplate(files::join(ws.state.db_path, QStringLiteral("plrkv.xls")));
    planning::PayeeCounts counts;
    // Besides returning the rows, the selection fills counts, which the label and the closing
    // message use.
    const QList<planning::Payee> rows = planning::selectPayees(*Q1, cb1->isChecked(), cb2->isChecked(), counts);
    planning::fillPayeeSheet(book, rows, dtp1->date(), dtp2->date());
    // The name carries only the start of the period: 05.03.2015 gives the stem plrkv050315. Two
    // periods with the same first day therefore share one file name.
    const QString out = sheet::xlsxPath(
        files::join(files::localFolder(),
                    QStringLiteral("plrkv") + text::formatDate(dtp1->date(), u"ddmmyy") + QStringLiteral(".xls")));
    // Saved, so the list is there even when no spreadsheet program can show it.
    book.save(out);
    Label3->setText(QString::number(counts.written));
    dialogs().message(planning::payeeCountsText(counts));
    dialogs().showFile(out);
}

void Tw_sap::Button4Click()
{
    const QString folder = preparationFolder();
    // Read once, so the check of the registers and the assembly work with the same choice.
    const bool stages = cd->isChecked();
    // Checked before the lists are closed, so after a fault the previous contracts stay on screen.
    if (const QString fault = planning::registersFault(folder, stages); !fault.isEmpty()) {
        dialogs().message(fault + QStringLiteral("\nСборка не выполнена"), ui::MessageKind::Error);
        return;
    }
    // The lists read dgvr_sap, which the assembly is about to rebuild, so they must let go of it
    // first.
    closeContracts();
    const planning::AssemblyResult r = planning::assembleContracts(folder, stages);
    if (!r.pelsValues.isEmpty())
        dialogs().message(r.pelsValues.join(u'\n'));
    Label7->setText(QString::number(r.heads));
    Label8->setText(QString::number(r.stages));
    openContracts();
}

void Tw_sap::Button5Click()
{
    if (!contractsAssembled())
        return;
    QStringList lines;
    for (const planning::RepeatedCode& c : planning::repeatedCodes(preparationFolder()))
        lines << QString::number(c.count) + QStringLiteral(" код ") + c.code;
    // Keeps the text from being empty, so the user gets an answer even when no code repeats.
    if (lines.isEmpty())
        lines << QStringLiteral("Повторяющихся кодов нет");
    m1->appendPlainText(lines.join(u'\n'));
    dialogs().message(lines.join(u'\n'));
}

void Tw_sap::Button6Click()
{
    // The open list is only a precondition: the sheet is filled from the folder, not from the
    // grid's rows.
    if (!DataSource2->active()) {
        dialogs().message(QStringLiteral("Сначала откройте договоры: \"сборка договоров\" или \"Open\""),
                          ui::MessageKind::Warning);
        return;
    }
    const QString folder = preparationFolder();
    sheet::Workbook book = sheet::Workbook::openTemplate(files::join(folder, QStringLiteral("et_fpk.xls")));
    planning::fillContractSheet(book, folder);
    // The result has a different name from the template in the same folder, so the template stays
    // usable for the next run.
    const QString out = sheet::xlsxPath(files::join(folder, QStringLiteral("fpk.xls")));
    book.save(out);
    dialogs().showFile(out);
}

void Tw_sap::Button7Click()
{
    if (!DataSource2->active() || DataSource2->isEmpty())
        return;
    // The column positions are looked up once, before the loop over all rows.
    const int cod = DataSource2->requireField(QStringLiteral("COD"));
    const int et = DataSource2->requireField(QStringLiteral("ET"));
    QList<std::pair<QString, int>> rows;
    // All rows are copied from the top, so a position in this list equals a row number in the
    // grid.
    for (int r = 0; r < DataSource2->rowCount(); ++r)
        rows.append({DataSource2->value(r, cod).toString(), DataSource2->value(r, et).toInt()});
    // The search starts below the current row, so pressing the button again continues from the
    // last find.
    const int found = planning::firstOrphanStage(rows, DataSource2->currentRow() + 1);
    // A result past the end is held to the last row: with 10 rows, 10 becomes 9. The empty list
    // was excluded above, so the limit is never -1.
    DataSource2->moveTo(std::min(found, DataSource2->rowCount() - 1));
}

void Tw_sap::Button8Click()
{
    if (contractsAssembled())
        openContracts();
}

void Tw_sap::Button9Click()
{
    const QString stem = ee1->text().trimmed();
    // The stem is checked before it is used to find archives, and a wrong one ends the step
    // without touching m1.
    if (!planning::validArchiveStem(stem)) {
        dialogs().message(QStringLiteral("Начало имени архивов должно состоять из цифр (например 1501)"),
                          ui::MessageKind::Warning);
        return;
    }
    for (const QString& line : planning::authorStatistics(ws.state.db_path, stem))
        m1->appendPlainText(line);
}
