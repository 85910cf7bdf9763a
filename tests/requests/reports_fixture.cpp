// The reports fixture: tables, windows and helpers.
#include "reports_fixture.h"

#include "pdf_tools.h"
#include "platform/files/local_folder.h"
#include "platform/report/render.h"
#include "platform/sheet/workbook.h"
#include "platform/text/codepage.h"
#include "requests/tw_r.h"
#include "tables/create.h"
#include "tables/layouts.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace reportstest {

// db and ws are built from home, so home must stay declared before them in the class.
ReportsTest::ReportsTest() : db(home.file("db")), ws(home.path(), dialogs)
{
    // Creating the nested folder also creates db itself, which the tables below need.
    QDir().mkpath(db + "/excel");
    for (const char* t : {"docz", "doc", "docdel", "etdoc", "arxdoc"})
        tables::createTable(db, t, tables::paydocRecord);
    for (const char* t : {"docp", "etdocp"})
        tables::createTable(db, t, tables::receiptRecord);
    tables::createTable(db, "koracc", tables::accountRecord);
    tables::createTable(db, "arxkacc", tables::accountHistory);
    tables::createTable(db, "valdn", tables::dailyRates);
    tables::createTable(db, "bizp", tables::businessUnits);
    tables::createTable(db, "dep", tables::departments);
    tables::createTable(db, "kl", tables::counterparty);
    tables::createTable(db, "kbkf", tables::kbkDirectory);
    // The state is filled in before the window is created, so that creation already sees the test
    // folders, date and user.
    ws.state.db_path = db;
    ws.state.local_db_dir = files::localDbFolder();
    ws.state.work_date = "15.03.2006";
    ws.state.user_fio = "Петрова А.А.";
    window = std::make_unique<Twnd_z>(ws);
    window->setShellLink(&shell);
    window->create();
    ws.create(ws.w_r);
}

ReportsTest::~ReportsTest()
{
    // Hidden while the workstation and dialogs it refers to still exist.
    window->hide();
}

void ReportsTest::add(const QString& table, Values values, const QString& folder)
{
    // Opened anew on each call and closed on return, so no handle is left holding the table when
    // the window runs.
    dbf::Table t = dbf::Table::open(folder.isEmpty() ? db : folder, table);
    t.append();
    for (const auto& [field, value] : values)
        t.field(QString::fromLatin1(field)).set(value);
    t.post();
}

void ReportsTest::open(int mode, int list)
{
    ws.state.req_mode = mode;
    window->show();
    // A negative list leaves the selector alone, and so does the list already chosen.
    if (list >= 0 && window->rg1->itemIndex() != list)
        window->rg1->setItemIndex(list);
}

void ReportsTest::makeTemplate(const QString& name)
{
    sheet::Workbook book;
    book.save(QDir(db).filePath(name));
}

QString ReportsTest::local(const QString& name) const
{
    return QDir(files::localDbFolder()).filePath(name);
}

QByteArray ReportsTest::read(const QString& path) const
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a comparison with expected content fails
    // rather than the helper.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString ReportsTest::readText(const QString& path) const
{
    return text::decode(read(path));
}

QStringList ReportsTest::previewText(const QString& name)
{
    // Without a preview the result is an empty list. The name only labels the PDF written into the
    // temporary home.
    const report::Document* doc = dialogs.lastPreview();
    if (!doc)
        return {};
    const QString pdf = home.file(name + ".pdf");
    report::writePdf(*doc, pdf);
    return reporttest::pdfPages(pdf);
}

} // namespace reportstest
