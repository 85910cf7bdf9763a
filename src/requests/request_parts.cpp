// Parts, consolidated payments and the taking back of requests. Amounts are computed from the records as they are under
// their locks, to the kopeck; each operation is one transaction, so that a refusal, a failure or a stop on the way
// never leaves an amount no record backs.
#include "requests/request_parts.h"

#include "budget/budget_picks.h"
#include "budget/period_collection.h"
#include "budget/posting.h"
#include "platform/dbf/error.h"
#include "platform/dbf/field_text.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/text/clock.h"
#include "platform/text/kopecks.h"
#include "platform/text/numbers.h"
#include "requests/paydoc_states.h"
#include "requests/request_acceptance.h"
#include "requests/request_numbers.h"
#include "requests/request_rules.h"
#include "shell/operation_log.h"
#include "shell/startup.h"
#include "tables/record_move.h"
#include "ui/dialogs.h"
#include "ui/window.h"
#include "ui/working_state.h"

#include <cmath>

namespace requests {

namespace {

// The payment currency (VAL) that mergeMember demands of a member: a request to be paid in another
// currency cannot join a head.
const QString kRouble = QStringLiteral("RUR");
// Serves both as the text shown to the user and as the value that dbf::Error::fault() is compared
// with, to tell a held lock from other failures.
const QString kPartsLockedText = QString::fromUtf8(dbf::recordLockedText);
const QString& kChanged = kChangedRefusal;

// The only way a body under inTransaction refuses with a text: the message is handed over first,
// then Abort unwinds the body and inTransaction turns it into false. Being noreturn, it lets
// callers use a checked value, such as *typed, straight after the check.
[[noreturn]] void refuseParts(ui::Dialogs& dialogs, const QString& message)
{
    dialogs.messageAfterLocks(message);
    throw ui::Abort();
}

// Rounds to two decimals and still returns roubles, not a count of kopecks: 33.333 gives 33.33. It
// is a different function from text::kopecks, which is always called with its namespace here.
double kopecks(double value)
{
    return text::roundHalfAway(value, 2);
}

// Both sides are rounded before they are compared, so that binary noise from adding and
// subtracting (0.1 + 0.2 against 0.3) does not keep a request from being recognised as whole
// again.
bool sameAmount(double a, double b)
{
    return kopecks(a) == kopecks(b);
}

QString amount(double value)
{
    return text::formatGeneral(kopecks(value));
}

// The operations call this as the last step of their body, after every check and write, so a
// refused operation adds no line from here.
void partsLog(const ui::WorkingState& st, const QString& op, const QString& line)
{
    shell::lgop(st.db_path, st.user_fio, op, line);
}

// Every call gives a Table of its own with its own current record. That is what lets a parent and
// its part, or a head and its member, stand open on docz at the same time.
dbf::Table openDocs(const ui::WorkingState& st, const char* name)
{
    return dbf::Table::open(st.db_path, QString::fromLatin1(name));
}

// Locks record `rec` of `t` and reads it again; `missing` is shown when another copy deleted or moved it.
void lock(ui::Dialogs& dialogs, dbf::Table& t, qint64 rec, const QString& missing)
{
    // Record numbers start at 1, and the one passed in comes from the caller, so it is checked
    // against the table as it is now before go().
    if (rec <= 0 || rec > t.physicalCount())
        refuseParts(dialogs, missing);
    t.go(rec);
    if (t.isDeleted())
        refuseParts(dialogs, missing);
    // Taking the edit is what locks the record. A lock held elsewhere is reported with the short
    // fixed text, any other failure with its own message; both end as a refusal and not as a
    // dbf::Error.
    try {
        t.edit();
    } catch (const dbf::Error& e) {
        refuseParts(dialogs, e.fault() == kPartsLockedText ? kPartsLockedText : e.message());
    }
    // Looked at a second time because another copy could delete the record between the first look
    // and the lock. The edit is cancelled before the refusal, so the lock does not outlast it.
    if (t.isDeleted()) {
        t.cancel();
        refuseParts(dialogs, missing);
    }
}

// Runs `body` as one transaction: written whole when it returns, not at all (every edit cancelled, every lock let
// go) when it is refused (false, after the refusal's message, shown once the locks are let go) or fails.
template <typename F> bool inTransaction(F&& body)
{
    // Abort is the only exception turned into a result. A dbf::Error passes through to the caller,
    // which documentBack relies on to recognise a record held by another copy. The transaction
    // lives inside the try block, so it is already gone when the handler runs.
    try {
        dbf::Transaction tx;
        body();
        tx.commit();
        return true;
    } catch (const ui::Abort&) {
        return false;
    }
}

// The share a record in work stands booked with (scheduledAmount) and its rate, as its edit holds them: what the
// budget row and the schedule carry for it.
struct Booked {
    // The part of the request's amount that is booked, in the request's own currency;
    // budget::roubles turns it into roubles with the rate below.
    double amount = 0;
    double rate = 0;
};

// Depends on KBK, TPOPL, SUMZ and SUM0 as they stand at the moment of the call, so the same record
// gives another share once these are changed. returnPart calls it before and after its changes for
// that reason. A rate that cannot be read as a number counts as 0.
Booked bookedOf(dbf::Table& t)
{
    return {scheduledAmount(dbf::fieldText(t, "KBK"), dbf::fieldText(t, "TPOPL"), t.field("SUMZ").asDouble(),
                            t.field("SUM0").asDouble()),
            text::parseNumber(dbf::fieldText(t, "KURSZ")).value_or(0)};
}

// Returns quietly when the suffix fits. Call it before the first write: a number cut short by the
// field would no longer match the comparisons that tie a part to its parent or a member to its
// head.
void needRoom(ui::Dialogs& dialogs, const QString& number, const QString& suffix)
{
    if (const auto refusal = suffixRefusal(number, suffix))
        refuseParts(dialogs, *refusal);
}

} // namespace

// Looks for the marking letter anywhere in the number, not just at its end. A parent that already
// has parts carries neither letter, so it can be split again.
std::optional<QString> partRefusal(const QString& number)
{
    if (number.contains(u'C'))
        return QStringLiteral("Эта заявка сводная.Ее делить нельзя");
    if (number.contains(u'ч'))
        return QStringLiteral("Эта заявка уже частичная.Ее делить нельзя");
    return std::nullopt;
}

std::optional<QString> suffixRefusal(const QString& number, const QString& suffix)
{
    // Padding is not counted, the suffix is. "12345/06" has 8 characters and takes "-ч" to exactly
    // 10, which fits; "123456/06" would need 11 and is refused.
    constexpr int kNumberWidth = 10;
    if (number.trimmed().size() + suffix.size() <= kNumberWidth)
        return std::nullopt;
    return QStringLiteral("Номер заявки ") + number.trimmed() + QStringLiteral(" не вмещает окончание ") + suffix +
           QStringLiteral(". Операция отменяется");
}

// --- parts ---

bool splitPart(ui::WorkingState& st, ui::Dialogs& dialogs, qint64 parentRec, const PaymentChoice& c)
{
    // The parent is locked for the whole operation. Everything is checked first, then the budget
    // row and the schedule are rebooked, then the part is stored and the parent after it.
    dbf::Table parent = openDocs(st, "docz");
    return inTransaction([&] {
        lock(dialogs, parent, parentRec, kChanged);
        const QString number = dbf::fieldText(parent, "N");
        // The caller chose the request from a list read earlier, so its state is checked again now
        // that the lock keeps it from changing.
        if (dbf::fieldText(parent, "KVIT") != kvit::Accepted)
            refuseParts(dialogs, kChanged);
        if (const auto refusal = partRefusal(number))
            refuseParts(dialogs, *refusal);
        needRoom(dialogs, number, partSuffix);
        // The amount comes as the text typed in the dialog. Text that is not a number is refused
        // and quoted back, not taken as zero.
        const std::optional<double> typed = text::parseNumber(c.amountToPay);
        if (!typed)
            refuseParts(dialogs, QStringLiteral("Сумма '") + c.amountToPay + QStringLiteral("' не является числом"));
        const double a = kopecks(*typed);
        const double sumz = parent.field("SUMZ").asDouble(), sum0 = parent.field("SUM0").asDouble();
        // SUM0 of zero means nothing has been split off yet, so the whole SUMZ is divided. With
        // SUMZ 1000, a part of 300 leaves 700; the next part, of 200, is taken from SUM0 700 and
        // leaves 500.
        const double remainder = kopecks((sum0 != 0 ? sum0 : sumz) - a);
        // Both sides must stay positive after rounding. A part equal to the whole remainder is
        // refused, as it would leave the parent with nothing, and so is 0.004, which rounds to 0.
        if (a <= 0 || remainder <= 0)
            refuseParts(dialogs, QStringLiteral("Указана неверная сумма Частичной оплаты"));

        // A second handle on docz: appending through the parent's own would move it off the record
        // it holds locked.
        dbf::Table parts = openDocs(st, "docz");
        parts.append();
        // What the part shares with its parent. KURSZ is among these fields, so the part starts at
        // the parent's rate, the same rate it is booked at below. Fields that differ are set one
        // by one after the loop.
        for (const char* f :
             {"D1",      "OSN",  "KV",  "NBAL",  "NMBAL",  "FIOZ",  "VALZ",  "NMPOL",  "INNPOL",  "ACCPOL", "BNKPOL",
              "BICBPOL", "KABP", "D5",  "SROKZ", "NDS",    "BUD",   "KURSZ", "TBUD",   "NOMDOC",  "FPROG",  "R3",
              "ZZ",      "VAYN", "DEP", "ZFO",   "PROEKT", "VIDDT", "TIPP",  "NOMDOG", "KNNOMER", "SEMP",   "SEMN",
              "DOGFIN",  "KDG",  "EDG", "VDG",   "KKDG",   "ZARB",  "ZR1",   "ZR2",    "ZR3",     "KPPL"})
            parts.field(f).set(parent.field(f).value());
        parts.field("Z").set("1");
        parts.field("N").set(partNumber(number));
        // A part carries its amount with a minus sign. Code that reads SUMZ of a part has to take
        // the absolute value, as partsCheck and returnPart do.
        parts.field("SUMZ").set(-a);
        parts.field("TPOPL").set(tpopl::Part);
        parts.field("VAL").set(c.paymentCurrency);
        parts.field("SUM").set(0.0);
        parts.field("GROUND").set(parent.field("OSN").value());
        parts.field("KVIT").set(kvit::Accepted);
        // The rate of the payment chosen in the dialog goes here, while KURSZ keeps the rate of
        // the request; the two may differ.
        parts.field("KURSO").set(c.paymentRate);
        parts.field("VPL").set("ЭЛЕКТРОННО");
        parts.field("OPL").set("5");
        parts.field("FIOKV").set(st.user_fio);
        // The parent's share (the whole, or the remainder left by earlier parts) becomes two, the remainder's and the
        // part's, each booked on its own at the parent's rate in the budget row and the schedule: their roubles may
        // differ from the share's by a kopeck, and by a unit of the schedule.
        const Booked share = bookedOf(parent);
        // The roubles of the two new shares less those of the old one: above zero when the pieces
        // round to more than the whole. When it comes to no kopeck, the budget row is left alone.
        const double apart = budget::roubles(remainder, share.rate) + budget::roubles(a, share.rate) -
                             budget::roubles(share.amount, share.rate);
        if (text::kopecks(apart) != 0 && !postPreparedRoubles(st, dialogs, parent, apart, true))
            throw ui::Abort();
        // Swaps one schedule entry for two at the same rate, for example 1000 for 700 and 300. It
        // runs while the parent's fields are still unchanged, so the schedule request is built
        // from the parent as it was booked. On false the operation ends without a message from
        // here.
        if (!rebook(st, dialogs, scheduleRequestOf(parent), {{share.amount, share.rate}},
                    {{remainder, share.rate}, {a, share.rate}}))
            throw ui::Abort();
        parts.post();
        // SUMZ keeps the full amount for good; only SUM0 goes down. returnPart depends on this,
        // since it knows that the last part is back when SUM0 reaches SUMZ.
        parent.field("TPOPL").set(tpopl::InParts);
        parent.field("SUM0").set(remainder);
        parent.post();
        partsLog(st, QStringLiteral("част.опл."),
                 QStringLiteral("осн ") + number + u' ' + amount(sumz) + QStringLiteral(" част ") + amount(a));
    });
}

QString partsCheck(const ui::WorkingState& st, ui::Dialogs& dialogs, const PartsRequest& r)
{
    // The collection has to run before docot is opened, as the loop below reads what it has
    // gathered.
    budget::getdocd(st, dialogs, 1, -1, r.requestDate.addDays(-1), text::today(), -1, true, false);
    // All parts of a request bear the same number, so one comparison finds them all, however many
    // there are.
    const QString part = partNumber(r.number);
    int n = 0, m = 0;
    double t = 0, s = 0;
    dbf::Table docot = dbf::Table::open(budget::collectionFolder(st), budget::kCollectionTable);
    for (docot.first(); !docot.eof(); docot.next()) {
        if (dbf::fieldText(docot, "N") != part)
            continue;
        // Part amounts are stored negative; they are summed as positive so that they can be
        // subtracted from the full amount below.
        const double a = std::abs(docot.field("SUMZ").asDouble());
        ++n;
        t += a;
        // Parts in this state are counted as paid in the report. They are a subset of n and t,
        // which is why the prepared ones come out as n - m and t - s.
        if (dbf::fieldText(docot, "KVIT") == u"1") {
            ++m;
            s += a;
        }
    }
    const auto total = [](double v) { return text::formatNumber(v, u"0.00"); };
    // The remainder should be the full amount less all the parts: SUMZ 1000 with parts of 300 and
    // 200 calls for 500. The tolerance of under a kopeck absorbs binary noise, and the sign of
    // SUM0 is disregarded.
    const bool right = std::abs(std::abs(r.sum0) - (r.sumz - t)) < 0.01;
    return QStringLiteral("Всего частичных оплат ") + QString::number(n) + QStringLiteral(" на сумму ") + total(t) +
           u'\n' + QStringLiteral("В т.ч. подготовлено част.оплат ") + QString::number(n - m) +
           QStringLiteral(" на сумму ") + total(t - s) + u'\n' + QStringLiteral("В т.ч. оплачено част.пл.поруч. ") +
           QString::number(m) + QStringLiteral(" на сумму ") + total(s) + u'\n' + QStringLiteral("Остаток ") +
           text::formatNumber(r.sum0, u"#,#.00") +
           (right ? QStringLiteral(" правильный") : QStringLiteral(" НЕВЕРНЫЙ"));
}

bool returnPart(ui::WorkingState& st, ui::Dialogs& dialogs, qint64 partRec, qint64 parentRec)
{
    // One text covers a missing parent, a missing part and a pair that do not belong together.
    const QString noParent = QStringLiteral("Не найдена исходная заявка . Отменить нельзя");
    dbf::Table parent = openDocs(st, "docz");
    // Set inside the transaction and read after it, because the user is told of them only once the
    // whole operation is written.
    bool whole = false;
    double revaluedBack = 0;
    const bool done = inTransaction([&] {
        lock(dialogs, parent, parentRec, noParent);
        dbf::Table part = openDocs(st, "docz");
        lock(dialogs, part, partRec, noParent);
        const QString number = dbf::fieldText(part, "N");
        // The pair is checked under both locks: a part is tied to its parent by nothing but its
        // number. Without this check an amount could go back into some other request.
        if (dbf::fieldText(part, "TPOPL") != tpopl::Part || number != partNumber(dbf::fieldText(parent, "N")))
            refuseParts(dialogs, noParent);
        const double partAmount = part.field("SUMZ").asDouble();
        // Both shares are read before the parent's fields change, since bookedOf would afterwards
        // return the new share.
        const Booked before = bookedOf(parent), partBooked = bookedOf(part);
        // The split run backwards: SUMZ 1000, SUM0 500 and a part of -200 give 700, so the parent
        // stays in parts. When the part of -300 returns as well, 1000 equals SUMZ and the parent
        // is whole.
        const double back = kopecks(std::abs(partAmount) + parent.field("SUM0").asDouble());
        whole = sameAmount(back, parent.field("SUMZ").asDouble());
        if (whole) {
            // An emptied SUM0 is how an unsplit request looks, so a later splitPart starts again
            // from SUMZ.
            parent.field("SUM0").setBlank();
            parent.field("TPOPL").set(tpopl::Full);
        } else {
            parent.field("SUM0").set(back);
        }
        // The part's amount goes back into the parent's share at the parent's rate, in the budget row and the
        // schedule: a part paid at a new rate gives its revaluation back, and the kopecks the split booked by rounding
        // go with it. The user is told the revaluation alone, the payment's own taken back.
        const Booked after = bookedOf(parent);
        // What the parent's new share costs less what the two old ones were booked for. With
        // shares of 700 at rate 30 and a part of 300 booked at 31, it is 30000 - 21000 - 9300 =
        // -300.
        const double roubles = budget::roubles(after.amount, after.rate) - budget::roubles(before.amount, before.rate) -
                               budget::roubles(partBooked.amount, partBooked.rate);
        // The same part at the parent's rate and at its own: 300 at 30 less 300 at 31 gives -300.
        // It can differ from the booked sum above by rounding, and it is kept apart for the
        // message.
        revaluedBack =
            budget::roubles(partBooked.amount, after.rate) - budget::roubles(partBooked.amount, partBooked.rate);
        if (text::kopecks(roubles) != 0 && !postPreparedRoubles(st, dialogs, parent, roubles, true))
            throw ui::Abort();
        // The reverse of the split's rebooking: two entries, each at its own rate, are replaced by
        // one at the parent's rate.
        if (!rebook(st, dialogs, scheduleRequestOf(parent),
                    {{before.amount, before.rate}, {partBooked.amount, partBooked.rate}}, {{after.amount, after.rate}}))
            throw ui::Abort();
        part.remove();
        parent.post();
        partsLog(st, QStringLiteral("отм.част.опл."), number + u' ' + amount(partAmount));
    });
    // Shown after the commit, so that no refused or failed return is announced as done.
    if (done && text::kopecks(revaluedBack) != 0)
        dialogs.message(revaluationText(revaluedBack));
    if (done && whole)
        dialogs.message(QStringLiteral("Заявка полностью восстановлена"));
    return done;
}

// --- consolidated payments ---

// The head is stored first, then the member appended to doc and taken out of docz, in one transaction.
bool mergeMember(ui::WorkingState& st, ui::Dialogs& dialogs, qint64 headRec, qint64 memberRec)
{
    const QString noMember = QStringLiteral("Не найдена исходная заявка .Объединить нельзя");
    dbf::Table head = openDocs(st, "docz");
    // The head is locked here, the member only later by the move. The member's checks before that
    // merely refuse early; the ones that count are in afterSourceLocked.
    return inTransaction([&] {
        lock(dialogs, head, headRec, kChanged);
        dbf::Table member = openDocs(st, "docz");
        if (memberRec <= 0 || memberRec > member.physicalCount())
            refuseParts(dialogs, noMember);
        member.go(memberRec);
        if (member.isDeleted())
            refuseParts(dialogs, noMember);
        const QString memberNo = dbf::fieldText(member, "N");
        if (memberNo.contains(partSuffix))
            refuseParts(dialogs, QStringLiteral("Объединять частичные заявки запрещено.Операция отменяется."));
        // A head has to be an accepted request that is neither a part nor split into parts,
        // because SUM0 is about to be used for the head's own amount and not for a remainder.
        if (dbf::fieldText(head, "KVIT") != kvit::Accepted || head.field("TPOPL").asString().trimmed() == tpopl::Part ||
            dbf::fieldText(head, "TPOPL") == tpopl::InParts)
            refuseParts(dialogs, kChanged);
        // KBK "SV" marks an existing head. Without it this is the first member, and the request
        // becomes a head now, with a new number; later members find the number already changed.
        const bool first = dbf::fieldText(head, "KBK") != u"SV";
        const QString headNo = first ? headNumber(dbf::fieldText(head, "N")) : dbf::fieldText(head, "N");
        if (first)
            needRoom(dialogs, dbf::fieldText(head, "N"), headSuffix);
        needRoom(dialogs, memberNo, memberSuffix);

        // The member is read again under its lock by the move: it must still be a candidate of this head.
        const double memberSum = member.field("SUMZ").asDouble();
        // Taken before the member is locked, because the changes and the head's new total are
        // built from them. The callback compares them with the locked record, so an amount or rate
        // altered in between ends in a refusal.
        const QVariant memberKursz = member.field("KURSZ").value();
        tables::MoveOptions move;
        // Runs inside moveRecord, after the head has been posted. A refusal here still undoes the
        // head, since Abort leaves the whole transaction. The head's fields compared below are not
        // among those changed by the join.
        move.afterSourceLocked = [&](dbf::Table& m) {
            // An empty KBK rules out a request that is a head itself; payee, account, currency and
            // document number must match the head's, as one payment will cover them all.
            if (dbf::fieldText(m, "KVIT") != kvit::Accepted || dbf::fieldText(m, "Z") != u"1" ||
                !dbf::fieldText(m, "KBK").isEmpty() || dbf::fieldText(m, "N") != memberNo ||
                dbf::fieldText(m, "INNPOL") != dbf::fieldText(head, "INNPOL") ||
                dbf::fieldText(m, "ACCPOL") != dbf::fieldText(head, "ACCPOL") ||
                dbf::fieldText(m, "VALZ") != dbf::fieldText(head, "VALZ") || dbf::fieldText(m, "VAL") != kRouble ||
                dbf::fieldText(m, "TPOPL") == tpopl::Part || dbf::fieldText(m, "TPOPL") == tpopl::InParts ||
                dbf::fieldText(m, "NOMDOC") != dbf::fieldText(head, "NOMDOC") ||
                m.field("SUMZ").asDouble() != memberSum || m.field("KURSZ").value() != memberKursz)
                refuseParts(dialogs, noMember);
        };
        // OKATO holds the head's number, the link by which splitMember recognises its members. It
        // must be the number with the suffix, headNo, which is what the head bears from now on.
        tables::FieldChanges changes = {
            {QStringLiteral("KVIT"), kvit::Paid},
            {QStringLiteral("KBK"), QStringLiteral("SVV")},
            {QStringLiteral("OKATO"), headNo},
            {QStringLiteral("SUM"), memberSum},
            {QStringLiteral("KURSO"), memberKursz},
            {QStringLiteral("N"), memberNumber(memberNo)},
            {QStringLiteral("NP"), QStringLiteral("-1")},
        };
        const double headSum = head.field("SUMZ").asDouble();
        if (first) {
            head.field("KBK").set("SV");
            head.field("N").set(headNo);
        }
        // Keeps the head's own amount, once, at the first join. A head of 1000 that takes members
        // of 200 and 300 has SUM0 1000 throughout, while SUMZ goes to 1200 and then 1500.
        if (head.field("SUM0").asDouble() == 0)
            head.field("SUM0").set(kopecks(headSum));
        head.field("SUMZ").set(kopecks(headSum + memberSum));
        head.post();
        dbf::Table doc = openDocs(st, "doc");
        // If the member has gone meanwhile, the refusal takes back the head's new total as well,
        // so the head never counts a member that did not move.
        if (tables::moveRecord(member, doc, changes, move) == tables::MoveOutcome::AlreadyMoved)
            refuseParts(dialogs, noMember);
        partsLog(st, QStringLiteral("свод.опл."),
                 QStringLiteral("осн ") + headNo + u' ' + amount(headSum) + QStringLiteral(" + ") + memberNo + u' ' +
                     amount(memberSum));
    });
}

bool splitMember(ui::WorkingState& st, ui::Dialogs& dialogs, qint64 headRec, qint64 memberRec)
{
    const QString noMember = QStringLiteral("Не найдена выбранная заявка . Разъединить нельзя");
    dbf::Table head = openDocs(st, "docz");
    bool whole = false;
    // The order is the reverse of joining: the member moves first, because its amount is read
    // under its lock during the move, and only then is the head lessened.
    const bool done = inTransaction([&] {
        lock(dialogs, head, headRec, kChanged);
        const QString headNo = dbf::fieldText(head, "N");
        // The head may have lost its last member since the list was read; it is then an ordinary
        // request with nothing to separate.
        if (dbf::fieldText(head, "KBK") != u"SV")
            refuseParts(dialogs, kChanged);
        dbf::Table member = openDocs(st, "doc");
        if (memberRec <= 0 || memberRec > member.physicalCount())
            refuseParts(dialogs, noMember);
        member.go(memberRec);
        if (member.isDeleted())
            refuseParts(dialogs, noMember);
        const QString memberNo = dbf::fieldText(member, "N");
        double memberSum = 0;
        tables::MoveOptions move;
        // Confirms under the lock that the record is still a member of this very head, by state,
        // mark, link and number, and picks up the amount to subtract.
        move.afterSourceLocked = [&](dbf::Table& m) {
            if (dbf::fieldText(m, "KVIT") != kvit::Paid || dbf::fieldText(m, "KBK") != u"SVV" ||
                dbf::fieldText(m, "OKATO") != headNo || dbf::fieldText(m, "N") != memberNo)
                refuseParts(dialogs, noMember);
            memberSum = m.field("SUMZ").asDouble();
        };
        // Takes off the two characters of memberSuffix: "45/06-S" becomes "45/06". A number
        // without the suffix is kept as it is.
        const QString restored = memberNo.endsWith(memberSuffix) ? memberNo.chopped(2) : memberNo;
        // Covers the same seven fields that mergeMember changes. KURSO is set to 1 and not to an
        // earlier value, since the join overwrote it without keeping it.
        const tables::FieldChanges changes = {
            {QStringLiteral("KVIT"), kvit::Accepted}, {QStringLiteral("KBK"), QVariant()},
            {QStringLiteral("OKATO"), QVariant()},    {QStringLiteral("NP"), QVariant()},
            {QStringLiteral("SUM"), QVariant()},      {QStringLiteral("KURSO"), QStringLiteral("1")},
            {QStringLiteral("N"), restored},
        };
        dbf::Table docz = openDocs(st, "docz");
        if (tables::moveRecord(member, docz, changes, move) == tables::MoveOutcome::AlreadyMoved)
            refuseParts(dialogs, noMember);

        const double headSum = head.field("SUMZ").asDouble();
        const double left = kopecks(headSum - memberSum);
        head.field("SUMZ").set(left);
        // SUM0 is the head's own amount, so reaching it means no member is left: 1500 - 300 = 1200
        // goes on as a head, 1200 - 200 = 1000 does not.
        whole = sameAmount(head.field("SUM0").asDouble(), left);
        if (whole) {
            // Turns the head back into an ordinary request: the mark and the kept amount are
            // emptied and "123/06-C" becomes "123/06". Were SUM0 left filled, splitPart would take
            // it for a remainder.
            head.field("KBK").setBlank();
            head.field("SUM0").setBlank();
            head.field("N").set(headNo.endsWith(headSuffix) ? headNo.chopped(2) : headNo);
        }
        head.post();
        partsLog(st, QStringLiteral("отм.свод.опл."),
                 QStringLiteral("осн ") + headNo + u' ' + amount(headSum) + QStringLiteral(" - ") + memberNo + u' ' +
                     amount(memberSum));
    });
    if (done && whole)
        dialogs.message(QStringLiteral("Сводная заявка полностью разъединена"));
    return done;
}

// --- taking back ---

CancelAction cancelAction(int mode, RequestList list, const CancelRecord& r)
{
    // Mode and list together pick one of two branches: mode 2 works on the prepared and to-pay
    // lists, mode 3 on the to-pay and ready lists. Other pairs do nothing.
    const bool documents = list == RequestList::Ready;
    const bool acceptance = mode == 2 && (list == RequestList::Prepared || list == RequestList::ToPay);
    const bool payment = mode == 3 && (list == RequestList::ToPay || documents);
    if (!acceptance && !payment)
        return CancelAction::None;
    // Has to come before the paid check: mergeMember gives members the paid state, so they would
    // otherwise be told that the document is paid and not how to separate them.
    if (isConsolidatedMember(r.number))
        return CancelAction::RefuseMember;
    if (r.kvit == kvit::Paid || r.kvit == kvit::BillAct)
        return CancelAction::RefusePaid;
    if (acceptance) {
        // In acceptance mode a shared amount is always refused; the payment branch below instead
        // offers the operation that undoes the sharing.
        if (const CancelAction refusal = sharedAmountRefusal(r.kbk, r.tpopl); refusal != CancelAction::None)
            return refusal;
        return list == RequestList::Prepared ? CancelAction::UndoPreparation : CancelAction::UndoAcceptance;
    }
    if (documents)
        return r.id == u"V" ? CancelAction::RefuseBlocked : CancelAction::DocumentBack;
    // The mark of a head is looked at before the kind of payment, so a head is sent to the
    // separation whatever its TPOPL holds.
    if (r.kbk == u"SV")
        return CancelAction::SplitHead;
    if (r.tpopl == tpopl::Part)
        return CancelAction::ReturnPart;
    // A parent cannot be undone while its parts exist; they have to be returned first, which
    // restores its kind to full payment.
    if (r.tpopl == tpopl::InParts)
        return CancelAction::RefuseParentInParts;
    return CancelAction::UndoPaymentChoice;
}

CancelAction sharedAmountRefusal(const QString& kbk, const QString& paymentKind)
{
    // Values are trimmed here, so a caller may pass the fields with their padding.
    if (kbk.trimmed() == u"SV")
        return CancelAction::RefuseHead;
    if (paymentKind.trimmed() == tpopl::InParts)
        return CancelAction::RefuseParentInParts;
    if (paymentKind.trimmed() == tpopl::Part)
        return CancelAction::RefusePart;
    return CancelAction::None;
}

QString cancelRefusal(CancelAction action)
{
    switch (action) {
    case CancelAction::RefuseMember:
        return QStringLiteral("Для отмены части сводной заявки нужно выбрать "
                              "список ЗАЯВКИ К ОПЛАТЕ , установить "
                              "курсор на ОПЛАЧИВАЕМОЙ СВОДНОЙ ЗАЯВКЕ , нажать "
                              "кнопку ОТМЕНА и выполнить команду "
                              "РАЗЪЕДИНИТЬ ");
    case CancelAction::RefusePaid:
        return QStringLiteral("Отменить нельзя - документ оплачен");
    case CancelAction::RefuseHead:
        return QStringLiteral("Это сводная заявка. Сначала разъедините ее: режим ЗАЯВКИ К ОПЛАТЕ, список К ОПЛАТЕ, "
                              "кнопка ОТМ, команда РАЗЪЕДИНИТЬ");
    case CancelAction::RefusePart:
        return QStringLiteral("Это частичная оплата. Ее отменяют командой ВЕРНУТЬ ЧАСТЬ: режим ЗАЯВКИ К ОПЛАТЕ, "
                              "список К ОПЛАТЕ, кнопка ОТМ");
    case CancelAction::RefuseParentInParts:
        return QStringLiteral("Необходимо предварительно удалить все частичные "
                              "оплаты данной заявки ");
    case CancelAction::RefuseBlocked:
        return QStringLiteral("П.П. заблокировано. Отмена запрещена");
    // Actions that are carried out, and None, have no refusal text; the result is then empty.
    default:
        return {};
    }
}

bool undoAcceptance(ui::WorkingState& st, ui::Dialogs& dialogs, qint64 recNo, bool paymentMode)
{
    dbf::Table t = openDocs(st, "docz");
    return inTransaction([&] {
        lock(dialogs, t, recNo, kChanged);
        if (dbf::fieldText(t, "KVIT") != kvit::Accepted)
            refuseParts(dialogs, kChanged);
        // Another copy may have joined members to it or split a part off since the list was read.
        if (const CancelAction refusal = sharedAmountRefusal(dbf::fieldText(t, "KBK"), dbf::fieldText(t, "TPOPL"));
            refusal != CancelAction::None)
            refuseParts(dialogs, cancelRefusal(refusal));
        // The booking is released while the record still has its old fields, from which the
        // schedule request is built. A false result ends the operation before anything in the
        // record is changed.
        if (!(paymentMode && st.dorn_mode && st.luma_mode) && !inpn(st, dialogs, scheduleRequestOf(t), -1))
            throw ui::Abort();
        t.field("KVIT").set(kvit::Prepared);
        t.field("D4").setBlank();
        // The two modes clear different fields: payment mode drops the choice of payment (kind and
        // sum), acceptance mode the date field D5, which payment mode leaves in place.
        if (paymentMode) {
            t.field("TPOPL").setBlank();
            t.field("SUM").set(0.0);
        } else {
            t.field("D5").setBlank();
        }
        t.post();
    });
}

bool documentBack(ui::WorkingState& st, ui::Dialogs& dialogs, qint64 recNo)
{
    const QString missing = QStringLiteral("Документ изменен или удален другим пользователем. Операция отменяется");
    dbf::Table doc = openDocs(st, "doc");
    // No lock or transaction exists yet, so the message is shown directly and not through
    // refuseParts, whose Abort nothing here would catch.
    if (recNo <= 0 || recNo > doc.physicalCount()) {
        dialogs.message(missing, ui::MessageKind::Warning);
        return false;
    }
    doc.go(recNo);
    // Filled in the callback, while the document can still be read under its lock, and written to
    // the log after the move.
    QString logLine;
    tables::FieldChanges changes = {{QStringLiteral("D4"), QVariant()},
                                    {QStringLiteral("D2"), QVariant()},
                                    {QStringLiteral("KVIT"), kvit::Accepted},
                                    {QStringLiteral("SUM"), 0.0}};
    tables::MoveOptions move;
    // The kind and the remainder are decided on the document as it is under its lock; the move reads the changes after
    // this call.
    move.afterSourceLocked = [&](dbf::Table& d) {
        const QString state = dbf::fieldText(d, "KVIT");
        // The same decision as for the list, made again on the locked document: since the list was
        // read it may have been paid, blocked or joined to a head.
        const CancelAction action = cancelAction(3, RequestList::Ready,
                                                 {dbf::fieldText(d, "N"), state, dbf::fieldText(d, "TPOPL"),
                                                  dbf::fieldText(d, "KBK"), dbf::fieldText(d, "ID")});
        if (action != CancelAction::DocumentBack)
            refuseParts(dialogs, action == CancelAction::None ? missing : cancelRefusal(action));
        // An offset whose receipts article was picked holds its amount in the receipts budget, which only "---" of
        // the offsets window gives back; back among the requests nothing would, and its payee's bank fields would
        // hold the budget's key.
        if (state == kvit::Offset && !dbf::fieldText(d, "KABP").isEmpty())
            refuseParts(dialogs, QString::fromUtf16(budget::kOffsetBookedAlready));
        // Only payment orders and bills have their kind adjusted; documents in other states go
        // back with TPOPL as it is.
        if (state == kvit::Order || state == kvit::Bill) {
            const QString kind = dbf::fieldText(d, "TPOPL");
            // The paid remainder of a split request becomes a parent in parts again, with SUM0
            // made positive, so that returnPart can add its parts back to it. A part keeps its
            // kind, which returnPart checks; other kinds are marked as taken back.
            if (kind == tpopl::RemainderPaid) {
                changes.append({QStringLiteral("TPOPL"), tpopl::InParts});
                changes.append({QStringLiteral("SUM0"), std::abs(d.field("SUM0").asDouble())});
            } else if (kind != tpopl::Part) {
                changes.append({QStringLiteral("TPOPL"), tpopl::TakenBack});
            }
        }
        logLine = dbf::fieldText(d, "N") + u' ' + dbf::fieldText(d, "NP") + u' ' + amount(d.field("SUMZ").asDouble());
    };
    try {
        return inTransaction([&] {
            dbf::Table docz = openDocs(st, "docz");
            if (tables::moveRecord(doc, docz, changes, move) == tables::MoveOutcome::AlreadyMoved)
                refuseParts(dialogs, missing);
            partsLog(st, QStringLiteral("отм.п.п.в заявку"), logLine);
        });
    } catch (const dbf::Error& e) {
        // A lock held by another copy comes out of the move as a dbf::Error, which inTransaction
        // lets through. It is an ordinary outcome for the user, hence a warning and false; any
        // other error goes on to the caller.
        if (e.fault() != kPartsLockedText)
            throw;
        dialogs.message(kPartsLockedText, ui::MessageKind::Warning);
        return false;
    }
}

} // namespace requests
