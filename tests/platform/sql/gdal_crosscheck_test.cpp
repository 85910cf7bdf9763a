// The same queries run by us and by GDAL's SQLite dialect over the same file give the same rows, where the two
// agree on meaning: no dates, no LIKE that folds case, no order of Cyrillic text (SQLite sorts UTF-8, we 1251).
#include "docs_fixture.h"

#include "platform/dbf/table.h"
#include "platform/sql/query.h"
#include "support/qt_printers.h"
#include "support/temp_home.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// A cell as a comparable text: numbers with a fraction normalised, so "110,5" and "110.50" agree.
QString normalised(QString cell)
{
    if (!cell.contains(u',') && !cell.contains(u'.'))
        return cell;
    bool ok = false;
    const double d = QString(cell).replace(u',', u'.').toDouble(&ok);
    return ok ? QString::number(d, 'g', 12) : cell;
}

QStringList ours(const QString& folder, const QString& text)
{
    sql::Query q(folder, text);
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        QStringList cells;
        for (int c = 0; c < int(q.columns().size()); ++c)
            cells << normalised(q.field(c).asString());
        out << cells.join(u'|');
    }
    return out;
}

QStringList gdal(const QString& file, const QString& text)
{
    QProcess p;
    p.start("ogr2ogr", {"-f", "CSV", "/vsistdout/", file, "-dialect", "SQLite", "-sql", text});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        lines.removeFirst(); // header
    QStringList out;
    for (QString line : lines) {
        line.remove(u'\r');
        QStringList cells;
        for (const QString& c : line.split(u','))
            cells << normalised(c.startsWith(u'"') ? c.mid(1, c.size() - 2) : c);
        out << cells.join(u'|');
    }
    return out;
}

TEST(GdalCrossCheck, SameRowsAsSqliteDialect)
{
    if (QStandardPaths::findExecutable("ogr2ogr").isEmpty())
        GTEST_SKIP() << "ogr2ogr (gdal-bin) is not installed";
    testsupport::TempHome home;
    sqltest::writeDocs(home.path());
    // GDAL's SQLite dialect stops at a deleted record, and reads blank text as NULL: no deleted records, and
    // no empty-text conditions below.
    dbf::Table::open(home.path(), "docs", dbf::OpenMode::Exclusive).pack();
    const char* queries[] = {
        "select nbal, sum(sumz), count(*) from docs where kvit='S' group by nbal order by nbal",
        "select np from docs where sumz is null order by np",
        "select np from docs where (kvit='S')and(sumz>=250) order by np",
        "select np, t from docs where kvit in ('O','V') order by np",
        "select count(*), min(np), max(np), sum(t) from docs where t between 1 and 9",
        "select np from docs where nmpol like 'Рога%' order by np desc",
        "select kvit, count(*), sum(sumz), max(sumz), min(np) from docs group by kvit order by kvit",
        "select np from docs where not (sumz > 60) or t = 9 order by np",
        "select distinct nbal from docs where kvit <> 'X' order by nbal desc",
    };
    for (const char* q : queries) {
        const QString text = QString::fromUtf8(q);
        EXPECT_EQ(ours(home.path(), text), gdal(home.file("docs.dbf"), text)) << q;
    }
}

} // namespace
