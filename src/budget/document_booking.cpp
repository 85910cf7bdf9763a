// The booking of a receipt or an offset into the receipts budget: its key read from the document, its row found,
// locked and changed, with the limits in the central mode.
#include "budget/document_booking.h"

#include "contracts/limits.h"
#include "platform/dbf/error.h"
#include "platform/dbf/field_text.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/text/dates.h"
#include "platform/text/kopecks.h"
#include "platform/text/numbers.h"
#include "tables/names.h"
#include "ui/dialogs.h"
#include "ui/window.h"
#include "ui/working_state.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace budget {

namespace {

// Turns the fields of a receipt or an offset into a Booking (quarter table, article, dimensions,
// column, amount), finds the rows of that table with the same key and changes the first of them.
// bookDocument, takeBackDocument and documentBookedToRow read the document through bookingOf and
// compare rows through keyMatches, so adding, taking back and the delete check agree on one row.
// Rows are searched before they are locked, hence changeRow checks the key again under the lock.
// The steps that change a table expect the caller's transaction, and a refusal leaves them as
// ui::Abort.
QString textOf(const DocumentFields& document, const char* field)
{
    return document(field).toString().trimmed();
}

// The quarter table of a document's D1 and KV ("1" to "4").
void placeInQuarter(Booking& b, const DocumentFields& document)
{
    // An invalid variant converts to an invalid QDate, so a blank D1 ends as dateMissing without a
    // test of its own.
    const QDate d1 = document("D1").toDate();
    const QString kv = textOf(document, "KV");
    // The length test matters because the comparison is by text: "12" also lies between "1" and
    // "4" and would pass without it.
    const bool quarter = kv.size() == 1 && kv >= u"1" && kv <= u"4";
    b.dateMissing = !d1.isValid();
    b.quarterMissing = !quarter;
    // With either part missing the table name stays empty, which bookDocument and
    // quarterBudgetMissing take as the sign to explain what is missing.
    if (!b.dateMissing && !b.quarterMissing)
        b.table = tables::receiptBudgetName(d1.year(), kv.toInt());
}

// What of a budget row a booking's key compares, trimmed, in the order of kKeyFields: its article and dimensions.
constexpr const char* kKeyFields[] = {"TPB", "ZFO", "PROEKT", "VIDDT", "DEP"};
using RowKey = std::array<QString, std::size(kKeyFields)>;

// Compares the article first, then the dimensions the booking sets. An unset dimension matches
// whatever the row has, while one set to an empty text matches a blank field alone. An offset sets
// none, so it matches every row of its article.
bool keyMatches(const RowKey& row, const Booking& b)
{
    if (row[0] != b.article)
        return false;
    // The order must follow kKeyFields after TPB, since dims[i] is compared with row[i + 1]; a
    // field added to one list needs its place in the other.
    const std::optional<QString>* dims[] = {&b.zfo, &b.proekt, &b.viddt, &b.dep};
    for (std::size_t i = 0; i < std::size(dims); ++i)
        if (*dims[i] && row[i + 1] != (*dims[i])->trimmed())
            return false;
    return true;
}

// Reads the record the table stands on and does not move it, so the caller positions the table
// first.
bool rowHasKey(dbf::Table& t, const Booking& b)
{
    RowKey key;
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = dbf::fieldText(t, kKeyFields[i]);
    return keyMatches(key, b);
}

// Does not return: callers go on as if the refused condition were false, for example dereferencing
// b.amount after it. The message is handed over before the throw because the exception itself
// carries no text.
[[noreturn]] void refuse(ui::Dialogs& dialogs, const QString& text)
{
    dialogs.messageAfterLocks(text, ui::MessageKind::Warning);
    throw ui::Abort();
}

QString notFoundText(const Booking& b)
{
    return b.kind == BookedDocument::Receipt ? articleNotFound(b.article) : offsetArticleNotFound(b.article);
}

// "«Прочие поступления» (Орг 1, Деп 2)": a row as the budget window's columns show it.
QString rowShown(dbf::Table& t, qint64 rec)
{
    // Moves the table to the record, so two calls on one table, as in the texts below, give the
    // right rows in whichever order they are evaluated.
    t.go(rec);
    return QStringLiteral("«%1» (Орг %2, Деп %3)")
        .arg(dbf::fieldText(t, "NMB"), dbf::fieldText(t, "DEP"), dbf::fieldText(t, "VAYN"));
}

// The refusal of a receipt's pick from a row whose key another row has too: the receipt, which keeps the key and not
// the row, would book into and take back from the first of them whichever was picked.
QString sharedKeyText(const QString& db, const Booking& b, const std::vector<qint64>& rows)
{
    // Names the dimensions that took part in the comparison and no others, so that the clerk sees
    // the key the two rows really share.
    QStringList dims;
    const std::pair<const char*, const std::optional<QString>*> named[] = {
        {"ЦФО ", &b.zfo}, {"проект ", &b.proekt}, {"вид деятельности ", &b.viddt}, {"Орг ", &b.dep}};
    for (const auto& [label, value] : named)
        if (*value)
            dims << QString::fromUtf8(label) + (*value)->trimmed();
    dbf::Table t = dbf::Table::open(db, b.table);
    const QString article = dims.isEmpty() ? b.article : b.article + QStringLiteral(" (") + dims.join(u", ") + u')';
    return QStringLiteral("Статья %1 стоит в бюджете %2 в нескольких строках: %3 и %4. Поступление не отличит одну от "
                          "другой. Выбор статьи отменяется")
        .arg(article, b.table, rowShown(t, rows[0]), rowShown(t, rows[1]));
}

// The refusal of an offset's pick from a row after the first of its article: the offset, which keeps the article
// alone, books into and takes back from the first.
QString offsetFirstRowText(const QString& db, const Booking& b, qint64 first, qint64 picked)
{
    dbf::Table t = dbf::Table::open(db, b.table);
    return QStringLiteral("Зачет отличает строки бюджета только по статье: статья %1 в бюджете %2 относится к ее первой "
                          "строке %3, а выбрана строка %4. Выбор статьи отменяется")
        .arg(b.article, b.table, rowShown(t, first), rowShown(t, picked));
}

// Adds the booking's amount into (sign +1) or takes it back from (sign -1) the row `row` of its table, locked and read
// again, and in the central mode the limits with it.
void changeRow(const ui::WorkingState& st, ui::Dialogs& dialogs, const Booking& b, qint64 row, int sign)
{
    // Needs an amount already checked by the caller, as it is dereferenced here, and a row number
    // from rowsWithKey or addRowFor. The row is changed first and the limits after it, both inside
    // the caller's transaction.
    dbf::Table table = dbf::Table::open(st.db_path, b.table);
    table.go(row);
    table.edit();
    // Between the search and the lock another copy may have deleted the row or given it another
    // article or dimension. Without this check the amount would go into a row the document no
    // longer names.
    if (table.isDeleted() || !rowHasKey(table, b))
        throw dbf::Error(QStringLiteral("Статья %1 изменена другим пользователем. Повторите выбор").arg(b.article),
                         table.path(), row);
    // Adding and taking back differ in the sign alone: 150 with sign -1 becomes -150, and the same
    // signed amount goes to the limits below.
    const double amount = sign * *b.amount;
    dbf::Field column = table.field(b.column);
    // The new sum is made from the value read under the lock, with the column's own number of
    // decimals, so a change another copy stored before the lock is kept.
    column.set(text::addInUnits(column.asDouble(), amount, column.decimals()));
    table.post();
    if (!b.consumesLimits)
        return;
    // The three dimensions can be dereferenced because bookingOf sets them all on the one path
    // that sets consumesLimits.
    contracts::LimitConsumption limits =
        contracts::LimitConsumption::find(st.db_path, {b.article, *b.zfo, *b.proekt, *b.viddt});
    limits.lock();
    const QStringList warnings = limits.apply(amount);
    limits.post();
    // The warnings are captured by value since this function has returned by the time they are
    // shown; dialogs is held by reference and has to outlive the transaction.
    dbf::Transaction::whenDone([&dialogs, warnings] {
        for (const QString& warning : warnings)
            dialogs.message(warning, ui::MessageKind::Warning);
    });
}

} // namespace

// The form is not looked at in the central mode. Otherwise a form other than 1 and 2 falls to
// S2DR, and so does a blank TO, which bookingOf converts to 0.
const char* receiptColumn(bool central, int form)
{
    if (central)
        return "S2TR";
    switch (form) {
    case 1:
        return "S2DV";
    case 2:
        return "S2ZV";
    default:
        return "S2DR";
    }
}

// The text must stay readable by executedOffsetTable, which expects the mark, white space and the
// table name; change the two together.
QString executedOffsetMark(const QString& table)
{
    return QString::fromUtf16(kOffsetReceiptMark) + u' ' + table.trimmed();
}

std::optional<QString> executedOffsetTable(const QVariant& r1)
{
    // "2 bp20264" gives "bp20264". A lone "2" has no table and "2 bp20265" no such quarter, so
    // neither matches and the receipt is booked as an ordinary one.
    static const QRegularExpression mark(QStringLiteral("^2\\s+(bp\\d{4}[1-4])$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = mark.match(r1.toString().trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

// The returned function keeps its own copy of the record view, not a reference to the argument, so
// it can be called after this function returns.
DocumentFields fieldsOfRecord(const dbf::RecordView& record)
{
    return [record](const char* field) -> QVariant {
        const int i = record.layout().indexOf(QString::fromLatin1(field));
        // An unknown field and a blank one both give an invalid variant. textOf turns that into an
        // empty text, and receiptRoubles into no amount instead of a zero.
        if (i < 0 || record.isBlank(i))
            return {};
        switch (record.layout().field(i).type) {
        case 'D':
            return record.date(i).value_or(QDate());
        case 'N':
        case 'F':
        case 'I':
        case 'O':
        case '+':
            return record.number(i).value_or(0);
        default:
            return record.string(i);
        }
    };
}

// Reads the whole table without a lock, so the result is a snapshot: whoever changes a row found
// here must compare its key again once it is locked.
std::vector<qint64> rowsWithKey(const QString& db, const Booking& b)
{
    std::vector<qint64> rows;
    // A blank article is stopped here because it would otherwise match rows whose TPB is blank as
    // well.
    if (b.article.isEmpty() || b.table.isEmpty() || dbf::Table::resolve(db, b.table).isEmpty())
        return rows;
    dbf::Table table = dbf::Table::open(db, b.table);
    for (table.first(); !table.eof(); table.next())
        if (rowHasKey(table, b))
            rows.push_back(table.recNo());
    return rows;
}

// The search is repeated under the hold on appends, because the caller's own search was made
// without it. Two copies booking the same new key thus cannot both append a row: the second finds
// the first one's and returns nothing.
std::optional<qint64> addRowFor(const QString& db, const Booking& b, const DocumentFields& document)
{
    dbf::Table t = dbf::Table::open(db, b.table);
    t.holdAppends();
    for (t.first(); !t.eof(); t.next())
        if (rowHasKey(t, b)) {
            // The hold is let go on this path too, or other copies could not append while this one
            // goes on.
            t.releaseAppends();
            return std::nullopt;
        }
    // A dimension the booking compares is written as compared, so the new row is found by its key.
    // One it does not compare is filled from the document, so the row still tells where it came
    // from.
    const auto keyed = [&](const std::optional<QString>& key, const char* field) {
        return key ? key->trimmed() : textOf(document, field);
    };
    t.append();
    // The last character of the table name is the quarter: "bp20264" gives KV "4".
    const std::pair<const char*, QVariant> values[] = {{"t", 0},
                                                       {"KV", b.table.right(1)},
                                                       {"TPB", b.article},
                                                       {"ZFO", keyed(b.zfo, "ZFO")},
                                                       {"PROEKT", keyed(b.proekt, "PROEKT")},
                                                       {"VIDDT", keyed(b.viddt, "VIDDT")},
                                                       {"DEP", b.dep ? b.dep->trimmed() : QStringLiteral("0")},
                                                       {"VAYN", QStringLiteral("0")},
                                                       {"S1T", 0.0},
                                                       {"S2TR", 0.0}};
    for (const auto& [field, value] : values)
        t.field(field).set(value);
    t.post();
    const qint64 made = t.recNo();
    t.releaseAppends();
    return made;
}

std::optional<double> receiptRoubles(const QVariant& sumz, const QString& kurs)
{
    // A blank amount or rate gives nothing instead of zero, and bookDocument then asks for the
    // rate. This differs from roubles in execution.cpp, which counts a blank rate as 1.
    if (!sumz.isValid() || sumz.isNull())
        return std::nullopt;
    const auto rate = text::parseNumber(kurs.trimmed());
    if (!rate)
        return std::nullopt;
    // Both factors are rounded before the product: 1000 at the rate 92.12347 is 1000 × 92.1235 =
    // 92123.50, where the unrounded rate would give 92123.47.
    return text::roundHalfAway(text::roundHalfAway(sumz.toDouble(), 2) * text::roundHalfAway(*rate, 4), 2);
}

QString articleNotFound(const QString& article)
{
    return QStringLiteral("Не найдена статья ") + article + QStringLiteral(" Операция отменяется");
}

QString offsetArticleNotFound(const QString& article)
{
    return QStringLiteral("Статья %1 в бюджете не найдена.Операция отменяется").arg(article);
}

// Works from the document and the mode alone and opens no table, so it can be called for each
// record of a scan. What is missing is left in the Booking (an empty table, an unset amount) for
// the caller to judge.
Booking bookingOf(const ui::WorkingState& st, BookedDocument kind, const DocumentFields& document)
{
    Booking b;
    b.kind = kind;
    if (kind == BookedDocument::Receipt)
        if (const auto table = executedOffsetTable(document("R1"))) {
            b.table = *table;
            b.article = textOf(document, "NBAL");
            b.column = "S2ZV";
            const QVariant sum = document("SUMZ");
            // The sum is taken as it stands, without the rate, because the offset was booked by
            // its SUM without one.
            if (sum.isValid() && !sum.isNull())
                b.amount = sum.toDouble();
            return b;
        }
    placeInQuarter(b, document);
    if (kind == BookedDocument::Offset) {
        b.article = textOf(document, "KABP");
        b.column = "S2ZV";
        // A blank SUM converts to 0, so an offset has an amount in every case and is not refused
        // for a missing rate.
        b.amount = document("SUM").toDouble();
        return b;
    }
    b.article = textOf(document, "NBAL");
    b.amount = receiptRoubles(document("SUMZ"), document("KURS").toString());
    if (!st.dorn_mode) {
        b.column = receiptColumn(false, document("TO").toInt());
        // The document's VAYN is compared with the row's DEP: the business unit has different
        // field names on the two sides.
        b.dep = textOf(document, "VAYN");
        return b;
    }
    b.column = receiptColumn(true, 0);
    b.zfo = textOf(document, "ZFO");
    b.proekt = textOf(document, "PROEKT");
    b.viddt = textOf(document, "VIDDT");
    // Outside this mode dep stays unset, and rows match whatever their DEP is.
    if (st.vayn_mode)
        b.dep = textOf(document, "VAYN");
    b.consumesLimits = true;
    return b;
}

// Call it when the booking has no table: the last branch takes it for granted that the quarter is
// what is missing. The three openings differ because the Russian verb agrees with one date, one
// quarter or both.
QString missingQuarterText(const Booking& b, const QString& tail)
{
    const bool receipt = b.kind == BookedDocument::Receipt;
    const QString date =
        receipt ? QStringLiteral("дата поступления (\"Дата пост\")") : QStringLiteral("дата заявки (\"за\")");
    const QString quarter =
        receipt ? QStringLiteral("квартал поступления (KV)") : QStringLiteral("квартал заявки (\"Кв.\")");
    QString text;
    if (b.dateMissing && b.quarterMissing)
        text = QStringLiteral("Не указаны ") + date + QStringLiteral(" и ") + quarter;
    else if (b.dateMissing)
        text = QStringLiteral("Не указана ") + date;
    else
        text = QStringLiteral("Не указан ") + quarter;
    return text + u'.' + tail;
}

QString quarterBudgetMissing(const QString& db, const Booking& b, const QString& tail)
{
    // The name is tested before the table is looked for, as there is nothing to look for without a
    // date and a quarter.
    if (b.table.isEmpty())
        return missingQuarterText(b, tail);
    if (dbf::Table::resolve(db, b.table).isEmpty())
        return QStringLiteral("Нет бюджета поступлений %1. ").arg(quarterOfTable(b.table)) + tail;
    return {};
}

QString quarterOfTable(const QString& table)
{
    static const QRegularExpression quarterTable(QStringLiteral("^bp(\\d{4})([1-4])$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = quarterTable.match(table.trimmed());
    // A name of another form is returned as it came, so that a refusal still shows something to go
    // by.
    if (!m.hasMatch())
        return table;
    return QStringLiteral("%1 квартала %2 г. (%3)").arg(m.captured(2), m.captured(1), table.trimmed());
}

QString otherQuarterText(const QString& documentTable, const QString& pickedTable)
{
    return QStringLiteral("Документ относится к бюджету %1, а статья выбрана в бюджете %2. Выбор статьи отменяется")
        .arg(quarterOfTable(documentTable), quarterOfTable(pickedTable));
}

// The checks that need the document alone come first, then the search, then the pick; the row is
// locked in changeRow, after the last refusal. A new check belongs before that call.
BookedRow bookDocument(const ui::WorkingState& st, ui::Dialogs& dialogs, BookedDocument kind,
                       const DocumentFields& document, int sign, const std::optional<PickedFrom>& picked,
                       MissingRow missing)
{
    const Booking b = bookingOf(st, kind, document);
    if (b.table.isEmpty())
        refuse(dialogs, missingQuarterText(b, QStringLiteral("Операция отменяется")));
    // Case is ignored because the name may come from R1, where executedOffsetTable accepts it in
    // either case.
    if (picked && b.table.compare(picked->table.trimmed(), Qt::CaseInsensitive) != 0)
        refuse(dialogs, otherQuarterText(b.table, picked->table));
    if (!b.amount)
        refuse(dialogs, QString::fromUtf16(kRateFirst));
    std::vector<qint64> rows = rowsWithKey(st.db_path, b);
    BookedRow booked;
    // A row is made for a key with an article and in an existing table. A missing table falls
    // through to the refusal below, so no table is created here.
    if (rows.empty() && missing == MissingRow::Make && !b.article.isEmpty() &&
        !dbf::Table::resolve(st.db_path, b.table).isEmpty()) {
        const std::optional<qint64> made = addRowFor(st.db_path, b, document);
        booked.made = made.has_value();
        // When addRowFor returns nothing the row exists by now, so the search is repeated to get
        // its number, and made stays false.
        rows = made ? std::vector<qint64>{*made} : rowsWithKey(st.db_path, b); // else another copy made it meanwhile
    }
    if (rows.empty())
        refuse(dialogs, notFoundText(b));
    if (picked) {
        // A receipt keeps its whole key: two rows sharing it are a fault of the budget. An offset keeps its article
        // alone, which rows of several business units share: its money can stand in the first of them only.
        if (kind == BookedDocument::Receipt && rows.size() > 1)
            refuse(dialogs, sharedKeyText(st.db_path, b, rows));
        // A record number of 0 in the pick means the row is not known, and the comparisons with it
        // are skipped; the quarter is still checked.
        if (kind == BookedDocument::Offset && picked->rec > 0 && rows.front() != picked->rec)
            refuse(dialogs, offsetFirstRowText(st.db_path, b, rows.front(), picked->rec));
        // An offset with a different first row was refused just above, so this is reached by a
        // receipt: its one matching row is not the picked one, which must have changed since the
        // pick.
        if (picked->rec > 0 && rows.front() != picked->rec)
            throw dbf::Error(QStringLiteral("Статья %1 изменена другим пользователем. Повторите выбор").arg(b.article),
                             dbf::Table::resolve(st.db_path, b.table), picked->rec);
    }
    changeRow(st, dialogs, b, rows.front(), sign);
    booked.rec = rows.front();
    booked.shared = rows.size() > 1;
    return booked;
}

QString noRowQuestion(const QString& article)
{
    return QStringLiteral("Статья %1 не найдена в бюджете. Снять статью с документа без изменения бюджета?")
        .arg(article);
}

// An unnamed or missing quarter table is not refused here: rowsWithKey returns no rows for it, and
// the question below covers that case together with a missing row.
void takeBackDocument(const ui::WorkingState& st, ui::Dialogs& dialogs, BookedDocument kind,
                      const DocumentFields& document)
{
    const Booking b = bookingOf(st, kind, document);
    if (b.article.isEmpty())
        refuse(dialogs, notFoundText(b));
    const std::vector<qint64> rows = rowsWithKey(st.db_path, b);
    if (rows.empty()) {
        // Only the document's own lock is held while the clerk reads it.
        if (dialogs.ask(noRowQuestion(b.article)) != ui::Answer::Yes)
            throw ui::Abort();
        return;
    }
    // The amount is checked after the rows on purpose of order: with no row there is nothing to
    // subtract, and a document without a rate can still be freed of its article.
    if (!b.amount)
        refuse(dialogs, QString::fromUtf16(kRateFirst));
    changeRow(st, dialogs, b, rows.front(), -1);
}

bool holdsBooking(const QString& folder, const QString& table, qint64 rec, BookedDocument kind)
{
    dbf::Table t = dbf::Table::open(folder, table);
    t.go(rec);
    if (t.isDeleted())
        return false;
    // The edit is opened for the lock and the fresh reading alone; nothing is set, and cancel ends
    // it without writing.
    t.edit();
    const bool offset = kind == BookedDocument::Offset;
    const bool held = offset ? dbf::fieldText(t, "KVIT") == u"X" && !dbf::fieldText(t, "KABP").isEmpty()
                             : !dbf::fieldText(t, "NBAL").isEmpty();
    t.cancel();
    return held;
}

// Finds the first document that would be booked into this very row, not just one with its article.
// With rows 5 and 9 sharing a key, a document matching both blocks the delete of row 5 and not of
// row 9.
QString documentBookedToRow(const ui::WorkingState& st, const QString& table, qint64 rec)
{
    const QString& db = st.db_path;
    // The row and the rows before it of its article, read once: a document books into the first row its key matches,
    // so it names `rec` when its key matches `rec` and none of those.
    RowKey target;
    std::vector<RowKey> earlier;
    {
        const dbf::Scan rows(db, table);
        int fields[std::size(kKeyFields)];
        for (std::size_t i = 0; i < std::size(kKeyFields); ++i)
            fields[i] = rows.fieldIndex(QString::fromLatin1(kKeyFields[i]));
        const auto keyOf = [&](const dbf::RecordView& r) {
            RowKey key;
            for (std::size_t i = 0; i < key.size(); ++i)
                key[i] = r.string(fields[i]).trimmed();
            return key;
        };
        // A record number outside the table and a deleted row have no documents to protect, and
        // neither has a row without an article, tested next.
        if (rec < 1 || rec > rows.recordCount() || rows.record(rec).deleted())
            return {};
        target = keyOf(rows.record(rec));
        if (target[0].isEmpty())
            return {};
        rows.forEachIn(1, rec - 1, [&](const dbf::RecordView& r) {
            // Rows of other articles are left out: a booking that matches the target has the
            // target's article, so they could not come before it.
            if (r.string(fields[0]).trimmed() == target[0])
                earlier.push_back(keyOf(r));
        });
    }
    const auto namesRow = [&](BookedDocument kind, const DocumentFields& document) {
        const Booking b = bookingOf(st, kind, document);
        if (b.table.compare(table, Qt::CaseInsensitive) != 0 || !keyMatches(target, b))
            return false;
        return std::none_of(earlier.begin(), earlier.end(), [&](const RowKey& row) { return keyMatches(row, b); });
    };
    const auto amount = [](const DocumentFields& d, const char* field) {
        return text::formatNumber(d(field).toDouble(), u"#,#.00");
    };
    QString found;
    const std::pair<BookedDocument, QString> sources[] = {{BookedDocument::Receipt, QStringLiteral("docp")},
                                                          {BookedDocument::Offset, QStringLiteral("doc")}};
    for (const auto& [kind, name] : sources) {
        if (!found.isEmpty() || dbf::Table::resolve(db, name).isEmpty())
            continue;
        dbf::Scan scan(db, name);
        const bool receipt = kind == BookedDocument::Receipt;
        const int articleField = scan.fieldIndex(receipt ? u"NBAL" : u"KABP");
        // The -1 is not used as an index, because the test below looks at KVIT for offsets alone.
        const int kvit = receipt ? -1 : scan.fieldIndex(u"KVIT");
        scan.forEach([&](const dbf::RecordView& r) {
            // Two raw fields are compared before anything is decoded, so the costlier booking is
            // built for documents of this article alone. Returning true goes on with the scan and
            // false ends it.
            if (r.string(articleField).trimmed() != target[0] || (!receipt && r.string(kvit).trimmed() != u"X"))
                return true;
            const DocumentFields d = fieldsOfRecord(r);
            if (!namesRow(kind, d))
                return true;
            found = receipt ? QStringLiteral("На эту строку бюджета отнесено поступление N п.п. %1 от %2 на сумму %3 "
                                             "%4. Сначала исключите его из бюджета кнопкой \"-\" в окне "
                                             "\"Поступления\". Удаление отменяется")
                                  .arg(textOf(d, "NP"), text::formatDate(d("D1").toDate()), amount(d, "SUMZ"),
                                       textOf(d, "VALZ"))
                            : QStringLiteral("На эту строку бюджета отнесен зачет № %1 по заявке %2 на сумму %3 %4. "
                                             "Сначала исключите его из бюджета доходов кнопкой \"---\" в окне "
                                             "\"Оформление зачета\". Удаление отменяется")
                                  .arg(textOf(d, "NP"), textOf(d, "N"), amount(d, "SUM"), textOf(d, "VAL"));
            return false;
        });
    }
    return found;
}

} // namespace budget
