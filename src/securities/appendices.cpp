// The appendices' work table: selection of bills into vek_f0, group headers, subtotals and totals from
// grouping queries over it, and the rows in sort order for the workbook.
#include "securities/appendices.h"

#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/message_error.h"
#include "platform/sheet/workbook.h"
#include "platform/sql/query.h"
#include "platform/text/case.h"
#include "platform/text/dates.h"
#include "securities/appendix_rows.h"
#include "securities/maturity.h"

#include <QDir>
#include <QMultiHash>
#include <array>

namespace securities {

namespace {

// Copies the bills an appendix reports into a local work table, adds header, subtotal and total
// rows to the same table, and reads it back sorted for the sheet. The order rests on the key text
// in R1: a bill's key ends in 0, its issuer's subtotal in 1, and group and grand totals carry a
// key of high letters. The steps depend on one another: the period comes first, then the bills,
// then grouping queries over those bills, then the sorted read. Deal texts and quarter sums for
// appendix 5 are kept in the builder on the way.
const QString workName = QStringLiteral("vek_f0");

// Relies on я sorting after the characters that otherwise begin a key: alone it puts the grand
// total last, behind a group's key it puts that group's total below its issuers.
QString grandKey() { return QString::fromUtf16(grandTotalKey); }

// A field of the bill the cursor stands on, as text without trailing blanks.
QString textOf(dbf::Table& t, const char* field) { return t.field(field).asString().trimmed(); }

// The redemption deals' texts by deal code, read once from vek_s.
struct DealTexts {
    QString document;   // R2: primary document
    QString orders;     // R3: payment orders
};

// A multi-hash, because addDetail accepts a code only if exactly one deal has it; a plain hash
// would hide a doubled code.
QMultiHash<QString, DealTexts> readDeals(const QString& dbPath)
{
    QMultiHash<QString, DealTexts> deals;
    dbf::Scan scan(dbPath, QStringLiteral("vek_s"));
    const dbf::Layout& l = scan.layout();
    const auto index = [&l](const char* f) { return l.indexOf(QString::fromLatin1(f)); };
    const int id = index("ID"), na = index("NA"), da = index("DA"), np = index("NP"), dp = index("DP");
    std::array<int, 4> npi{}, dpi{};
    for (int i = 0; i < 4; ++i) {
        npi[size_t(i)] = index(QStringLiteral("NP%1").arg(i + 1).toLatin1().constData());
        dpi[size_t(i)] = index(QStringLiteral("DP%1").arg(i + 1).toLatin1().constData());
    }
    scan.forEach([&](const dbf::RecordView& r) {
        const auto s = [&r](int f) { return f < 0 ? QString() : r.string(f).trimmed(); };
        DealTexts t;
        t.document = s(na) + u' ' + s(da);
        t.orders = s(np) + u' ' + s(dp) + u' ';
        // The date decides whether a further order is added: a pair with an empty DP field is left
        // out even if its NP is filled. With DP1 and DP3 filled the text is NP DP, NP1 DP1, NP3
        // DP3, without the commas.
        for (size_t i = 0; i < 3; ++i)
            if (!s(dpi[i]).isEmpty())
                t.orders += s(npi[i]) + u' ' + s(dpi[i]) + u' ';
        if (!s(dpi[3]).isEmpty())
            t.orders += s(npi[3]) + u' ' + s(dpi[3]);
        deals.insert(s(id), t);
    });
    return deals;
}

class Builder {
public:
    Builder(const AppendixRun& run, const std::function<void(const QString&)>& message)
        : run_(run), message_(message), localDb_(QDir(run.localFolder).filePath(QStringLiteral("db")))
    {
    }

    QString build();

private:
    void setPeriodAndTitle();
    void selectBills(dbf::Table& bills, dbf::Table& work);
    void addDetail(dbf::Table& bills, dbf::Table& work, const QString& key, bool outgoing);
    void addGroups(dbf::Table& work);
    void appendGroupRow(dbf::Table& work, const QString& issuer, const QString& sn, qint64 count, double s1,
                        double s2, const QString& up, const QString& r1);
    QList<AppendixRow> sortedRows();
    // Names the work field in which addDetail leaves the group key: the month key in R2 for
    // appendices 2 and 4, the deal kind in IDN for 3 and 5. Appendix 1 has no groups.
    QString groupField() const
    {
        return run_.appendix == 2 || run_.appendix == 4 ? QStringLiteral("R2") : QStringLiteral("IDN");
    }

    const AppendixRun& run_;
    const std::function<void(const QString&)>& message_;
    QString localDb_;
    QDate from_, to_;                   // the period of appendices 2 to 5
    QString periodMessage_;
    QString title_;
    QMultiHash<QString, DealTexts> deals_;
    std::array<double, 4> quarterSums_{};
};

// Must run before selectBills, which tests against from_ and to_. Appendix 1 leaves both null,
// since it compares with the report date itself.
void Builder::setPeriodAndTitle()
{
    const int n = run_.appendix;
    const QDate x = run_.reportDate;
    const QString year = QString::number(x.year());
    if (n == 2 || n == 3) {
        const DueMonth m = rusdata(x);
        from_ = m.first, to_ = m.last, periodMessage_ = m.message;
        title_ = (n == 2 ? QStringLiteral("Справка о векселях, планируемых к погашению ")
                         : QStringLiteral("Отчет о движении векселей (покупка/выпуск/погашение) ")) +
                 m.monthName + u' ' + year + QStringLiteral(" г.");
    } else if (n == 4) {
        const DueQuarter q = rusdatkv(x);
        from_ = q.first, to_ = q.last, periodMessage_ = q.message;
        title_ = QStringLiteral("Справка о векселях, планируемых к погашению в %1 квартале ").arg(q.quarter) + year +
                 QStringLiteral(" г.");
    } else if (n == 5) {
        from_ = QDate(x.year(), 1, 1), to_ = x;
        periodMessage_ = QStringLiteral("Период ") + text::formatDate(from_, u"dd/mm/yyyy") + QStringLiteral(" - ") +
                         text::formatDate(x, u"dd/mm/yyyy");
        title_ = QStringLiteral("Отчет о погашенных векселях с начала года по состоянию на ") +
                 text::formatDate(x, u"dd/mm/yyyy") + QStringLiteral(" г.");
        deals_ = readDeals(run_.dbPath);
    } else {
        title_ = QStringLiteral("Отчет о наличии векселей, находящихся на балансе ОАО \"ДОРН ЦЭЛ\" на ") +
                 text::formatDate(x);
    }
}

QString Builder::build()
{
    const int n = run_.appendix;
    const QString vks = QDir(run_.dbPath).filePath(QStringLiteral("vks"));
    // Both templates are checked before anything is written: a missing one must not leave an old report behind.
    if (!dbf::Table::exists(vks, workName))
        throw platform::MessageError(QStringLiteral("Не найден шаблон %1").arg(QDir::toNativeSeparators(
            QDir(vks).filePath(workName + QStringLiteral(".dbf")))));
    sheet::Workbook book = sheet::Workbook::openTemplate(QDir(vks).filePath(QStringLiteral("pr%1.xls").arg(n)));

    setPeriodAndTitle();

    QDir().mkpath(localDb_);
    // Starting from the template's copy keeps rows of an earlier run out of the sums, which read
    // the table without a filter.
    dbf::Table::copy(vks, workName, localDb_, workName);
    {
        // The block closes both tables before sortedRows queries the work table anew.
        dbf::Table bills = dbf::Table::open(run_.dbPath, QStringLiteral("vek_f"));
        dbf::Table work = dbf::Table::open(localDb_, workName);
        selectBills(bills, work);
        addGroups(work);
    }
    if (!periodMessage_.isEmpty())
        message_(periodMessage_);

    AppendixSheet out{n, run_.technicalColumns, title_, run_.user, run_.now};
    out.quarterSums = quarterSums_;
    fillAppendixSheet(book.sheet(1), out, sortedRows());
    const QString path = QDir(run_.localFolder).filePath(QStringLiteral("pr%1.xlsx").arg(n));
    book.save(path);
    return path;
}

// Walks the register once and selects by D4 and D5, the days a bill came onto the books and left
// them; dealStageForward writes both from the deal's DF.
void Builder::selectBills(dbf::Table& bills, dbf::Table& work)
{
    const int n = run_.appendix;
    const QDate x = run_.reportDate;
    for (bills.first(); !bills.eof(); bills.next()) {
        if (textOf(bills, "T").toInt() < 1)
            continue;
        const QDate d4 = bills.field("D4").asDate();
        const QDate d5 = bills.field("D5").asDate();
        const auto inPeriod = [this](const QDate& d) { return d.isValid() && d >= from_ && d <= to_; };
        switch (n) {
        case 1:
            // A bill counts from the day of D4 up to the day before D5. With the report date 31
            // March, a D4 of 31 March is in, a D5 of 31 March is out, and a D5 of 1 April is still
            // in.
            if (d4.isValid() && d4 <= x && (!d5.isValid() || d5 > x))
                addDetail(bills, work, {}, false);
            break;
        case 2:
        case 4: {
            // Leaves out bills gone before the period or booked after its end; one that leaves
            // within the period is still tested for its due date.
            if ((d5.isValid() && d5 < from_) || !d4.isValid() || d4 > to_)
                break;
            const DueTest t = rusdatpog(textOf(bills, "UP"), from_, to_, bills.field("D2").asDate(),
                                        bills.field("D3").asDate(), {});
            if (t.fits)
                addDetail(bills, work, t.month.key(), false);
            break;
        }
        case 3:
            // The two tests are independent: a bill that comes in and leaves in the same month
            // gives two rows, one under each deal kind.
            if (inPeriod(d5))
                addDetail(bills, work, textOf(bills, "IDN1"), true);
            if (inPeriod(d4))
                addDetail(bills, work, textOf(bills, "IDN"), false);
            break;
        case 5:
            // The date and T do not tell a redemption from another way out; IDN1, which attachBill
            // copies from the deal's TP, does.
            if (textOf(bills, "T") == QLatin1String("2") && inPeriod(d5) &&
                bills.field("IDN1").asString() == QStringLiteral("- погашение"))
                addDetail(bills, work, textOf(bills, "IDN1"), true);
            break;
        }
    }
}

void Builder::addDetail(dbf::Table& bills, dbf::Table& work, const QString& key, bool outgoing)
{
    const int n = run_.appendix;
    const QString issuer = textOf(bills, "EMIT");
    work.append();
    work.copyRecordByName(bills);
    // Outside appendix 1 the sums and the s2 column work on S3. The overrides must follow
    // copyRecordByName, which would otherwise write the bill's own values over them.
    if (n > 1) {
        work.field("ID").setBlank();
        work.field("S2").set(bills.field("S3").value());
    }
    if (textOf(bills, "VV") == QStringLiteral("дисконтный"))
        work.field("ST").set(QStringLiteral("дисконтный"));
    // For the month key 03_в марте and an issuer X the bill gets 03_в мартеX0 and the subtotal
    // 03_в мартеX1, so the subtotal follows its bills.
    work.field("R1").set(key + issuer + u'0');
    if (n == 2 || n == 4)
        work.field("R2").set(key);
    // The copied IDN names the incoming deal; without this line addGroups would count the row
    // under that kind.
    if (outgoing)
        work.field("IDN").set(key);
    // In the register R2 and R3 hold pledge notes, so they are cleared before the deal's texts go
    // in.
    if (n == 5) {
        work.field("R2").setBlank();
        work.field("R3").setBlank();
        const QString code = textOf(bills, "IDS1");
        const QList<DealTexts> found = deals_.values(code);
        // No deal, or more than one, leaves both texts blank and sends a message; the row and its
        // sum stay in the report.
        if (found.size() == 1) {
            work.field("R2").set(found.first().document);
            work.field("R3").set(found.first().orders);
        } else {
            message_(QStringLiteral("Не найдена сделка погашения КОД ") + code);
        }
        const QDate d5 = bills.field("D5").asDate();
        const int year = d5.year();
        // D5 is valid here, as selectBills has tested it against the period. 15 May is past 31
        // March but not past 30 June, which gives index 1.
        const size_t quarter = d5 <= QDate(year, 3, 31)   ? 0
                               : d5 <= QDate(year, 6, 30) ? 1
                               : d5 <= QDate(year, 9, 30) ? 2
                                                          : 3;
        quarterSums_[quarter] += bills.field("S1").asDouble() + bills.field("S3").asDouble();
    }
    work.post();
}

void Builder::appendGroupRow(dbf::Table& work, const QString& issuer, const QString& sn, qint64 count, double s1,
                             double s2, const QString& up, const QString& r1)
{
    work.append();
    work.field("EMIT").set(issuer);
    work.field("SN").set(sn);
    work.field("ID").set(QString::number(count));
    work.field("S1").set(s1);
    work.field("S2").set(s2);
    work.field("UP").set(up);
    work.field("R1").set(r1);
    work.post();
}

void Builder::addGroups(dbf::Table& work)
{
    const bool grouped = run_.appendix > 1;
    const QString key = groupField();
    // Both groupings read the detail rows alone, before any header or total joins them.
    const QString sums = QStringLiteral("count(*) as CNT, sum(S1) as SS1, sum(S2) as SS2 from vek_f0");
    sql::Query issuers(localDb_, grouped ? QStringLiteral("select %1, EMIT, %2 group by %1, EMIT").arg(key, sums)
                                         : QStringLiteral("select EMIT, %1 group by EMIT").arg(sums));
    std::optional<sql::Query> groups;
    if (grouped)
        groups.emplace(localDb_, QStringLiteral("select %1, %2 group by %1").arg(key, sums));

    // Month keys ("03_в марте") show from their 4th character, deal kinds ("- погашение") from their 2nd.
    const int skip = key == QLatin1String("R2") ? 3 : 1;
    // A month key cut to "в марте" needs a blank after the first word, a kind cut to " погашение"
    // brings its own: "Всего в марте:" and "Всего погашение:".
    const QString separator = key == QLatin1String("R2") ? QStringLiteral(" ") : QString();
    if (groups) {
        for (groups->first(); !groups->eof(); groups->next()) {
            const QString k = groups->field(key).asString().trimmed();
            const qint64 count = groups->field("CNT").asInt();
            const double s1 = groups->field("SS1").asDouble(), s2 = groups->field("SS2").asDouble();
            // The bare group key is a prefix of the other keys in the group, so the header sorts
            // first. The backslash in UP is how writeGroupedRow recognises it.
            appendGroupRow(work, k, text::upper(k.mid(skip)), count, s1, s2, QStringLiteral("\\"), k);
            appendGroupRow(work, k, QStringLiteral("Всего") + separator + k.mid(skip) + u':', count, s1, s2, {},
                           k + grandKey());
        }
    }
    // The grand total is added up from the issuer groups, so each bill counts once; a new sum over
    // the table would include the rows just appended.
    qint64 count = 0;
    double s1 = 0, s2 = 0;
    for (issuers.first(); !issuers.eof(); issuers.next()) {
        const QString k = grouped ? issuers.field(key).asString().trimmed() : QString();
        const QString issuer = k + issuers.field("EMIT").asString().trimmed();
        const qint64 c = issuers.field("CNT").asInt();
        const double a = issuers.field("SS1").asDouble(), b = issuers.field("SS2").asDouble();
        appendGroupRow(work, issuer, QStringLiteral("Итого:"), c, a, b, {}, issuer + u'1');
        count += c, s1 += a, s2 += b;
    }
    // Written even when no bill was selected, with a count and sums of 0, so the sheet gets at
    // least this row.
    appendGroupRow(work, {}, QStringLiteral("Всего:"), count, s1, s2, {}, grandKey());
}

// Reads bills and added rows together. In appendices 3 and 5 rows with equal R1, the bills of one
// issuer in one group, are ordered further by D5, then D4.
QList<AppendixRow> Builder::sortedRows()
{
    const bool byMovement = run_.appendix == 3 || run_.appendix == 5;
    sql::Query q(localDb_, byMovement ? QStringLiteral("select * from vek_f0 order by R1, D5, D4")
                                      : QStringLiteral("select * from vek_f0 order by R1"));
    QList<AppendixRow> rows;
    for (q.first(); !q.eof(); q.next()) {
        AppendixRow r;
        const auto s = [&q](const char* f) { return q.field(f).asString(); };
        r.id = s("ID").trimmed();
        r.issuer = s("EMIT");
        r.sn = s("SN");
        r.s1 = q.field("S1").asDouble();
        r.s2 = q.field("S2").asDouble();
        r.up = s("UP");
        r.st = s("ST");
        r.d1 = q.field("D1").asDate();
        r.d3 = q.field("D3").asDate();
        r.d4 = q.field("D4").asDate();
        r.d5 = q.field("D5").asDate();
        r.r1 = s("R1");
        r.r2 = s("R2");
        r.r3 = s("R3");
        r.r4 = s("R4");
        r.idn = s("IDN");
        rows.append(r);
    }
    return rows;
}

} // namespace

QString buildAppendix(const AppendixRun& run, const std::function<void(const QString&)>& message)
{
    return Builder(run, message).build();
}

} // namespace securities
