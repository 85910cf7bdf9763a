// Reconciliation of expenses: automatic and manual reconciliation, expenses recorded from statement lines and
// the replacement of a reconciled document's article.
#include "statements/reconciliation.h"

#include "platform/dbf/field_text.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/sql/filter.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "tables/names.h"
#include "tables/record_move.h"
#include "ui/dialogs.h"
#include "ui/working_state.h"

#include <QSet>
#include <cmath>

namespace statements {

namespace {

const QString kReconciliationDoc = QStringLiteral("doc");
const QString kHeadMark = QStringLiteral("-C"); // Latin: the head of a consolidated payment

// Carries a refusal out of any depth of an operation to `guarded`, which alone catches it here.
// The helpers that refuse must therefore be called only from inside a guarded operation.
struct ReconciliationRefusal {
    QString message;
};

[[noreturn]] void refuseReconciliation(const QString& message)
{
    throw ReconciliationRefusal{message};
}

// The operation as one transaction: written whole when it returns true, not at all when it returns false or is
// refused (the refusal is shown then).
bool guarded(const Reconciler& r, const std::function<bool()>& operation)
{
    // The transaction is local to the try block, so it is already undone when the handler shows
    // the message, and no changes are pending while the clerk reads it. Other exceptions are not
    // turned into messages and reach the caller.
    try {
        dbf::Transaction tx;
        // A plain false shows no message of its own: it stands for a posting that was refused or a
        // question answered No.
        if (!operation())
            return false;
        tx.commit();
        return true;
    } catch (const ReconciliationRefusal& refusal) {
        r.dialogs.message(refusal.message, ui::MessageKind::Warning);
        return false;
    }
}

// A statement amount of the line (DEB), refused when it is no number.
double lineAmount(dbf::Table& line, const char* field = "DEB")
{
    const QString value = dbf::fieldText(line, field);
    // An empty amount counts as 0 and is not refused; only text that does not parse is.
    if (value.isEmpty())
        return 0;
    const auto v = text::parseNumber(value);
    if (!v)
        refuseReconciliation(QStringLiteral("Строка выписки № %1 от %2: сумма '%3' не является числом")
                                 .arg(dbf::fieldText(line, "NUM"), dbf::fieldText(line, "DATA"), value));
    return *v;
}

QDate paymentDate(dbf::Table& line)
{
    const auto date = lineDate(dbf::fieldText(line, "DATA"));
    if (!date)
        refuseReconciliation(QStringLiteral("Строка выписки № %1: дата '%2' не является датой")
                                 .arg(dbf::fieldText(line, "NUM"), dbf::fieldText(line, "DATA")));
    return *date;
}

BookedAmount booked(dbf::Table& doc)
{
    // bookedAmount gives nothing when the document's rate is missing. Refusing here keeps such a
    // document from being posted with a made-up rate.
    const auto a = bookedAmount(documentAmounts(doc));
    if (!a)
        refuseReconciliation(QStringLiteral("У документа № %1 (заявка %2) не указан курс заявки. Операция отменяется")
                                 .arg(dbf::fieldText(doc, "NP"), dbf::fieldText(doc, "N")));
    return *a;
}

bool lineMatches(dbf::Table& doc, const QString& num, double deb, bool lastThree)
{
    // The amounts are compared as kopecks, not as raw doubles, and both conditions must hold: an
    // equal number with another amount is no match.
    return numbersMatch(dbf::fieldText(doc, "NP"), num, lastThree) && sameKopecks(doc.field("SUM").asDouble(), deb);
}

// Books the payment of the locked document by the locked line (a consolidated head is not booked) and stamps the
// document; false when the posting was refused, with both left as they were.
bool bookAndStamp(const Reconciler& r, dbf::Table& doc, dbf::Table& line, bool manual, const QString& np = {})
{
    // The date is read before anything is posted or set, because it chooses the quarter table and
    // is stored as D3. A line with an unreadable date is refused at this point.
    const QDate date = paymentDate(line);
    // A head document skips the posting but is still stamped below, so it counts as reconciled
    // without adding an amount to the budget.
    if (!dbf::fieldText(doc, "N").contains(kHeadMark)) {
        // Only the manual way derives the month number from the payment date; the automatic way
        // passes 6, as recordExpense and replaceArticle do.
        const int month = manual ? 3 + quarterOfMonth(date.month())->month : 6;
        const BookedAmount a = booked(doc);
        if (!r.post(
                documentPosting(doc, month, expenseQuarterTable(date), budget::PostingKind::Paid, a.amount, a.rate)))
            return false;
    }
    const QString account = dbf::fieldText(line, "ACCOR");
    // The fields are set only after the posting succeeded, which is why a refusal leaves them
    // untouched. The document must already be locked by the caller. The line is not changed here:
    // the caller removes or reduces it.
    doc.field("KL").set(manual ? manualMark(account, text::now()) : automaticMark(account, text::now()));
    doc.field("D3").set(date);
    // `np` is filled only by the manual way in `vayn_mode`, where the numbers need not agree; the
    // document then takes over the line's number.
    if (!np.isEmpty())
        doc.field("NP").set(np);
    doc.post();
    return true;
}

// A copy of the values by which a pool line is first compared, so that each document can be tried
// against all lines without reading the pool again.
struct LineSnapshot {
    qint64 rec = 0;
    QString num;
    double deb = 0;
};

QList<LineSnapshot> expenseLines(const QString& db)
{
    dbf::Table pool = dbf::Table::open(db, tables::operationsPoolName);
    sql::setFilter(pool, kExpenseLines);
    QList<LineSnapshot> lines;
    for (pool.first(); !pool.eof(); pool.next())
        if (const auto deb = text::parseNumber(dbf::fieldText(pool, "DEB")))
            lines.append({pool.recNo(), dbf::fieldText(pool, "NUM"), *deb});
    return lines;
}

} // namespace

QString AutoOutcome::summary() const
{
    return QStringLiteral("ПРОВЕРЕНО %1 ЗАЯВОК. СКВИТОВАНО %2").arg(walked).arg(reconciled);
}

AutoOutcome reconcileAutomatically(const Reconciler& r, bool lastThree)
{
    AutoOutcome out;
    const QString& db = r.st.db_path;
    dbf::Table docs = dbf::Table::open(db, kReconciliationDoc);
    sql::setFilter(docs, kReconciledDocuments);
    // The record numbers are collected first and the filter is then cleared, so the stamps written
    // during the run cannot disturb the walk over the documents.
    QList<qint64> docRecs;
    for (docs.first(); !docs.eof(); docs.next())
        docRecs << docs.recNo();
    docs.clearFilter();
    const QList<LineSnapshot> lines = expenseLines(db);
    dbf::Table pool = dbf::Table::open(db, tables::operationsPoolName);
    // Lines already used, or found gone from the pool, during this run. `lines` itself is not
    // shortened, so without this set a second document with the same number and amount would be
    // tried against a line that no longer exists.
    QSet<qint64> taken;
    // Each document with its line is one transaction: a refusal stops the run and leaves that one as it was,
    // the documents before it reconciled.
    const auto reconcileOne = [&](qint64 rec) {
        return guarded(r, [&] {
            bool locked = false;
            // The first line that agrees and can be locked is taken, in pool order. The comparison
            // with the snapshot needs no lock, so a document without a candidate line is never
            // locked.
            for (const LineSnapshot& l : lines) {
                if (taken.contains(l.rec) || !lineMatches(docs, l.num, l.deb, lastThree))
                    continue;
                if (!locked) {
                    if (!lockLive(docs, rec) || !dbf::fieldText(docs, "KL").isEmpty())
                        break; // stamped or gone meanwhile: another copy reconciled it
                    locked = true;
                    if (!lineMatches(docs, l.num, l.deb, lastThree))
                        continue; // changed meanwhile: the lines are looked through with what it holds now
                }
                if (!lockLive(pool, l.rec)) {
                    taken << l.rec;
                    continue;
                }
                // The snapshot may be out of date, so the locked line is compared once more with
                // its current values. If it no longer agrees it is let go but not added to
                // `taken`, because it may suit a later document.
                if (!lineMatches(docs, dbf::fieldText(pool, "NUM"), lineAmount(pool), lastThree)) {
                    pool.cancel();
                    continue;
                }
                // A refused posting returns false, which undoes this pair's transaction and makes
                // the outer loop stop the run.
                if (!bookAndStamp(r, docs, pool, false))
                    return false;
                // The line is deleted in the same transaction that stamps the document, so the
                // payment cannot be used twice or lost halfway.
                pool.remove();
                taken << l.rec;
                ++out.reconciled;
                break;
            }
            // Reached after success as well as when no line was found or the document was stamped
            // elsewhere. A reconciled document has been stored by then, so this only drops an edit
            // left open. Returning true lets the run go on to the next document.
            docs.cancel();
            return true;
        });
    };
    for (const qint64 rec : docRecs) {
        // Counted before the skip below, so `walked` includes documents that were deleted or
        // stamped elsewhere after the list was made.
        ++out.walked;
        docs.go(rec);
        if (docs.isDeleted() || !dbf::fieldText(docs, "KL").isEmpty())
            continue;
        if (!reconcileOne(rec)) {
            out.stopped = true;
            break;
        }
    }
    return out;
}

bool reconcileManually(const Reconciler& r, qint64 docRec, qint64 lineRec, bool lastThree)
{
    return guarded(r, [&] {
        const QString& db = r.st.db_path;
        dbf::Table doc = dbf::Table::open(db, kReconciliationDoc);
        dbf::Table line = dbf::Table::open(db, tables::operationsPoolName);
        // These first checks and the question to the clerk come before lockLive, so neither record
        // is kept locked while the clerk decides.
        doc.go(docRec);
        line.go(lineRec);
        if (doc.isDeleted() || line.isDeleted())
            refuseReconciliation(
                QStringLiteral("Документ или строка выписки обработаны другим пользователем. Обновите списки"));
        if (!dbf::fieldText(doc, "KL").isEmpty())
            refuseReconciliation(QStringLiteral("Сквитовать нельзя - документ уже сквитован"));
        const double sum = doc.field("SUM").asDouble();
        const double deb = lineAmount(line);
        const QString num = dbf::fieldText(line, "NUM");
        const QString np = dbf::fieldText(doc, "NP");
        // Outside `vayn_mode` number and amount must agree exactly. In `vayn_mode` the clerk
        // confirms the pair instead, and the line may be larger than the document.
        if (!r.st.vayn_mode) {
            if (!lastThree && !(numbersMatch(np, num, false) && sameKopecks(sum, deb)))
                refuseReconciliation(QStringLiteral("Сквитовать нельзя - не совпадает номер или сумма "));
            // Both numbers are cut to their ends here: a line number "45123" is compared as "123".
            // The amounts must still agree in full.
            if (lastThree && !(numbersMatch(lastThreeOf(np), num.right(3), false) && sameKopecks(sum, deb)))
                refuseReconciliation(QStringLiteral("Сквитовать нельзя - не совпадает номер ") + lastThreeOf(np) +
                                     QStringLiteral(" или сумма "));
        } else {
            const QString question =
                QStringLiteral("Квитуем?\n№ п.п. %1 дата выписки %2 сумма %3\nзаявка %4 дата п.п. %5 "
                               "сумма %6")
                    .arg(num, dbf::fieldText(line, "DATA"), dbf::fieldText(line, "DEB"), np,
                         text::formatDate(doc.field("D4").asDate(), u"yy-mm-dd"), text::formatGeneral(sum));
            if (!r.dialogs.confirm(question))
                return false;
            // The difference is turned into whole kopecks before its sign is tested, so rounding
            // noise in the doubles cannot refuse an equal pair. A line of 100.00 against a
            // document of 100.01 gives -1 and is refused.
            if (std::llround(text::roundHalfAway(deb - sum, 2) * 100) < 0)
                refuseReconciliation(QStringLiteral("Сквитовать нельзя - сумма заявки больше суммы п.п. в выписке"));
        }
        // Locked and read again: what another copy did meanwhile counts.
        if (!lockLive(doc, docRec) || !lockLive(line, lineRec))
            refuseReconciliation(
                QStringLiteral("Документ или строка выписки обработаны другим пользователем. Обновите списки"));
        if (!dbf::fieldText(doc, "KL").isEmpty())
            refuseReconciliation(QStringLiteral("Сквитовать нельзя - документ уже сквитован"));
        const double debNow = lineAmount(line);
        // The clerk agreed to the amounts read before the locks. If either has changed, the
        // operation is refused, because `rest` below is still worked out from those earlier
        // values.
        if (!sameKopecks(debNow, deb) || doc.field("SUM").asDouble() != sum)
            refuseReconciliation(
                QStringLiteral("Документ или строка выписки изменены другим пользователем. Повторите операцию"));
        if (!bookAndStamp(r, doc, line, true, r.st.vayn_mode ? num : QString()))
            return false;
        // The amounts were required to agree, so the line is used up completely and nothing
        // remains to be kept.
        if (!r.st.vayn_mode) {
            line.remove();
            return true;
        }
        const QString cor = dbf::fieldText(line, "COR");
        // COR adds up what documents have already taken from this line. A COR that does not read
        // counts as 0, so the sum then starts afresh.
        const double corBefore = cor.isEmpty() ? 0 : text::parseNumber(cor).value_or(0);
        // For DEB 1000 and a document of 300, COR becomes 300 and DEB "700.00", and the line stays
        // in the pool. A later document of 700 leaves a rest of 0 and removes the line.
        const double rest = text::roundHalfAway(deb - sum, 2);
        if (std::fabs(rest) < 0.01) {
            line.remove();
            return true;
        }
        line.field("COR").set(text::formatGeneral(text::roundHalfAway(corBefore + sum, 2)));
        line.field("DEB").set(text::formatNumber(rest, u"0.00"));
        line.post();
        return true;
    });
}

bool recordExpense(const Reconciler& r, qint64 lineRec, const ExpenseDocument& d)
{
    return guarded(r, [&] {
        const QString& db = r.st.db_path;
        dbf::Table line = dbf::Table::open(db, tables::operationsPoolName);
        line.go(lineRec);
        if (line.isDeleted())
            refuseReconciliation(QStringLiteral("Строка выписки уже обработана другим пользователем"));
        // The expense takes its date and amount from the statement line; the clerk's choices in
        // `d` supply the article, the rate and the dimensions.
        const QDate date = paymentDate(line);
        const double sum = lineAmount(line);
        const auto rate = text::parseNumber(d.rate);
        if (!rate)
            refuseReconciliation(QStringLiteral("Курс '%1' не является числом").arg(d.rate));
        const bool central = r.st.dorn_mode;
        // Outside the central mode the three dimensions are passed empty whatever `d` holds, in
        // step with the fields written to the document below.
        const budget::Posting posting{.month = 6,
                                      .table = expenseQuarterTable(date),
                                      .offset = 0,
                                      .funds = d.funds,
                                      .bills = d.billMark ? 1 : 0,
                                      .article = d.article,
                                      .zfo = central ? d.zfo : QString(),
                                      .proekt = central ? d.proekt : QString(),
                                      .viddt = central ? d.viddt : QString(),
                                      .businessUnit = d.vayn,
                                      .contract = {},
                                      .stage = {},
                                      .kind = budget::PostingKind::Both,
                                      .interactive = false,
                                      .amount = sum,
                                      .rate = *rate};
        if (!r.post(posting))
            return false;

        // The payee given in `d` replaces the line's one as a whole; the two are not mixed field
        // by field. The values are positional, so their order has to follow the declaration of
        // Payee.
        const Payee payee = d.payee.value_or(Payee{dbf::fieldText(line, "PBIC"), dbf::fieldText(line, "PKS"),
                                                   dbf::fieldText(line, "PBN"), dbf::fieldText(line, "INNPOL"),
                                                   dbf::fieldText(line, "PAC"), dbf::fieldText(line, "POL")});
        // These values override what the move would carry over from the pool line. The "!" in R1
        // matters later: FIOKV is filled here too, and articleReplaceable accepts a document with
        // a filled FIOKV only when it has that mark.
        tables::FieldChanges changes = {
            {QStringLiteral("KVIT"), d.bills ? QStringLiteral("V") : QStringLiteral("S")},
            {QStringLiteral("KL"), recordedMark(text::now())},
            {QStringLiteral("ACCPL"), dbf::fieldText(line, "ACCOR")},
            {QStringLiteral("NP"), dbf::fieldText(line, "NUM")},
            {QStringLiteral("SUM"), sum},
            {QStringLiteral("SUMZ"), sum},
            {QStringLiteral("KV"), d.quarter.toInt()},
            {QStringLiteral("NBAL"), d.article},
            {QStringLiteral("NMBAL"), d.articleName},
            {QStringLiteral("VALZ"), d.currency},
            {QStringLiteral("VAL"), d.currency},
            {QStringLiteral("BNKPL"), dbf::fieldText(line, "NAZN")},
            {QStringLiteral("GROUND"), dbf::fieldText(line, "OSN")},
            {QStringLiteral("OSN"), dbf::fieldText(line, "OSN")},
            {QStringLiteral("FIOKV"), r.st.user_fio},
            {QStringLiteral("R1"), QStringLiteral("!")},
            {QStringLiteral("N"), QStringLiteral("НЕТ")},
            {QStringLiteral("TBUD"), d.funds},
            {QStringLiteral("KURSZ"), d.rate.trimmed()},
            {QStringLiteral("KURSO"), d.rate.trimmed()},
            {QStringLiteral("DEP"), d.dep},
            {QStringLiteral("VAYN"), d.vayn},
            {QStringLiteral("INNPOL"), payee.inn},
            {QStringLiteral("NMPOL"), payee.name},
            {QStringLiteral("ACCPOL"), payee.account},
            {QStringLiteral("BNKPOL"), payee.bank},
            {QStringLiteral("KABP"), payee.corrAccount},
            {QStringLiteral("BICBPOL"), payee.bic},
            // Fields the pool shares by name with doc but which mean something else there.
            {QStringLiteral("NMPL"), QVariant()},
            {QStringLiteral("R2"), QVariant()},
            {QStringLiteral("R3"), QVariant()},
        };
        // No separate dates exist for such a document, so all five get the payment date. D3 is the
        // one replaceArticle later uses to find the quarter table.
        for (const char* field : {"D1", "D2", "D3", "D4", "D5"})
            changes.append({QString::fromLatin1(field), date});
        if (!d.fioz.isEmpty())
            changes.append({QStringLiteral("FIOZ"), d.fioz});
        if (central) {
            changes.append({QStringLiteral("ZFO"), d.zfo});
            changes.append({QStringLiteral("PROEKT"), d.proekt});
            changes.append({QStringLiteral("VIDDT"), d.viddt});
            // A blank or non-numeric `tipp` converts to 0 and is stored as 0, not as null.
            changes.append({QStringLiteral("TIPP"), d.tipp.trimmed().toInt()});
        }
        dbf::Table doc = dbf::Table::open(db, kReconciliationDoc);
        line.go(lineRec);
        // The posting has been made by now, but in the same transaction. If another copy moved the
        // line first, the refusal takes the posting back, so no amount stays booked without its
        // document.
        if (tables::moveRecord(line, doc, changes) == tables::MoveOutcome::AlreadyMoved)
            refuseReconciliation(QStringLiteral("Строка выписки уже обработана другим пользователем"));
        return true;
    });
}

bool articleReplaceable(dbf::Table& doc)
{
    // The document must be reconciled (KL filled), must not have "1" in Z, and must either be
    // recorded from a statement line (R1 is "!") or have an empty FIOKV.
    return !dbf::fieldText(doc, "KL").isEmpty() && dbf::fieldText(doc, "Z") != u"1" &&
           (dbf::fieldText(doc, "R1") == u"!" || dbf::fieldText(doc, "FIOKV").isEmpty());
}

bool replaceArticle(const Reconciler& r, qint64 docRec, const ArticleChoice& c)
{
    return guarded(r, [&] {
        dbf::Table doc = dbf::Table::open(r.st.db_path, kReconciliationDoc);
        // The document is locked first and tested afterwards, so the decision rests on its current
        // state and not on what the window showed.
        if (!lockLive(doc, docRec) || !articleReplaceable(doc))
            refuseReconciliation(QStringLiteral("Документ изменен другим пользователем. Статья не заменена"));
        const QDate paid = doc.field("D3").asDate();
        if (!paid.isValid())
            refuseReconciliation(
                QStringLiteral("Ошибка - в сквитованном документе нет даты ОПЛАТЫ. Операция отменяется"));
        // Both postings use the table of the payment date, so the replacement moves the amount
        // within one quarter, whatever today's date is.
        const QString table = expenseQuarterTable(paid);
        const double sum = doc.field("SUM").asDouble();
        const auto rate = text::parseNumber(dbf::fieldText(doc, "KURSO"));
        if (!rate)
            refuseReconciliation(QStringLiteral("Курс '%1' не является числом").arg(dbf::fieldText(doc, "KURSO")));
        // documentPosting takes the article and dimensions from `doc`, so this must run before
        // they are overwritten. A document of 500 gives -500 to the old article here and +500 to
        // the new one below, at the same rate.
        if (!r.post(documentPosting(doc, 6, table, budget::PostingKind::Both, -sum, *rate)))
            return false;
        doc.field("NBAL").set(c.article);
        doc.field("NMBAL").set(c.articleName);
        doc.field("TBUD").set(c.funds);
        doc.field("DEP").set(c.dept);
        doc.field("VAYN").set(c.org);
        // The dimensions must be in place before the second posting, which reads them from the
        // document to find its row.
        if (r.st.dorn_mode) {
            doc.field("ZFO").set(c.zfo);
            doc.field("PROEKT").set(c.proekt);
            doc.field("VIDDT").set(c.viddt);
            doc.field("TIPP").set(c.tipp.trimmed().toInt());
        }
        doc.field("KVIT").set(c.bills ? QStringLiteral("V") : QStringLiteral("S"));
        if (!r.post(documentPosting(doc, 6, table, budget::PostingKind::Both, sum, *rate)))
            return false; // the transaction takes the first posting back: the document keeps its article
        // The document is stored only after both postings went through, so its article and the
        // budget rows change together.
        doc.post();
        return true;
    });
}

} // namespace statements
