// libFuzzer target: arbitrary bytes opened as an outside workbook (.xlsx, .xls) or document (.docx), the way a
// user's file reaches the program, and every value read back. The first byte picks the kind. An open either
// succeeds or is refused with the layer's Error; anything else is a fault.
#include "platform/docs/document.h"
#include "platform/sheet/error.h"
#include "platform/sheet/workbook.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdint>
#include <unistd.h>

namespace {

const QString& folder()
{
    static const QString dir = [] {
        const QString d = QDir::temp().filePath(QStringLiteral("workbook-fuzz-%1").arg(::getpid()));
        QDir().mkpath(d);
        return d;
    }();
    return dir;
}

void readWorkbook(const QString& path)
{
    const sheet::Workbook book = sheet::Workbook::open(path);
    for (int s = 1; s <= book.sheetCount(); ++s) {
        const sheet::Sheet& sheet = book.sheet(s);
        // The corner a report reads, and the last cell: enough to reach every kind of value read.
        const int rows = sheet.lastRow(), columns = sheet.lastColumn();
        for (int r = 1; r <= std::min(rows, 64); ++r)
            for (int c = 1; c <= std::min(columns, 32); ++c)
                (void)sheet.value(r, c).toString(), (void)sheet.date(r, c);
        if (rows > 0 && columns > 0)
            (void)sheet.value(rows, columns).toString();
    }
}

void readDocument(const QString& path)
{
    const docs::Document doc = docs::Document::open(path);
    (void)doc.text();
    for (int t = 1; t <= doc.tableCount(); ++t)
        (void)doc.table(t);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const names[] = {"in.xlsx", "in.xls", "in.docx"};
    const int kind = data[0] % 3;
    const QString path = folder() + u'/' + QLatin1String(names[kind]);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    f.close();
    try {
        if (kind == 2)
            readDocument(path);
        else
            readWorkbook(path);
    } catch (const sheet::Error&) {
    } catch (const docs::Error&) {
    }
    return 0;
}
