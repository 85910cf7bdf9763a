// libFuzzer target: an arbitrary file opened as a table (cursor and raw scan), every field of every record read.
// The same bytes also serve as its memo file, so memo references lead somewhere.
#include "platform/dbf/error.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <unistd.h>

namespace {

const QString& folder()
{
    // Made once per process and reused for every input; the process id keeps fuzzers running side
    // by side out of each other's files.
    static const QString dir = [] {
        const QString d = QDir::temp().filePath(QStringLiteral("dbf-fuzz-%1").arg(::getpid()));
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

void readAll(dbf::Table& t)
{
    // Bounds the walk, so that an input with very many records cannot hold up the run.
    int steps = 0;
    for (t.first(); !t.eof() && steps < 1000; t.next(), ++steps)
        for (int f = 0; f < t.fieldCount(); ++f) {
            dbf::Field field = t.field(f);
            (void)field.isBlank();
            (void)field.asString();
            (void)field.value();
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const char* suffix : {"/f.dbf", "/f.dbt"}) {
        // Truncate matters because the names are reused: the tail of a longer earlier input would
        // otherwise stay in the file.
        QFile file(folder() + QLatin1String(suffix));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(bytes);
    }
    try {
        const dbf::Scan scan(folder(), QStringLiteral("f"));
        scan.forEach([&](const dbf::RecordView& r) {
            for (int f = 0; f < scan.layout().fieldCount(); ++f) {
                // Caught field by field, so one unreadable value does not keep the rest from being
                // read.
                try {
                    (void)r.string(f);
                } catch (const dbf::Error&) {
                }
            }
            return r.recNo() < 1000;
        });
    } catch (const dbf::Error&) {
    }
    // A separate try, so the cursor is exercised even when the scan refused the file. Only
    // dbf::Error is expected; any other exception escapes and libFuzzer reports it as a crash.
    try {
        dbf::Table t = dbf::Table::open(folder(), QStringLiteral("f"));
        readAll(t);
        t.setOrder({{t.layout().field(0).name}, true});
        readAll(t);
    } catch (const dbf::Error&) {
    }
    return 0;
}
