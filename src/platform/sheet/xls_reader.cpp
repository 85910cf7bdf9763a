// Legacy .xls workbooks read through FreeXL: the values of every sheet, dates as day numbers with a date format.
#include "platform/sheet/error.h"
#include "platform/sheet/workbook_data.h"

#include <freexl.h>

namespace sheet {
namespace {

struct XlsHandle {
    const void* h = nullptr;
    ~XlsHandle()
    {
        if (h)
            freexl_close(h);
    }
};

Value dateValue(const WorkbookData& book, const char* text, int type)
{
    const QString s = QString::fromUtf8(text);
    if (type == FREEXL_CELL_TIME) {
        const QTime t = QTime::fromString(s, QStringLiteral("HH:mm:ss"));
        return t.msecsSinceStartOfDay() / 86400000.0;
    }
    const QDateTime dt = QDateTime::fromString(s.left(19), type == FREEXL_CELL_DATE ? QStringLiteral("yyyy-MM-dd")
                                                                                     : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        return s;
    return book.dateToSerial(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

void readXls(WorkbookData& book, const QString& path)
{
    const QString native = QDir::toNativeSeparators(path);
    book.parts = skeletonPackage();
    Style plain;
    book.intern(plain);
    book.fileStyleCount = 1;
    const auto dateStyle = [&](int type) {
        Style s;
        s.numberFormat = type == FREEXL_CELL_DATE ? QStringLiteral("dd.mm.yyyy")
            : type == FREEXL_CELL_TIME            ? QStringLiteral("hh:mm:ss")
                                                  : QStringLiteral("dd.mm.yyyy hh:mm:ss");
        return book.intern(s);
    };
    XlsHandle xls;
    if (freexl_open(QFile::encodeName(path).constData(), &xls.h) != FREEXL_OK)
        throw Error(damaged(path));
    unsigned int count = 0;
    if (freexl_get_info(xls.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        throw Error(damaged(path));
    for (unsigned short i = 0; i < count; ++i) {
        const char* name = nullptr;
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_get_worksheet_name(xls.h, i, &name) != FREEXL_OK || freexl_select_active_worksheet(xls.h, i) != FREEXL_OK
            || freexl_worksheet_dimensions(xls.h, &rows, &columns) != FREEXL_OK)
            throw Error(QStringLiteral("Файл %1: не удается прочитать лист %2").arg(native).arg(i + 1));
        Sheet& sheet = book.makeSheet(QString::fromUtf8(name ? name : ""));
        for (unsigned int r = 0; r < rows && r < unsigned(kMaxRows); ++r)
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(xls.h, r, c, &v) != FREEXL_OK)
                    throw Error(QStringLiteral("Файл %1: не удается прочитать ячейку %2 листа \"%3\"")
                                    .arg(native, CellRef{int(r) + 1, c + 1}.name(), sheet.name()));
                switch (v.type) {
                case FREEXL_CELL_INT: sheet.set(int(r) + 1, c + 1, double(v.value.int_value)); break;
                case FREEXL_CELL_DOUBLE: sheet.set(int(r) + 1, c + 1, v.value.double_value); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT: sheet.set(int(r) + 1, c + 1, QString::fromUtf8(v.value.text_value)); break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    sheet.set(int(r) + 1, c + 1, dateValue(book, v.value.text_value, v.type));
                    sheet.cellForWrite(int(r) + 1, c + 1).style = dateStyle(v.type);
                    break;
                default: break;
                }
            }
    }
    if (book.sheets.empty())
        throw Error(QStringLiteral("Файл %1 не содержит листов").arg(native));
}

} // namespace sheet
