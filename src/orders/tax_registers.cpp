// Reading tax and payroll registers into rows of the register layout and loading them into the work table.
#include "orders/tax_registers.h"

#include "platform/dbf/error.h"
#include "platform/dbf/table.h"
#include "platform/files/error.h"
#include "platform/files/paths.h"
#include "platform/message_error.h"
#include "platform/sheet/cell_ref.h"
#include "platform/sheet/workbook.h"
#include "platform/text/codepage.h"
#include "platform/text/line_breaks.h"
#include "platform/text/numbers.h"
#include "statements/statement_text.h"
#include "tables/layouts.h"
#include "tables/tax_register_layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace orders {

namespace {

const QString kWorkTable = QStringLiteral("text");
const QString kScratchTable = QStringLiteral("text_new");

// The fields of a text line, in the line's order.
const char* const kTextOrder[] = {"KODIMNS",  "IMNS",    "KPP",    "OKATO",  "PODR",    "SUM",   "FED",
                                  "SUB",      "MEST",    "FEDKBK", "SUBKBK", "MESTKBK", "OSNPL", "NALPER",
                                  "NALMONTH", "NALYEAR", "VIDPL",  "COMM",   "DATNAL"};

// Fields that must be stored as a double. Those not named here pass through parseTextRegister as
// text, so their leading zeros survive.
bool isNumberField(const QString& field)
{
    for (const char* f : {"KODIMNS", "SUM", "FED", "SUB", "MEST"})
        if (field == QLatin1String(f))
            return true;
    return false;
}

// A number as the loaders store it: empty stays blank; the first "." counts as the decimal comma.
QVariant numberValue(const QString& field, const QString& typed, const QString& where)
{
    QString number = typed.trimmed();
    // A blank gives an invalid QVariant, not 0. The row then carries an empty value, while
    // amountOf still counts it as 0 in the total.
    if (number.isEmpty())
        return {};
    // Only the first dot is replaced: "1234.56" becomes "1234,56" before parsing. The error
    // message below quotes this converted text, so a typed "12.x" is reported as "12,x".
    const qsizetype dot = number.indexOf(u'.');
    if (dot >= 0)
        number[dot] = u',';
    const std::optional<double> n = text::parseNumber(number);
    if (!n)
        throw platform::MessageError(QStringLiteral("%1: в поле %2 не число: «%3»").arg(where, field, number));
    return *n;
}

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// A cell's value as text, trimmed; numbers without a needless fraction.
QString cellText(const sheet::Sheet& s, int row, int column)
{
    // Codes and amounts arrive either as text or as numeric cells, and a numeric cell has already
    // lost its leading zeros; withLeadingZero puts one back where a field needs it.
    const sheet::Value v = s.value(row, column);
    if (v.isNumber()) {
        const double n = v.number();
        // A whole number prints as plain digits, so 7701.0 reads "7701". The 1e15 limit keeps the
        // value within the integers a double holds exactly and well inside qint64; larger values
        // take the general format below.
        if (n == std::floor(n) && qAbs(n) < 1e15)
            return QString::number(qint64(n));
        // The decimal sign is brought to a dot, so 12.5 reads "12.5". numberValue turns it back
        // into a comma when the text is parsed as an amount.
        return text::formatGeneral(n).replace(u',', u'.');
    }
    return v.toString().trimmed();
}

// Row and column count from 1, so row 7, column 4 is named D7, as the user sees it in the
// spreadsheet.
QString cellWhere(const QString& path, int row, int column)
{
    return QStringLiteral("Файл %1, ячейка %2").arg(fileName(path), sheet::CellRef{row, column}.name());
}

// A name or a purpose: a line break inside the cell reads as a blank.
QString cellName(const sheet::Sheet& s, int row, int column)
{
    return text::singleLine(cellText(s, row, column));
}

// An account, a code, a date or an amount: a line break in the cell, even at its end, refuses the file, naming the
// cell; the register's row would otherwise carry two lines into an order, and from it into the bank's file.
QString cellCode(const sheet::Sheet& s, const QString& path, const QString& field, int row, int column)
{
    // The test must look at the raw cell text: cellText trims, so a line break at the end of the
    // value would vanish before it could be noticed.
    if (text::hasLineBreak(s.value(row, column).text()))
        throw platform::MessageError(
            QStringLiteral("%1: в поле %2 перенос строки").arg(cellWhere(path, row, column), field));
    return cellText(s, row, column);
}

QVariant cellNumber(const sheet::Sheet& s, const QString& path, const QString& field, int row, int column)
{
    const sheet::Value v = s.value(row, column);
    // A numeric cell keeps its full double with no detour through text. Only a text cell is
    // checked for line breaks and parsed, and a blank one comes back as an invalid QVariant.
    if (v.isNumber())
        return v.number();
    return numberValue(field, cellCode(s, path, field, row, column), cellWhere(path, row, column));
}

// Sheets count from 1. The result is a reference taken from the workbook, so `book` must outlive
// its use.
const sheet::Sheet& firstSheet(const sheet::Workbook& book, const QString& path)
{
    if (book.sheetCount() < 1)
        throw platform::MessageError(QStringLiteral("Файл %1: в книге нет листов").arg(fileName(path)));
    return book.sheet(1);
}

// `short_` gets the length and decides whether the text is too short. At most one zero is added,
// whatever the shortfall: under the rule n < 9, "44525225" becomes "044525225", but a 7-character
// text becomes 8 characters long, not 9.
QString withLeadingZero(const QString& text, auto short_)
{
    return short_(text.size()) ? u'0' + text : text;
}

// Reads an amount back from a built row by field name. A field the row lacks and a blank value
// both give 0, so the readers can total their rows without testing for either.
double amountOf(const RegisterRow& row, const char* field)
{
    for (const auto& [name, value] : row)
        if (name == QLatin1String(field))
            return value.toDouble();
    return 0;
}

} // namespace

QString registerFolder(const QString& dbPath)
{
    return files::makePath(files::join(dbPath, QStringLiteral("nalog")));
}

// Lets amounts and codes typed in groups be used: " 12 345,60 " becomes "12345,60", which
// numberValue can parse. Line breaks have to be tested before this call, since trimming drops one
// at the end.
QString delprob(const QString& text)
{
    QString out = text.trimmed();
    out.remove(u' ');
    return out;
}

LoadedRegister readTextRegister(const QString& path)
{
    QFile file(path);
    // Opened without QIODevice::Text, so the line ends reach parseTextRegister exactly as they
    // stand in the file.
    if (!file.open(QIODevice::ReadOnly))
        throw files::Error(QStringLiteral("Не удалось прочитать файл %1").arg(path));
    return parseTextRegister(file.readAll(), path);
}

LoadedRegister parseTextRegister(const QByteArray& data, const QString& path)
{
    LoadedRegister reg;
    int number = 0;
    // Every line end ends a line, a lone CR as well: one left inside a value would reach the order, and a line
    // broken inside a value is refused below by the fields it lacks.
    for (const std::string_view raw : statements::lineViews(data)) {
        // Empty lines are counted too, so the number in an error message is the line's real place
        // in the file.
        ++number;
        // The cut comes before the split, so an overlong purpose also loses the date field behind
        // it, and DATNAL then becomes "0". A cut that falls before the 18th field makes the line
        // fail the field count.
        const QString line = text::decode(raw).left(1800);
        RegisterRow row;
        if (line.isEmpty()) {
            // The empty row is kept, not skipped: writeWorkTable appends a record for it and
            // registerTotals counts it. A line holding only blanks is not empty and fails the
            // field count instead.
            reg.rows << row;
            continue;
        }
        const QString where = QStringLiteral("Файл %1, строка %2").arg(fileName(path)).arg(number);
        // The split keeps empty parts, so two tabs in a row stand for a blank field and the later
        // fields stay in their places.
        QStringList parts = line.split(u'\t');
        if (parts.size() < 18)
            throw platform::MessageError(QStringLiteral("%1: полей %2 из 18").arg(where).arg(parts.size()));
        // Without a tab after the purpose, the rest of the line is the purpose; with one, the next field is the
        // document date and anything after it is left out.
        for (int i = 0; i < 19; ++i) {
            const QString field = QString::fromLatin1(kTextOrder[i]);
            // A line of exactly 18 parts has no part for index 18, DATNAL; it is read as empty
            // here and gets "0" below, just like a date field present but blank.
            QString value = i < parts.size() ? parts[i] : QString();
            if (field == u"DATNAL" && value.isEmpty())
                value = QStringLiteral("0");
            row << qMakePair(field, isNumberField(field) ? numberValue(field, value, where) : QVariant(value));
        }
        // The total is taken from the converted value in the row, so it matches what will be
        // stored.
        reg.total += amountOf(row, "SUM");
        reg.rows << row;
    }
    return reg;
}

LoadedRegister readSalaryWorkbook(const QString& path, int firstRow)
{
    // The temporary workbook lives until the end of this full expression, which covers the whole
    // reading; the rows returned hold their own values.
    return readSalaryWorkbook(sheet::Workbook::open(path), path, firstRow);
}

LoadedRegister readSalaryWorkbook(const sheet::Workbook& book, const QString& path, int firstRow)
{
    const sheet::Sheet& s = firstSheet(book, path);
    LoadedRegister reg;
    // A `firstRow` of 0 or less starts at row 1. Column 3 is tested after trimming, so a cell of
    // blanks ends the reading, and anything below a gap is left out.
    for (int r = qMax(1, firstRow); !cellText(s, r, 3).isEmpty(); ++r) {
        const auto code = [&](const char* field, int c) { return cellCode(s, path, QLatin1String(field), r, c); };
        // A BIC kept as a number in the sheet has lost its leading zero: 44525225 is stored as
        // "044525225".
        const QString bic = withLeadingZero(code("SUBKBK", 7), [](qsizetype n) { return n < 9; });
        RegisterRow row{{QStringLiteral("PODR"), cellName(s, r, 3)},
                        {QStringLiteral("SUM"), cellNumber(s, path, QStringLiteral("SUM"), r, 4)},
                        {QStringLiteral("COMM"), code("COMM", 5)}, // the personal account
                        {QStringLiteral("FEDKBK"), code("FEDKBK", 6)},
                        {QStringLiteral("SUBKBK"), bic},
                        {QStringLiteral("IMNS"), cellName(s, r, 8)}};
        reg.total += amountOf(row, "SUM");
        reg.rows << row;
    }
    return reg;
}

LoadedRegister readSubsidiaryTaxWorkbook(const QString& path, const QString& period, const QString& year)
{
    return readSubsidiaryTaxWorkbook(sheet::Workbook::open(path), path, period, year);
}

LoadedRegister readSubsidiaryTaxWorkbook(const sheet::Workbook& book, const QString& path, const QString& period,
                                         const QString& year)
{
    const sheet::Sheet& s = firstSheet(book, path);
    LoadedRegister reg;
    for (int r = 5; r <= 100 && !cellText(s, r, 2).isEmpty(); ++r) {
        // A blank column 3 passes over just this row; the loop goes on, because column 2 alone
        // tells where the table ends.
        if (cellText(s, r, 3).isEmpty())
            continue;
        const auto code = [&](const char* field, int c) { return cellCode(s, path, QLatin1String(field), r, c); };
        // cellCode runs first, so a line break still refuses the file before delprob trims the
        // value.
        const auto clean = [&](const char* field, int c) { return delprob(code(field, c)); };
        // Unlike cellNumber, this takes the amount through text, so that "1 234,50" loses its
        // inner blank and parses. A numeric cell goes the same way: 1234.5 reads "1234.5", then
        // "1234,5".
        const QVariant amount = numberValue(QStringLiteral("SUM"), clean("SUM", 14), cellWhere(path, r, 14));
        RegisterRow row{{QStringLiteral("KPP"), code("KPP", 3)},
                        {QStringLiteral("FEDKBK"), clean("FEDKBK", 4)},
                        {QStringLiteral("SUBKBK"), clean("SUBKBK", 5)},
                        {QStringLiteral("IMNS"), cellName(s, r, 8)},
                        {QStringLiteral("MESTKBK"), clean("MESTKBK", 9)},
                        {QStringLiteral("DATNAL"), clean("DATNAL", 10)},
                        {QStringLiteral("PODR"), clean("PODR", 11)},
                        {QStringLiteral("OKATO"), clean("OKATO", 12)},
                        {QStringLiteral("SUM"), amount},
                        {QStringLiteral("FED"), amount},
                        {QStringLiteral("OSNPL"), code("OSNPL", 15)},
                        {QStringLiteral("VIDPL"), code("VIDPL", 16)},
                        {QStringLiteral("COMM"), cellName(s, r, 17)},
                        {QStringLiteral("NALPER"), period},
                        {QStringLiteral("NALYEAR"), year}};
        // SUM and FED hold the same amount, so only one of them may enter the total.
        reg.total += amountOf(row, "SUM");
        reg.rows << row;
    }
    return reg;
}

LoadedRegister readParentTaxWorkbook(const QString& path)
{
    return readParentTaxWorkbook(sheet::Workbook::open(path), path);
}

LoadedRegister readParentTaxWorkbook(const sheet::Workbook& book, const QString& path)
{
    const sheet::Sheet& s = firstSheet(book, path);
    const auto code = [&](const char* field, int r, int c) { return cellCode(s, path, QLatin1String(field), r, c); };
    // The header cells are read once, before the rows. A line break in a code or the date here
    // refuses the file even when no row follows.
    const QString kbk = code("FEDKBK", 7, 4);
    // Cut by position into 2, 2 and 4 characters with one separator between them: "КВ.01.2024"
    // gives NALPER "КВ", NALMONTH "01" and NALYEAR "2024". A shorter text leaves the later parts
    // empty.
    const QString periodText = code("NALPER", 8, 4);
    const QString documentDate = code("DATNAL", 9, 4);
    const QString purpose = cellName(s, 10, 4);
    LoadedRegister reg;
    for (int r = 14; !cellText(s, r, 3).isEmpty(); ++r) {
        // Each row repeats the header values, so a record is complete on its own. The zero rules
        // test one exact length: a 7-character OKATO becomes 8, while one of 8, 10 or 11
        // characters stays as it is.
        RegisterRow row{
            {QStringLiteral("FEDKBK"), kbk},
            {QStringLiteral("NALPER"), periodText.mid(0, 2)},
            {QStringLiteral("NALMONTH"), periodText.mid(3, 2)},
            {QStringLiteral("NALYEAR"), periodText.mid(6, 4)},
            {QStringLiteral("DATNAL"), documentDate},
            {QStringLiteral("COMM"), purpose},
            {QStringLiteral("VIDPL"), code("VIDPL", r, 2)},
            {QStringLiteral("KODIMNS"), cellNumber(s, path, QStringLiteral("KODIMNS"), r, 3)},
            {QStringLiteral("OKATO"), withLeadingZero(code("OKATO", r, 4), [](qsizetype n) { return n == 7; })},
            {QStringLiteral("KPP"), withLeadingZero(code("KPP", r, 5), [](qsizetype n) { return n == 8; })},
            {QStringLiteral("IMNS"), cellName(s, r, 6)},
            {QStringLiteral("PODR"), cellName(s, r, 7)},
            {QStringLiteral("FED"), cellNumber(s, path, QStringLiteral("FED"), r, 8)},
        };
        // These rows carry no SUB field, for which amountOf gives 0, so the sum equals FED.
        reg.total += amountOf(row, "FED") + amountOf(row, "SUB");
        reg.rows << row;
    }
    return reg;
}

void writeWorkTable(const QString& dbPath, const LoadedRegister& reg)
{
    const QString folder = registerFolder(dbPath);
    dbf::Table::copy(dbPath, QStringLiteral("etnal"), folder, kScratchTable);
    try {
        // The table object is destroyed when the try block ends, whether normally or by an
        // exception, and so before the scratch table is removed or renamed.
        dbf::Table t = dbf::Table::open(folder, kScratchTable, dbf::OpenMode::Exclusive);
        for (const RegisterRow& row : reg.rows) {
            t.append();
            // Only the fields a row names are set. An empty row therefore adds a record as append
            // made it.
            for (const auto& [field, value] : row)
                t.field(field).set(value);
            t.post();
        }
    } catch (...) {
        dbf::Table::remove(folder, kScratchTable);
        throw;
    }
    // Reached only after every row is posted. The old table goes first so that its name is free
    // for the scratch table.
    dbf::Table::remove(folder, kWorkTable);
    dbf::Table::rename(folder, kScratchTable, kWorkTable);
}

void checkRegisterFile(const QString& path)
{
    const QFileInfo info(path);
    dbf::Table t = dbf::Table::open(info.absolutePath(), info.fileName());
    // Only the presence of each field is checked, not its type or width, and extra fields are
    // accepted. The first one missing ends the check.
    for (const tables::Field& f : tables::taxRegister.fields) {
        const QString name = QString::fromLatin1(f.name.data(), qsizetype(f.name.size()));
        if (t.fieldIndex(name) < 0)
            throw platform::MessageError(
                QStringLiteral("Файл %1 не является реестром: нет поля %2").arg(info.fileName(), name));
    }
}

RegisterTotals registerTotals(const QString& path)
{
    const QFileInfo info(path);
    dbf::Table t = dbf::Table::open(info.absolutePath(), info.fileName());
    RegisterTotals totals;
    // Each column is summed on its own; SUM is not compared with FED, SUB and MEST. Blank records
    // count as rows.
    for (t.first(); !t.eof(); t.next()) {
        totals.sum += t.field("SUM").asDouble();
        totals.fed += t.field("FED").asDouble();
        totals.sub += t.field("SUB").asDouble();
        totals.mest += t.field("MEST").asDouble();
        ++totals.rows;
    }
    return totals;
}

QString registerTotalsText(const RegisterTotals& t)
{
    const auto money = [](double v) { return text::formatNumber(v, u"#,#.00"); };
    return QStringLiteral("Загружен реестр платежей , содержащий налоги на общую сумму :\r\nОбщая сумма налогов = ") +
           money(t.sum) + QStringLiteral(" в том числе \r\nФедеральный = ") + money(t.fed) +
           QStringLiteral("\r\nСубъектов = ") + money(t.sub) + QStringLiteral("\r\nМестный = ") + money(t.mest) +
           QStringLiteral("\r\n\r\nКОЛИЧЕСТВО СТРОК = ") + QString::number(t.rows);
}

QString loadedText(int rows, double total)
{
    return QStringLiteral("Загружено ") + QString::number(rows) + QStringLiteral("док. на сумму ") +
           text::formatNumber(total, u"0.00");
}

} // namespace orders
