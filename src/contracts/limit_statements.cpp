// The limit and project statements: docot read once, every sum and list made in memory.
#include "contracts/limit_statements.h"

#include "contracts/document_amounts.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/sheet/workbook.h"
#include "platform/text/case.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"

#include <QMap>
#include <algorithm>

namespace contracts {

namespace {

// Turns the rows of the period collection into two printed statements, one for a limit and one for
// the investment projects. readCollection loads the rows once, and limitStatement and
// projectStatement then filter, sum and sort that list in memory. The limit path takes its mask
// rows from limitMasks, the project path its names from projectNames. The two write functions for
// the workbook only lay out finished results on its first sheet, sharing these column numbers and
// the first detail row, while writeProjectTable stores the project rows in a table.
enum Column { B = 2, C = 3, D = 4, E = 5 };
constexpr int kFirstDetailRow = 7;

using amounts::money;

QString date(const QDate& d)
{
    return text::formatDate(d);
}

// Only the mask is trimmed, the value is compared as read. A blank mask accepts everything; mask
// "12" accepts "1205" but not "0512".
bool prefixMatches(const QString& mask, const QString& value)
{
    const QString m = mask.trimmed();
    return m.isEmpty() || value.startsWith(m);
}

// The direction has to be equal, with no blank meaning "any" as the four masks have: a mask row
// with an empty direction matches only documents whose direction is empty too.
bool counts(const LimitMask& m, const CollectedDocument& d)
{
    return d.pr == m.dk && prefixMatches(m.tpb, d.nbal) && prefixMatches(m.zfo, d.zfo)
        && prefixMatches(m.proekt, d.proekt) && prefixMatches(m.viddt, d.viddt);
}

// Whatever is not exactly "-" is treated as a receipt, both in the sums and in the choice of the
// amount column.
bool expense(const LimitMask& m)
{
    return m.dk == u"-";
}

void wrap(sheet::Sheet& s, int row, int column)
{
    s.format(sheet::Range{row, column, row, column}, [](sheet::Style& st) { st.wrap = true; });
}

// Colours columns `first` to `last` of one row, both included; the conditional yields the style
// member itself, so the assignment changes either the background or the font and leaves the other
// alone.
void colour(sheet::Sheet& s, int row, int first, int last, const sheet::Color& c, bool fill)
{
    s.format(sheet::Range{row, first, row, last}, [&](sheet::Style& st) { (fill ? st.fill : st.fontColor) = c; });
}

} // namespace

QList<CollectedDocument> readCollection(const QString& folder)
{
    const dbf::Scan scan(folder, QStringLiteral("docot"));
    // Field positions are looked up once before the scan, so the callback does no search by name
    // for each row.
    const int pr = scan.fieldIndex(u"pr"), nbal = scan.fieldIndex(u"NBAL"), zfo = scan.fieldIndex(u"ZFO"),
              proekt = scan.fieldIndex(u"PROEKT"), viddt = scan.fieldIndex(u"VIDDT"), n = scan.fieldIndex(u"N"),
              np = scan.fieldIndex(u"NP"), d3 = scan.fieldIndex(u"D3"), d5 = scan.fieldIndex(u"D5"),
              sumrur = scan.fieldIndex(u"sumrur");
    QList<CollectedDocument> docs;
    scan.forEach([&](const dbf::RecordView& r) {
        // The values fill CollectedDocument by position, so their order must follow its members;
        // two swapped strings would still compile. A blank payment date becomes a null QDate, the
        // mark by which the statements recognise a request in work, and a blank amount becomes 0.
        docs.append({r.string(pr), r.string(nbal), r.string(zfo), r.string(proekt), r.string(viddt), r.string(n),
                     r.string(np), r.date(d3).value_or(QDate()), r.date(d5).value_or(QDate()),
                     r.number(sumrur).value_or(0)});
    });
    return docs;
}

QList<LimitMask> limitMasks(const QString& dbPath, int idl)
{
    const dbf::Scan scan(dbPath, QStringLiteral("limst"));
    const int id = scan.fieldIndex(u"IDL"), dk = scan.fieldIndex(u"DK"), tpb = scan.fieldIndex(u"TPB"),
              zfo = scan.fieldIndex(u"ZFO"), proekt = scan.fieldIndex(u"PROEKT"), viddt = scan.fieldIndex(u"VIDDT");
    QList<LimitMask> masks;
    scan.forEach([&](const dbf::RecordView& r) {
        // A row without a number gives an empty optional, which never equals a filled one, so it
        // belongs to no limit, not even to limit 0.
        if (r.number(id) == std::optional<double>(idl))
            masks.append({r.string(dk), r.string(tpb), r.string(zfo), r.string(proekt), r.string(viddt)});
    });
    // Rows equal in direction and article mask keep their table order, because the sort is stable.
    std::stable_sort(masks.begin(), masks.end(), [](const LimitMask& a, const LimitMask& b) {
        const int dk = text::compare1251(a.dk, b.dk);
        return dk != 0 ? dk < 0 : text::compare1251(a.tpb, b.tpb) < 0;
    });
    return masks;
}

// Each mask row is tested against the whole list on its own, so a document matching two rows
// appears in both blocks and enters the sums twice. A row that matches nothing still leaves an
// empty block.
LimitStatement limitStatement(const QList<LimitMask>& masks, const QList<CollectedDocument>& documents)
{
    LimitStatement st;
    for (const LimitMask& m : masks) {
        LimitBlock block{m, {}};
        for (const CollectedDocument& d : documents)
            if (counts(m, d))
                block.documents.append(d);
        // A request in work has no payment date and comes first, as a blank sorts first.
        std::stable_sort(block.documents.begin(), block.documents.end(),
                         [](const CollectedDocument& a, const CollectedDocument& b) {
                             // The dates differ here, so at most one of them is null, and the null
                             // one goes first. Equal dates, two null ones included, fall through
                             // to the amount.
                             if (a.d3 != b.d3)
                                 return !a.d3.isValid() || (b.d3.isValid() && a.d3 < b.d3);
                             return a.sumrur < b.sumrur;
                         });
        double sum = 0;
        for (const CollectedDocument& d : block.documents)
            sum += d.sumrur;
        (expense(m) ? st.expenses : st.receipts) += sum;
        st.blocks.append(std::move(block));
    }
    return st;
}

void writeLimitStatement(sheet::Workbook& book, const QString& limitName, const QDate& from, const QDate& to,
                         const LimitStatement& statement)
{
    sheet::Sheet& s = book.sheet(1);
    s.set(1, B, QStringLiteral("Лимит ") + limitName);
    s.set(2, B, QStringLiteral("Справка за период c ") + date(from) + QStringLiteral(" по ") + date(to));
    s.set(3, B, QStringLiteral("Остаток ") + money(statement.receipts - statement.expenses));
    int row = kFirstDetailRow;
    for (const LimitBlock& block : statement.blocks) {
        // Remembers where the block begins, for the merge after its documents are written.
        const int first = row;
        const bool out = expense(block.mask);
        for (const CollectedDocument& d : block.documents) {
            const QString numbers = d.n + u' ' + d.np + u' ';
            s.set(row, B, d.d3.isValid() ? date(d.d3) + u' ' + numbers
                                         : QStringLiteral("ПОДГОТОВЛЕН ") + date(d.d5) + u' ' + numbers);
            wrap(s, row, B);
            // Matching required the document's direction to equal the mask's, so one test for the
            // block picks the right column for all its documents.
            s.set(row, out ? C : D, d.sumrur);
            s.set(row, E, d.nbal + QStringLiteral(" ЦФО ") + d.zfo + QStringLiteral(" Вид дт ") + d.viddt
                              + QStringLiteral(" Проект ") + d.proekt + u' ');
            wrap(s, row, E);
            ++row;
        }
        // `row` is already one past the block, so this asks for at least two rows. A block of
        // three starting at row 7 leaves `row` at 10 and merges rows 7 to 9 of the unused amount
        // column.
        if (row > first + 1) {
            const int other = out ? D : C;
            s.merge(sheet::Range{first, other, row - 1, other});
        }
    }
    s.set(5, C, statement.expenses);
    s.set(5, D, statement.receipts);
    // With no documents `row` is still 7 and the frame covers rows 4 to 6, the heading and totals
    // only; three documents extend it to row 9.
    s.setBorders(sheet::Range{4, B, std::max(row - 1, kFirstDetailRow - 1), E}, sheet::Sheet::All,
                 sheet::BorderWeight::Thin);
}

// Works in three steps: sums by project code, then names and group keys, then group sums taken
// afresh from the documents. Expenses are accumulated as negatives, so receipts of 500 and
// expenses of 300 give fpl 500 and fmn -300, and adding the two gives the balance.
QList<ProjectRow> projectStatement(const QList<CollectedDocument>& documents, const QHash<QString, QString>& names)
{
    QMap<QString, ProjectRow> projects;   // by code, so they come in code order
    for (const CollectedDocument& d : documents) {
        if (d.viddt != u"42")
            continue;
        // The lookup creates the project at zero, so a project is listed even if its documents
        // have neither direction.
        ProjectRow& p = projects[d.proekt];
        if (d.pr == u"-")
            p.fmn -= d.sumrur;
        else if (d.pr == u"+")
            p.fpl += d.sumrur;
    }
    QMap<QString, ProjectRow> rows;
    QMap<QString, ProjectRow> groups;
    for (auto it = projects.begin(); it != projects.end(); ++it) {
        ProjectRow p = it.value();
        p.pr = it.key();
        p.r1 = p.pr.left(4);
        p.prn = names.value(p.pr);
        p.tp = p.prn.startsWith(QStringLiteral("Свод")) ? 1 : 0;
        rows.insert(p.pr, p);
        // Several projects of one group land on the same entry, so the group is created once; its
        // sums stay zero until the next loop.
        groups[p.r1].r1 = p.r1;
    }
    // A group sums every investment document whose project begins with it, listed or not.
    for (ProjectRow& g : groups) {
        // Group "1234" gets the code "1234000000", which serves both for finding its name and for
        // sorting it among its projects.
        g.pr = g.r1 + QStringLiteral("000000");
        g.tp = 2;
        g.prn = text::upper(names.value(g.pr));
        for (const CollectedDocument& d : documents) {
            if (d.viddt != u"42" || !d.proekt.startsWith(g.r1))
                continue;
            if (d.pr == u"-")
                g.fmn -= d.sumrur;
            else if (d.pr == u"+")
                g.fpl += d.sumrur;
        }
    }
    QList<ProjectRow> all = rows.values();
    all.append(groups.values());
    // Projects were put in the list before groups, and the stable sort keeps that order when a
    // project has the very code of a group.
    std::stable_sort(all.begin(), all.end(),
                     [](const ProjectRow& a, const ProjectRow& b) { return text::compare1251(a.pr, b.pr) < 0; });
    return all;
}

QHash<QString, QString> projectNames(const QString& dbPath, int year)
{
    const dbf::Scan scan(dbPath + u'/' + tables::dictionaryFolderName(year), tables::projectsDictionary);
    const int code = scan.fieldIndex(u"PROEKT"), name = scan.fieldIndex(u"PROEKTN");
    QHash<QString, QString> names;
    scan.forEach([&](const dbf::RecordView& r) {
        // The first record of a code wins; later duplicates are ignored.
        if (!names.contains(r.string(code)))
            names.insert(r.string(code), r.string(name));
    });
    return names;
}

void writeProjectTable(const QString& folder, const QList<ProjectRow>& rows)
{
    // The table is created before it is opened, so each call starts from an empty shod and not
    // from the rows of the last statement.
    tables::createTable(folder, QStringLiteral("shod"), tables::projectStatement);
    dbf::Table t = dbf::Table::open(folder, QStringLiteral("shod"), dbf::OpenMode::Exclusive);
    for (const ProjectRow& p : rows) {
        t.append();
        t.field("PR").set(p.pr);
        t.field("tp").set(p.tp);
        t.field("R1").set(p.r1);
        t.field("PRN").set(p.prn);
        t.field("fpl").set(p.fpl);
        t.field("fmn").set(p.fmn);
        t.post();
    }
}

void writeProjectStatement(sheet::Workbook& book, const QDate& from, const QDate& to, bool withRequests,
                           bool detailed, const QList<ProjectRow>& rows, const QList<CollectedDocument>& documents)
{
    sheet::Sheet& s = book.sheet(1);
    s.set(1, B, QStringLiteral("Отчет по приходу-расходу ден.средств по проектам ИД ")
                    + (withRequests ? QStringLiteral(" (в т.ч. с учетом подготовленных заявок)") : QString()));
    s.set(2, B, QStringLiteral("Справка за период c ") + date(from) + QStringLiteral(" по ") + date(to));
    s.set(4, B, QStringLiteral("КОД ПРОЕКТА"));
    s.set(4, E, QStringLiteral("Перерасход"));
    const sheet::Color cyan = sheet::Color::rgb(0, 255, 255), green = sheet::Color::rgb(0, 255, 0);
    const sheet::Color olive = sheet::Color::rgb(128, 128, 0), red = sheet::Color::rgb(255, 0, 0);
    int row = kFirstDetailRow;
    for (const ProjectRow& p : rows) {
        s.set(row, B, p.pr + u'\n' + p.prn);
        wrap(s, row, B);
        s.set(row, C, p.fmn);
        s.set(row, D, p.fpl);
        // fmn is negative already, so the balance is a sum, not a difference.
        s.set(row, E, money(p.fpl + p.fmn));
        wrap(s, row, E);
        // Groups are filled across all four columns, "Свод" projects only up to the receipts
        // column, and ordinary projects keep the template's look.
        if (p.tp == 2)
            colour(s, row, B, E, cyan, true);
        else if (p.tp == 1)
            colour(s, row, B, D, green, true);
        ++row;
        if (!detailed)
            continue;
        QList<const CollectedDocument*> own;
        // Details go by the exact project code, while group sums go by the first four characters:
        // a document of 1234567890 is listed under that project, not under 1234000000. The list
        // holds pointers into `documents`, which stays unchanged while they are used.
        for (const CollectedDocument& d : documents)
            if (d.proekt == p.pr && d.viddt == u"42")
                own.append(&d);
        std::stable_sort(own.begin(), own.end(), [](const CollectedDocument* a, const CollectedDocument* b) {
            return text::compare1251(a->pr, b->pr) < 0;
        });
        for (const CollectedDocument* d : own) {
            const bool paid = d->d3.isValid();
            s.set(row, E, QStringLiteral("Заявка ") + d->n
                              + (paid ? QStringLiteral(" № п.п.") + d->np + QStringLiteral(" факт ") + date(d->d3)
                                      : QStringLiteral(" на стадии оплаты")));
            wrap(s, row, E);
            // The amount is negated for anything but "+", so detail lines carry the same sign as
            // the fmn total above them.
            if (d->pr == u"+")
                s.set(row, D, d->sumrur);
            else
                s.set(row, C, -d->sumrur);
            // The last argument selects the font, not the background: olive for paid documents,
            // red for requests still in work.
            colour(s, row, B, E, paid ? olive : red, false);
            ++row;
        }
    }
    s.clear(5, B);
}

} // namespace contracts
