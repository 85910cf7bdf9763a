// Matching, request making, classification, splits and archiving of the branch workstation.
#include "statements/branch_processing.h"

#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/message_error.h"
#include "platform/text/case.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "statements/archive_transfer.h"
#include "statements/receipts.h"
#include "tables/archive_names.h"
#include "tables/names.h"
#include "tables/record_move.h"
#include "ui/working_state.h"

#include <cmath>

namespace statements::branch {

namespace {

// Statement lines stay in the pool until they are matched, turned into a request or archived;
// requests stay in docz until they are deleted or archived. The methods below move records between
// these two and out of them.
const QString kPool = tables::operationsPoolName;
const QString kRequests = QStringLiteral("docz");

QString text(dbf::Table& t, const char* f)
{
    return t.field(f).asString().trimmed();
}

// Blank or unreadable text gives 0 instead of an error. splitLine then refuses such a line,
// because no part of 0 passes validPart.
double amountOf(dbf::Table& t, const char* f)
{
    return text::parseNumber(text(t, f)).value_or(0);
}

QString money(double v)
{
    return text::formatNumber(v, u"0.00");
}

// The values a matched request takes from its statement line.
tables::FieldChanges matchedValues(dbf::Table& line, const QString& userFio)
{
    // The line holds its dates as yy-mm-dd text, so each goes through fullDate before it can be
    // parsed.
    const QString paid = fullDate(text(line, "DATA"));
    const QDate paidDate = text::parseDate(paid);
    const QDate orderDate = text::parseDate(fullDate(text(line, "DPP")));
    const QString osn = line.field("OSN").asString();
    // KL = "V" marks the request as matched: matchPair refuses it from then on, autoMatch skips it
    // and archiveRequests collects it. D3, the paid date, later chooses the archive month, so both
    // must be set together.
    return {{"KVIT", "S"},
            {"KL", "V"},
            {"ACCPOL", text(line, "PAC")},
            {"ACCPL", text(line, "ACCOR")},
            {"NP", text(line, "NUM")},
            {"D2", paidDate},
            {"SUM", amountOf(line, "DEB")},
            {"KV", 0},
            {"NMPOL", text(line, "POL")},
            {"BICBPOL", text(line, "PBIC")},
            {"KABP", text(line, "PKS")},
            {"BNKPOL", text(line, "PBN")},
            {"BNKPL", text(line, "NAZN")},
            {"GROUND", osn},
            {"OSN", osn},
            {"D1", paidDate},
            {"D3", paidDate},
            {"D5", paidDate},
            {"D4", orderDate},
            {"VAL", "RUR"},
            {"FIOKV", userFio},
            {"R1", "!"},
            {"N", "НЕТ"},
            {"TBUD", 1},
            {"TPOPL", "П"},
            {"KURSZ", "1"},
            {"KURSO", "1"},
            {"DEP", "0"},
            {"VAYN", "0"}};
}

// Only fills the fields of a request that is already locked for editing; the caller posts. A match
// by hand keeps more of the request's own data than an automatic one.
void completeRequest(dbf::Table& request, dbf::Table& line, const QString& userFio, bool byHand)
{
    tables::FieldChanges values = matchedValues(line, userFio);
    const QString inn = text(line, "INNPOL");
    if (byHand) {
        // By hand, any INN longer than one character replaces the request's; a blank or a lone "0"
        // leaves it as it was.
        if (inn.size() > 1)
            values.append({"INNPOL", inn});
        // By hand, a line without a recipient name or account must not wipe out the request's own,
        // so these two values are exchanged before the writing. A name that is present is put in
        // upper case. An automatic match takes both as they stand in the line.
        const QString pol = text(line, "POL");
        for (tables::FieldChange& c : values)
            if (c.field == u"NMPOL")
                c.value = pol.isEmpty() ? QVariant(text(request, "NMPOL")) : QVariant(text::upper(pol));
            else if (c.field == u"ACCPOL" && text(line, "PAC").isEmpty())
                c.value = text(request, "ACCPOL");
    } else if (inn.size() == 12) {
        // taxpayersMatch compares only ten characters, so the request's INN may differ after the
        // tenth; the full 12-character one of the line is stored.
        values.append({"INNPOL", inn});
    }
    for (const tables::FieldChange& c : values)
        request.field(c.field).set(c.value);
}

// Locks the record and reads it again; false when another copy has deleted it (matched, archived).
bool lock(dbf::Table& t, qint64 rec)
{
    t.go(rec);
    // Tested before edit, so that a deleted record gives a plain false. On true the record stays
    // in editing, and the caller ends that with post, cancel or remove, or by dropping the table
    // as the refusals of matchPair do.
    if (t.isDeleted())
        return false;
    t.edit();
    return true;
}

} // namespace

// Turns "24-03-15" into "15.03.2024": characters 6-7 are the day, 3-4 the month, 0-1 the year,
// always put in the 2000s. Text shorter than 8 characters gives an empty string; the characters
// themselves are not checked.
QString fullDate(const QString& d)
{
    const QString s = d.trimmed();
    if (s.size() < 8)
        return {};
    return s.mid(6, 2) + u'.' + s.mid(3, 2) + QStringLiteral(".20") + s.mid(0, 2);
}

// Both the part and the remainder must come to at least 0.01 after rounding. Of 100, a part of
// 99.99 passes and 100 does not. The rounding matters: 0.03 - 0.02 in doubles falls just under
// 0.01 and would be refused without it.
bool validPart(double amount, double part)
{
    return text::roundHalfAway(part, 2) >= 0.01 && text::roundHalfAway(amount - part, 2) >= 0.01;
}

// Checks lengths only, not contents. The 17 characters of the article matter later:
// archiveReceipts cuts R6 at that position.
bool validParameters(const QString& article, const QString& project, const QString& kind, const QString& zfo)
{
    return article.size() == 17 && project.size() == 10 && kind.size() == 2 && zfo.size() == 8;
}

// The limit itself is excluded: 100.00 and 100.99 match, 100.00 and 101.00 do not.
bool amountsMatch(double line, double request)
{
    return std::fabs(line - request) < 1;
}

// Only the first ten characters count, so a 12-character INN matches a 10-character one it begins
// with. Two blank ones also match.
bool taxpayersMatch(const QString& line, const QString& request)
{
    return line.trimmed().left(10) == request.trimmed().left(10);
}

void splitLine(const QString& dbPath, qint64 rec, bool receipts, double part)
{
    // A receipt carries its amount in KRE, a debit line in DEB; the split touches only that field.
    const char* field = receipts ? "KRE" : "DEB";
    dbf::Table pool = dbf::Table::open(dbPath, kPool);
    if (!lock(pool, rec))
        throw platform::MessageError(QString::fromUtf16(kNoDocument));
    // The amount is read under the lock and the part checked against it, since the caller's figure
    // may be out of date.
    const double amount = amountOf(pool, field);
    if (!validPart(amount, part)) {
        pool.cancel();
        throw platform::MessageError(QString::fromUtf16(kWrongPart));
    }
    // The two records together keep the old total: 30 taken from 100 gives 30.00 and 70.00.
    tables::splitRecord(pool, {{QString::fromLatin1(field), money(part)}},
                        {{QString::fromLatin1(field), money(text::roundHalfAway(amount - part, 2))}});
}

void classifyReceipt(const QString& dbPath, qint64 rec, const Classification& c)
{
    dbf::Table pool = dbf::Table::open(dbPath, kPool);
    if (!lock(pool, rec))
        throw platform::MessageError(QString::fromUtf16(kNoDocument));
    // archiveReceipts takes this apart by position, 17 characters of article, one blank, then the
    // name. An article of another length would be cut in the wrong place, and the length is not
    // checked here.
    pool.field("R6").set(c.article + u' ' + c.name);
    pool.field("R4").set(c.project);
    pool.field("R5").set(c.kind);
    pool.field("R3").set(c.zfo);
    // This mark puts the line among those archiveReceipts collects and keeps it away from
    // autoMatch, which takes only "-".
    pool.field("DK").set("V");
    pool.post();
}

// Turns a line into a request that counts as matched at once, since matchedValues sets KL to "V".
// Gives false when the line is gone or its ACCOR has fewer than 20 characters.
bool requestFromLine(const ui::WorkingState& st, qint64 rec, const Classification& c)
{
    dbf::Table pool = dbf::Table::open(st.db_path, kPool);
    if (!lock(pool, rec))
        return false;
    if (text(pool, "ACCOR").size() <= 19) {
        pool.cancel();
        return false;
    }
    pool.cancel();
    tables::FieldChanges values = matchedValues(pool, st.user_fio);
    // INNPOL is added without the length tests of completeRequest, as there is no earlier request
    // whose value could be kept. SUMZ takes the same DEB as SUM, so the requested and the paid
    // amounts are equal.
    values << tables::FieldChange{"NBAL", c.article} << tables::FieldChange{"NMBAL", c.name}
           << tables::FieldChange{"INNPOL", text(pool, "INNPOL")} << tables::FieldChange{"VALZ", "RUR"}
           << tables::FieldChange{"SUMZ", amountOf(pool, "DEB")} << tables::FieldChange{"ZFO", c.zfo}
           << tables::FieldChange{"PROEKT", c.project}
           << tables::FieldChange{"VIDDT", c.kind} // line fields of the same names that a request does not take
           << tables::FieldChange{"NMPL", QVariant()} << tables::FieldChange{"R2", QVariant()}
           << tables::FieldChange{"R3", QVariant()};
    dbf::Table docz = dbf::Table::open(st.db_path, kRequests);
    // The move takes the pool's current record, so the pool is set on the line again just before
    // it.
    pool.go(rec);
    tables::moveRecord(pool, docz, values);
    return true;
}

// The request and the line, both locked and read again, matched in one transaction. The refusal when they may not
// be as stored now (matched or removed by another copy; by hand, amounts another copy made differ); empty when matched.
static QString matchPair(const ui::WorkingState& st, qint64 requestRec, qint64 lineRec, bool byHand)
{
    dbf::Table request = dbf::Table::open(st.db_path, kRequests);
    dbf::Table line = dbf::Table::open(st.db_path, kPool);
    dbf::Transaction tx;
    // The tests run left to right, so a request already matched is refused before the line is
    // locked. Every refusal comes before the first write.
    if (!lock(request, requestRec) || text(request, "KL") == u"V" || !lock(line, lineRec))
        return QString::fromUtf16(kAlreadyMatched);
    if (byHand && !amountsMatch(amountOf(line, "DEB"), request.field("SUMZ").asDouble()))
        return QString::fromUtf16(kAmountsDiffer);
    // The request is completed while the line can still be read; the line goes last. One commit
    // covers both, so a line cannot stay in the pool after paying a request, nor vanish without
    // one.
    completeRequest(request, line, st.user_fio, byHand);
    request.post();
    line.remove();
    tx.commit();
    return {};
}

int autoMatch(const ui::WorkingState& st)
{
    // The debit lines of the pool, read once in table order; a line matched is not offered again.
    struct Line {
        qint64 rec;
        double deb;
        QString inn;
        bool taken = false;
    };
    std::vector<Line> debits;
    {
        // The inner block closes this table before the matching starts; matchPair opens the pool
        // for itself and finds the line by its record number.
        dbf::Table lines = dbf::Table::open(st.db_path, kPool);
        for (lines.first(); !lines.eof(); lines.next())
            if (text(lines, "DK") == u"-")
                debits.push_back({lines.recNo(), amountOf(lines, "DEB"), text(lines, "INNPOL")});
    }
    dbf::Table requests = dbf::Table::open(st.db_path, kRequests);
    int count = 0;
    for (requests.first(); !requests.eof(); requests.next()) {
        if (text(requests, "KL") == u"V")
            continue;
        const double wanted = requests.field("SUMZ").asDouble();
        const QString inn = text(requests, "INNPOL");
        // The first free line in table order wins, not the closest amount: a request for 500 takes
        // a line of 499.50 even if one of 500.00 follows.
        const auto found = std::find_if(debits.begin(), debits.end(), [&](const Line& l) {
            return !l.taken && amountsMatch(l.deb, wanted) && taxpayersMatch(l.inn, inn);
        });
        // On a refusal the line is not marked as taken and may be offered to a later request,
        // while this request waits for the next run.
        if (found != debits.end() && matchPair(st, requests.recNo(), found->rec, false).isEmpty()) {
            found->taken = true;
            ++count;
        }
    }
    return count;
}

bool matchByHand(const ui::WorkingState& st, qint64 requestRec, qint64 lineRec, QString* refusal)
{
    const QString refused = matchPair(st, requestRec, lineRec, true);
    // refusal may be null when the caller needs only the result; after a match it is set to an
    // empty text.
    if (refusal)
        *refusal = refused;
    return refused.isEmpty();
}

void deleteRequest(const QString& dbPath, qint64 rec)
{
    dbf::Table docz = dbf::Table::open(dbPath, kRequests);
    docz.go(rec);
    dbf::Table docdel = dbf::Table::open(dbPath, QStringLiteral("docdel"));
    tables::MoveOptions o;
    // The check runs inside the move, once the source is locked, so a request matched by another
    // copy just before is still caught. Any text in KL forbids the deletion, not just "V", and the
    // throw stops the move.
    o.afterSourceLocked = [](dbf::Table& source) {
        if (!source.field("KL").asString().trimmed().isEmpty())
            throw platform::MessageError(QString::fromUtf16(kProcessedNoDelete));
    };
    tables::moveRecord(docz, docdel, {}, o);
}

int archiveReceipts(const ui::WorkingState& st)
{
    dbf::Table pool = dbf::Table::open(st.db_path, kPool);
    // The numbers are gathered first because the transfer takes records out of the very table
    // being walked.
    std::vector<qint64> recs;
    for (pool.first(); !pool.eof(); pool.next())
        if (text(pool, "DK") == u"V")
            recs.push_back(pool.recNo());
    const auto archiveOf = [](dbf::Table& line) {
        // Called again under the lock: a line whose mark has changed since the scan gives an empty
        // name and stays in the pool.
        if (text(line, "DK") != u"V")
            return QString();
        const QDate d1 = text::parseDate(fullDate(text(line, "DATA")));
        // One unreadable date ends the whole transfer: the exception leaves transferToArchives
        // before its commit, so no receipt is moved.
        if (!d1.isValid())
            throw platform::MessageError(
                QStringLiteral("Строка выписки №%1: дата '%2' не читается").arg(text(line, "NUM"), text(line, "DATA")));
        return tables::archiveTableBase(tables::ArchiveKind::Receipts, d1);
    };
    const auto changesFor = [](dbf::Table& line, qint64 id) {
        const Sender sender = splitSender(line.field("NMPL").asString());
        // Undoes the joining in classifyReceipt: characters 0-16 are the article, 17 is the blank,
        // and the name starts at 18.
        const QString r6 = line.field("R6").asString();
        // One field carries two values by position: "1234567" gives NOMDOC "12345" and NOMDOG
        // "67". With five characters or fewer NOMDOG is empty.
        const QString kpp = text(line, "KPP");
        return tables::FieldChanges{{"D1", text::parseDate(fullDate(text(line, "DATA")))},
                                    {"D2", text::parseDate(fullDate(text(line, "DPP")))},
                                    {"NP", text(line, "NUM")},
                                    {"SUMZ", amountOf(line, "KRE")},
                                    {"VALZ", "RUR"},
                                    {"KURS", "1"},
                                    {"GROUND", line.field("OSN").asString()},
                                    {"INNPL", sender.inn},
                                    {"NMPL", sender.name},
                                    {"ACCPOL", text(line, "ACCOR")},
                                    {"ACCPL", text(line, "R2")},
                                    {"BNKPOL", text(line, "NAZN")},
                                    {"KV", "0"},
                                    {"NBAL", r6.left(17).trimmed()},
                                    {"NMBAL", r6.mid(18).trimmed()},
                                    {"TB", 1},
                                    {"TO", 0},
                                    {"VAYN", "0"},
                                    {"ZFO", text(line, "R3")},
                                    {"PROEKT", text(line, "R4")},
                                    {"VIDDT", text(line, "R5")},
                                    {"NOMDOC", kpp.left(5)},
                                    {"NOMDOG", kpp.mid(5)},
                                    {"ID", QString::number(id)},
                                    {"DOGFIN", text(line, "KRE")},
                                    {"R1", QVariant()}};
    };
    return transferToArchives(st.db_path, pool, recs, tables::archiveTemplate(tables::ArchiveKind::Receipts),
                              archiveOf, changesFor);
}

// Works like archiveReceipts, but the month comes from D3, already a date field, and the archived
// copy keeps the request's values except for a new ID.
int archiveRequests(const ui::WorkingState& st)
{
    dbf::Table docz = dbf::Table::open(st.db_path, kRequests);
    std::vector<qint64> recs;
    for (docz.first(); !docz.eof(); docz.next())
        if (text(docz, "KL") == u"V")
            recs.push_back(docz.recNo());
    const auto archiveOf = [](dbf::Table& request) {
        if (text(request, "KL") != u"V")
            return QString();
        const QDate d3 = request.field("D3").asDate();
        // A matched request without a payment date has no month to go to, and it holds back all
        // the others, as the transfer is one transaction.
        if (!d3.isValid())
            throw platform::MessageError(
                QStringLiteral("Заявка %1 без даты оплаты не передана в архив").arg(text(request, "SEMN")));
        return tables::archiveTableBase(tables::ArchiveKind::Payments, d3);
    };
    return transferToArchives(st.db_path, docz, recs, tables::archiveTemplate(tables::ArchiveKind::Payments),
                              archiveOf,
                              [](dbf::Table&, qint64 id) { return tables::FieldChanges{{"ID", QString::number(id)}}; });
}

} // namespace statements::branch
