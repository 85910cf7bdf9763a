// Bank-client dBase tables: the columns of each table and the append of one order.
#include "orders/bank_client_tables.h"

#include "platform/dbf/outside_files.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/files/paths.h"
#include "platform/message_error.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "tables/bank_client_layouts.h"
#include "tables/table_once.h"

#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace orders {

namespace {

using Value = std::function<QVariant(const OrderValues&)>;

// One field of a bank's table: where the value goes, how it is made, and, for a code that must never be cut,
// the order's field it comes from.
struct Column {
    const char* field;
    Value value;
    const char* code = nullptr;
};

QString s(const OrderValues& o, const char* field)
{
    return o.value(QString::fromLatin1(field)).toString();
}
QString trimmed(const OrderValues& o, const char* field)
{
    return s(o, field).trimmed();
}
Value from(const char* field)
{
    return [field](const OrderValues& o) { return o.value(QString::fromLatin1(field)); };
}
Value literal(const char* text)
{
    return [text](const OrderValues&) { return QVariant(QString::fromUtf8(text)); };
}
Column code(const char* to, const char* field)
{
    return {to, from(field), field};
}
bool tax(const OrderValues& o)
{
    return trimmed(o, "P101").size() == 2;
}

QVariant taxPeriodValue(const OrderValues& o)
{
    if (trimmed(o, "P1071").size() == 2)
        return s(o, "P1071") + u'.' + s(o, "P1072") + u'.' + s(o, "P1073");
    return tax(o) ? QStringLiteral("0") : QString();
}
QVariant taxDate(const OrderValues& o)
{
    if (trimmed(o, "P109").size() >= 8)
        return s(o, "P109");
    return tax(o) ? QStringLiteral("0") : QString();
}
// The kind of payment by the first letter of VPL: Э, П, Т; another letter leaves it empty.
Value kind(const char* e, const char* p, const char* t)
{
    return [=](const OrderValues& o) {
        const QString vpl = s(o, "VPL");
        const char* code = vpl.startsWith(u'Э') ? e : vpl.startsWith(u'П') ? p : vpl.startsWith(u'Т') ? t : "";
        return QVariant(QString::fromLatin1(code));
    };
}
Value bankPart(const char* field, bool city)
{
    return [=](const OrderValues& o) {
        const auto [name, town] = bankAndCity(s(o, field));
        return QVariant(city ? town : name);
    };
}
Value groundPart(int part)
{
    return [part](const OrderValues& o) { return QVariant(s(o, "GROUND").mid(part * 69, 69)); };
}

std::vector<Column> dbfnotesColumns()
{
    return {
        {"DATE", from("D4")},
        {"NUMBER", from("NP")},
        {"SUMM", from("SUM")},
        {"TYPE", literal("RUR")},
        {"QUEUE", from("OPL")},
        {"POST", kind("2", "0", "1")},
        {"POLUCH", from("NMPL")},
        {"POLUCH1", from("NMPOL")},
        code("INN", "INNPL"),
        code("INN1", "INNPOL"),
        code("KPP", "KPPP"),
        code("KPP1", "KPPL"),
        code("RCHIN", "ACCPL"),
        code("RCHIN1", "ACCPOL"),
        {"BANK", bankPart("BNKPL", false)},
        {"BANK1", bankPart("BNKPOL", false)},
        {"CITY", bankPart("BNKPL", true)},
        {"CITY1", bankPart("BNKPOL", true)},
        code("KORCH", "KABPL"),
        code("KORCH1", "KABP"),
        code("MFO", "BICBPL"),
        code("MFO1", "BICBPOL"),
        {"TEXT70", from("GROUND")},
        code("OKATO", "OKATO"),
        {"TAX_STATUS", from("P101")},
        code("TAX_KBK", "KBK"),
        {"TAX_REASON", from("P106")},
        {"TAX_PERIOD", taxPeriodValue},
        {"TAX_NUMBER", from("P108")},
        {"TAX_DATE", taxDate},
        {"TAX_TYPE", from("P110")},
    };
}

std::vector<Column> workColumns()
{
    return {
        {"STATUS", literal("1")},
        {"NDOC", from("NP")},
        {"DATEDOC", from("D4")},
        {"PAYER", from("NMPL")},
        {"SUMMA", from("SUM")},
        code("ACCPAYER", "ACCPL"),
        {"NAMEBANK", bankPart("BNKPOL", false)},
        {"ADRBANK", bankPart("BNKPOL", true)},
        code("BICREC", "BICBPOL"),
        code("ACCREC", "ACCPOL"),
        code("INNPAYER", "INNPL"),
        code("INNREC", "INNPOL"),
        {"RECEIVER", from("NMPOL")},
        {"DATEPAY", from("D4")},
        {"POST", kind("50", "10", "20")},
        {"GROUND1", groundPart(0)},
        {"GROUND2", groundPart(1)},
        {"GROUND3", groundPart(2)},
        {"POKSTAT", from("P101")},
        code("KPPPLAT", "KPPP"),
        code("KPPPOL", "KPPL"),
        code("CODKBK", "KBK"),
        code("CODOKATO", "OKATO"),
        {"POKONSPL", from("P106")},
        {"POKNALPER", taxPeriodValue},
        {"POKNDOC", from("P108")},
        {"DTDOC",
         [](const OrderValues& o) {
             const QString p109 = trimmed(o, "P109");
             if (p109.size() < 8)
                 return QVariant();
             const QDate d = text::parseDate(p109);
             if (!d.isValid())
                 throw platform::MessageError(QStringLiteral("Неверная дата налогового документа ") + p109);
             return QVariant(d);
         }},
        {"TYPEPLAT", from("P110")},
    };
}

// sber.dbf takes the order's own fields from KVIT to P110.
std::vector<Column> sberColumns()
{
    std::vector<Column> columns;
    for (const char* f : {"KVIT", "D1",    "N",     "NP",    "SUM",    "VAL",   "VPL",   "OPL",   "D4",     "FIOZ",
                          "NBAL", "NMBAL", "SUMPP", "OSN",   "GROUND", "NMPL",  "BNKPL", "NMPOL", "BNKPOL", "R1",
                          "R2",   "R3",    "KL",    "FIOKV", "D2",     "D3",    "PRINT", "Z",     "SUMPR",  "SUMZ",
                          "VALZ", "P101",  "P106",  "P1071", "P1072",  "P1073", "P108",  "P109",  "P110"})
        columns.push_back({f, from(f)});
    for (const char* f :
         {"INNPL", "BICBPL", "KABPL", "INNPOL", "ACCPOL", "BICBPOL", "KABP", "ACCPL", "KPPP", "KPPL", "KBK", "OKATO"})
        columns.push_back(code(f, f));
    return columns;
}

struct TableKind {
    const char* type;
    const char* table;
    const char* templ;
    std::vector<Column> (*columns)();
    const tables::Layout& layout; // ours: the template's, and the table made from it
};

const TableKind kTables[] = {
    {"2", "dbfnotes", "dbfnotes", dbfnotesColumns, tables::bankNotes},
    {"5", "sber", "ettab3", sberColumns, tables::bankSber},
    {"6", "work", "work", workColumns, tables::bankWork},
};

const TableKind* tableOf(const QString& type)
{
    for (const TableKind& k : kTables)
        if (type == QLatin1String(k.type))
            return &k;
    return nullptr;
}

// A field type as the refusal names it: what the field holds, and "вместо" that.
QString heldAs(char type, bool instead)
{
    switch (type) {
    case 'C':
        return instead ? QStringLiteral("текста") : QStringLiteral("текст");
    case 'N':
    case 'F':
        return instead ? QStringLiteral("числа") : QStringLiteral("число");
    case 'D':
        return instead ? QStringLiteral("даты") : QStringLiteral("дата");
    case 'L':
        return instead ? QStringLiteral("логического значения") : QStringLiteral("логическое значение");
    case 'M':
        return instead ? QStringLiteral("примечания") : QStringLiteral("примечание");
    default:
        return (instead ? QStringLiteral("типа %1") : QStringLiteral("тип %1")).arg(QLatin1Char(type));
    }
}

// What the table's field of the name of our field `ours` lacks to take our values as ours does (empty: nothing): to be
// there, of the same type, and, for an amount, to keep its kopecks. Widths may differ (a table made from an older
// template): text is cut to the field as the table engine does, and a code too long for it is refused by the sending.
QString lackOf(const dbf::Table& table, const tables::Field& ours)
{
    constexpr int kopeckDecimals = 2;
    const QString name = QString::fromLatin1(ours.name.data(), qsizetype(ours.name.size()));
    const int at = table.fieldIndex(name);
    if (at < 0)
        return QStringLiteral("нет поля %1").arg(name);
    const dbf::FieldInfo& there = table.layout().field(at);
    const tables::Physical wanted = tables::physicalOf(ours);
    const auto isNumber = [](char type) { return type == 'N' || type == 'F'; };
    if (isNumber(wanted.type) ? !isNumber(there.type) : there.type != wanted.type)
        return QStringLiteral("поле %1: %2 вместо %3").arg(name, heldAs(there.type, false), heldAs(wanted.type, true));
    const int decimals = std::min(wanted.decimals, kopeckDecimals);
    if (isNumber(wanted.type) && there.decimals < decimals)
        return QStringLiteral("поле %1 без %2 знаков после запятой (копеек)").arg(name).arg(decimals);
    return {};
}

// What the table lacks to take the order as ours does, for each field the order goes into; empty when nothing.
QStringList lacksOf(const dbf::Table& table, const TableKind& kind, const std::vector<Column>& columns)
{
    QStringList lacks;
    for (const Column& c : columns) {
        const int at = kind.layout.indexOf(c.field);
        if (at < 0)
            lacks << QStringLiteral("нет поля %1").arg(QString::fromLatin1(c.field));
        else if (const QString lack = lackOf(table, kind.layout.fields[size_t(at)]); !lack.isEmpty())
            lacks << lack;
    }
    return lacks;
}

// The template the bank's table is made from when the bank folder has none, checked before anything is made there: a
// template that cannot take the order is the site's fault, never another program's, and a table made from it would be
// refused as another program's at every sending. Refused naming the template and what it lacks.
void requireTemplateTakesTheOrder(const TableKind& kind, const std::vector<Column>& columns, const QString& dbPath)
{
    const QString name = QString::fromLatin1(kind.templ);
    const QString path = dbf::Table::resolve(dbPath, name);
    if (path.isEmpty())
        throw platform::MessageError(QStringLiteral("Не найден шаблон ") + files::join(dbPath, name + ".dbf"));
    QStringList lacks;
    if (dbf::Table::holdsNoTable(path))
        lacks << QStringLiteral("файл не является таблицей dBase");
    else if (dbf::Table::lacksItsMemoFile(path))
        lacks << QStringLiteral("нет файла примечаний %1.dbt").arg(QFileInfo(path).completeBaseName());
    else
        lacks = lacksOf(dbf::Table::open(dbPath, name), kind, columns);
    if (!lacks.isEmpty())
        throw platform::MessageError(
            QStringLiteral("Шаблон %1 в папке базы данных не подходит для таблицы клиент-банка "
                           "%2.dbf: %3. Операция отменена.\nКогда шаблон будет исправлен, "
                           "повторите операцию.")
                .arg(path, QString::fromLatin1(kind.table), lacks.join(QStringLiteral("; "))));
}

// The bank's table made or found in `folder`. Ours is only ever placed whole (createTableOnce) and of our layout, so a
// file there that holds no table, a table whose memo file is not beside it, or a table missing a field we write or
// holding it in another type, was made by another program (`whileWriting`: while ours was being made): it is left as it
// is, and the sending refused naming it.
dbf::Table openBankTable(const TableKind& kind, const std::vector<Column>& columns, const QString& folder,
                         bool whileWriting)
{
    const QString name = QString::fromLatin1(kind.table);
    std::optional<dbf::Table> table;
    try {
        table.emplace(dbf::Table::open(folder, name));
    } catch (const dbf::Error&) {
        const QString path = dbf::Table::resolve(folder, name);
        if (!path.isEmpty() && (dbf::Table::holdsNoTable(path) || dbf::Table::lacksItsMemoFile(path)))
            throw files::Error(dbf::madeByAnotherProgramText(path, whileWriting));
        throw;
    }
    if (!lacksOf(*table, kind, columns).isEmpty())
        throw files::Error(dbf::madeByAnotherProgramText(table->path(), whileWriting));
    return std::move(*table);
}

// A field's kind and size as the refusal of a value too wide for it names them.
QString sizeOf(const dbf::FieldInfo& f)
{
    if (f.type == 'N' || f.type == 'F')
        return QStringLiteral("число %1.%2").arg(f.width).arg(f.decimals);
    return QStringLiteral("текст из %1 знаков").arg(f.width);
}

// The value as the refusal shows it, or empty when the field `f` takes it: a code is never cut (a cut account or
// KBK would send the money elsewhere), and an amount never loses a digit; other texts are cut to the field as the
// table engine does.
QString tooWide(const dbf::FieldInfo& f, const QVariant& value, bool code)
{
    if (code) {
        const QString text = value.toString().trimmed();
        return text.size() > f.width ? text : QString();
    }
    if ((f.type != 'N' && f.type != 'F') || value.isNull() || value.toString().trimmed().isEmpty())
        return {};
    bool number = false;
    const double v = value.toDouble(&number);
    return number && !dbf::numberFits(f, v) ? text::formatGeneral(v) : QString();
}

// Where the bank's table came from, for the refusal of a value it cannot take: made now from the template (the
// template is what must be widened; the table made goes with the refusal) or found in the bank folder.
struct TableOrigin {
    QString table;
    QString madeFrom; // the template's path when the table was made for this sending
};

[[noreturn]] void refuseTooWide(const TableOrigin& origin, const dbf::FieldInfo& f, const QString& value)
{
    if (!origin.madeFrom.isEmpty())
        throw platform::MessageError(
            QStringLiteral("Значение %1 не помещается в поле %2 (%3) шаблона %4, из которого делается таблица "
                           "клиент-банка %5. Операция отменена.\nРасширьте поле %2 в шаблоне и повторите операцию.")
                .arg(value, f.name, sizeOf(f), origin.madeFrom, origin.table));
    throw platform::MessageError(
        QStringLiteral("Значение %1 не помещается в поле %2 (%3) таблицы клиент-банка %4. Операция отменена.\n"
                       "Расширьте поле %2 в этой таблице и повторите операцию.")
            .arg(value, f.name, sizeOf(f), origin.table));
}

} // namespace

bool writesBankClientTable(const QString& type)
{
    return tableOf(type) != nullptr;
}

QString appendBankClientRow(const OrderValues& o, const QString& type, const QString& folder, const QString& dbPath)
{
    const TableKind* kind = tableOf(type);
    if (!kind)
        throw platform::MessageError(QStringLiteral("Нет программы записи таблицы клиент-банка типа \"%1\"").arg(type));
    const QString name = QString::fromLatin1(kind->table);
    const QString path = files::join(folder, name + QStringLiteral(".dbf"));
    const QString templ = QString::fromLatin1(kind->templ);
    const std::vector<Column> columns = kind->columns();
    // The template is checked first, so that one that cannot take the order leaves the folder as it is, its lock's
    // file included; and again once the lock is held, should the table have gone meanwhile.
    const auto requireTemplateIfNoTable = [&] {
        if (!dbf::Table::exists(folder, name))
            requireTemplateTakesTheOrder(*kind, columns, dbPath);
    };
    requireTemplateIfNoTable();
    // The folder's lock held to the end of the sending: no other copy makes, appends to or finds the table until this
    // one is done, so that a table made here and refused with the sending is taken away again untouched by anyone.
    dbf::Transaction tx;
    tx.holdFolder(folder);
    const bool there = dbf::Table::exists(folder, name);
    if (!there)
        requireTemplateIfNoTable();
    const auto make = [&](const QString& scratch) { dbf::Table::copy(dbPath, templ, folder, scratch); };
    bool made = false;
    try {
        made = tables::createTableOnce(folder, name, make);
    } catch (...) {
        // Named but not sure on disk: still this sending's table, which goes with its refusal.
        if (!there && dbf::Table::exists(folder, name))
            tx.madeTable(dbf::Table::resolve(folder, name));
        throw;
    }
    if (made)
        tx.madeTable(dbf::Table::resolve(folder, name));
    dbf::Table table = openBankTable(*kind, columns, folder, !there);
    const TableOrigin origin{table.path(), made ? dbf::Table::resolve(dbPath, templ) : QString()};
    // Every value is made and measured against the table as it is before the row goes in.
    std::vector<std::pair<QString, QVariant>> row;
    for (const Column& c : columns) {
        const QString field = QString::fromLatin1(c.field);
        QVariant value = c.value(o);
        const dbf::FieldInfo& f = table.layout().field(table.fieldIndex(field));
        if (const QString wide = tooWide(f, value, c.code != nullptr); !wide.isEmpty())
            refuseTooWide(origin, f, wide);
        row.emplace_back(field, std::move(value));
    }
    try {
        table.append();
    } catch (const dbf::Error&) {
        // Opened for reading only: the engine's text would name the file alone.
        throw files::Error(
            QStringLiteral("Таблица клиент-банка %1 доступна только для чтения: нет прав на запись в нее. "
                           "Операция отменена.\nКогда запись в таблицу будет разрешена, повторите "
                           "операцию.")
                .arg(table.path()));
    }
    for (const auto& [field, value] : row)
        table.field(field).set(value);
    table.post();
    tx.commit();
    return path;
}

} // namespace orders
