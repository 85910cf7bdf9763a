// Deals with bills: slots, filters of the bill lists, and the steps that write a deal and its bills together.
#include "securities/bill_deals.h"

#include "platform/dbf/transaction.h"
#include "platform/dbf/scan.h"
#include "platform/sql/filter.h"
#include "platform/sql/quote.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"

#include <deque>

namespace securities {

namespace {

// Moves a deal through the stages new, active and archived, forward and back, and keeps its bills
// in step. A deal names its bills by code in numbered slots; a bill points back through IDS, IDS1
// or R2, depending on the kind of deal. A step locks the deal and the bills it changes, checks
// them and posts them in one transaction, so a refusal found halfway changes nothing. Steps that
// can refuse return the text to show.
const QString dealTable = QStringLiteral("vek_s");
const QString billTable = QStringLiteral("vek_f");

// Fields a bill needs before it is attached, and before a purchase of it is activated.
constexpr const char* billDescription[] = {"TP", "VV", "ID", "EMIT", "SN", "S1", "S2", "D1", "D2", "D3", "UP"};
// Fields a sold bill needs before the sale is archived.
constexpr const char* billBooking[] = {"ST", "S3", "D4", "IDS", "IDN"};

// Relies on the reader to trim, as fieldsOf does, so that a field of blanks counts as empty.
template <class Fields>
bool anyEmpty(const BillField& record, const Fields& fields)
{
    for (const char* f : fields)
        if (record(QString::fromLatin1(f)).isEmpty())
            return true;
    return false;
}

BillField fieldsOf(dbf::Table& t)
{
    return [&t](const QString& f) { return t.field(f).asString().trimmed(); };
}

// A fact date as the calendars write it ("dd.mm.yyyy") or as typed with a two-digit year.
QDate factDate(const QString& text)
{
    QDate d = text::parseDate(text, u"dd/mm/yy");
    if (!d.isValid())
        d = text::parseDate(text, u"dd/mm/yyyy");
    return d;
}

QString shortDate(const QDate& d)
{
    return text::formatDate(d, u"dd/mm/yy");
}

QString badDate(const char* what, const QString& value)
{
    return QStringLiteral("Неверная %1 '%2', операция отменяется").arg(QString::fromUtf8(what), text::printable(value));
}

// The deal record locked for one step, and the bills it locks along; what is not posted is let go unwritten.
class LockedDeal {
public:
    LockedDeal(const QString& dbPath, qint64 dealRec) : db_(dbPath), deal_(dbf::Table::open(dbPath, dealTable))
    {
        deal_.go(dealRec);
        deal_.edit();
    }

    dbf::Table& deal() { return deal_; }
    QString operator()(const QString& field) { return deal_.field(field).asString().trimmed(); }
    QString operator()(const char* field) { return (*this)(QString::fromLatin1(field)); }
    BillField fields() { return fieldsOf(deal_); }
    DealKind kind() { return dealKind((*this)("TP")); }
    QStringList codes() { return dealBillCodes(fields()); }

    // Each bill gets a table object of its own, because one cursor can stand on and edit just one
    // record at a time.
    dbf::Table& lockBill(qint64 rec)
    {
        dbf::Table& bill = bills_.emplace_back(dbf::Table::open(db_, billTable));
        bill.go(rec);
        bill.edit();
        return bill;
    }
    // Locks every bill the filter lists (in file order) and returns them.
    std::deque<dbf::Table>& lockBills(const QString& filter)
    {
        // The search is finished and its cursor closed before the first lock, so no cursor is
        // walking the table while records are taken into edit.
        for (qint64 rec : matching(filter))
            lockBill(rec);
        return bills_;
    }
    QList<qint64> matching(const QString& filter) const
    {
        QList<qint64> recs;
        dbf::Table finder = dbf::Table::open(db_, billTable);
        sql::setFilter(finder, filter);
        for (finder.first(); !finder.eof(); finder.next())
            recs.append(finder.recNo());
        return recs;
    }
    // The commit comes last: an error while posting the second of several bills skips it, so the
    // deal and the first bill are not kept alone.
    void post()
    {
        deal_.post();
        for (dbf::Table& bill : bills_)
            bill.post();
        tx_.commit();
    }

private:
    dbf::Transaction tx_;            // first: the deal and its bills are locked and written inside it
    QString db_;
    dbf::Table deal_;
    std::deque<dbf::Table> bills_;   // a deque keeps each cursor in place while more are added
};

// Ends a step by posting the deal together with the locked bills, so changes to the bills must be
// made before the call. The empty text means success.
QString setStage(LockedDeal& d, int stage)
{
    d.deal().field("T").set(QString::number(stage));
    d.post();
    return {};
}

} // namespace

// The first character alone decides. A type such as "- погашение" is a Sale, so a redemption goes
// through the same steps as a sale.
DealKind dealKind(const QString& type)
{
    const QString t = type.trimmed();
    if (t.startsWith(u'+'))
        return DealKind::Purchase;
    if (t.startsWith(u'-'))
        return DealKind::Sale;
    if (t.startsWith(u'.'))
        return DealKind::Pledge;
    return DealKind::Other;
}

QString slotField(int n)
{
    return QStringLiteral("V%1").arg(n);
}

// Codes come in slot order and gaps are skipped: with V1 and V3 filled the list has two codes, so
// a position in it is not a slot number.
QStringList dealBillCodes(const BillField& deal)
{
    QStringList codes;
    for (int n = 1; n <= kDealSlots; ++n) {
        const QString code = deal(slotField(n)).trimmed();
        if (!code.isEmpty())
            codes.append(code);
    }
    return codes;
}

bool dealHasBills(const BillField& deal)
{
    return !dealBillCodes(deal).isEmpty();
}

// A purchase takes new bills without a deal in IDS; sale and pledge take bills on the books that
// have neither a sale in IDS1 nor a pledge in R2. Other kinds get an empty filter, with which
// attachBill skips its check.
QString billPickFilter(DealKind kind)
{
    switch (kind) {
    case DealKind::Purchase: return QStringLiteral("(t='0') and (ids='')");
    case DealKind::Sale: return QStringLiteral("(t='1') and (ids1='')and (r2='')");
    case DealKind::Pledge: return QStringLiteral("(t='1') and (r2='')and (ids1='')");
    case DealKind::Other: break;
    }
    return {};
}

// Codes A and B give (id=A) or(id=B), with the codes quoted. No codes give an empty filter, and
// the steps below test for that before they lock or sum by it.
QString dealBillsFilter(const QStringList& codes)
{
    QString filter;
    for (const QString& code : codes)
        filter += (filter.isEmpty() ? QStringLiteral("(id=") : QStringLiteral(" or(id=")) + sql::quote(code) + u')';
    return filter;
}

QString detachFilter(const QString& code)
{
    return QStringLiteral("id = ") + sql::quote(code);
}

bool dealIsNew(const BillField& deal)
{
    const QString stage = deal(QStringLiteral("T")).trimmed();
    return stage.isEmpty() || stage == QStringView(stateNew);
}

bool dealDocumentsOpen(const BillField& deal)
{
    return dealIsNew(deal) || deal(QStringLiteral("T")).trimmed() == QStringView(stateActive);
}

// An empty text allows the deletion. Attached bills are checked first, since their link fields
// would go on pointing to the deleted deal.
QString dealDeleteRefusal(const BillField& deal)
{
    if (dealHasBills(deal))
        return QStringLiteral("Предварительно открепите векселя ");
    const QString stage = deal(QStringLiteral("T")).trimmed();
    if (!stage.isEmpty() && stage.toInt() > 0)
        return QStringLiteral("Удалять можно только из состояния НОВЫЙ ");
    return {};
}

void appendNewDeal(dbf::Table& deals, const QString& id)
{
    deals.append();
    deals.field("T").set(QStringLiteral("0"));
    deals.field("ID").set(id);
    deals.post();
}

// The bill is locked before it is examined, so the checks and the writes work on the same record,
// and nothing is posted until the checks have passed.
QString attachBill(const QString& dbPath, qint64 dealRec, qint64 billRec)
{
    LockedDeal d(dbPath, dealRec);
    if (!dealIsNew(d.fields()))
        return kSlotsLockedText;
    dbf::Table& bill = d.lockBill(billRec);
    if (anyEmpty(fieldsOf(bill), billDescription))
        return QStringLiteral("Указаны не все параметры прикрепляемого векселя - операция отменяется");
    const QString code = bill.field("ID").asString().trimmed();
    // Bills are later found by comparing their ID with the slot's text, so a code cut to the
    // slot's width would no longer match.
    if (code.size() > kSlotWidth)
        return QStringLiteral("Код векселя %1 длиннее %2 знаков, такой вексель нельзя прикрепить к сделке, "
                              "операция отменяется").arg(text::printable(code)).arg(kSlotWidth);
    // Counting down leaves the lowest empty slot in free: with V2 and V4 empty it is first 4, then
    // 2. With no empty slot the step ends with an empty text and writes nothing.
    int free = 0;
    for (int n = kDealSlots; n >= 1; --n)
        if (d(slotField(n)).isEmpty())
            free = n;
    if (free == 0)
        return {};
    const DealKind kind = d.kind();
    // The pick list was read earlier: another copy may have taken the bill into a deal since.
    const QString pick = billPickFilter(kind);
    if (!pick.isEmpty() && !sql::compileFilter(bill.layout(), pick)(bill.current()))
        return QStringLiteral("Вексель уже включен в другую сделку, операция отменяется");

    d.deal().field(slotField(free)).set(code);
    // The sums belong to the previous set of bills. Once they are blank, dealStageForward refuses
    // the deal until S1 is filled again, for example by writeDealTotals.
    d.deal().field("S1").setBlank();
    d.deal().field("S2").setBlank();
    const QString id = d("ID");
    // Separate fields for the deal that brought the bill in and the one that takes it out keep
    // both known; appendix 3 groups its movements by IDN and IDN1.
    switch (kind) {
    case DealKind::Purchase:
        bill.field("IDS").set(id);
        bill.field("IDN").set(d("TP"));
        break;
    case DealKind::Sale:
        bill.field("IDS1").set(id);
        bill.field("IDN1").set(d("TP"));
        break;
    case DealKind::Pledge: bill.field("R2").set(id); break;
    case DealKind::Other: break;
    }
    d.post();
    return {};
}

// Undoes attachBill: clears the link fields it wrote for this kind of deal and empties the slot.
QString detachBill(const QString& dbPath, qint64 dealRec, int slot)
{
    LockedDeal d(dbPath, dealRec);
    if (!dealIsNew(d.fields()))
        return kSlotsLockedText;
    const QString field = slotField(slot);
    const QString filter = detachFilter(d(field));
    const QList<qint64> found = d.matching(filter);
    // With no match or several it is unclear which record to free, so the step stops and shows the
    // filter and the number found.
    if (found.size() != 1)
        return QStringLiteral("Вексель с таким ID не найден, операция отменяется ") + filter + u' ' +
               QString::number(found.size());
    dbf::Table& bill = d.lockBill(found.front());
    const auto clear = [&bill](std::initializer_list<const char*> fields) {
        for (const char* f : fields)
            bill.field(f).setBlank();
    };
    switch (d.kind()) {
    case DealKind::Pledge: clear({"R2"}); break;
    case DealKind::Purchase: clear({"IDN", "IDS"}); break;
    case DealKind::Sale: clear({"IDN1", "IDS1"}); break;
    case DealKind::Other: break;
    }
    for (const QString& f : {QStringLiteral("S1"), QStringLiteral("S2"), field})
        d.deal().field(f).setBlank();
    d.post();
    return {};
}

// Takes one step per call, from new to active or from active to archived; at another stage it
// changes nothing and returns an empty text.
QString dealStageForward(const QString& dbPath, qint64 dealRec)
{
    LockedDeal d(dbPath, dealRec);
    const QString stage = d("T");
    const DealKind kind = d.kind();
    const QString bills = dealBillsFilter(d.codes());

    if (stage.isEmpty() || stage == QStringView(stateNew)) {
        if (anyEmpty(d.fields(), std::initializer_list<const char*>{"TP", "INN", "ID", "NM", "S1"}) || bills.isEmpty())
            return QStringLiteral("Указаны не все параметры сделки");
        if (kind == DealKind::Purchase) {
            // The description was checked on attaching, but the bill may have been edited since. A
            // return from inside the loop leaves the deal new.
            for (dbf::Table& bill : d.lockBills(bills))
                if (anyEmpty(fieldsOf(bill), billDescription))
                    return QStringLiteral("Указаны не все параметры прикрепленного векселя - операция отменяется");
        } else if (kind == DealKind::Pledge) {
            if (d("DF").isEmpty())
                return QStringLiteral("Не указана факт. дата сделки");
            const QDate fact = factDate(d("DF"));
            if (!fact.isValid())
                return badDate("факт. дата сделки", d("DF"));
            // attachBill left the deal's ID in R2; the date is added behind it, so during the
            // pledge R2 reads ID, blank, date.
            for (dbf::Table& bill : d.lockBills(bills))
                bill.field("R2").set(bill.field("R2").asString().trimmed() + u' ' + shortDate(fact));
        }
        return setStage(d, 1);
    }
    if (stage != QStringView(stateActive))
        return {};

    if (anyEmpty(d.fields(), std::initializer_list<const char*>{"NA", "DA", "NP", "DP", "NF", "DF"}) ||
        bills.isEmpty())
        return QStringLiteral("Указаны не все необходимые параметры сделки");
    const QDate fact = factDate(d("DF"));
    if ((kind == DealKind::Purchase || kind == DealKind::Sale) && !fact.isValid())
        return badDate("факт. дата сделки", d("DF"));
    if (kind == DealKind::Purchase) {
        for (dbf::Table& bill : d.lockBills(bills)) {
            // Puts the bill on the books: T now fits the pick filters of sale and pledge, and D4
            // is the day from which appendix 1 counts it.
            bill.field("T").set(QString::fromUtf16(stateActive));
            bill.field("D4").set(fact);
        }
    } else if (kind == DealKind::Sale) {
        std::deque<dbf::Table>& locked = d.lockBills(bills);
        // A separate pass, so that no bill is changed before the whole set has its booking fields.
        for (dbf::Table& bill : locked)
            if (anyEmpty(fieldsOf(bill), billBooking))
                return QStringLiteral("Указаны не все необходимые параметры прикрепленного векселя");
        for (dbf::Table& bill : locked) {
            bill.field("T").set(QString::fromUtf16(stateArchive));
            bill.field("D5").set(fact);
        }
    } else if (kind == DealKind::Pledge) {
        if (d("DF1").isEmpty())
            return QStringLiteral("Не указана факт. дата возвр.сделки");
        const QDate back = factDate(d("DF1"));
        if (!back.isValid())
            return badDate("факт. дата возвр.сделки", d("DF1"));
        for (dbf::Table& bill : d.lockBills(bills)) {
            // The note keeps as much of its old text as the field holds.
            const QString line = bill.field("R2").asString().trimmed() + u'-' + shortDate(back);
            // The newest pledge goes on top: an R2 of "17 date1" becomes the line "17
            // date1-date2", followed by the old R3. R2 is then emptied, which frees the bill for
            // another pledge or a sale.
            bill.field("R3").set(line + QStringLiteral("\r\n") + bill.field("R3").asString());
            bill.field("R2").setBlank();
        }
    }
    return setStage(d, 2);
}

// Goes back one stage and restores the bill fields that dealStageForward set on the way up. A
// blank stage or 0 has nothing to undo.
QString dealStageBack(const QString& dbPath, qint64 dealRec)
{
    LockedDeal d(dbPath, dealRec);
    const int stage = d("T").toInt();
    if (stage <= 0)
        return {};
    const DealKind kind = d.kind();
    const bool archived = stage == 2;
    // Activating a purchase or sale writes nothing into its bills, so stepping back from there
    // needs none of them; a pledge changes R2 at both steps.
    const bool touchesBills = (archived && (kind == DealKind::Purchase || kind == DealKind::Sale)) ||
                              kind == DealKind::Pledge;
    if (!touchesBills)
        return setStage(d, stage - 1);

    const QString bills = dealBillsFilter(d.codes());
    if (bills.isEmpty())
        return kNoBillsText;
    std::deque<dbf::Table>& locked = d.lockBills(bills);
    const QString usedElsewhere = QStringLiteral("Отмена невозможна, вексель применен в другой сделке");
    if (kind == DealKind::Purchase) {
        // A bill sold or pledged since it came onto the books cannot become new again.
        for (dbf::Table& bill : locked)
            if (!bill.field("IDS1").asString().trimmed().isEmpty() || !bill.field("R2").asString().trimmed().isEmpty())
                return usedElsewhere;
        for (dbf::Table& bill : locked) {
            bill.field("T").set(QString::fromUtf16(stateNew));
            bill.field("D4").setBlank();
        }
    } else if (kind == DealKind::Sale) {
        for (dbf::Table& bill : locked) {
            bill.field("T").set(QString::fromUtf16(stateActive));
            bill.field("D5").setBlank();
        }
    } else {
        // Only pledges get here. R2 is rebuilt: back to new it is the bare deal ID, as attachBill
        // left it; back to active it is the ID with the date from DF, as activation made it.
        QString mark = d("ID");
        if (archived) {
            // A filled R2 shows that the bill has been pledged again, and the mark of that deal
            // would be overwritten.
            for (dbf::Table& bill : locked)
                if (!bill.field("R2").asString().trimmed().isEmpty())
                    return usedElsewhere;
            const QDate fact = factDate(d("DF"));
            if (!fact.isValid())
                return badDate("факт. дата сделки", d("DF"));
            mark += u' ' + shortDate(fact);
        }
        for (dbf::Table& bill : locked)
            bill.field("R2").set(mark);
    }
    return setStage(d, stage - 1);
}

QString writeDealTotals(const QString& dbPath, qint64 dealRec)
{
    LockedDeal d(dbPath, dealRec);
    const QString bills = dealBillsFilter(d.codes());
    if (bills.isEmpty())
        return kNoBillsText;
    const BillTotals t = billTotals(dbPath, bills);
    d.deal().field("S1").set(t.s1);
    d.deal().field("S2").set(t.s2);
    d.post();
    return {};
}

BillTotals billTotals(const QString& dbPath, const QString& filter)
{
    dbf::Scan scan(dbPath, billTable);
    const dbf::Predicate listed = sql::compileFilter(scan.layout(), filter);
    const int s1 = scan.layout().indexOf(QStringLiteral("S1")), s2 = scan.layout().indexOf(QStringLiteral("S2"));
    BillTotals t;
    scan.forEach([&](const dbf::RecordView& r) {
        if (listed && !listed(r))
            return;
        t.s1 += r.number(s1).value_or(0);
        t.s2 += r.number(s2).value_or(0);
    });
    // Rounding follows the summing: 10.004 twice makes 20.008 and so 20.01, while rounding each
    // amount first would give 20.00.
    t.s1 = text::roundHalfAway(t.s1, 2);
    t.s2 = text::roundHalfAway(t.s2, 2);
    return t;
}

} // namespace securities
