// Runs tests/tables/dbf_read.py with Debian's interpreter and parses what it prints.
#include "dbf_read.h"

#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace testsupport {

namespace {

// Runs an outside Python reader as a child process and turns its printed lines into Qt values.
// Both read-back functions go through this one runner, differing in the command they pass and in
// how they parse a line. The expected field list is built from the layout alone, in the same text
// form, so a test can compare the two directly. A nonzero exit code is a non-fatal failure showing
// the reader's error output, and whatever was printed is still returned.
QStringList runReader(const QString& command, const QString& path)
{
    const QString source = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ZELTO_SOURCE_DIR"),
                                                                          QStringLiteral(ZELTO_SOURCE_DIR_DEFAULT));
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {source + QStringLiteral("/tests/tables/dbf_read.py"), command, path});
    p.waitForFinished(60000);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

QMap<QString, QStringList> readBackFields(const QString& folder)
{
    QMap<QString, QStringList> result;
    for (const QString& line : runReader(QStringLiteral("fields"), folder)) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        // The first column is the table's key, the others are joined by blanks: "t", "KOD", "N",
        // "5", "0" adds "KOD N 5 0" under "t". Appending keeps the printed order, so field order
        // counts in comparisons.
        result[parts.value(0)].append(parts.mid(1).join(QLatin1Char(' ')));
    }
    return result;
}

QList<QJsonObject> readBackRecords(const QString& file)
{
    QList<QJsonObject> result;
    for (const QString& line : runReader(QStringLiteral("records"), file))
        result.append(QJsonDocument::fromJson(line.toUtf8()).object());
    return result;
}

QStringList expectedFields(const tables::Layout& layout)
{
    QStringList list;
    for (const tables::Field& f : layout.fields) {
        const tables::Physical p = tables::physicalOf(f);
        list.append(QStringLiteral("%1 %2 %3 %4")
                        .arg(QString::fromUtf8(f.name.data(), qsizetype(f.name.size())).toUpper())
                        .arg(QLatin1Char(p.type))
                        .arg(p.width)
                        .arg(p.decimals));
    }
    return list;
}

} // namespace testsupport
