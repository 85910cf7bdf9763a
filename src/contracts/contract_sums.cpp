// Contract sums from the documents, the checks and recompute texts of a card,
// and the pick into a request.
#include "contracts/contract_sums.h"
#include "contracts/document_amounts.h"

#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/text/clock.h"
#include "platform/text/numbers.h"
#include "tables/archive_names.h"

#include <cmath>

namespace contracts {

namespace {

// Adds up what a contract or stage has used, in its own currency and in roubles, compares the sums
// with the card, and turns a picked contract into the fields of a request. sumk feeds
// recomputeHead and recomputeStage, which return both the new totals and the text to show;
// getrurdStages does the rouble work for getrurd as well. Before a pick, pickRefusal gives the
// reason against it and pickQuestion the confirmation text; pickIntoRequest repeats none of those
// checks, so it relies on its caller for them. The functions only read tables and return values,
// storing nothing themselves.
const QString kCrlf = QStringLiteral("\r\n");

using amounts::documentAmount;
using amounts::money;
using amounts::rateOf;
using amounts::round2;

} // namespace

ContractSums sumk(const QString& folder, qint64 code, qint64 stage)
{
    ContractSums s;
    dbf::Scan scan(folder, QStringLiteral("docot"));
    const int pr = scan.fieldIndex(u"pr"), kdg = scan.fieldIndex(u"kdg"), edg = scan.fieldIndex(u"edg");
    const int kvit = scan.fieldIndex(u"KVIT"), sum = scan.fieldIndex(u"sumval");
    scan.forEach([&](const dbf::RecordView& r) {
        // Rows count only with pr "-" and a filled kdg; without the blank test, a code of 0 would
        // also match rows that have no contract.
        if (r.string(pr).trimmed() != u"-" || r.isBlank(kdg) || r.number(kdg).value_or(0) != double(code))
            return;
        // Stage -1 takes the whole contract. For a given stage a blank edg is no match, not even
        // for stage 0.
        if (stage != -1 && (r.isBlank(edg) || r.number(edg).value_or(0) != double(stage)))
            return;
        const double amount = r.number(sum).value_or(0);
        s.prepared += amount;
        ++s.preparedCount;
        // Paid is a part of prepared, not a separate group: rows of 100, 50 and 25 with KVIT "1"
        // on the first give prepared 175 in 3 documents and paid 100 in 1.
        if (r.string(kvit).trimmed() == u"1") {
            s.paid += amount;
            ++s.paidCount;
        }
    });
    return s;
}

RoubleTotals getrurd(const QString& db, qint64 code, qint64 stage, const QDate& start)
{
    // Key 0 stands for the whole contract, so any stage of 0 or below, such as -1, asks for the
    // total over all stages.
    const int key = stage > 0 ? int(stage) : 0;
    return getrurdStages(db, code, {{key, start}}).value(key);
}

QHash<int, RoubleTotals> getrurdStages(const QString& db, qint64 code, const QHash<int, QDate>& starts)
{
    QHash<int, RoubleTotals> totals;
    if (starts.isEmpty())
        return totals;
    // Each key reads the archives from the month before its start to tomorrow: a suffix of the list of the
    // earliest start, so each archive counts for the keys whose own list holds it.
    const QDate tomorrow = text::today().addDays(1);
    // keysOf tells which keys each archive counts for, while archives keeps every name once, so an
    // archive wanted by several stages is still scanned a single time.
    QHash<QString, QList<int>> keysOf;
    QStringList archives;
    for (auto it = starts.begin(); it != starts.end(); ++it) {
        // Each requested key gets a zero entry at once, so the result holds it even when no
        // document is found.
        totals.insert(it.key(), {});
        for (const QString& name : tables::archiveListNames(
                 tables::archiveList(tables::ArchiveKind::Payments, it.value().addMonths(-1), tomorrow))) {
            // This test must come before the append below, because keysOf[name] creates the entry
            // and the name would then never reach archives.
            if (!keysOf.contains(name))
                archives << name;
            keysOf[name] << it.key();
        }
    }
    // Gives every key a row counts for. With keys 0, 3 and 5, a row of stage 3 counts for 0 and 3,
    // while a row with a blank EDG counts for 0 alone. Rows of other contracts give an empty list.
    const auto keysOfRow = [&](const dbf::RecordView& r, int kdg, int edg, const QList<int>& keys) {
        QList<int> hit;
        if (r.isBlank(kdg) || r.number(kdg).value_or(0) != double(code))
            return hit;
        const double stage = r.isBlank(edg) ? 0 : r.number(edg).value_or(0);
        for (int k : keys)
            if (k == 0 || (!r.isBlank(edg) && stage == double(k)))
                hit << k;
        return hit;
    };
    for (const QString& name : archives) {
        if (!dbf::Table::exists(db, name))
            continue;
        dbf::Scan scan(db, name);
        const int kdg = scan.fieldIndex(u"KDG"), edg = scan.fieldIndex(u"EDG");
        const int sum = scan.fieldIndex(u"SUM"), kurso = scan.fieldIndex(u"KURSO");
        const QList<int>& keys = keysOf[name];
        scan.forEach([&](const dbf::RecordView& r) {
            // Rows that count for no key leave before the rate is read, so a bad rate in another
            // contract's document does not disturb this one.
            const QList<int> hit = keysOfRow(r, kdg, edg, keys);
            if (hit.isEmpty())
                return;
            // Archived documents count what was paid, SUM at the KURSO rate. The amount is rounded
            // before multiplying and the product again, as in documentRow, so both places arrive
            // at the same roubles.
            const double roubles = round2(round2(r.number(sum).value_or(0)) * rateOf(scan.path(), r, kurso));
            for (int k : hit)
                totals[k].archive += roubles;
        });
    }
    const QList<int> allKeys = starts.keys();
    // Current documents are not limited by date, so they count for every matching key whatever its
    // start.
    for (const char* table : {"docz", "doc"}) {
        const bool requests = QByteArray(table) == "docz";
        dbf::Scan scan(db, QString::fromLatin1(table));
        const auto at = [&](const char* f) { return scan.fieldIndex(QString::fromLatin1(f)); };
        const int kdg = at("KDG"), edg = at("EDG"), kvit = at("KVIT"), sumz = at("SUMZ"), sum0 = at("SUM0");
        const int tpopl = at("TPOPL"), n = at("N"), kursz = at("KURSZ");
        scan.forEach([&](const dbf::RecordView& r) {
            const QList<int> hit = keysOfRow(r, kdg, edg, allKeys);
            // In docz a row needs a KVIT mark to count; rows of doc count without one.
            if (hit.isEmpty() || (requests && r.string(kvit).trimmed().isEmpty()))
                return;
            // Unlike the archives, current documents count the requested amount at the KURSZ rate,
            // which is there before any payment is made.
            const double roubles =
                round2(round2(documentAmount(r, sumz, sum0, tpopl, n)) * rateOf(scan.path(), r, kursz));
            for (int k : hit)
                totals[k].documents += roubles;
        });
    }
    return totals;
}

QStringList controlFindings(const HeadSums& head, const QList<StageSums>& stages)
{
    QStringList found;
    // An empty stage list does not end the check: the stage totals stay 0, so every non-zero sum
    // of the head is reported as well.
    if (stages.isEmpty())
        found << QStringLiteral("Договор не содержит этапов");
    HeadSums total;
    for (const StageSums& s : stages) {
        total.plan += s.plan;
        total.prepared += s.prepared;
        total.paid += s.paid;
        total.roubles += s.roubles;
    }
    // Compared in whole kopecks, so 0.0099 stays equal and 0.01 differs whatever
    // the binary fractions.
    const auto differs = [](double a, double b) { return std::llround(std::fabs(a - b) * 10000) >= 100; };
    // The four sums are tested independently, so one call can report several differences; an empty
    // result means the card and its stages agree.
    if (differs(total.plan, head.plan))
        found << QStringLiteral("Сумма планов этапов не равна сумме плана договора");
    if (differs(total.prepared, head.prepared))
        found << QStringLiteral("Сумма подготовленных по этапам не равна сумме "
                                "подготовленных по договору");
    if (differs(total.paid, head.paid))
        found << QStringLiteral("Сумма оплаченных по этапам не равна сумме оплаченных по договору");
    if (differs(total.roubles, head.roubles))
        found << QStringLiteral("Сумма руб.покрытия по этапам не равна сумме руб.покр. по договору");
    return found;
}

bool duplicateInRegister(const QString& db, const QString& table, const QString& number, const QString& inn,
                         qint64 code)
{
    bool found = false;
    dbf::Scan scan(db, table);
    const int ndog = scan.fieldIndex(u"NDOG"), r1 = scan.fieldIndex(u"R1"), et = scan.fieldIndex(u"ET");
    const int cod = scan.fieldIndex(u"COD");
    scan.forEach([&](const dbf::RecordView& r) {
        // A match is another contract's head with the same number and taxpayer number: stages (ET
        // of 1 or more), rows without a code and the contract itself are passed over. Surrounding
        // spaces are ignored, letter case is not.
        found = r.string(ndog).trimmed() == number.trimmed() && r.string(r1).trimmed() == inn.trimmed() &&
                r.number(et).value_or(0) < 1 && !r.isBlank(cod) && r.number(cod).value_or(0) != double(code);
        // found is set anew for each row, so the scan has to end at the first match or the next
        // row would overwrite it.
        return !found;
    });
    return found;
}

namespace {

// Equal within 0.009, compared in tenths of a kopeck so that 0.009 itself is
// equal.
bool within(double a, double b)
{
    // Whole numbers avoid the binary error of 0.009: that difference gives 900 and is equal, while
    // 0.0095 gives 950 and is not.
    return std::llround(std::fabs(a - b) * 100000) <= 900;
}

QString sumsText(const QString& what, const ContractSums& s)
{
    return QStringLiteral("За период с 01.01.05 по ") + what + QStringLiteral(" \r\nПодготовлено ") +
           QString::number(s.preparedCount) + QStringLiteral(" док. на сумму ") + money(s.prepared) + kCrlf +
           QStringLiteral("в т.ч. Оплачено ") + QString::number(s.paidCount) + QStringLiteral(" док. на сумму ") +
           money(s.paid) + kCrlf;
}

} // namespace

Recompute recomputeHead(const ContractSums& sums, double startPrepared, double startPaid, double cardPrepared,
                        double cardPaid)
{
    Recompute r;
    r.text = sumsText(QStringLiteral("договору"), sums);
    // The start stage section and the combined totals appear only when there is a start amount;
    // the sums below are added either way.
    if (startPrepared + startPaid > 0)
        r.text += QStringLiteral("В стартовом этапе ") + kCrlf + QStringLiteral("Подготовлено ") +
                  money(startPrepared) + kCrlf + QStringLiteral("в т.ч. Оплачено ") + money(startPaid) + kCrlf + kCrlf +
                  QStringLiteral("ИТОГО ПОДГОТОВЛЕНО ") + money(sums.prepared + startPrepared) + kCrlf +
                  QStringLiteral("В Т.Ч. ОПЛАЧЕНО ") + money(sums.paid + startPaid);
    // Documents and start stage are added before comparing: 500 from documents and 200 from the
    // start stage must meet 700 on the card.
    r.prepared = sums.prepared + startPrepared;
    r.paid = sums.paid + startPaid;
    // Both sums have to match. The flag also picks the last line of the text, a statement when
    // they agree and a question about changing the card when not.
    r.agrees = within(r.prepared, cardPrepared) && within(r.paid, cardPaid);
    r.text += kCrlf + (r.agrees ? QStringLiteral("ДАННЫЕ СОВПАДАЮТ С КАРТОЧКОЙ ДОГОВОРА")
                                : QStringLiteral("ИЗМЕНЯЕМ СУММЫ В КАРТОЧКЕ ?"));
    return r;
}

Recompute recomputeStage(const ContractSums& sums, bool startStage, double cardPrepared, double cardPaid)
{
    Recompute r;
    r.text = sumsText(QStringLiteral("этапу договора"), sums);
    r.prepared = sums.prepared;
    r.paid = sums.paid;
    // A start stage is not compared with its card: agrees is true whatever the card holds, so the
    // text ends without the question about changing it.
    if (startStage) {
        r.text += kCrlf + QStringLiteral("ЭТАП СТАРТОВЫЙ") + kCrlf + kCrlf;
        r.agrees = true;
        return r;
    }
    r.agrees = within(sums.prepared, cardPrepared) && within(sums.paid, cardPaid);
    r.text += kCrlf + (r.agrees ? QStringLiteral("ДАННЫЕ СОВПАДАЮТ С КАРТОЧКОЙ ЭТАПА ДОГОВОРА")
                                : QStringLiteral("ИЗМЕНЯЕМ СУММЫ В КАРТОЧКЕ ЭТАПА ?"));
    return r;
}

std::optional<QString> pickRefusal(const PickSource& c, const PickRequest& r)
{
    // The checks run in this order and the first failure gives the message; an empty result means
    // the pick is allowed.
    if (!r.entryMode)
        return QStringLiteral("Выбирать договор запрещено (заявка не в статусе НОВАЯ)");
    if (r.currency.trimmed().toUpper() != c.currency.trimmed().toUpper())
        return QStringLiteral("Валюта заявки не совпадает с валютой договора");
    if (c.stage && c.stageStart)
        return QStringLiteral("Начальный ЭТАП договора применять запрещено");
    // A full contract is picked by stage, so the stage must be present and at least 1; a
    // simplified contract passes without one.
    if (!c.simplified && (!c.stage || *c.stage < 1))
        return QStringLiteral("Можно выбирать только ЭТАП");
    return std::nullopt;
}

QString pickQuestion(const PickSource& c)
{
    return QStringLiteral("Выбираем оплату по этому договору ?\r\n Номер договора ") + c.number +
           QStringLiteral("\r\n Этап ") + (c.stage ? QString::number(*c.stage) : QString()) + u' ' + c.stageName +
           QStringLiteral("\r\nВЫ УВЕРЕНЫ?");
}

QString paymentKind(const QString& zr1)
{
    static const char* const kinds[] = {"Аванс", "Оплата", "Доплата", "Возмещ"};
    bool ok = false;
    const int k = zr1.trimmed().toInt(&ok);
    // ok must be tested because toInt returns 0 for text that is no number, which would otherwise
    // read as the first kind. "1" gives "Оплата"; "4" or blank gives an empty string.
    return ok && k >= 0 && k < 4 ? QString::fromUtf8(kinds[k]) : QString();
}

PickResult pickIntoRequest(const PickSource& c, const PickRequest& r, bool centralMode)
{
    PickResult p;
    const QString kind = paymentKind(r.kind);
    if (c.simplified) {
        p.kdg = c.code;
        // The mark by which contractStatement later finds the documents of a simplified contract.
        p.edg = -1;
        p.vdg = QStringLiteral("упрощ.режим");
    } else {
        p.kdg = c.code;
        p.edg = c.stage.value_or(0);
        p.vdg = centralMode ? c.stageNumber : kind + u' ' + c.stageNumber;
    }
    // The payee is filled in only when the request has no taxpayer number yet; name and number are
    // set together so that they stay a pair.
    if (r.innpol.trimmed().isEmpty()) {
        p.nmpol = c.counterparty;
        p.innpol = c.inn;
    }
    p.kkdg = c.number + u' ' + c.date;
    // In central mode the grounds text is not composed and p.osn keeps its initial value.
    if (!centralMode) {
        // The period is added if at least one of its ends is filled; a missing end leaves its side
        // of the dash empty.
        const QString period = c.stageFrom.trimmed().isEmpty() && c.stageTo.trimmed().isEmpty()
                                   ? QString()
                                   : QStringLiteral(" за период ") + c.stageFrom + u'-' + c.stageTo + u' ';
        QString ground = r.osn + u' ' + kind + QStringLiteral(" по дог.") + c.number + QStringLiteral(" от ") + c.date;
        ground += c.dop1.trimmed().isEmpty() ? QStringLiteral(" ") : QStringLiteral(",доп.согл. ") + c.dop1 + u' ';
        ground += QStringLiteral(" за ") + c.works + u' ' + c.stageName + u' ' + c.stageNumber + period;
        if (r.withDocuments)
            ground = (ground + QStringLiteral(", ") + r.zr2).trimmed();
        // The field takes 200 characters. A text of 230 keeps the first 200, and the warning shows
        // both that part and the 30 left over, so the user can shorten it by hand.
        p.osn = ground.left(200);
        if (ground.size() > 200)
            p.overflowWarning = QStringLiteral("Внимание ! Сформированная строка ОСНОВАНИЯ заявки "
                                               "превышает размер 200 символов :\n") +
                                ground.left(200) + QStringLiteral("\n\nНЕ ПОМЕСТИЛОСЬ\n") + ground.mid(200);
    }
    // A ceiling on either the contract or the stage puts one "!" in front; this has to follow the
    // assignment of kkdg above, which would wipe it out.
    if (c.headHasCeiling || c.stageHasCeiling)
        p.kkdg = u'!' + p.kkdg;
    return p;
}

} // namespace contracts
