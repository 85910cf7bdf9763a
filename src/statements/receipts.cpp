// Receipts: intake from the pool, the rouble equivalent, the default article and its reversal, the archiving,
// the backward search and the hidden filter of the receipts window.
#include "statements/receipts.h"

#include "budget/document_booking.h"
#include "platform/dbf/error.h"
#include "platform/dbf/field_text.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/sql/quote.h"
#include "platform/text/case.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "statements/archive_transfer.h"
#include "tables/archive_names.h"
#include "tables/names.h"
#include "tables/record_move.h"
#include "ui/data_source.h"
#include "ui/dialogs.h"
#include "ui/window.h"
#include "ui/working_state.h"

#include <vector>

namespace statements {

namespace {

// Records of `table` in file order, not deleted, that `keep` accepts; read once from the mapped file.
std::vector<qint64> recordsWhere(const QString& db, const QString& table,
                                 const std::function<bool(const dbf::RecordView&, const dbf::Scan&)>& keep)
{
    // The record numbers are candidates, gathered without a lock. Both the intake and the
    // archiving test each record again once it is locked, so a record changed in between is not
    // moved by mistake.
    std::vector<qint64> out;
    dbf::Scan scan(db, table);
    for (qint64 r = 1; r <= scan.recordCount(); ++r) {
        const dbf::RecordView rec = scan.record(r);
        if (!rec.deleted() && keep(rec, scan))
            out.push_back(r);
    }
    return out;
}

} // namespace

QDate poolLineDate(const QString& data)
{
    const QString d = data.trimmed();
    if (d.size() < 8)
        return {};
    // The parts are taken by position and the characters between them are not looked at:
    // "24-03-15" gives 15 March 2024. Text after the eighth character is ignored. A month of 13
    // gives an invalid QDate, which callers must test for.
    bool okY = false, okM = false, okD = false;
    const int y = d.mid(0, 2).toInt(&okY), m = d.mid(3, 2).toInt(&okM), day = d.mid(6, 2).toInt(&okD);
    if (!okY || !okM || !okD)
        return {};
    return QDate(2000 + y, m, day);
}

QDate senderOrderDate(const QString& dpp, const QDate& d1)
{
    const QString d = dpp.trimmed();
    if (d.size() < 4)
        return d1;
    // The short date form is tried first; only a text that fails it is read by position as year,
    // month and day. The result can still be invalid, and the intake then leaves the line in the
    // pool.
    if (const QDate asShort = text::parseDate(d); asShort.isValid())
        return asShort;
    return poolLineDate(d);
}

Sender splitSender(const QString& nmpl)
{
    // Without the leading "~" the whole text is the name, even when it begins with digits, and the
    // taxpayer number stays empty.
    if (!nmpl.startsWith(u'~'))
        return {{}, nmpl.trimmed()};
    const QString rest = nmpl.mid(1);
    // "~7701000022 ООО Абонент" gives "7701000022" and "ООО Абонент"; later blanks belong to the
    // name. With no blank at all everything after the "~" is the number and the name is empty.
    const qsizetype blank = rest.indexOf(u' ');
    if (blank < 0)
        return {rest.trimmed(), {}};
    return {rest.left(blank), rest.mid(blank + 1).trimmed()};
}

QString receiptCurrency(const QString& ownAccount)
{
    // An account beginning "40702840" has 840 at these places and gives USD. An account too short
    // or without digits there converts to 0 and falls through to RUR.
    const int code = ownAccount.mid(5, 3).toInt();
    if (code == 840)
        return QStringLiteral("USD");
    if (code == 978)
        return QStringLiteral("EUR");
    return QStringLiteral("RUR");
}

QString quarterText(const QDate& date)
{
    // Integer division groups the months by three: March gives 2 / 3 + 1 = 1, April 3 / 3 + 1 = 2,
    // December 11 / 3 + 1 = 4.
    return QString::number((date.month() - 1) / 3 + 1);
}

QString receiptQuarterTable(const QDate& d1, const QString& kv)
{
    // A receipt of 2024 with KV "2" gives "bp20242". The quarter comes from the KV text and not
    // from D1, so the two can name different quarters if KV was changed after the intake.
    return QStringLiteral("bp%1%2").arg(d1.year()).arg(kv.trimmed());
}

QString intakeMessage(int added)
{
    return QStringLiteral("Добавлено ") + QString::number(added) + QStringLiteral(" поступлений");
}

IntakeResult takeInReceipts(const QString& dbPath)
{
    IntakeResult result;
    // The scan only lists the incoming lines. With none found the function returns before either
    // table is opened for the move.
    const std::vector<qint64> lines =
        recordsWhere(dbPath, tables::operationsPoolName, [](const dbf::RecordView& r, const dbf::Scan& s) {
            return r.string(s.fieldIndex(u"DK")).trimmed() == u"+";
        });
    if (lines.empty())
        return result;
    dbf::Table pool = dbf::Table::open(dbPath, tables::operationsPoolName);
    dbf::Table receipts = dbf::Table::open(dbPath, kReceiptsTable);
    // Every line read again under its lock; all the receipts go in one move (one journal sync).
    result.added =
        tables::moveRecords(pool, lines, receipts, [&](dbf::Table& line) -> std::optional<tables::FieldChanges> {
            // The mark is tested again because the line may have changed since the scan. Returning
            // nullopt leaves the line in the pool without naming it in `refused`; only unreadable
            // amounts and dates are named.
            if (dbf::fieldText(line, "DK") != u"+")
                return std::nullopt;
            const QString num = dbf::fieldText(line, "NUM");
            const QString data = dbf::fieldText(line, "DATA");
            const auto amount = text::parseNumber(dbf::fieldText(line, "KRE"));
            const QDate d1 = poolLineDate(data);
            const QDate d2 = senderOrderDate(dbf::fieldText(line, "DPP"), d1);
            // All three values must read before any field change is built. `d2` falls back to `d1`
            // for a short DPP, so an unreadable DATA can spoil both dates.
            if (!amount || !d1.isValid() || !d2.isValid()) {
                result.refused << QStringLiteral("Строка выписки N %1 от %2 (сумма %3, дата п.п. %4) не прочитана и "
                                                 "оставлена в выписке")
                                      .arg(num, data, dbf::fieldText(line, "KRE"), dbf::fieldText(line, "DPP"));
                return std::nullopt;
            }
            const Sender sender = splitSender(line.field("NMPL").asString());
            const QString own = dbf::fieldText(line, "ACCOR");
            const QString currency = receiptCurrency(own);
            const QString kpp = dbf::fieldText(line, "KPP");
            // A rouble receipt gets the rate "1" at once, while one in another currency starts
            // with an empty KURS. INNPL is stored as null rather than as an empty text when the
            // sender carried no number.
            tables::FieldChanges changes{
                {QStringLiteral("D1"), d1},
                {QStringLiteral("D2"), d2},
                {QStringLiteral("NP"), num},
                {QStringLiteral("SUMZ"), *amount},
                {QStringLiteral("VALZ"), currency},
                {QStringLiteral("KURS"), currency == u"RUR" ? QVariant(QStringLiteral("1")) : QVariant()},
                {QStringLiteral("GROUND"), dbf::fieldText(line, "OSN")},
                {QStringLiteral("INNPL"), sender.inn.isEmpty() ? QVariant() : QVariant(sender.inn)},
                {QStringLiteral("NMPL"), sender.name},
                {QStringLiteral("ACCPL"), dbf::fieldText(line, "R2")},
                {QStringLiteral("BNKPOL"), dbf::fieldText(line, "NAZN")},
                {QStringLiteral("ACCPOL"), own},
                {QStringLiteral("KV"), quarterText(d1)},
                {QStringLiteral("TB"), 1},
                {QStringLiteral("TO"), 0},
                {QStringLiteral("R1"), QVariant()},
            };
            // KPP is divided after its fifth character: "123456789" puts "12345" into NOMDOC and
            // "6789" into NOMDOG. With five characters or fewer NOMDOG gets an empty text; with an
            // empty KPP neither field is among the changes.
            if (!kpp.isEmpty()) {
                changes.append({QStringLiteral("NOMDOC"), kpp.left(5)});
                changes.append({QStringLiteral("NOMDOG"), kpp.mid(5)});
            }
            return changes;
        });
    return result;
}

namespace {

// A receipt's field as its record holds it (in edit: as it will be stored).
budget::DocumentFields fieldsOf(dbf::Table& receipt)
{
    // The table is captured by reference and read at each call. The returned function therefore
    // sees values set after it was made, and must not outlive the table.
    return [&receipt](const char* field) { return receipt.field(field).value(); };
}

// A booking's own transaction over the receipt `rec`, locked and read again first: `write` books and changes the
// receipt, which is then stored. False after a refusal, told once the locks are let go; nothing is then written.
bool bookReceipt(const ui::WorkingState& st, qint64 rec, const std::function<void(dbf::Table&)>& write)
{
    dbf::Table receipt = dbf::Table::open(st.db_path, kReceiptsTable);
    receipt.go(rec);
    if (receipt.isDeleted())
        return false;
    try {
        // The transaction lives inside the try block, so an Abort destroys it uncommitted before
        // the handler runs. Other exceptions, such as dbf::Error, undo it the same way but pass on
        // to the caller.
        dbf::Transaction tx;
        receipt.edit();
        write(receipt);
        receipt.post();
        tx.commit();
    } catch (const ui::Abort&) {
        return false;
    }
    return true;
}

} // namespace

bool classifyByDefault(const ui::WorkingState& st, ui::Dialogs& dialogs, qint64 rec, const ReceiptClass& c)
{
    return bookReceipt(st, rec, [&](dbf::Table& receipt) {
        // The repeat needs an article in `c` and a receipt that has none yet. The test runs on the
        // locked record, so a receipt classified meanwhile elsewhere is not booked a second time.
        if (c.article.trimmed().isEmpty() || !dbf::fieldText(receipt, "NBAL").isEmpty()) {
            dialogs.messageAfterLocks(QString::fromUtf16(kNoDefault), ui::MessageKind::Warning);
            throw ui::Abort();
        }
        const std::pair<const char*, QString> values[] = {
            {"NBAL", c.article},  {"NMBAL", c.name},  {"FIOZ", c.department}, {"ZFO", c.zfo},
            {"PROEKT", c.proekt}, {"VIDDT", c.viddt}, {"TIPP", c.tipp},       {"VAYN", c.unit}};
        // The classification is written before the booking because bookDocument reads the receipt
        // through fieldsOf and must find the new article and dimensions there. Blank values are
        // stored as null, so remains of an earlier classification do not survive.
        for (const auto& [field, value] : values)
            receipt.field(field).set(value.trimmed().isEmpty() ? QVariant() : QVariant(value.trimmed()));
        budget::bookDocument(st, dialogs, budget::BookedDocument::Receipt, fieldsOf(receipt), +1);
    });
}

bool takeOutOfBudget(const ui::WorkingState& st, ui::Dialogs& dialogs, qint64 rec)
{
    return bookReceipt(st, rec, [&](dbf::Table& receipt) {
        // The booking must be taken back before the fields are cleared: the row to correct is
        // found from the article and dimensions still in the receipt.
        budget::takeBackDocument(st, dialogs, budget::BookedDocument::Receipt, fieldsOf(receipt));
        receipt.field("NBAL").set(QVariant());
        receipt.field("NMBAL").set(QVariant());
        if (!st.vayn_mode)
            for (const char* field : {"ZFO", "PROEKT", "VIDDT", "TIPP", "VAYN"})
                receipt.field(field).set(QVariant());
        // The executed offset's booking is gone with the article: the receipt books as any other from now on.
        if (budget::executedOffsetTable(receipt.field("R1").value()))
            receipt.field("R1").set(QString::fromUtf16(budget::kOffsetReceiptMark));
    });
}

QStringList bookingFields(const ui::WorkingState& st)
{
    QStringList fields{QStringLiteral("NBAL"), QStringLiteral("SUMZ"), QStringLiteral("KURS"),
                       QStringLiteral("D1"),   QStringLiteral("KV"),   QStringLiteral("R1")};
    // VAYN is part of the key whenever the central mode is off; `vayn_mode` decides about it only
    // inside the central mode.
    if (!st.dorn_mode)
        return fields << QStringLiteral("TO") << QStringLiteral("VAYN");
    fields << QStringLiteral("ZFO") << QStringLiteral("PROEKT") << QStringLiteral("VIDDT");
    if (st.vayn_mode)
        fields << QStringLiteral("VAYN");
    return fields;
}

bool archivable(dbf::Table& receipt, bool central)
{
    for (const char* field : {"NBAL", "NMPL"})
        if (dbf::fieldText(receipt, field).isEmpty())
            return false;
    // The central mode does without these two fields; archiveReceipts fills an empty FIOZ from ZFO
    // there.
    if (!central)
        for (const char* field : {"VAYN", "FIOZ"})
            if (dbf::fieldText(receipt, field).isEmpty())
                return false;
    return true;
}

int archiveReceipts(const ui::WorkingState& st)
{
    const QString& db = st.db_path;
    const bool central = st.dorn_mode;
    const std::vector<qint64> recs =
        recordsWhere(db, kReceiptsTable, [&](const dbf::RecordView& r, const dbf::Scan& s) {
            // This is the condition of `archivable` written again for a scanned record. The two
            // must change together: were this one stricter, receipts that may go would never be
            // listed, whereas a looser one only costs extra locked reads.
            const auto filled = [&](const char16_t* f) { return !r.string(s.fieldIndex(f)).trimmed().isEmpty(); };
            return filled(u"NBAL") && filled(u"NMPL") && (central || (filled(u"VAYN") && filled(u"FIOZ")));
        });
    if (recs.empty())
        return 0;
    dbf::Table receipts = dbf::Table::open(db, kReceiptsTable);
    // Read again under the receipt's lock: the identifier is taken only for a receipt that still goes.
    const auto archiveOf = [&](dbf::Table& source) {
        // An empty archive name means that the receipt no longer qualifies and stays in docp, so
        // no identifier is spent on it.
        if (!archivable(source, central))
            return QString();
        const QDate d1 = source.field("D1").asDate();
        // The archive's name is made from D1, so without that date there is nowhere to move the
        // receipt. The exception ends the run; receipts moved earlier stay moved.
        if (!d1.isValid())
            throw dbf::Error(QStringLiteral("В поступлении нет даты поступления"), source.path(), source.recNo());
        return tables::archiveTableBase(tables::ArchiveKind::Receipts, d1);
    };
    const auto changesFor = [&](dbf::Table& source, qint64 id) {
        // DOGFIN is a text field, hence the formatting. It becomes null when no rouble equivalent
        // can be worked out from SUMZ and KURS.
        const auto roubles = receiptRoubles(source.field("SUMZ").value(), dbf::fieldText(source, "KURS"));
        tables::FieldChanges changes = {
            {QStringLiteral("DOGFIN"), roubles ? QVariant(text::formatGeneral(*roubles)) : QVariant()},
            {QStringLiteral("ID"), QString::number(id)}};
        if (central && dbf::fieldText(source, "FIOZ").isEmpty())
            changes.append({QStringLiteral("FIOZ"), dbf::fieldText(source, "ZFO")});
        return changes;
    };
    return transferToArchives(db, receipts, recs, tables::archiveTemplate(tables::ArchiveKind::Receipts), archiveOf,
                              changesFor);
}

int findBackward(const ui::DataSource& view, const QString& field, int from, const QString& wanted)
{
    const int f = view.fieldIndex(field);
    if (f < 0)
        return -1;
    const char type = view.fields().at(f).type;
    // Numeric columns with no decimals are not floats here and are searched by their plain text.
    // With decimals, 1500 is shown as "1500.00", so "500.0" finds it.
    const bool isFloat = type == 'F' || type == 'O' || (type == 'N' && view.fields().at(f).decimals > 0);
    // A start past the end is drawn back to the last row. In an empty view the start becomes -1
    // and the loop does not run. To search on, the caller must pass a row before the last hit,
    // since `from` itself is examined.
    for (int row = std::min(from, view.rowCount() - 1); row >= 0; --row) {
        const QVariant v = view.value(row, f);
        QString shown;
        if (isFloat)
            shown = v.isValid() ? text::formatNumber(v.toDouble(), u"0.00") : QString();
        else if (v.typeId() == QMetaType::QDate)
            shown = text::formatDate(v.toDate());
        else
            shown = text::upper(v.toString());
        if (shown.contains(wanted))
            return row;
    }
    return -1;
}

QString hiddenFilter(const QString& current, const QString& proekt, const QString& viddt, const QString& zfo,
                     const QString& article)
{
    QString filter = current.trimmed();
    const std::pair<const char*, QString> conditions[] = {
        {"proekt", proekt}, {"viddt", viddt}, {"zfo", zfo}, {"nbal", article}};
    for (const auto& [field, value] : conditions) {
        // A blank box adds no condition at all, rather than one that asks for an empty field.
        const QString v = value.trimmed();
        if (v.isEmpty())
            continue;
        const QString condition = u'(' + QString::fromLatin1(field) + u'=' + sql::quote(v) + u')';
        // The word "and" is put in only between conditions: an empty `current` with project and
        // article filled gives two bracketed conditions joined once. With all four boxes blank
        // `current` comes back trimmed and otherwise unchanged.
        filter = filter.isEmpty() ? condition : filter + QStringLiteral(" and ") + condition;
    }
    return filter;
}

} // namespace statements
