// One pass of the budget load over a plan or dofinancing file, computed in memory: the correspondence check of
// each row, hand-kept articles, comparison and change of articles, new articles and their totals, the
// correspondence pass, names of new totals, articles absent from the file, the control block and the protocol.
#include "budget_reports/budget_load.h"
#include "platform/text/case.h"
#include "platform/text/numbers.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace budget_reports {

namespace {

// Three decimals, the same precision that scaled() gives to the amounts it stores.
QString amount(double v)
{
    return text::formatNumber(v, u"0.000");
}

// Measures of the plan, in the order the comparison walks them; their totals are kept as measures 1, 3, 2, 4.
enum Measure { CurrentMoney, DebtMoney, CurrentOffsets, DebtOffsets };
// Maps a measure to its place in k_, t_, d_ and c_. Debt money is walked second but kept at 2,
// current offsets are walked third but kept at 1, which is the order the control block prints.
constexpr int kTotalOf[] = {0, 2, 1, 3};

// The file side of one article: its monthly amounts in roubles, from a file row or from the accumulators of a
// correspondence unit (0-2 current money by month, 3-5 debt money by month, 6 current offsets, 7 debt offsets;
// for dofinancing 0 is the dofinancing).
struct FileSide {
    // Decides which of the sources below is valid: acc when set, plan and pkd otherwise.
    bool fromCorrespondence = false;
    std::array<double, kPlanMonths> plan{};
    std::array<double, 8> acc{};
    double pkd = 0;

    // The accumulators keep offsets only as one sum for the three months. That sum comes back in
    // the first month with zeros after it, so sum() is right for either source, but the split by
    // month is lost.
    std::array<double, 3> months(Measure m) const
    {
        if (fromCorrespondence) {
            switch (m) {
            case CurrentMoney:
                return {acc[0], acc[1], acc[2]};
            case DebtMoney:
                return {acc[3], acc[4], acc[5]};
            case CurrentOffsets:
                return {acc[6], 0, 0};
            case DebtOffsets:
                return {acc[7], 0, 0};
            }
        }
        // Relies on the three months of a measure standing side by side in PlanMonth.
        const size_t first = m == CurrentMoney ? P1TD : m == DebtMoney ? P1ZD : m == CurrentOffsets ? P1TZ : P1ZZ;
        return {plan[first], plan[first + 1], plan[first + 2]};
    }
    double sum(Measure m) const
    {
        const auto v = months(m);
        return v[0] + v[1] + v[2];
    }
    double dofinancing() const { return fromCorrespondence ? acc[0] : pkd; }
    // Signs are dropped so that amounts such as 100 and -100 do not cancel out and make a filled
    // article look empty. The dofinancing amount pkd is not part of it.
    double absoluteSum() const
    {
        double s = 0;
        if (fromCorrespondence)
            for (double v : acc)
                s += std::fabs(v);
        else
            for (double v : plan)
                s += std::fabs(v);
        return s;
    }
};

// The eight amounts of a file row as the correspondence table keeps them.
std::array<double, 8> correspondenceAmounts(const AmountsRow& r, bool plan)
{
    if (!plan)
        return {r.pkd, 0, 0, 0, 0, 0, 0, 0};
    const auto& p = r.plan;
    return {
        p[P1TD], p[P2TD], p[P3TD], p[P1ZD], p[P2ZD], p[P3ZD], p[P1TZ] + p[P2TZ] + p[P3TZ], p[P1ZZ] + p[P2ZZ] + p[P3ZZ]};
}

// The manual-list form of an amount: hundredths of it, in the shortest form.
QString hundredths(double v)
{
    return text::formatGeneral(v / 100);
}

// Current and debt money alternate month by month, followed by pkd; offsets are not shown.
QString sevenAmounts(const AmountsRow& r, const QString& separator)
{
    const auto& p = r.plan;
    QStringList parts;
    for (double v : {p[P1TD], p[P1ZD], p[P2TD], p[P2ZD], p[P3TD], p[P3ZD], r.pkd})
        parts << hundredths(v);
    return parts.join(separator);
}

// The code without its trailing "00" pairs (at most eight).
QString articlePrefix(QString code)
{
    for (int i = 0; i < 8 && code.endsWith(QStringLiteral("00")); ++i)
        code.chop(2);
    return code;
}

bool inBudgetSections(const QString& code)
{
    return code.startsWith(u'1') || code.startsWith(u'2');
}

// State of one pass, used for a single run(). The settings, the file rows and the question
// function are held by reference and must outlive it. Rows are addressed by index, because
// newArticle may grow rows_ and move its elements. TIPP carries the result between steps: 0 is not
// met yet, 1 compared or new, 5 hand-kept.
class Pass {
public:
    Pass(const LoadSettings& s, std::vector<LoadRow> rows, std::vector<CorrespondenceRow> corr,
         const std::vector<AmountsRow>& file, const std::function<bool(const QString&)>& ask)
        : s_(s), rows_(std::move(rows)), corr_(std::move(corr)), file_(file), ask_(ask)
    {
        // Indexes go in ascending, so among rows with the same code and unit findRow picks the
        // first in file order.
        for (size_t i = 0; i < rows_.size(); ++i)
            byCode_[rows_[i].tpb].push_back(i);
    }

    // The order matters. File rows first fill the accumulators that correspondencePass reads; both
    // may append totals, which nameTotals then names. absentArticles needs the TIPP marks of all
    // comparisons, and controlBlock needs the sum it leaves in absentSum_. At the end the rows are
    // moved out, so the object is spent.
    LoadResult run()
    {
        start();
        for (size_t i = 0; i < file_.size();)
            i = fileRow(i);
        correspondencePass();
        if (s_.change)
            nameTotals();
        handKeptLists();
        absentArticles();
        controlBlock();
        return {out_, std::move(rows_), std::move(corr_)};
    }

private:
    bool plan() const { return s_.dataKind == 0; }
    void line(const QString& text) { out_ << text; }

    // Rows in code order (ties in file order), as the table's views walk them.
    std::vector<size_t> codeOrder() const
    {
        std::vector<size_t> order(rows_.size());
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rows_[a].tpb < rows_[b].tpb; });
        return order;
    }

    // An empty result means the article is missing for this unit, even if other units have it.
    std::optional<size_t> findRow(const QString& code, const QString& unit) const
    {
        for (size_t i : byCode_.value(code))
            if (rows_[i].dep == unit)
                return i;
        return std::nullopt;
    }

    // The same columns mean different things in the two kinds of budget: SM1Z to SM3Z hold debt
    // money in an expense budget but current offsets in a receipts one. writeMeasure must use the
    // same mapping, or a written amount would show up as a difference again at the next load.
    double budgetSide(const LoadRow& r, Measure m) const
    {
        const auto& a = r.a;
        switch (m) {
        case CurrentMoney:
            return a[SM1T] + a[SM2T] + a[SM3T];
        case DebtMoney:
            return s_.receipts ? 0.0 : a[SM1Z] + a[SM2Z] + a[SM3Z];
        case CurrentOffsets:
            return s_.receipts ? a[SM1Z] + a[SM2Z] + a[SM3Z] : a[ZPT];
        case DebtOffsets:
            return a[ZPZ];
        }
        return 0;
    }
    double dofinancingSide(const LoadRow& r) const { return s_.receipts ? r.a[SB] + r.a[SB1] : r.a[SO] + r.a[ZPD]; }
    // File amounts are in roubles and the budget in units of `scale`: with 1000, 1234567.8 becomes
    // 1234.568.
    double scaled(double v) const { return text::roundHalfAway(v / s_.scale, 3); }

    void start()
    {
        line(QStringLiteral("Протокол"));
        line(s_.change ? QStringLiteral("Режим ИЗМЕНЕНИЯ") : QStringLiteral("Режим СРАВНЕНИЯ"));
        line(s_.description);
        line(QString());
        // Clears the marks of an earlier load; otherwise an article missing from this file could
        // still look as if it had been met. Rows of other types keep their TIPP.
        for (LoadRow& r : rows_)
            if (r.t == 0 || r.t == 9)
                r.tipp = 0;
        // The accumulators are rebuilt from this file alone, so loading the same file again does
        // not double them.
        for (CorrespondenceRow& c : corr_) {
            c.b.fill(0.0);
            c.t.clear();
        }
        // k_ is the budget before any change. It is set against t_, the part of the budget the
        // comparison goes through, so it has to be summed before the first article is written.
        for (const LoadRow& r : rows_) {
            if ((r.t != 0 && r.t != 9) || !inBudgetSections(r.tpb))
                continue;
            if (plan()) {
                for (Measure m : {CurrentMoney, DebtMoney, CurrentOffsets, DebtOffsets})
                    k_[size_t(kTotalOf[m])] += budgetSide(r, m);
            } else {
                k_[0] += dofinancingSide(r);
            }
        }
    }

    // Step B for the file row at `i`; returns the next row to treat.
    size_t fileRow(size_t i)
    {
        const AmountsRow& r = file_[i];
        // Rows of other types carry no amounts for the load; their names may still serve
        // nameTotals.
        if (r.t != 0 && r.t != 9)
            return i + 1;
        QString name = r.nmb;
        if (!s_.receipts && !r.unit.isEmpty()) {
            const QString& title = s_.unitTitles[size_t(r.unitNumber)];
            // Cuts the name so that name, blank and title make 70 characters: a title of 20 leaves
            // 49 of the name. A title longer than 69 leaves none of it. The title index needs a
            // unit number of at most 20, which readAmountsFile has checked.
            name = r.nmb.left(std::max<qsizetype>(0, 69 - title.size())) + u' ' + title;
        }
        // A treasury article of the table gets its amounts from the articles that feed it, so a
        // direct file row for it is listed and left out of the comparison.
        if (CorrespondenceRow* target = correspondenceTarget(r.tpb)) {
            fileManual_ << QStringLiteral("@ Cтатья с пр.руч.вв. входит в табл.соответствия ") + r.tpb +
                               QStringLiteral("(б.е. ") + r.unit + QStringLiteral(") ") + r.nmb + u' ' +
                               QStringLiteral("сумма ") + sevenAmounts(r, QStringLiteral(" "));
            target->t = QStringLiteral("!");
            return manualGroup(i);
        }
        if (CorrespondenceRow* source = correspondenceSource(r.tpb)) {
            const auto added = correspondenceAmounts(r, plan());
            QStringList shown;
            for (size_t k = 0; k < 8; ++k) {
                // Amounts are added up in roubles and scaled only when compared. Unit 3, amount 6
                // goes to b[30]; a blank BE counts as unit 0. The unit must not exceed 11, which
                // readAmountsFile ensures for codes in its `sources`.
                source->b[size_t(8 * r.unitNumber) + k] += added[k];
                shown << text::formatGeneral(added[k]);
            }
            if (s_.listSources)
                line(QStringLiteral("& свод в ") + source->nbal + QStringLiteral(" из ") + r.tpb +
                     QStringLiteral(" (б.е. ") + QString::number(r.unitNumber) + QStringLiteral(") сумма ") +
                     shown.join(u' '));
            source->t = QStringLiteral("!");
            return i + 1;
        }
        const auto& same = byCode_.value(r.tpb);
        // One budget row of this code with a type other than 0 is enough to treat the article as
        // hand-kept, whatever its unit. Past this check every row with the code is a leaf, so
        // findRow below cannot return a total.
        if (std::any_of(same.begin(), same.end(), [&](size_t j) { return rows_[j].t != 0; })) {
            fileManual_ << QStringLiteral(" @ Признак ручн.ввода у статьи ") + r.tpb + QStringLiteral("(б.е. ") +
                               r.unit + QStringLiteral(") ") + r.nmb + QStringLiteral(" сумма ") +
                               sevenAmounts(r, QStringLiteral(" "));
            return manualGroup(i);
        }
        std::optional<size_t> at = findRow(r.tpb, r.unit);
        // In comparison mode nothing is appended and `at` stays empty; compare() then takes the
        // budget side as zero.
        if (!at)
            at = newArticle(0, r.tpb, r.unit, name);
        FileSide side;
        side.plan = r.plan;
        side.pkd = r.pkd;
        compare(at, r.tpb, r.unit, side);
        // Only in change mode, because otherwise the missing total would not be appended and would
        // be reported again under each of its leaves.
        if (s_.change)
            parents(r.tpb);
        return i + 1;
    }

    // Returns the first match in NBAL order. The pointer stays good through the pass because corr_
    // never changes its size.
    CorrespondenceRow* correspondenceTarget(const QString& code)
    {
        for (CorrespondenceRow& c : corr_)
            if (c.nbal == code)
                return &c;
        return nullptr;
    }
    CorrespondenceRow* correspondenceSource(const QString& code)
    {
        for (CorrespondenceRow& c : corr_)
            if (c.nbalf == code)
                return &c;
        return nullptr;
    }

    // A hand-kept article: its subtree marked in the budget, and the file rows of its unit under it left out.
    size_t manualGroup(size_t i)
    {
        const AmountsRow& r = file_[i];
        const QString prefix = articlePrefix(r.tpb);
        for (size_t j : codeOrder()) {
            LoadRow& row = rows_[j];
            // TIPP 5 also keeps these rows out of absentArticles, so a hand-kept amount is neither
            // reported as absent nor set to zero.
            if (row.tpb.startsWith(prefix) && row.dep == r.unit) {
                row.tipp = 5;
                budgetManual_ << QStringLiteral(" * Ручн.ввод ") + row.tpb + QStringLiteral(" б.е. ") + row.dep;
            }
        }
        size_t j = i;
        // Starts at row i, which matches its own prefix and unit, so the result is at least i + 1
        // and the loop in run() moves on. It stops at the first row that does not match and relies
        // on computeLoad's order to have the group together.
        for (; j < file_.size() && file_[j].tpb.contains(prefix) && file_[j].unit == r.unit; ++j)
            fileManual_ << QStringLiteral("  @ статья исключена из рассмотрения ") + file_[j].tpb +
                               QStringLiteral("(б.е. ") + file_[j].unit + u')';
        return j;
    }

    // A new leaf (level 0) or total; appended only in change mode. Returns the appended row.
    std::optional<size_t> newArticle(int level, const QString& code, const QString& unit, const QString& name)
    {
        std::optional<size_t> at;
        if (s_.change) {
            LoadRow row;
            row.tpb = code;
            // The "-" is a placeholder that nameTotals looks for later.
            row.nmb = level == 0 ? name : QStringLiteral("-");
            // Marks the row as met, so absentArticles passes over it.
            row.tipp = 1;
            row.t = level;
            row.dep = level == 0 ? unit : QString();
            rows_.push_back(row);
            at = rows_.size() - 1;
            // The index must follow each append, or the next file row under the same total would
            // add that total again.
            byCode_[code].push_back(*at);
        }
        if (level == 0) {
            line(QStringLiteral("НОВАЯ СТАТЬЯ ") + u'0' + QStringLiteral(" (б.е.") + unit + QStringLiteral(") ") +
                 code + u' ' + name);
            // Counted and reported in comparison mode too, where no row is added.
            ++newArticles_;
        } else {
            line(QStringLiteral("НОВАЯ СВОДНАЯ СТАТЬЯ ") + QString::number(level) + u' ' + code + u' ');
            ++newTotals_;
        }
        return at;
    }

    // The missing totals above a 17-character leaf code.
    void parents(QString code)
    {
        for (int i = 0; i < 16;) {
            // A zero pair gets no total of its own, since replacing it with zeros would give the
            // same code again.
            if (code.endsWith(QStringLiteral("00"))) {
                code.chop(2);
                i += 2;
                continue;
            }
            code.chop(2);
            i += 2;
            const QString total = code + QStringLiteral("00").repeated(i / 2);
            const auto& same = byCode_.value(total);
            // Both code and level must match; a row with this code but another type does not count
            // as the total.
            if (std::none_of(same.begin(), same.end(), [&](size_t j) { return rows_[j].t == i / 2; }))
                newArticle(i / 2, total, QString(), QString());
        }
    }

    // Whether a difference of one measure is written: asked per measure when "запрос на изм." is on.
    bool mayWrite(const QString& code, const QString& unit, QString& text)
    {
        // `ask_` is called only when the setting is on. One article may bring up to four
        // questions, and a refusal affects only the measure asked about.
        if (!s_.askEach ||
            ask_(QStringLiteral("Изменяем данные? Статья ") + code + QStringLiteral(" (б.е.") + unit + u')'))
            return true;
        text += QStringLiteral("БЕЗ ИЗМЕНЕНИЯ ");
        return false;
    }

    void writeMeasure(LoadRow& row, Measure m, const FileSide& side)
    {
        const auto v = side.months(m);
        auto& a = row.a;
        switch (m) {
        case CurrentMoney:
            a[SM1T] = scaled(v[0]), a[SM2T] = scaled(v[1]), a[SM3T] = scaled(v[2]);
            break;
        case DebtMoney:
            // A receipts budget has no column for debt money: the difference is only reported.
            if (!s_.receipts)
                a[SM1Z] = scaled(v[0]), a[SM2Z] = scaled(v[1]), a[SM3Z] = scaled(v[2]);
            break;
        case CurrentOffsets:
            if (s_.receipts)
                a[SM1Z] = scaled(v[0]), a[SM2Z] = scaled(v[1]), a[SM3Z] = scaled(v[2]);
            else
                a[ZPT] = scaled(side.sum(m));
            break;
        case DebtOffsets:
            a[ZPZ] = scaled(side.sum(m));
            break;
        }
    }

    // fparam: one article compared with its file side, and changed in change mode.
    void compare(std::optional<size_t> at, const QString& code, const QString& unit, const FileSide& side)
    {
        static const LoadRow none;
        if (at)
            rows_[*at].tipp = 1;
        // Warns about an expense article that is in the file with practically no amount. The plan
        // limit of 0.005 is in roubles, the dofinancing limit of 0.001 in budget units. The
        // comparison goes on after the warning.
        if (!s_.receipts &&
            ((plan() && side.absoluteSum() < 0.005) || (!plan() && std::fabs(side.dofinancing() / s_.scale) < 0.001))) {
            const QString dashes(65, u'-');
            line(dashes);
            line(QStringLiteral("ОШИБКА - У СТАТЬИ ") + code + QStringLiteral(" (б.е.") + unit +
                 QStringLiteral(") в файле бюджета 0 сумма  "));
            line(dashes);
        }
        bool differs = false;
        QString text;
        if (plan()) {
            text = QStringLiteral(" Изм.план.дан. ");
            static const char16_t* const words[] = {u" тек.ден.ср. с ", u" зд.ден.ср. с ", u" тек.зачеты с ",
                                                    u" зд.зачеты с "};
            for (Measure m : {CurrentMoney, DebtMoney, CurrentOffsets, DebtOffsets}) {
                // Taken before writeMeasure changes the row, so t_, the difference and the
                // protocol all show the old budget amount.
                const double budget = budgetSide(at ? rows_[*at] : none, m);
                const double file = side.sum(m) / s_.scale;
                const size_t total = size_t(kTotalOf[m]);
                t_[total] += budget;
                // The tolerance is in budget units. With scale 1000, a budget of 12.345 against
                // 12350 roubles differs by 0.005 and is left alone, while 12400 roubles differs by
                // 0.055 and is reported.
                if (std::fabs(file - budget) <= 0.01)
                    continue;
                differs = true;
                ++c_[total];
                d_[total] += file - budget;
                // Comes before the amounts are added to the text, so a refusal is noted in front
                // of the measure it belongs to.
                if (s_.change && at && mayWrite(code, unit, text))
                    writeMeasure(rows_[*at], m, side);
                text += QString::fromUtf16(words[m]) + amount(budget) + QStringLiteral(" на ") + amount(file);
                if (m == CurrentMoney || m == DebtMoney)
                    text += QStringLiteral(" разн. ") + amount(file - budget);
            }
        } else {
            const double budget = at ? dofinancingSide(rows_[*at]) : 0.0;
            const double file = side.dofinancing() / s_.scale;
            t_[0] += budget;
            if (std::fabs(file - budget) > 0.01) {
                differs = true;
                ++c_[0];
                d_[0] += file - budget;
                text = QStringLiteral(" Изм.дан.по дофин (для зач.всегда 0) ");
                if (s_.change && at && mayWrite(code, unit, text))
                    rows_[*at].a[s_.receipts ? SB : SO] = scaled(side.dofinancing());
                text += QStringLiteral(" ден.ср. с ") + amount(budget) + QStringLiteral(" на ") + amount(file) +
                        QStringLiteral(" разн. ") + amount(file - budget);
            }
        }
        if (differs)
            line(QStringLiteral(" СТАТЬЯ ") + code + QStringLiteral(" (б.е.") + unit + QStringLiteral(") ") + text);
    }

    // addsvod: every treasury article of the correspondence, unit by unit, with the summed amounts.
    void correspondencePass()
    {
        line(QString());
        line(QStringLiteral("^ ОБРАБОТКА СТАТЕЙ ИЗ ТАБЛИЦЫ СООТВЕТСТВИЯ"));
        std::vector<std::pair<QString, std::array<double, 96>>> sums;
        for (const CorrespondenceRow& c : corr_) {
            // Several correspondence rows may feed one treasury article. Their sums are joined
            // here only if the rows stand next to each other, hence the NBAL order from
            // readCorrespondence.
            if (sums.empty() || sums.back().first != c.nbal)
                sums.push_back({c.nbal, {}});
            for (size_t i = 0; i < 96; ++i)
                sums.back().second[i] += c.b[i];
        }
        for (const auto& [code, b] : sums) {
            for (int u = 0; u < 12; ++u) {
                FileSide side;
                side.fromCorrespondence = true;
                // Unit 3, for example, takes b[24] to b[31].
                std::copy_n(b.begin() + 8 * u, 8, side.acc.begin());
                // The limit is 1 rouble, before scaling. A unit passed over here is not marked as
                // met, so its budget row, if it has an amount, can turn up in absentArticles.
                if (std::accumulate(side.acc.begin(), side.acc.end(), 0.0) <= 1)
                    continue;
                // Unit 0 stands for a blank unit in a receipts budget, but for DEP "0" in an
                // expense one.
                const QString unit = s_.receipts && u == 0 ? QString() : QString::number(u);
                std::optional<size_t> at = findRow(code, unit);
                if (!at) {
                    at = newArticle(0, code, unit, u'-' + code);
                    // Also counted in newArticles_ by newArticle; the control block prints this
                    // number as a part of that one.
                    ++newFromCorrespondence_;
                }
                compare(at, code, unit, side);
                if (s_.change)
                    parents(code);
            }
        }
        line(QStringLiteral("^ ОБРАБОТКА СТАТЕЙ ИЗ ТАБЛИЦЫ СООТВЕТСТВИЯ ЗАВЕРШЕНА"));
        line(QString());
    }

    void nameTotals()
    {
        line(QString());
        for (size_t j : codeOrder()) {
            LoadRow& row = rows_[j];
            // Any total whose name is still "-" is tried, including one left unnamed by an earlier
            // load, not just the ones added now.
            if (row.t <= 0 || row.nmb.trimmed() != QStringLiteral("-"))
                continue;
            const auto from = std::find_if(file_.begin(), file_.end(),
                                           [&](const AmountsRow& f) { return f.tpb == row.tpb && f.t > 0; });
            // The placeholder stays when the file has no total of this code, so a later load can
            // still supply the name.
            if (from == file_.end())
                continue;
            const QString name = text::upper(from->nmb);
            line(QStringLiteral("Добавлено наименование сводной статьи ") + QString::number(row.t) + u' ' + row.tpb +
                 u' ' + name);
            row.nmb = name;
        }
    }

    void handKeptLists()
    {
        // manualGroup always adds a line to fileManual_, so when that list is empty budgetManual_
        // is empty as well.
        if (fileManual_.isEmpty())
            return;
        line(QString());
        line(QStringLiteral("*** СТАТЬИ C ПРИЗН.РУЧН.ВВОДА в пришедшем файле***"));
        out_ << fileManual_;
        line(QString());
        line(QString());
        line(QStringLiteral("*** СТАТЬИ C ПРИЗН.РУЧН.ВВОДА в бюджете Казначейства (корректируются вручную) ***"));
        out_ << budgetManual_;
        line(QString());
    }

    // The amounts of a row that the file's kind loads.
    std::vector<LoadAmount> kindAmounts() const
    {
        if (plan())
            return {SM1T, SM2T, SM3T, SM1Z, SM2Z, SM3Z, ZPT, ZPZ};
        return s_.receipts ? std::vector<LoadAmount>{SB, SB1} : std::vector<LoadAmount>{SO, ZPD};
    }

    void absentArticles()
    {
        const std::vector<LoadAmount> fields = kindAmounts();
        std::vector<size_t> absent;
        for (size_t j : codeOrder()) {
            const LoadRow& r = rows_[j];
            // TIPP 0 means that neither a file row nor the correspondence pass has met the article
            // and that it is not hand-kept. Totals are left out by their type.
            if ((r.t == 0 || r.t == 9) && inBudgetSections(r.tpb) && r.tipp == 0 &&
                std::any_of(fields.begin(), fields.end(), [&](LoadAmount f) { return r.a[f] > 0; }))
                absent.push_back(j);
        }
        if (absent.empty())
            return;
        line(QString());
        line(QStringLiteral("*** СТАТЬИ БЮД.КАЗН. с ненулевой суммой, ОТСУТСТВ. в ФАЙЛЕ (аннулированы)***"));
        // One question for the whole list, asked only in change mode and only when something is
        // absent.
        const bool zero = s_.change && ask_(QStringLiteral("Автоматически обнуляем статьи , отсутств. в файле ?"));
        for (size_t j : absent) {
            LoadRow& r = rows_[j];
            for (LoadAmount f : fields)
                absentSum_ += r.a[f];
            const QString about = r.tpb + QStringLiteral(" (б.е.") + r.dep + QStringLiteral(") ") + r.nmb;
            if (!zero) {
                line(QStringLiteral("* Статья не изменилась ") + about);
            } else if (r.tpb.startsWith(QStringLiteral("295"))) {
                line(QStringLiteral("** Статья не изменилась ") + about);
            } else {
                for (LoadAmount f : fields)
                    r.a[f] = 0;
                line(QStringLiteral("* Статья обнулена ") + about);
            }
        }
        if (absentSum_ != 0)
            line(QStringLiteral("* ИТОГО ПО СЕКЦИИ ") + amount(absentSum_));
    }

    void controlBlock()
    {
        const QString news = QStringLiteral(" НОВЫХ статей ") + QString::number(newArticles_) +
                             QStringLiteral(" в т.ч. из табл.соотв. ") + QString::number(newFromCorrespondence_);
        const QString totals = QStringLiteral(" НОВЫХ расчетных(узловых) статей ") + QString::number(newTotals_);
        if (plan()) {
            bool off = false;
            // Checked for each measure by itself, so a surplus in one cannot hide a shortage in
            // another.
            for (size_t i = 0; i < 4; ++i)
                off = off || std::fabs(k_[i] - t_[i]) > 0.002;
            if (off) {
                line(QString());
                line(QStringLiteral("Контрольные параметры "));
                line(QStringLiteral(" ПЛАН ден.ср.тек В БЮД ") + amount(k_[0]) + QStringLiteral(" РАССМОТРЕНО  ") +
                     amount(t_[0]));
                line(QStringLiteral(" ПЛАН зачеты тек В БЮД ") + amount(k_[1]) + QStringLiteral(" РАССМОТРЕНО  ") +
                     amount(t_[1]));
                line(QStringLiteral(" ПЛАН ден.ср зд В БЮД ") + amount(k_[2]) + QStringLiteral(" РАССМОТРЕНО  ") +
                     amount(t_[2]));
                line(QStringLiteral(" ПЛАН зачеты зд В БЮД ") + amount(k_[3]) + QStringLiteral(" РАССМОТРЕНО ") +
                     amount(t_[3]));
                line(QStringLiteral("В файле содержались не все статьи с суммами , которые есть в таблице бюджета - "
                                    "ОШИБКА НЕДОСТОВЕРНОСТИ ДАННЫХ (план больше чем в пришедших данных)"));
            }
            line(QString());
            line(QStringLiteral("ИТОГО"));
            line(news);
            // Counts differing measures, not articles: an article that differs in all four adds 4.
            line(QStringLiteral(" РАЗНИЦА сумм в статьях ") + QString::number(c_[0] + c_[1] + c_[2] + c_[3]) +
                 QStringLiteral(" на сумму ") + amount(d_[0] + d_[1] + d_[2] + d_[3]));
            line(totals);
            return;
        }
        if (std::fabs(k_[0] - t_[0]) > 0.002) {
            line(QString());
            line(QStringLiteral("Контрольные параметры "));
            line(QStringLiteral(" ДОФИН В БЮД ") + amount(k_[0]) + QStringLiteral(" РАССМОТРЕНО  ") + amount(t_[0]) +
                 QStringLiteral(" ,не рассмотрено (статьи руч.ввода) ") + amount(k_[0] - t_[0] - absentSum_));
            line(QStringLiteral("В файле содержались не все статьи с суммами , которые есть в таблице бюджета - "
                                "ОШИБКА НЕДОСТОВЕРНОСТИ ДАННЫХ (дофин. больше чем в пришедших данных)"));
        }
        line(QString());
        line(QStringLiteral("ИТОГО"));
        line(news);
        // Dofinancing has one measure, so only place 0 is in use and the count is one per
        // differing comparison.
        line(QStringLiteral(" РАЗНИЦА статей ") + QString::number(c_[0]) + QStringLiteral(" на сумму ") +
             amount(d_[0]));
        line(totals);
    }

    const LoadSettings& s_;
    std::vector<LoadRow> rows_;
    std::vector<CorrespondenceRow> corr_;
    const std::vector<AmountsRow>& file_;
    const std::function<bool(const QString&)>& ask_;
    QHash<QString, std::vector<size_t>> byCode_;
    QStringList out_, fileManual_, budgetManual_;
    // By kTotalOf place, in budget units: k_ the budget at the start, t_ the budget side of what
    // was compared, d_ the sum of file minus budget, in which opposite signs cancel out.
    std::array<double, 4> k_{}, t_{}, d_{};
    // The number of differences behind d_, by the same places.
    std::array<int, 4> c_{};
    int newArticles_ = 0, newFromCorrespondence_ = 0, newTotals_ = 0;
    double absentSum_ = 0;
};

} // namespace

LoadResult computeLoad(const LoadSettings& settings, std::vector<LoadRow> rows,
                       std::vector<CorrespondenceRow> correspondence, const std::vector<AmountsRow>& file,
                       const std::function<bool(const QString&)>& ask)
{
    // The file is walked by business unit, then article.
    std::vector<AmountsRow> ordered = file;
    // manualGroup needs the rows of one unit together and in code order. BE is compared as text,
    // so "10" comes before "2". Rows equal in both keep their file order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const AmountsRow& a, const AmountsRow& b) {
        return a.be != b.be ? a.be < b.be : a.tpb < b.tpb;
    });
    // `ordered` is a local that the pass only refers to; it lives until run() has returned.
    return Pass(settings, std::move(rows), std::move(correspondence), ordered, ask).run();
}

} // namespace budget_reports
