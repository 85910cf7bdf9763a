// Consolidated payments and the archive of reconciled documents.
#include "statements/consolidation.h"

#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/sql/filter.h"
#include "platform/text/numbers.h"
#include "statements/archive_transfer.h"
#include "tables/archive_names.h"
#include "tables/names.h"
#include "ui/dialogs.h"
#include "ui/working_state.h"

#include <QHash>
#include <cmath>
#include <deque>

namespace statements {

namespace {

const QString kDoc = QStringLiteral("doc");

// Trimmed because the markers below ("SVV", "V", "0") are compared as whole strings, and padding
// would make them unequal.
QString text(dbf::Table& t, const char* field) { return t.field(field).asString().trimmed(); }

// Thrown from deep inside a step to abandon it, carrying the text for the user. consolidate() and
// archiveReconciled() catch this type alone and show it as a warning; other exceptions pass
// through them to the caller.
struct Refusal {
    QString message;
};

// The head's fields every member takes over.
constexpr const char* kTakenFromHead[] = {"NP",  "TPOPL", "VPL", "OPL",   "NMPL", "INNPL", "ACCPL",
                                          "ACCPOL", "BNKPOL", "BNKPL", "BICBPL", "KABPL", "R2", "KL",
                                          "D2",  "D3",    "D4",  "SUMPP", "KPPP", "KPPL"};
// The tax fields a member takes when the head is a tax payment.
constexpr const char* kTaxFields[] = {"P101", "KBK", "OKATO", "P106", "P1071", "P1072", "P1073", "P108"};

// Rewrites one member as a payment of its own with the head's payment details. It overwrites
// KURSZ, so the caller has to work out the member's rate difference first. SUMZ is left alone.
void spreadOverMember(dbf::Table& head, dbf::Table& member, double headRate)
{
    for (const char* field : kTakenFromHead)
        member.field(field).set(head.field(field).value());
    member.field("R1").set(QStringLiteral("СВ ") + text(head, "R1"));
    member.field("KURSZ").set(text(head, "KURSZ"));
    // The member's own SUM is restated in roubles at the head's rate. KURSO becomes "1" along with
    // it, since the amount is no longer in the request's currency.
    member.field("SUM").set(budget::roubles(member.field("SUM").asDouble(), headRate));
    member.field("KURSO").set(QStringLiteral("1"));
    // An empty P101 and "0" both mean that the head is not a tax payment; the member then keeps
    // its "SVV" mark and the link to the head.
    const QString p101 = text(head, "P101");
    if (!p101.isEmpty() && p101 != u"0") {
        // OKATO still holds the head's number here. It is saved in P109 before the loop puts the
        // head's tax values over KBK and OKATO; in the reverse order the link between member and
        // head would be lost.
        member.field("P109").set(text(member, "OKATO"));
        member.field("P110").set(QStringLiteral("SV"));
        for (const char* field : kTaxFields)
            member.field(field).set(head.field(field).value());
    }
}

// Checks the head, gathers and holds its members, compares the sums, books the rate differences,
// rewrites the documents and books them as paid. It returns true or throws: a Refusal anywhere
// before the commit leaves everything unwritten.
bool spread(const Reconciler& r, qint64 headRec)
{
    const QString& db = r.st.db_path;
    dbf::Table head = dbf::Table::open(db, kDoc);
    head.go(headRec);
    if (head.isDeleted())
        throw Refusal{QStringLiteral("Документ удален другим пользователем. Операция отменяется")};
    const QString n = text(head, "N");
    // The comparison is case sensitive: a head already spread ends in "-c" and is refused here, so
    // it cannot be booked twice.
    if (!n.contains(u"-C"))
        throw Refusal{QStringLiteral("Это не сводное п.п. Операция отменяется")};
    if (text(head, "KL").isEmpty())
        throw Refusal{QStringLiteral("Это сводное п.п. еще НЕ СКВИТОВАНО. Операция отменяется")};

    // The members, each with a cursor of its own so that all of them are held together.
    std::deque<dbf::Table> members;
    double membersSum = 0;
    {
        // A separate cursor does the scan, so that `head` stays on its own record.
        dbf::Table all = dbf::Table::open(db, kDoc);
        for (all.first(); !all.eof(); all.next())
            if (text(all, "KBK") == u"SVV" && text(all, "OKATO") == n) {
                // The deque grows without moving the cursors already in it, so the references and
                // pointers taken to them below stay valid.
                members.push_back(dbf::Table::open(db, kDoc));
                members.back().go(all.recNo());
            }
    }
    // The transaction starts before the first edit, and each record is put into edit before its
    // SUMZ is added, so the sum check works on records already held.
    dbf::Transaction tx;
    head.edit();
    for (dbf::Table& m : members) {
        m.edit();
        membersSum += m.field("SUMZ").asDouble();
    }
    // SUM0 is the head's own share. With SUM0 400 and members of 350 and 250 the total is 1000,
    // and a head with SUMZ 1000 passes. With no members SUM0 alone must equal SUMZ.
    const double total = head.field("SUM0").asDouble() + membersSum;
    if (std::fabs(total - head.field("SUMZ").asDouble()) > 0.01)
        throw Refusal{QStringLiteral("ОШИБКА - Сумма сводных заявок не равна сумме общего п.п.(%1 не равно %2) "
                                     "Устраните причину вручную. Операция отменяется.Сброс в Архив запрещен")
                          .arg(text::formatGeneral(total), text::formatGeneral(head.field("SUM").asDouble()))};
    const QDate paid = head.field("D3").asDate();
    if (!paid.isValid())
        throw Refusal{QStringLiteral("Ошибка - в сквитованном документе нет даты ОПЛАТЫ. Операция отменяется")};
    // The date check above has to come first: it ensures that the month looked up here is 1 to 12.
    const int month = 3 + quarterOfMonth(paid.month())->month;
    const QString table = expenseQuarterTable(paid);
    const auto headRate = text::parseNumber(text(head, "KURSZ"));
    if (!headRate)
        throw Refusal{QStringLiteral("Курс '%1' не является числом").arg(text(head, "KURSZ"))};

    // A refusal ends the transaction unwritten: the postings made so far go with it.
    const auto refused = [&](const char* message) { throw Refusal{QString::fromUtf8(message)}; };
    for (dbf::Table& m : members) {
        const auto rate = text::parseNumber(text(m, "KURSZ")).value_or(0);
        // A member of 100 at rate 90 under a head at 92 gives (90 - 92) * -100 = 200, booked as
        // prepared. Differences below 0.01 are not posted. This must precede spreadOverMember(),
        // which replaces the member's KURSZ with the head's rate.
        const double difference = (rate - *headRate) * -m.field("SUMZ").asDouble();
        if (std::fabs(difference) >= 0.01 &&
            !r.post(documentPosting(m, month, table, budget::PostingKind::Prepared, difference, 1)))
            refused("Заявка - часть сводной - обработана неверно");
        spreadOverMember(head, m, *headRate);
    }
    // The members now carry their shares themselves, so the head shrinks to its own: in the
    // example above from 1000 to 400.
    const double headSum0 = head.field("SUM0").asDouble();
    head.field("SUMZ").set(headSum0);
    head.field("KURSO").set(QStringLiteral("1"));
    head.field("SUM").set(budget::roubles(headSum0, *headRate));
    // The last two characters are replaced, "15-C" becoming "15-c". That marks the head as spread
    // for both this function and archiveReconciled().
    head.field("N").set(n.left(n.size() - 2) + QStringLiteral("-c"));
    // Head and members are booked as paid alike, and only after the rewriting, so that the amounts
    // come from the new field values.
    for (dbf::Table* d : [&] {
             std::vector<dbf::Table*> all{&head};
             for (dbf::Table& m : members)
                 all.push_back(&m);
             return all;
         }()) {
        // A document without a bookable amount is refused just like a failed posting.
        const auto a = bookedAmount(documentAmounts(*d));
        if (!a || !r.post(documentPosting(*d, month, table, budget::PostingKind::Paid, a->amount, a->rate)))
            refused("Сводная заявка обработана неверно");
    }
    head.post();
    for (dbf::Table& m : members)
        m.post();
    tx.commit();
    return true;
}

} // namespace

// Turns a refusal into a warning and false. The result of spread() needs no look, because it
// reports failure by throwing.
bool consolidate(const Reconciler& r, qint64 headRec)
{
    try {
        spread(r, headRec);
    } catch (const Refusal& refusal) {
        r.dialogs.message(refusal.message, ui::MessageKind::Warning);
        return false;
    }
    r.dialogs.message(QStringLiteral("Процедура сведения п.п. по заявке завершена."));
    return true;
}

// The customer is demanded only outside the central mode; in the central mode archiveReconciled()
// fills an empty FIOZ from ZFO instead.
QString archiveFilter(bool central)
{
    return kReconciledDocuments +
           QStringLiteral("and(kl<>'')and(nbal<>'')and(nmpol<>'')and(d3 is not null)and(accpl<>'')") +
           (central ? QString() : QStringLiteral("and(fioz<>'')"));
}

// Works in two passes: consolidated heads are dealt with first, then the documents are selected
// anew and moved.
ArchiveOutcome archiveReconciled(const Reconciler& r, bool consolidatedToo)
{
    ArchiveOutcome out;
    const auto& st = r.st;
    dbf::Table docs = dbf::Table::open(st.db_path, kDoc);
    // Record numbers are collected before anything is changed, so rewriting documents cannot
    // disturb the walk. It is called again after the first pass because members have meanwhile
    // taken KL, D3 and ACCPL from their head and may now fit the filter.
    const auto chosen = [&] {
        sql::setFilter(docs, archiveFilter(st.dorn_mode));
        QList<qint64> recs;
        for (docs.first(); !docs.eof(); docs.next())
            recs << docs.recNo();
        docs.clearFilter();
        return recs;
    };
    for (const qint64 rec : chosen()) {
        docs.go(rec);
        if (docs.isDeleted() || !text(docs, "N").contains(u"-C"))
            continue;
        if (!consolidatedToo) {
            r.dialogs.message(QStringLiteral("Обнаружено П.П , оплаченное СВОДНОЙ ЗАЯВКОЙ. Для сброса в архив сначала "
                                             "выберите заявку с номером %1(п.п. %2) и нажмите кнопку СВОД . Операция "
                                             "отменяется")
                                  .arg(text(docs, "N"), text(docs, "NP")),
                              ui::MessageKind::Warning);
            out.head = rec;
            return out;
        }
        r.dialogs.message(QStringLiteral("Обнаружено П.П , оплаченное СВОДНОЙ ЗАЯВКОЙ."));
        // Each head is spread in its own transaction. If a later one fails, the earlier ones stay
        // spread, and the next run passes over them because of their "-c".
        if (!consolidate(r, rec)) {
            r.dialogs.message(QStringLiteral("Обнаружена ошибка при обработке сводной заявки .Запомните номер указанной в "
                                             "таблице заявки и перезайдите в модуль КВИТОВКА чтобы увидеть таблицу "
                                             "целиком. "),
                              ui::MessageKind::Warning);
            out.head = rec;
            return out;
        }
    }
    // Every chosen document into the archive of its payment month, in one transaction: a document without a payment
    // date stops the transfer with nothing moved.
    const auto archiveOf = [](dbf::Table& d) {
        const QDate paid = d.field("D3").asDate();
        if (!paid.isValid())
            throw Refusal{QStringLiteral("Ошибка - в сквитованном документе нет даты ОПЛАТЫ. Операция отменяется")};
        return tables::archiveTableBase(tables::ArchiveKind::Payments, paid);
    };
    // Values that differ in the archive row. Empty fields get defaults, such as D4 from D3, but
    // BNKPL is replaced even when filled if KVIT is "V".
    const auto changesFor = [&](dbf::Table& d, qint64 id) {
        tables::FieldChanges changes{{QStringLiteral("ID"), QString::number(id)}};
        if (d.field("SNDS").isBlank())
            changes.append({QStringLiteral("SNDS"), 0});
        if (d.field("D4").isBlank())
            changes.append({QStringLiteral("D4"), d.field("D3").asDate()});
        if (text(d, "KVIT") == u"V")
            changes.append({QStringLiteral("BNKPL"), QStringLiteral("КАССА")});
        if (text(d, "FPROG").isEmpty())
            changes.append({QStringLiteral("FPROG"), QStringLiteral("1")});
        if (st.dorn_mode && text(d, "FIOZ").isEmpty())
            changes.append({QStringLiteral("FIOZ"), text(d, "ZFO")});
        return changes;
    };
    // The selection is stored first so that begin() and end() belong to the same list; two calls
    // of chosen() would give iterators of different lists.
    const std::vector<qint64> recs = [&] {
        const QList<qint64> c = chosen();
        return std::vector<qint64>(c.begin(), c.end());
    }();
    try {
        out.archived = transferToArchives(st.db_path, docs, recs,
                                          tables::archiveTemplate(tables::ArchiveKind::Payments), archiveOf, changesFor);
    } catch (const Refusal& refusal) {
        r.dialogs.message(refusal.message, ui::MessageKind::Warning);
        return out;
    }
    r.dialogs.message(QStringLiteral("В архив передано %1 документов").arg(out.archived));
    return out;
}

} // namespace statements
