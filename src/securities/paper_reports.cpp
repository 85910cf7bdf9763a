// The paper register's printed lists: selection, computed columns, the work
// table vekotc with its group rows, the tab-separated copy vekotc.txt and the
// titles, captions and summary labels of each kind.
#include "securities/paper_reports.h"

#include "platform/dbf/error.h"
#include "platform/dbf/table.h"
#include "platform/files/whole_file.h"
#include "platform/sql/query.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "securities/paper_dates.h"
#include "tables/record_move.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <map>

namespace securities {

namespace {

// The queries in chooseIssuer and orderOf spell this table name out in their SQL, and writeText
// repeats it in the name of the text copy, so a change here has to be made there too.
const QString kReportWorkTable = QStringLiteral("vekotc");

bool reportBefore(const QDate& a, const QDate& b)
{
    return dateBefore(a, b);
}
// Built as the negation of "b before a", so two equal dates pass and the bounds built on it are
// inclusive.
bool reportNotAfter(const QDate& a, const QDate& b)
{
    return !dateBefore(b, a);
}
bool reportWithin(const QDate& date, const QDate& d1, const QDate& d2)
{
    return dateWithin(date, d1, d2);
}
QDate reportDateOf(const PaperField& paper, const char* field)
{
    return paperDate(paper, field);
}

// A small-integer field: -1 when blank.
int codeOf(const PaperField& paper, const char* field)
{
    // Text that is not a whole number also ends as -1, so a blank or odd code matches none of the
    // case labels and no location test below.
    bool ok = false;
    const int n = paper(QString::fromLatin1(field)).toInt(&ok);
    return ok ? n : -1;
}

// A paper without a known term code is not reported. The other codes compare one maturity date
// with the business date, and a date equal to it already counts as overdue.
bool overdue(const PaperField& p, const QDate& work)
{
    switch (codeOf(p, "SPCOM")) {
    case 0:
        return reportNotAfter(reportDateOf(p, "DK1"), work);
    case 1: {
        const QDate drawn = reportDateOf(p, "DT1");
        // This term has no fixed date, so 360 days are counted from the drawing date: a paper
        // drawn on 01.01.2023 runs to 27.12.2023 and is overdue from 28.12.2023. Without a drawing
        // date the limit cannot be computed and the paper is listed.
        return !drawn.isValid() || work > drawn.addDays(360);
    }
    case 2:
        return reportNotAfter(reportDateOf(p, "DK1"), work);
    case 3:
        return reportNotAfter(reportDateOf(p, "DK2"), work);
    default:
        return false;
    }
}

// The variant numbers are those paperListChoice hands out, plus 0 for no restriction; an unknown
// one selects nothing. Variants 1, 10 and 11 test against the period d1 to d2, while 4 looks at
// the single date d1 and ignores d2.
bool cashVariant(int variant, const PaperField& p, const QDate& d1, const QDate& d2)
{
    switch (variant) {
    case 0:
        return true;
    case 1:
        switch (codeOf(p, "SPCOM")) {
        case 1:
            // Papers of this term have no maturity date to compare, so they belong to every
            // period.
            return true;
        case 0:
        case 2:
            return reportWithin(reportDateOf(p, "DK1"), d1, d2);
        case 3: {
            const QDate dk1 = reportDateOf(p, "DK1");
            return reportNotAfter(d1, dk1) || (reportBefore(dk1, d1) && reportWithin(reportDateOf(p, "DK2"), d1, d2));
        }
        default:
            return false;
        }
    case 4: {
        const QDate out = reportDateOf(p, "DRO");
        // Present on day d1 means received by then and not given out before it. With d1 =
        // 10.03.2024, a paper received on 01.03.2024 and given out on 10.03.2024 still counts, one
        // given out on 09.03.2024 does not, and one with no DRO date has not left.
        return reportNotAfter(reportDateOf(p, "DPO"), d1) && (!out.isValid() || reportNotAfter(d1, out));
    }
    case 10:
        return reportWithin(reportDateOf(p, "DPO"), d1, d2);
    case 11:
        return reportWithin(reportDateOf(p, "DRO"), d1, d2);
    default:
        return false;
    }
}

// A value that is not a date gives an empty string, which lets callers test the text instead of
// the type.
QString dateText(const QVariant& v, QStringView pattern = u"dd.mm.yyyy")
{
    return v.userType() == QMetaType::QDate ? text::formatDate(v.toDate(), pattern) : QString();
}

// A code as the computed columns read it: blank is 0.
int codeValue(const QVariant& v)
{
    // Numbers may arrive as integer or floating values, so they go through double and are cut to
    // int. Blank becomes 0 here but -1 in codeOf: the selection treats a missing code as no match,
    // while the printed columns show it as the first item.
    return v.isValid() ? int(v.toDouble()) : 0;
}

// A code outside the list gives an empty text. Total rows depend on this, since appendGroupRow
// stores -1 in their codes.
QString itemText(const QStringList& items, const QVariant& v)
{
    const int i = codeValue(v);
    return i >= 0 && i < items.size() ? items[i] : QString();
}

QString numberAndDate(const QVariant& number, const QVariant& date, QStringView pattern)
{
    const QString n = number.toString().trimmed();
    // The number decides: without it the date is dropped as well, and with a number but no date
    // the number stands alone. Number 12 dated 05.03.2024 gives "12 от 05.03.24" under the pattern
    // dd.mm.yy.
    if (n.isEmpty())
        return {};
    const QString d = dateText(date, pattern);
    return d.isEmpty() ? n : n + QStringLiteral(" от ") + d;
}

// A cell of vekotc.txt: dates dd.mm.yyyy, numbers in their plain decimal form.
QString cellText(const QVariant& v)
{
    switch (v.userType()) {
    case QMetaType::QDate:
        return text::formatDate(v.toDate());
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return text::formatGeneral(v.toDouble());
    default:
        return v.toString();
    }
}

// Grouped digits, for summary labels and the text put into total rows.
QString money(double v)
{
    return text::formatNumber(v, u"#,#.00");
}

// No digit grouping, for the sums in the last line of the text copy.
QString plain(double v)
{
    return text::formatNumber(v, u"#.00");
}

// Used twice: once for the whole list, where the key values stay unset, and once for each group.
// add() reads the row the table currently stands on and does not move it.
struct ReportSums {
    qint64 count = 0;
    double nomin = 0, sumpo = 0, sumop = 0;
    QVariant npr, dpr, key; // the group's key values
    void add(dbf::Table& t)
    {
        ++count;
        nomin += t.field("NOMIN").asDouble();
        sumpo += t.field("SUMPO").asDouble();
        sumop += t.field("SUMOP").asDouble();
    }
};

// Builds one report and is then spent. Selected papers are copied into the work table, which may
// be narrowed to one issuer; totals are gathered and appended as extra rows; the table is read
// back in sorted order, so the total rows fall into place by sorting alone. Rows and labels
// collect in r_, which build() moves out at the end.
class ReportBuilder {
public:
    explicit ReportBuilder(const PaperReportRun& run) : run_(run) {}
    PaperReport build();

private:
    void select(const QString& table, const std::function<bool(const PaperField&)>& narrow, int mode);
    void chooseIssuer();
    void addGroups();
    void appendGroupRow(const ReportSums& g);
    void readRows();
    void labels();
    void writeText();
    QString typeText() const { return paperTypeItems().value(run_.type); }
    QString workDate() const { return text::formatDate(run_.workDate); }
    QString period() const { return text::formatDate(run_.d1) + u'-' + text::formatDate(run_.d2); }

    // Held by reference, so the run description must outlive the builder.
    const PaperReportRun& run_;
    // Open from the start of build() until readRows() closes it; the methods in between use it
    // without checking.
    std::optional<dbf::Table> work_;
    PaperReport r_;
    // Totals over the papers alone. addGroups fills them before it appends any row, and labels and
    // textColumns print them.
    ReportSums all_;
    qint64 groups_ = 0;
};

PaperReport ReportBuilder::build()
{
    QDir().mkpath(run_.workFolder);
    // The copy of etvek gives the work table its fields, so etvek must have each field written
    // below, such as TP, SUMPO and GROUND. The folder has to exist first.
    dbf::Table::copy(run_.dbPath, QStringLiteral("etvek"), run_.workFolder, kReportWorkTable);
    work_.emplace(dbf::Table::open(run_.workFolder, kReportWorkTable));
    const int type = run_.type;
    const QString active = paperTableName(type), archive = paperArchiveName(type);
    // Only some kinds follow this choice: the depository list reads the active table whichever
    // list is shown.
    const QString source = run_.archiveList ? archive : active;
    const auto any = [](const PaperField&) { return true; };
    switch (run_.kind) {
    case Overdue:
        select(source, any, 0);
        break;
    case PaidNotIssued:
        // The comparison with 01.01.1990 serves as the test that a payment date was entered; the
        // day itself does not pass, as the comparison is strict. Mode 1 adds no further condition.
        select(
            source, [](const PaperField& p) { return reportBefore(QDate(1990, 1, 1), reportDateOf(p, "DT4")); }, 1);
        break;
    case Depository:
        // Location code 5 picks the papers for this list. Mode 2 then applies the run's variant as
        // well, so variant 0 keeps them all.
        select(
            active, [](const PaperField& p) { return codeOf(p, "MST") == 5; }, 2);
        break;
    case CashDesk: {
        const int v = run_.variant;
        select(
            source,
            [v](const PaperField& p) {
                // The location is narrowed by variant: 3 or 4 for the plain list and the state on
                // a date, 0 to 5 for maturing papers, which also drops a blank location (-1), and
                // no limit for receipts and issues.
                const int mst = codeOf(p, "MST");
                if (v == 0 || v == 4)
                    return mst == 3 || mst == 4;
                if (v == 1)
                    return mst >= 0 && mst < 6;
                return true;
            },
            2);
        // Papers received or given out earlier may since have moved to the archive, so these
        // variants read it too. When the archive list is shown, the source already was the
        // archive, and a second pass would enter its papers twice.
        if ((v == 4 || v == 10 || v == 11) && !run_.archiveList)
            select(archive, any, 2);
        break;
    }
    default:
        // The lists by order cover both tables unless the archive alone was asked for.
        if (!run_.archiveList)
            select(active, any, 5);
        select(archive, any, 5);
        break;
    }
    // This has to come before the totals, or they would include papers of the issuers left out.
    if (run_.kind == Depository || run_.kind == CashDesk)
        chooseIssuer();
    // The order matters: addGroups needs the work table open and sets the totals that labels
    // prints, readRows closes that table, and writeText uses both the rows and the finished
    // labels.
    addGroups();
    labels();
    readRows();
    writeText();
    // r_ is a member, so without the explicit move the whole row list would be copied.
    return std::move(r_);
}

void ReportBuilder::select(const QString& table, const std::function<bool(const PaperField&)>& narrow, int mode)
{
    forEachPaper(run_.dbPath, table, [&](const PaperField& field, dbf::Table& papers) {
        // Both tests must pass: `narrow` holds the condition of the report kind, paperSelected the
        // one tied to the variant and dates.
        if (!narrow(field) || !paperSelected(mode, run_.variant, field, run_.d1, run_.d2, run_.workDate))
            return;
        // Left empty for the other modes, where the record goes over with its own values.
        tables::FieldChanges changes;
        if (mode == 5) {
            // The lists show destroyed papers' nominals under SUMPO and the
            // others' under SUMOP.
            const QVariant nominal = papers.field("NOMIN").value();
            // A filled-in NAKT is what marks a paper as destroyed. With a nominal of 1000 such a
            // paper gets SUMPO 1000 and an empty SUMOP, any other the reverse, so adding up the
            // two columns later splits the nominals. The paper's own SUMPO and SUMOP do not reach
            // the work table in this mode.
            const bool destroyed = !field(QStringLiteral("NAKT")).isEmpty();
            changes = {{QStringLiteral("SUMPO"), destroyed ? nominal : QVariant()},
                       {QStringLiteral("SUMOP"), destroyed ? QVariant() : nominal},
                       {QStringLiteral("BUD"), destroyed ? QStringLiteral("V") : QString()}};
        }
        tables::copyRecord(papers, *work_, changes);
    });
}

void ReportBuilder::chooseIssuer()
{
    // The callback is optional; without it the papers of all issuers stay.
    if (!run_.chooseIssuer)
        return;
    QStringList issuers;
    {
        sql::Query q(run_.workFolder, QStringLiteral("select distinct emit from vekotc order by emit"));
        for (q.first(); !q.eof(); q.next())
            issuers << q.field(0).asString();
    }
    const std::optional<QString> issuer = run_.chooseIssuer(issuers);
    // No choice means no filter, which differs from choosing an empty name: that keeps only papers
    // with a blank issuer.
    if (!issuer)
        return;
    const QString chosen = issuer->trimmed();
    dbf::Table& t = *work_;
    // The loop header has no step on purpose. Calling next() after a removal as well would skip
    // the paper that follows the removed one.
    for (t.first(); !t.eof();) {
        if (t.field("EMIT").asString().trimmed() != chosen)
            t.remove(); // moves on by itself
        else
            t.next();
    }
}

// Group rows from the papers of vekotc: totals by the kind's key, and the
// headers the kind has.
void ReportBuilder::addGroups()
{
    const int kind = run_.kind;
    // The first test relies on the order of the kind constants: every kind from AvalisedList on is
    // grouped by order number and date. Overdue papers are grouped that way too, except those of
    // type 2, which go by issuer.
    const bool byOrder = kind >= AvalisedList || (kind == Overdue && run_.type != 2);
    const char* keyField = kind == Depository ? "R2" : "EMIT";
    std::map<QString, ReportSums> groups;
    dbf::Table& t = *work_;
    // Totals are collected in full before a row is appended; appending inside this walk would let
    // total rows be counted as papers.
    for (t.first(); !t.eof(); t.next()) {
        all_.add(t);
        QString key;
        ReportSums* g = nullptr;
        if (byOrder) {
            const QVariant npr = t.field("NPR").asString().trimmed(), dpr = t.field("DPR").value();
            // The control character keeps number and date apart, so that different pairs cannot
            // run together into one key. Number 12 with date 05.03.2024 gives 12, the separator,
            // then 20240305. Papers with neither share one group.
            key = npr.toString() + u'\x1f' + dateText(dpr, u"yyyymmdd");
            g = &groups[key];
            g->npr = npr;
            g->dpr = dpr;
        } else {
            key = t.field(keyField).asString().trimmed();
            g = &groups[key];
            g->key = key;
        }
        g->add(t);
    }
    // Taken before total and header rows exist, so the count covers papers only, unlike the number
    // of rows returned.
    r_.count = all_.count;
    // With one paper or none a total would add nothing, so these two lists get no extra rows.
    if ((kind == AvalisedList || kind == OwnList) && all_.count <= 1)
        return;
    groups_ = qint64(groups.size());
    for (const auto& [key, g] : groups)
        appendGroupRow(g);
}

// Appends the total row of a group and, for some kinds, its header row. Neither is placed by
// position: the column that orderOf sorts by first must hold the group's key, or the row would
// drift out of its group.
void ReportBuilder::appendGroupRow(const ReportSums& g)
{
    const int kind = run_.kind;
    dbf::Table& t = *work_;
    const QString total = QStringLiteral("ИТОГО ") + QString::number(g.count) + QStringLiteral(" шт");
    // A blank code prints as the first item of its list, so the codes are set to -1, which
    // itemText and the type column turn into empty text.
    const auto codes = [&t, kind] {
        for (const char* f : {"MST", "VID", "SPCOM"})
            t.field(f).set(-1);
        if (kind == PaidNotIssued || kind == Depository || kind == CashDesk)
            t.field("VD").set(-1);
    };
    t.append();
    // TP follows the group key in the sort order, so 99 puts the total behind the group's papers
    // as long as their own TP is smaller.
    t.field("TP").set(99);
    t.field("SERV").set(QStringLiteral("XXX"));
    t.field("NUMV").set(QStringLiteral("XXX"));
    codes();
    t.field("NOMIN").set(g.nomin);
    switch (kind) {
    case Overdue:
        t.field("SUMPO").set(g.sumpo);
        t.field("SUMOP").set(g.sumop);
        t.field("DEP").set(total);
        // For type 2 the issuer is the sort key and must stay in EMIT. The other types sort by
        // order number, which leaves EMIT free for the total text.
        if (run_.type == 2) {
            t.field("EMIT").set(g.key);
        } else {
            t.field("EMIT").set(total);
            t.field("NPR").set(g.npr);
            t.field("DPR").set(g.dpr);
        }
        break;
    case PaidNotIssued:
        t.field("NUMV").set(total);
        t.field("EMIT").set(g.key);
        t.field("DEP").set(g.key);
        break;
    case Depository:
        t.field("GROUND").set(total);
        t.field("R2").set(g.key);
        break;
    case CashDesk:
        t.field("GROUND").set(total);
        t.field("EMIT").set(g.key);
        t.field("DEP").set(g.key);
        break;
    default:
        // Order number and date hold the key here, and the split made in select() lets SUMPO total
        // the destroyed nominals and SUMOP the rest.
        t.field("NPR").set(g.npr);
        t.field("DPR").set(g.dpr);
        t.field("EMIT").set(total);
        t.field("SUMPO").set(g.sumpo);
        t.field("SUMOP").set(g.sumop);
        t.field("GROUND").set(money(-g.sumpo));
        break;
    }
    t.post();
    // Headers go only with groupings by issuer, where the issuer's name opens the block.
    const bool header = kind == CashDesk || (kind == Overdue && run_.type == 2);
    if (!header)
        return;
    t.append();
    // The counterpart of 99: -1 sorts the header ahead of the group's papers.
    t.field("TP").set(-1);
    t.field("SERV").set(QStringLiteral("---"));
    t.field("NUMV").set(QStringLiteral("---"));
    for (const char* f : {"MST", "VID", "SPCOM"})
        t.field(f).set(-1);
    t.field("DEP").set(g.key);
    t.field("EMIT").set(g.key);
    t.post();
}

// Each order starts with the field appendGroupRow fills with the group key and puts tp after the
// key. Changing the grouping of a kind means changing both places. The type matters only for
// overdue papers.
QString orderOf(int kind, int type)
{
    switch (kind) {
    case Overdue:
        return type == 2 ? QStringLiteral("select * from vekotc order by emit,tp,serv,numv ")
                         : QStringLiteral("select * from vekotc order by npr,tp,serv,numv ");
    case PaidNotIssued:
        return QStringLiteral("select * from vekotc order by emit,tp,dt4,numv");
    case Depository:
        return QStringLiteral("select * from vekotc order by r2,tp,serv,numv");
    case CashDesk:
        return QStringLiteral("select * from vekotc order by emit,tp,serv,numv");
    default:
        return QStringLiteral("select * from vekotc order by npr,dpr,tp,serv,numv");
    }
}

void ReportBuilder::readRows()
{
    // Closes the work table before it is queried; no later step may use work_.
    work_.reset();
    sql::Query q(run_.workFolder, orderOf(run_.kind, run_.type));
    const int n = int(q.columns().size());
    // Field names are taken from the query's columns, so they are complete even when no row was
    // selected. The computed names follow them, and each row below is built in that same order.
    for (int i = 0; i < n; ++i)
        r_.fields << q.field(i).name();
    r_.fields << paperCalcNames();
    for (q.first(); !q.eof(); q.next()) {
        QVariantList row;
        row.reserve(r_.fields.size());
        for (int i = 0; i < n; ++i)
            row << q.field(i).value();
        // Reads from the row the query stands on, so it is usable only within this pass of the
        // loop.
        const PaperValue value = [&q](const QString& f) { return q.field(f).value(); };
        row << paperCalcFields(value);
        r_.rows.push_back(std::move(row));
    }
}

// Fills the screen message, titles and summary for the kind. It needs all_ and groups_ from
// addGroups, and textColumns later picks summary entries 0 and 1 by position, so count first and
// nominal second must stay so.
void ReportBuilder::labels()
{
    PaperListLabels& l = r_.labels;
    const QString n = QString::number(all_.count);
    const QString count = QStringLiteral("ИТОГО ") + n + QStringLiteral(" шт.");
    const QString nominal = QStringLiteral("Номинал ") + money(all_.nomin);
    const QString ending = QStringLiteral("  - сортировка по эмитентам/серии/номеру -  ");
    l.kind = run_.kind;
    switch (run_.kind) {
    case Overdue: {
        l.layout = 1;
        l.summary = {count, nominal};
        r_.message = QStringLiteral("Отчет по просроченным  - сортировка по серии/номеру ") + count;
        l.subtitle = QStringLiteral("по состоянию на ") + workDate() + u'(' + typeText() + u')';
        const QString titles[] = {QStringLiteral("Перечень просроченных векс. и д.с. ОАО ЖУВ \"ЦЭЛ РОССИИ\""),
                                  QStringLiteral("Перечень просроченных авалированных векс. и д.с."),
                                  QStringLiteral("Перечень просроченных векс. и д.с. других эмитентов")};
        // The index is clamped because the array has just three titles; a type outside 0 to 2
        // takes the nearest one.
        l.title = titles[qBound(0, run_.type, 2)];
        break;
    }
    case PaidNotIssued:
        l.layout = 1;
        l.summary = {count, nominal};
        r_.message = QStringLiteral("Отчет по оплаченным но не выданным - есть "
                                    "дата оплаты , но вексель не в АРХИВЕ\n"
                                    "сортировка по ЭМИТЕНТАМ - количество ")
                     + n;
        l.title = QStringLiteral("Перечень оплаченных , но не выданных векс. и д.с. по ");
        l.subtitle = QStringLiteral("состоянию на ") + workDate() + u'(' + typeText() + u')';
        break;
    case Depository:
        l.layout = 2;
        l.summary = {QStringLiteral("ИТОГО ") + n + QStringLiteral(" векс. по ") + QString::number(groups_)
                         + QStringLiteral(" депозитариям"),
                     nominal};
        r_.message = QStringLiteral("Отчет по депозитарию - сортировка и итоги по "
                                    "Названию депозитария и "
                                    "серии-номеру векселя - количество ")
                     + n;
        l.title = QStringLiteral("Перечень векселей и деп.сертификатов, "
                                 "находящихся на ответственном хранении в "
                                 "депозитарии по ");
        l.subtitle = QStringLiteral("состоянию на ") + workDate() + u'(' + typeText() + u')';
        l.firstCaption = QStringLiteral("N и дата выписки");
        l.depositoryLine = true;
        break;
    case CashDesk: {
        l.layout = 2;
        l.summary = {count, nominal};
        l.firstCaption = QStringLiteral("N и дата прих.док");
        const QString d1 = text::formatDate(run_.d1);
        switch (run_.variant) {
        case 1:
            r_.message = QStringLiteral("Перечень векселей , подлежащих погашению за "
                                        "период (по предъявл. или срок "
                                        "погашения попадает в период ) ")
                         + period() + ending;
            l.title = QStringLiteral("Перечень векселей и деп.сертификатов, подлежащих погашению  ");
            l.subtitle = QStringLiteral("за период ") + period() + u'(' + typeText() + u')';
            break;
        case 4:
            r_.message = QStringLiteral("Перечень векселей и д/с , находящихся в кассе на дату ") + d1 + ending;
            l.title = QStringLiteral("Перечень векселей и д/с , находящихся в кассе на дату  ");
            l.subtitle = u' ' + d1 + u'(' + typeText() + u')';
            break;
        case 10:
            r_.message = QStringLiteral("Отчет по поступлению векселей и д/с за период  ") + period() + ending;
            l.title = QStringLiteral("Отчет по поступлению векселей и д/с за период ");
            l.subtitle = u' ' + period() + u'(' + typeText() + u')';
            break;
        case 11:
            r_.message = QStringLiteral("Отчет по расходу векселей и д/с за период  ") + period() + ending;
            l.title = QStringLiteral("Отчет по расходу векселей и д/с за период ");
            l.subtitle = u' ' + period() + u'(' + typeText() + u')';
            break;
        default:
            r_.message = QStringLiteral("Отчет по кассе - сортировка по эмитентам/серии/номеру -  ") + count;
            l.title = QStringLiteral("Перечень векселей и деп.сертификатов, "
                                     "находящихся в кассе ОАО ЖУВ \"ЦЭЛ "
                                     "России\" по ");
            l.subtitle = QStringLiteral("состоянию на ") + workDate() + u'(' + typeText() + u')';
            break;
        }
        break;
    }
    default: {
        const bool avalised = run_.kind == AvalisedList;
        l.layout = 3;
        // SUMOP is the part not destroyed and SUMPO the destroyed part, as select() split them in
        // mode 5; together they make up the nominal total.
        l.summary = {QStringLiteral("ИТОГО ") + n + QStringLiteral(" векс. по ") + QString::number(groups_)
                         + QStringLiteral(" прик."),
                     nominal, QStringLiteral("в т.ч. НЕУНИЧТ. ") + money(all_.sumop),
                     QStringLiteral("УНИЧТ. ") + money(all_.sumpo)};
        r_.message = avalised ? QStringLiteral("Отчет по авалированным векселям - сортировка и итоги по "
                                               "НОМЕРУ/ДАТЕ приказа и серии/номеру")
                              : QStringLiteral("Отчет по собственным векселям - сортировка и "
                                               "итоги по НОМЕРУ/ДАТЕ "
                                               "приказа и серии/номеру");
        l.subtitle = QStringLiteral("состоянию на ") + workDate();
        l.avalCaption = avalised ? QStringLiteral("Дата аваля") : QString();
        // The variants here are location codes as paperListChoice assigns them: 7 destroyed, 6
        // sold, 2 pledged. Any other value gets the general title.
        const auto title = [&](int variant) -> QString {
            switch (variant) {
            case 7:
                return avalised ? QStringLiteral("Перечень уничтоженных авалированных векселей по ")
                                : QStringLiteral("Перечень уничтоженных собственных векселей по ");
            case 6:
                return avalised ? QStringLiteral("Перечень проданных авалированных векселей по ")
                                : QStringLiteral("Перечень проданных собственных векселей по ");
            case 2:
                return avalised ? QStringLiteral("Перечень авалированных векселей (в залоге) по ")
                                : QStringLiteral("Перечень собственных векселей (в залоге) по ");
            default:
                return avalised ? QStringLiteral("Перечень авалированных векселей по ")
                                : QStringLiteral("Перечень собственных векселей ОАО "
                                                 "ЖУВ \"ЦЭЛ России\" по ");
            }
        };
        l.title = title(run_.variant);
        break;
    }
    }
}

// header and fields run in parallel, one caption for each field, and last is laid out by the same
// positions; a column added to one has to be added to the others.
struct TextColumns {
    QStringList header;
    QStringList fields;
    QStringList last; // the last line's cells; none when the kind has no last line
};

TextColumns textColumns(int kind, const PaperListLabels& l, const ReportSums& all, qint64 groups)
{
    const auto blanks = [](int n) { return QStringList(n, QString()); };
    switch (kind) {
    case Overdue:
        // In the last line the count stands in the first cell and three blanks carry the nominal
        // to the fifth column, under NOMIN.
        return {
            {"Дата приема", "Эмитент", "Серия", "Номер", "Номинал", "% ст.", "Дата сост", "Дата пред", "Срок погашения",
             "Номер и дата дог", "Департамент", "Назначение", "Примечание"},
            {"DPO", "EMIT", "SERV", "NUMV", "NOMIN", "PRST", "DT1", "DT3", "calcsrok", "niddog", "DEP", "GROUND", "R1"},
            QStringList{l.summary[0]} + blanks(3) + QStringList{l.summary[1]} + blanks(7)};
    case PaidNotIssued:
        // The empty third list means this kind gets no closing line.
        return {{"Дата сост", "Эмитент", "Серия", "Номер", "Номинал", "Сумма %", "Сумма % получ", "Сумма продажи",
                 "Сумма оплаты", "Дата оплаты", "Примечание"},
                {"DT1", "EMIT", "SERV", "NUMV", "NOMIN", "SPROC", "SPROP", "SUMPR", "SUMOP", "DT4", "R1"},
                {}};
    case Depository:
        return {
            {"Номер и дата выписки", "Депозитарий", "Тип", "Вид", "Эмитент", "Серия", "Номер", "Номинал",
             "Срок погашения", "Номер и дата дог.", "Дата сост.", "Назначение"},
            {"nidprix", "R2", "tips", "vids", "EMIT", "SERV", "NUMV", "NOMIN", "calcsrok", "niddog", "DT1", "GROUND"},
            QStringList{l.summary[0]} + blanks(6) + QStringList{plain(all.nomin)} + blanks(4)};
    case CashDesk:
        return {{"Номер и дата прих.док", "Тип", "Вид", "Эмитент", "Серия", "Номер", "Номинал", "Срок погашения",
                 "Номер и дата дог.", "Дата сост.", "Назначение"},
                {"nidprix", "tips", "vids", "EMIT", "SERV", "NUMV", "NOMIN", "calcsrok", "niddog", "DT1", "GROUND"},
                QStringList{l.summary[0]} + blanks(5) + QStringList{l.summary[1]} + blanks(4)};
    default: {
        const QString countText = QStringLiteral("ИТОГО ") + QString::number(all.count) + QStringLiteral(" векс. по ")
                                  + QString::number(groups) + QStringLiteral(" прик.");
        // The closing line is padded to put the count under EMIT, the nominal under NOMIN and the
        // two sums under SUMOP and SUMPO: 3 blanks, count, 2 blanks, nominal, 4 blanks, two sums,
        // 3 blanks, 16 cells in all.
        TextColumns c{{"Приказ", "Дата аваля", "Вид", "Эмитент", "Серия", "Номер", "Номинал", "% ст.", "Срок погашения",
                       "Местоположение", "Акт об уничтожении", "Сумма неуничтоженных", "Сумма уничтоженных",
                       "Департамент", "Назначение", "Примечание"},
                      {"niddog", "DT2", "vids", "EMIT", "SERV", "NUMV", "NOMIN", "PRST", "calcsrok", "msts", "nidakt",
                       "SUMOP", "SUMPO", "DEP", "GROUND", "R1"},
                      blanks(3) + QStringList{countText} + blanks(2) + QStringList{plain(all.nomin)} + blanks(4)
                          + QStringList{plain(all.sumop), plain(all.sumpo)} + blanks(3)};
        // Own papers have no guarantee date, so column 1 goes from captions and fields. Dropping
        // one leading blank from the last line shifts its sums left by one, which keeps them under
        // their columns.
        if (kind == OwnList) {
            c.header.removeAt(1);
            c.fields.removeAt(1);
            c.last.removeAt(0);
        }
        return c;
    }
    }
}

void ReportBuilder::writeText()
{
    const TextColumns c = textColumns(run_.kind, r_.labels, all_, groups_);
    QString out;
    const auto line = [&out](const QStringList& cells) {
        // Each cell is followed by a tab, the last one too.
        for (const QString& cell : cells)
            out += cell + u'\t';
        out += QStringLiteral("\r\n");
    };
    line(c.header);
    QList<int> at;
    // Names are matched without regard to case. A field the query does not have gets an index
    // equal to the number of fields, which the size test further down turns into an empty cell, so
    // the columns stay aligned.
    for (const QString& f : c.fields)
        at << int(std::find_if(r_.fields.cbegin(), r_.fields.cend(),
                               [&f](const QString& name) { return name.compare(f, Qt::CaseInsensitive) == 0; })
                  - r_.fields.cbegin());
    // The rows include the total and header rows, already in sorted order.
    for (const QVariantList& row : r_.rows) {
        QStringList cells;
        for (int i : at)
            cells << (i < row.size() ? cellText(row[i]) : QString());
        line(cells);
    }
    if (!c.last.isEmpty())
        line(c.last);
    const QString path = QDir(run_.workFolder).filePath(QStringLiteral("vekotc.txt"));
    files::saveFile(path, text::encode(out));
}

} // namespace

QDate paperDate(const PaperField& paper, const char* field)
{
    return text::parseDate(paper(QString::fromLatin1(field)));
}

// Walks a table from first to last record. The accessor reads whatever record the table stands on,
// so it is valid only during the call, and `fn` must not move the table or records would be
// missed.
void forEachPaper(const QString& folder, const QString& table,
                  const std::function<void(const PaperField&, dbf::Table&)>& fn)
{
    dbf::Table papers = dbf::Table::open(folder, table);
    const PaperField field = [&papers](const QString& name) {
        dbf::Field f = papers.field(name);
        // The blank test comes first so that an unset field reads as an empty string whatever its
        // type.
        return f.isBlank() ? QString() : f.asString().trimmed();
    };
    for (papers.first(); !papers.eof(); papers.next())
        fn(field, papers);
}

// Each mode uses only some arguments: 0 the business date, 1 none, 2 the variant with the period,
// 5 the variant as a location code. An unknown mode selects nothing.
bool paperSelected(int mode, int variant, const PaperField& paper, const QDate& d1, const QDate& d2,
                   const QDate& workDate)
{
    switch (mode) {
    case 0:
        return overdue(paper, workDate);
    case 1:
        return true;
    case 2:
        return cashVariant(variant, paper, d1, d2);
    case 5:
        // Variant 0 means all locations, so papers of location 0 cannot be asked for alone.
        // Variant 7 keeps just those with MST 7.
        return variant == 0 || codeOf(paper, "MST") == variant;
    default:
        return false;
    }
}

// The order must match the values of paperCalcFields one for one, since readRows joins the two
// lists by position.
QStringList paperCalcNames()
{
    return {QStringLiteral("calcsrok"), QStringLiteral("tips"),   QStringLiteral("vids"),   QStringLiteral("msts"),
            QStringLiteral("niddog"),   QStringLiteral("nidakt"), QStringLiteral("nidprix")};
}

QVariantList paperCalcFields(const PaperValue& row)
{
    const auto v = [&row](const char* f) { return row(QString::fromLatin1(f)); };
    // The two blanks are added even when a date is missing, so a term without dates ends in
    // blanks.
    const QString term = itemText(paperTermItems(), v("SPCOM")) + u' ' + dateText(v("DK1")) + u' ' + dateText(v("DK2"));
    const int form = codeValue(v("VD"));
    // A blank form counts as 0 and prints as a bill, while the -1 stored in total rows prints
    // nothing.
    const QString tips = form == 0 ? QStringLiteral("ВЕК") : form == 1 ? QStringLiteral("Д.С") : QString();
    return {term,
            tips,
            itemText(paperKindItems(), v("VID")),
            itemText(paperLocationItems(), v("MST")),
            numberAndDate(v("NPR"), v("DPR"), u"dd.mm.yy"),
            numberAndDate(v("NAKT"), v("DAKT"), u"dd.mm.yyyy"),
            numberAndDate(v("NPO"), v("DPO"), u"dd.mm.yy")};
}

// The position of an entry is the `item` paperListChoice takes, so reordering or inserting here
// means renumbering there.
QStringList paperListItems()
{
    return {QStringLiteral("перечень документов"),
            QStringLiteral("с ПЕРИОДОМ погашения"),
            QStringLiteral("поступление за ПЕРИОД"),
            QStringLiteral("расход за ПЕРИОД"),
            QStringLiteral("по СОСТОЯНИЮ на (1 дата)"),
            QStringLiteral("уничтоженные (собств , авалир)"),
            QStringLiteral("проданные (собств , авалир)"),
            QStringLiteral("в залоге (собств , авалир)"),
            QStringLiteral("выписка по кассе")};
}

// Turns a menu position and paper type into a report kind and variant. Items 1 to 4 and 8 apply to
// every type; the rest need the lists by order, which exist for types 0 and 1 only.
PaperListChoice paperListChoice(int item, int type)
{
    using O = PaperListChoice::Outcome;
    const int ownKind = type == 0 ? OwnList : AvalisedList;
    switch (item) {
    case 1:
        return {O::Report, CashDesk, 1};
    case 2:
        return {O::Report, CashDesk, 10};
    case 3:
        return {O::Report, CashDesk, 11};
    case 4:
        return {O::Report, CashDesk, 4};
    case 8:
        return {O::CashStatement, 0, 0};
    default:
        break;
    }
    // Indexed by item. Entries 1 to 4 are never read, as the switch has already returned for them.
    // Item 5 with type 1 gives the avalised list with variant 7.
    const int variants[] = {0, 0, 0, 0, 0, 7, 6, 2};
    // The range test also protects the array access below.
    if (type == 2 || item < 0 || item > 7)
        return {O::Refused, 0, 0};
    return {O::Report, ownKind, variants[item]};
}

QString paperListNotice(bool archiveList)
{
    return archiveList ? QStringLiteral("В отчет ,будут включены только "
                                        "документы , находящиеся в архиве")
                       : QStringLiteral("В отчет будут включены все документы ( "
                                        "включая находящиеся в архиве)");
}

PaperReport buildPaperReport(const PaperReportRun& run)
{
    // The temporary builder lives until build() has returned, so its reference to `run` stays
    // valid throughout.
    return ReportBuilder(run).build();
}

} // namespace securities
