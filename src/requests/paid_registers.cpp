// Registers of paid documents: rows, regrouping, text files, the layout Tqar1 and the quarter plans.
#include "requests/paid_registers.h"

#include "platform/dbf/scan.h"
#include "platform/report/layout.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "requests/kvartal.h"
#include "requests/report_values.h"

#include <algorithm>

namespace requests {

namespace {

// Marks a total row in its NMPOL field. PaidRow::total() in the header compares against the same
// twelve dashes written out again, so both must change together; otherwise generalRegister would
// sum the totals as if they were payments.
const QString kTotalMark = QStringLiteral("------------");

// Plain "0.00" without grouping, used for the remainders in TPOPL, which are in thousands.
QString paidMoney(double v)
{
    return text::formatNumber(v, u"0.00");
}

} // namespace

PaidDocument paidDocument(const dbf::RecordView& r)
{
    // Fields are looked up by name, and one the table lacks reads as an empty string, a null date
    // or a zero sum, so a leaner work table still gives a document.
    const dbf::Layout& l = r.layout();
    const auto field = [&](const char* f) { return l.indexOf(QString::fromLatin1(f)); };
    const auto text = [&](const char* f) { const int i = field(f); return i < 0 ? QString() : r.string(i); };
    const auto date = [&](const char* f) { const int i = field(f); return i < 0 ? QDate() : r.date(i).value_or(QDate()); };
    PaidDocument d;
    d.nbal = text("NBAL");
    d.nmbal = text("NMBAL");
    d.kv = text("KV");
    d.np = text("NP");
    d.nmpol = text("NMPOL");
    d.innpol = text("INNPOL");
    d.accpl = text("ACCPL");
    d.bnkpl = text("BNKPL");
    d.d3 = date("D3");
    d.d4 = date("D4");
    const int sum = field("SUM");
    const double amount = sum < 0 ? 0 : r.number(sum).value_or(0);
    // A rouble payment may carry no rate: it is paid at 1.
    const double rate = storedNumber(text("KURSO"), QStringLiteral("Курс"),
                                     QStringLiteral("документа ") + text("N") + QStringLiteral(" (п.п. ") + d.np +
                                         QLatin1Char(')'))
                            .value_or(1);
    d.roubles = roubles(amount, rate);
    return d;
}

// Walks the documents once and closes an article whenever the code changes. Documents of one
// article must therefore be adjacent: a code that came back later would get a second total and
// have its plan counted twice in the grand total.
PaidRegister paidRegister(const std::vector<PaidDocument>& docs, const PlanOf& plan,
                          const std::vector<OwnAccount>& accounts)
{
    PaidRegister out;
    std::vector<PaidRow>& rows = out.rows;
    double planTotal = 0, paidTotal = 0, articlePlan = 0, articlePaid = 0;
    const PaidDocument* article = nullptr;
    // Needs `article` to be set. It points into `docs`, which outlives the call, at the first
    // document of the article.
    const auto closeArticle = [&] {
        PaidRow t;
        t.sumz = text::formatNumber(articlePlan, u"#,#.00");
        t.sum0 = round2(articlePaid);
        t.osn = QStringLiteral("ИТОГО");
        t.nbal = article->nmbal;
        t.nmpol = kTotalMark;
        // The plan is in thousands and the payments in roubles, hence the division: a plan of 500
        // with 120,000 roubles paid leaves 380.00. Overspending gives a negative remainder.
        t.tpopl = paidMoney(articlePlan - articlePaid / 1000);
        // The GROUND key puts the total behind the article's payees once generalRegister sorts by
        // it, because the nines compare above an ordinary taxpayer number.
        t.ground = article->nbal + QStringLiteral("_999999999999");
        rows.push_back(t);
    };
    for (const PaidDocument& d : docs) {
        if (!article || d.nbal != article->nbal) {
            if (article)
                closeArticle();
            article = &d;
            // The plan is asked for once per article, with the payment date of its first document;
            // later documents do not change it even if their dates fall in another quarter.
            articlePlan = plan(d.d3, d.nbal);
            articlePaid = 0;
            planTotal += articlePlan;
        }
        PaidRow r;
        r.sum0 = d.roubles;
        r.d2 = text::formatDate(d.d4);
        r.osn = d.nmpol;
        r.n = d.np;
        r.nbal = d.kv + QLatin1Char(':') + d.nbal;
        // Characters 18 to 20 of the payer account, the last three of a 20-digit one, tell apart
        // accounts held in the same bank.
        r.nmpol = d.accpl.mid(17, 3) + QLatin1Char(' ') + d.bnkpl;
        // The key by which generalRegister merges payments: article, taxpayer number and the first
        // 20 characters of the name. An empty number becomes "0", so that the key still starts
        // with a digit after the underscore and sorts before the article total's nines.
        r.ground = d.nbal + QLatin1Char('_') + (d.innpol.isEmpty() ? QStringLiteral("0") : d.innpol) + d.nmpol.left(20);
        r.acc = d.accpl;
        rows.push_back(r);
        articlePaid += d.roubles;
        paidTotal += d.roubles;
        out.accountSums[d.accpl] += d.roubles;
    }
    if (article)
        closeArticle();
    PaidRow grand;
    grand.sum0 = round2(paidTotal);
    grand.osn = QStringLiteral("ВСЕГО ОПЛАЧЕНО");
    grand.nmpol = kTotalMark;
    grand.tpopl = paidMoney(planTotal - paidTotal / 1000);
    // Ends in ...999 while the account rows below end in ...998. The full register thus lists the
    // grand total before the accounts, and the general one, after sorting, lists it behind them.
    grand.ground = QStringLiteral("999999999999999_999999999999");
    rows.push_back(grand);

    // Replaces the running sums with rounded ones for the given accounts only. Payments from an
    // account outside the list stay in the grand total but get neither a row nor an entry here.
    QHash<QString, double> sums;
    for (const OwnAccount& a : accounts) {
        const double sum = round2(out.accountSums.value(a.acc));
        // Stored before the zero check, so an account without payments still reports 0 to the
        // caller although it prints no row.
        sums[a.acc] = sum;
        if (sum == 0)
            continue;
        PaidRow t;
        t.sum0 = sum;
        t.osn = QStringLiteral("ВСЕГО по ") + a.acc;
        t.nbal = a.name;
        t.nmpol = kTotalMark;
        t.ground = QStringLiteral("999999999999999_999999999998");
        rows.push_back(t);
    }
    out.accountSums = sums;
    return out;
}

// Takes the rows by value because it sorts them; the caller's full register keeps its order. Three
// payments of 100, 250.50 and 49.50 to one payee become a single row with 400.00 in SUM0 and "3"
// in N.
std::vector<PaidRow> generalRegister(std::vector<PaidRow> rows)
{
    // The stable sort keeps payments with equal keys in register order, which decides whose
    // captions the group ends up with.
    std::stable_sort(rows.begin(), rows.end(), [](const PaidRow& a, const PaidRow& b) { return a.ground < b.ground; });
    std::vector<PaidRow> out;
    std::optional<PaidRow> group;
    double sum = 0;
    int count = 0;
    // Does nothing without an open group, so it can be called before every total and at the end,
    // even for an empty register. The reset makes the next payment start a new group.
    const auto flush = [&] {
        if (!group)
            return;
        group->sum0 = round2(sum);
        group->n = QString::number(count);
        out.push_back(*group);
        group.reset();
    };
    for (const PaidRow& r : rows) {
        // The open payee is written out first so that its row stands above the total that includes
        // it.
        if (r.total()) {
            flush();
            out.push_back(r);
            continue;
        }
        if (group && r.ground != group->ground)
            flush();
        if (!group) {
            group.emplace();
            sum = 0;
            count = 0;
        }
        sum += r.sum0.value_or(0);
        ++count;
        // Captions are overwritten by each payment, so the last one wins. Date, bank and account
        // are left empty since they differ between payments; the empty NMPOL also keeps the row
        // from counting as a total.
        group->osn = r.osn;
        group->nbal = r.nbal;
        group->tpopl = r.tpopl;
        group->ground = r.ground;
    }
    flush();
    return out;
}

// Seven tab-separated columns in the order of the caption line. A row without a sum leaves its
// column empty instead of dropping it, so the later columns stay in place.
QByteArray plategText(const std::vector<PaidRow>& rows)
{
    QStringList lines{QStringLiteral("Наименование ст.бюджета\tНаименование получателя\tПред.в бюдж. т.р.\t"
                                     "Факт.опл. руб.\t№ док\tДата док.\tБанк плат.")};
    for (const PaidRow& r : rows)
        lines << QStringList{r.nbal, r.osn, r.sumz, r.sum0 ? text::formatNumber(*r.sum0, u"#,#.00") : QString(), r.n,
                             r.d2, r.nmpol}
                     .join(QLatin1Char('\t'));
    return textFileBytes(lines);
}

// Unlike plategText, N is captioned as a payment count here, and the last column is the remaining
// budget instead of date and bank.
QByteArray platsvodText(const std::vector<PaidRow>& rows)
{
    QStringList lines{QStringLiteral("Наименование ст.бюджета\tНаименование получателя\tПред.в бюдж. т.р.\t"
                                     "Факт.опл. руб.\tКол.док\tОст.бюдж. т.р.")};
    for (const PaidRow& r : rows)
        lines << QStringList{r.nbal, r.osn, r.sumz, r.sum0 ? text::formatNumber(*r.sum0, u"#,#.00") : QString(), r.n,
                             r.tpopl}
                     .join(QLatin1Char('\t'));
    return textFileBytes(lines);
}

// Each quarter table is scanned on first use and then answered from `tables_`. A std::function
// made from this object holds a copy, and the cache then fills in that copy.
double QuarterPlans::operator()(const QDate& paymentDate, const QString& article)
{
    const QString table = kvartal(paymentDate).budget_table;
    if (table.isEmpty())
        return 0;
    auto found = tables_.find(table);
    if (found == tables_.end()) {
        QHash<QString, double> plans;
        // A quarter without a table is cached as an empty map, so its articles plan 0 and the file
        // is not looked for again.
        if (dbf::Table::exists(dbPath_, table)) {
            dbf::Scan scan(dbPath_, table);
            const dbf::Layout& l = scan.layout();
            const int tpb = l.indexOf(u"TPB");
            QList<int> planFields;
            for (const char* f : {"SO", "SM1T", "SM2T", "SM3T", "SM1Z", "SM2Z", "SM3Z"})
                planFields << l.indexOf(QString::fromLatin1(f));
            // Throws before anything is cached, so the next request for this quarter checks the
            // table again.
            if (tpb < 0 || planFields.contains(-1))
                throw ReportError(QStringLiteral("В таблице бюджета %1 нет полей статьи и плана").arg(scan.path()));
            // The first row of an article gives its plan, as a query over the table returns it first.
            scan.forEach([&](const dbf::RecordView& r) {
                const QString code = r.string(tpb);
                if (plans.contains(code))
                    return;
                // Sum of the seven plan fields, empty ones counting as 0: SO 100, SM1T 10 and SM2T
                // 20 with the rest empty give 160 once SM3T holds 30.
                double plan = 0;
                for (int f : planFields)
                    plan += r.number(f).value_or(0);
                plans.insert(code, plan);
            });
        }
        found = tables_.insert(table, plans);
    }
    return found->value(article);
}

// The flag means the full register here, the reverse of `general` in paidRegisterLayout.
QString paidRegisterQuestion(const QDate& start, const QDate& end, bool full)
{
    return QStringLiteral("Отбираем заявки с оплатой в период с ") + text::formatDate(start) + QStringLiteral(" по ") +
           text::formatDate(end) + QStringLiteral(" для печати ") +
           (full ? QStringLiteral(" ПОЛНОГО ") : QStringLiteral(" ОБЩЕГО ")) + QStringLiteral(" реестра ?");
}

report::Layout paidRegisterLayout(const QDate& start, const QDate& end, bool general, const QString& userFio,
                                  const QDateTime& now)
{
    using report::Text;
    report::Layout l;
    l.name = general ? QStringLiteral("Общий реестр оплаченных документов")
                     : QStringLiteral("Полный реестр оплаченных документов");
    const report::Font small{.family = report::serifFamily, .pointSize = 8};
    // Columns: article, payee, plan, paid, document, date, bank, remainder; the bank column is wider in the
    // full register.
    const double fullWidths[] = {26, 32, 14, 18, 10, 15, 160 * 25.4 / 72, 16};
    const double generalWidths[] = {34, 46, 16, 20, 12, 16, 30, 16};
    const double* widths = general ? generalWidths : fullWidths;
    double x[9] = {0};
    // Left edges as running sums: in the full register x[1] is 26 and x[2] is 58. x[8] is the
    // whole table width, against which the right-aligned texts are placed.
    for (int i = 0; i < 8; ++i)
        x[i + 1] = x[i] + widths[i];
    const auto cell = [&](int c, report::Value v, Qt::Alignment a = Qt::AlignLeft | Qt::AlignTop) {
        return Text{.rect = {x[c] + 0.5, 0, widths[c] - 1, 9}, .value = std::move(v), .font = small, .align = a,
                    .fit = report::Fit::Wrap};
    };
    l.pageHeader = {.height = 6, .items = {
        Text{.rect = {0, 0, 60, 5}, .value = report::literal(QStringLiteral("Казначейство")), .font = small},
        Text{.rect = {x[8] - 30, 0, 30, 5}, .value = [](const report::Context& c) {
                 return QStringLiteral("Стр. ") + QString::number(c.page);
             }, .font = small, .align = Qt::AlignRight | Qt::AlignVCenter}}};
    l.title = {.height = 9, .items = {Text{
        .rect = {0, 1, x[8], 7},
        .value = report::literal(QStringLiteral("Отчетный период : c ") + text::formatDate(start, u"dd-mm-yyyy") +
                                 QStringLiteral(" по ") + text::formatDate(end, u"dd-mm-yyyy")),
        .font = {.pointSize = 11, .bold = true}, .align = Qt::AlignHCenter | Qt::AlignVCenter}}};
    const QStringList captions{QStringLiteral("Статья\nбюджета"), QStringLiteral("Наименование\nполучателя"),
                               QStringLiteral("Предусм.\nв бюджете\nтыс.руб."), QStringLiteral("Фактически\nоплачено\nруб."),
                               general ? QStringLiteral("Кол.док.") : QStringLiteral("N док."), QStringLiteral("Дата док."),
                               QStringLiteral("Банк\nплательщика"), QStringLiteral("Остаток\nпо бюджету\nтыс.руб.")};
    l.columnHeader.height = 12;
    for (int i = 0; i < 8; ++i) {
        l.columnHeader.items.push_back(report::Box{.rect = {x[i], 0, widths[i], 12}});
        l.columnHeader.items.push_back(Text{.rect = {x[i] + 0.5, 0, widths[i] - 1, 12},
                                            .value = report::literal(captions[i]), .font = small,
                                            .align = Qt::AlignCenter});
    }
    // A row without a sum prints blank instead of 0.00.
    const report::Format amount = [](const QVariant& v) {
        return v.isValid() ? text::formatNumber(v.toDouble(), u"#,#.00") : QString();
    };
    l.detail.height = 9;
    for (int i = 0; i < 8; ++i)
        l.detail.items.push_back(report::Box{.rect = {x[i], 0, widths[i], 9}});
    l.detail.items.push_back(cell(0, report::fieldText(QStringLiteral("NBAL"))));
    l.detail.items.push_back(cell(1, report::fieldText(QStringLiteral("OSN"))));
    l.detail.items.push_back(cell(2, report::fieldText(QStringLiteral("SUMZ")), Qt::AlignRight | Qt::AlignTop));
    l.detail.items.push_back(cell(3, report::fieldText(QStringLiteral("SUM0"), amount), Qt::AlignRight | Qt::AlignTop));
    l.detail.items.push_back(cell(4, report::fieldText(QStringLiteral("N"))));
    l.detail.items.push_back(cell(5, report::fieldText(QStringLiteral("D2"))));
    l.detail.items.push_back(cell(6, report::fieldText(QStringLiteral("NMPOL"))));
    // Captures nothing, because it runs while printing, after this function and its locals are
    // gone.
    l.detail.items.push_back(cell(7, [](const report::Context& c) {
        const QString r3 = c.row.value(QStringLiteral("R3")).toString();
        const QString left = c.row.value(QStringLiteral("TPOPL")).toString();
        return r3.isEmpty() ? left : left + QLatin1Char(' ') + r3;
    }, Qt::AlignRight | Qt::AlignTop));
    l.summary = {.height = 12, .items = {Text{
        .rect = {0, 4, 120, 6}, .value = report::literal(QStringLiteral("Начальник отдела расчетов Казначейства ")),
        .font = {.pointSize = 10}}}};
    // The time is fixed text taken from `now`, the same on every page, whereas the page number in
    // the header is worked out per page.
    l.pageFooter = {.height = 6, .items = {
        Text{.rect = {0, 0, 60, 5}, .value = report::literal(text::formatDateTime(now, u"dd.mm.yyyy hh:nn")),
             .font = small},
        Text{.rect = {x[8] - 90, 0, 90, 5}, .value = report::literal(QStringLiteral("Исполнитель ") + userFio),
             .font = small, .align = Qt::AlignRight | Qt::AlignVCenter}}};
    return l;
}

} // namespace requests
