// Limit consumption and the investment-limit check. Tables are read once each with a raw scan; only the limit
// rows a booking changes are opened as cursors, to be locked.
#include "contracts/limits.h"

#include "contracts/document_amounts.h"
#include "platform/dbf/transaction.h"
#include "platform/dbf/scan.h"
#include "platform/text/numbers.h"
#include "tables/budget_columns.h"
#include "ui/dialogs.h"
#include "ui/working_state.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace contracts {

namespace {

// Charges bookings to the limits whose masks they match, and works out what is left under an
// investment limit. For a booking, LimitConsumption::find selects the limit rows, and lock, apply
// and post must then follow in that order within a transaction, as inlim does. For a request,
// investmentLimit finds its main article through the links and adds up the budget rows of the
// articles under it, changing no table. inlimin copies that result into the shared working state
// and can show the message.
const QString kLimitTable = QStringLiteral("limit");
const QString kMaskTable = QStringLiteral("limst");
const QString kInvestmentTable = QStringLiteral("limin");
const QString kCrLf = QStringLiteral("\r\n");

bool maskMatches(const QString& mask, const QString& value)
{
    const QString m = mask.trimmed();
    return m.isEmpty() || value.startsWith(m);
}

// Text as the engine compares it: trailing blanks do not count.
QString key(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    return s.left(n);
}

// A link column holding the document's value, or "=" for any.
bool linkMatches(const QString& link, const QString& value)
{
    // Only the document's value loses its trailing blanks here; the link is compared as read.
    return link == u"=" || link == key(value);
}

using amounts::money;

// The first four fields are matched against a request, the last four name the main article it
// belongs to. investmentLimit fills them by position, so their order must stay in step with its
// list of column names.
struct InvestmentLink {
    QString s1, z1, p1, v1, s2, z2, p2, v2;
};

} // namespace

// All four masks must accept the booking; a row with four blank masks therefore accepts every
// booking.
bool masksMatch(const LimitKeys& masks, const LimitKeys& booking)
{
    return maskMatches(masks.article, booking.article) && maskMatches(masks.zfo, booking.zfo)
        && maskMatches(masks.proekt, booking.proekt) && maskMatches(masks.viddt, booking.viddt);
}

// The object owns its open cursors through unique pointers, so it can be moved but not copied.
// steps_ holds indexes into rows_, not pointers, and stays valid after a move.
LimitConsumption::LimitConsumption(LimitConsumption&&) noexcept = default;
LimitConsumption& LimitConsumption::operator=(LimitConsumption&&) noexcept = default;
LimitConsumption::~LimitConsumption() = default;

// Joins the mask rows to the limit rows by IDL in memory and opens a cursor only for the limits
// that matched. An empty result means that no limit applies to the booking.
LimitConsumption LimitConsumption::find(const QString& dbPath, const LimitKeys& booking)
{
    QHash<qint64, qint64> firstRowOfLimit;   // IDL -> record of its first row
    {
        const dbf::Scan limits(dbPath, kLimitTable);
        const int idl = limits.fieldIndex(u"IDL");
        limits.forEach([&](const dbf::RecordView& r) {
            // Only the first row of each IDL is kept, so a later row with the same number is never
            // charged. Rounding turns the stored number into an exact integer key.
            if (const auto n = r.number(idl); n && !firstRowOfLimit.contains(qint64(std::llround(*n))))
                firstRowOfLimit.insert(qint64(std::llround(*n)), r.recNo());
        });
    }
    LimitConsumption c;
    c.dbPath_ = dbPath;
    std::vector<qint64> recs;   // the limit record behind each steps_ entry's cursor
    const dbf::Scan masks(dbPath, kMaskTable);
    const int idl = masks.fieldIndex(u"IDL"), tpb = masks.fieldIndex(u"TPB"), zfo = masks.fieldIndex(u"ZFO"),
              proekt = masks.fieldIndex(u"PROEKT"), viddt = masks.fieldIndex(u"VIDDT");
    masks.forEach([&](const dbf::RecordView& r) {
        const LimitKeys m{r.string(tpb), r.string(zfo), r.string(proekt), r.string(viddt)};
        const auto n = r.number(idl);
        if (!n || !masksMatch(m, booking))
            return;
        // Mask rows whose limit has no row in the limit table are skipped.
        const auto limit = firstRowOfLimit.constFind(qint64(std::llround(*n)));
        if (limit == firstRowOfLimit.constEnd())
            return;
        const auto seen = std::find(recs.begin(), recs.end(), *limit);
        // When the record is new, `seen` is the end of the list and the difference is the index it
        // is about to get, so this must come before the push_back below. Matches on records 5, 8,
        // 5 give recs {5, 8} and steps_ {0, 1, 0}: two cursors, three charges.
        c.steps_.push_back(size_t(seen - recs.begin()));
        if (seen == recs.end())
            recs.push_back(*limit);
    });
    for (qint64 rec : recs) {
        // Each row has a table cursor of its own, so that all of them can be in edit at the same
        // time.
        auto t = std::make_unique<dbf::Table>(dbf::Table::open(dbPath, kLimitTable));
        t->go(rec);
        c.rows_.push_back(std::move(t));
    }
    return c;
}

// Puts every matched row into edit; apply writes to these rows and needs this done first.
void LimitConsumption::lock()
{
    for (const auto& row : rows_)
        row->edit();
}

void LimitConsumption::post()
{
    for (const auto& row : rows_)
        row->post();
}

// Adds `amount` once for each matching mask row, so a limit reached through two of them is charged
// twice. Spending has to come in as a negative: a remainder of 100 with -150 becomes -50 and gives
// a warning. A remainder of exactly 0 gives none, and a warning does not stop the booking.
QStringList LimitConsumption::apply(double amount)
{
    QStringList warnings;
    for (size_t step : steps_) {
        dbf::Table& row = *rows_[step];
        const double remainder = row.field("STEK").asDouble() + amount;
        row.field("STEK").set(remainder);
        if (remainder < 0)
            warnings << limitExceededText(row.field("NML").asString(), remainder);
    }
    return warnings;
}

// The remainder arrives negative and is shown without its sign: -50 reads as exceeded by 50.00.
QString limitExceededText(const QString& name, double remainder)
{
    return QStringLiteral("Внимание ! ЛИМИТ ") + name + kCrLf + QStringLiteral("Превышен на сумму ")
        + text::formatNumber(std::fabs(remainder), u"#.00");
}

void inlim(const QString& dbPath, ui::Dialogs& dialogs, const LimitKeys& booking, double amount)
{
    LimitConsumption limits = LimitConsumption::find(dbPath, booking);
    // Without a matching limit no transaction is opened.
    if (limits.isEmpty())
        return;
    dbf::Transaction tx;
    // The rows are locked before apply reads their remainders, so another user's booking cannot
    // slip in between the reading and the writing.
    limits.lock();
    const QStringList warnings = limits.apply(amount);
    limits.post();
    tx.commit();
    // The warnings are copied into the callback because the local list ends with this call;
    // `dialogs` is held by reference and must still exist when the callback runs.
    dbf::Transaction::whenDone([&dialogs, warnings] {
        for (const QString& w : warnings)
            dialogs.message(w, ui::MessageKind::Warning);
    });
}

// Goes from the request's article to its main article, then to all articles linked to that main
// one, and sums their budget rows. If no link fits, the result comes back with `found` false and
// no message is built.
InvestmentLimit investmentLimit(const QString& dbPath, const QString& table, const LimitKeys& request,
                                int budgetScale)
{
    std::vector<InvestmentLink> links;
    {
        const dbf::Scan limin(dbPath, kInvestmentTable);
        int f[8];
        const char* names[8] = {"S1", "Z1", "P1", "V1", "S2", "Z2", "P2", "V2"};
        for (int i = 0; i < 8; ++i)
            f[i] = limin.fieldIndex(QString::fromLatin1(names[i]));
        limin.forEach([&](const dbf::RecordView& r) {
            links.push_back({r.string(f[0]), r.string(f[1]), r.string(f[2]), r.string(f[3]), r.string(f[4]),
                             r.string(f[5]), r.string(f[6]), r.string(f[7])});
        });
        // The check reads the links in the order of the main article.
        std::stable_sort(links.begin(), links.end(),
                         [](const InvestmentLink& a, const InvestmentLink& b) { return a.s2 < b.s2; });
    }
    // Leaves the article out, so the same test serves both to find the request's own link and to
    // gather the other articles under the main one.
    const auto forRequest = [&](const InvestmentLink& k) {
        return linkMatches(k.z1, request.zfo) && linkMatches(k.p1, request.proekt)
            && linkMatches(k.v1, request.viddt);
    };
    // If several links fit, the lowest main article wins, and among equal ones the first in table
    // order, thanks to the stable sort above.
    const auto first = std::find_if(links.begin(), links.end(), [&](const InvestmentLink& k) {
        return k.s1 == key(request.article) && forRequest(k);
    });
    InvestmentLimit result;
    if (first == links.end())
        return result;
    result.found = true;
    const InvestmentLink main = *first;
    const QString slash = QStringLiteral("/");
    result.message = QStringLiteral("Заявка по инвестиционной статье ") + request.article + slash + request.zfo
        + slash + request.proekt + slash + request.viddt + QStringLiteral(" :") + kCrLf + kCrLf
        + QStringLiteral("Лимит по осн.инвест.статье ") + main.s2 + slash + main.z2 + slash + main.p2 + slash
        + main.v2 + QStringLiteral(" включает значения статей ");

    // Links A to M, B to M and C to N with a request for A give A and B here. The pointers refer
    // into `links`, which must not change from this point on.
    std::vector<const InvestmentLink*> covered;
    for (const InvestmentLink& k : links)
        if (k.s2 == main.s2 && forRequest(k))
            covered.push_back(&k);
    // Plan and prepared amounts of the first budget row of each covered article with the request's ЦФО,
    // project and kind of activity.
    struct Amounts {
        double plan = 0, prepared = 0;
    };
    QHash<QString, Amounts> rows;
    {
        QSet<QString> wanted;
        for (const InvestmentLink* k : covered)
            wanted.insert(k->s1);
        const dbf::Scan budget(dbPath, table);
        const int tpb = budget.fieldIndex(u"TPB"), zfo = budget.fieldIndex(u"ZFO"),
                  proekt = budget.fieldIndex(u"PROEKT"), viddt = budget.fieldIndex(u"VIDDT");
        std::vector<int> plan, prepared;
        for (const char* n : tables::yearPlanColumns)
            plan.push_back(budget.fieldIndex(QString::fromLatin1(n)));
        for (const char* n : tables::yearPreparedColumns)
            prepared.push_back(budget.fieldIndex(QString::fromLatin1(n)));
        // Adds up the year's columns of one budget row; a blank column counts as 0.
        const auto sum = [](const dbf::RecordView& r, const std::vector<int>& fields) {
            double s = 0;
            for (int f : fields)
                s += r.number(f).value_or(0);
            return s;
        };
        budget.forEach([&](const dbf::RecordView& r) {
            const QString article = r.string(tpb);
            // The budget row must equal the request in all three keys; neither prefixes nor "="
            // apply here. Once an article has its row, later rows for it are passed over.
            if (!wanted.contains(article) || rows.contains(article) || r.string(zfo) != key(request.zfo)
                || r.string(proekt) != key(request.proekt) || r.string(viddt) != key(request.viddt))
                return;
            // Only the plan is multiplied by the scale, the prepared amount is taken as stored.
            // With a scale of 1000, a plan of 120 and prepared 45000 become 120000 and 45000,
            // leaving 75000.
            rows.insert(article, {sum(r, plan) * budgetScale, sum(r, prepared)});
        });
    }
    for (const InvestmentLink* k : covered) {
        const auto row = rows.constFind(k->s1);
        // An article without a budget row is named in the message and adds nothing to the totals.
        if (row == rows.constEnd()) {
            result.message += kCrLf + k->s1 + QStringLiteral(" не найдена в бюджете");
            continue;
        }
        result.plan += row->plan;
        result.prepared += row->prepared;
        result.message += kCrLf + k->s1 + QStringLiteral(" План ") + money(row->plan) + u'\t'
            + QStringLiteral(" Подг. ") + money(row->prepared);
    }
    result.message += kCrLf + kCrLf + QStringLiteral("Итого, руб.: План ") + money(result.plan)
        + QStringLiteral(" Подг. ") + money(result.prepared) + kCrLf + kCrLf + QStringLiteral("ОСТАТОК ")
        + money(result.plan - result.prepared);
    return result;
}

void inlimin(ui::WorkingState& state, ui::Dialogs& dialogs, bool show, const QString& table,
             const LimitKeys& request)
{
    // Cleared before the calculation, so that if reading a table throws, the state does not keep
    // the figures of an earlier request.
    state.inv_limit_found = false;
    state.inv_limit_plan = 0;
    state.inv_limit_prepared = 0;
    const InvestmentLimit found = investmentLimit(state.db_path, table, request, state.budget_scale);
    state.inv_limit_found = found.found;
    state.inv_limit_plan = found.plan;
    state.inv_limit_prepared = found.prepared;
    // `show` decides only about the message; the state is filled either way.
    if (found.found && show)
        dialogs.message(found.message);
}

} // namespace contracts
