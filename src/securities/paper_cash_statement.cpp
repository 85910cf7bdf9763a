// The cash statement of the paper register: movement rows and rows of missing
// depository dates in vekotc, the opening balance, and the workbook
// vipvek1.xlsx filled from them.
#include "securities/paper_cash_statement.h"

#include "securities/paper_dates.h"

#include "platform/dbf/table.h"
#include "platform/sheet/workbook.h"
#include "platform/sql/query.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"

#include <QDir>

namespace securities {

namespace {

// Collects the rows of the statement in a work table and then prints them in date order into a
// workbook. Statement walks the archive and the active table twice, first for movements and then
// for the opening balance, with the choice of issuer in between, because the list of issuers comes
// from the rows of the first walk and the second walk is filtered by the choice. The free
// functions judge a paper by its dates alone, while Statement turns their answers into rows and
// sums. The code written to R2 of a row (1, 2, 10 or 100) later decides its column, its share in
// the totals and its colour.
const QString kWorkTable = QStringLiteral("vekotc");

bool before(const QDate& a, const QDate& b)
{
    return dateBefore(a, b);
}
bool within(const QDate& date, const QDate& d1, const QDate& d2)
{
    return dateWithin(date, d1, d2);
}
QDate dateOf(const PaperField& paper, const char* field)
{
    return paperDate(paper, field);
}
// In a register paper a filled R2 marks a depository paper. The work table keeps the row code in
// its own R2, so this test is meaningful only for papers of the register.
bool depository(const PaperField& paper)
{
    return !paper(QStringLiteral("R2")).isEmpty();
}

// A blank DSD or DED leaves two hyphens side by side, which shows the reader which date is absent.
QString missingDates(const PaperField& p)
{
    return p(QStringLiteral("DPO")) + u'-' + p(QStringLiteral("DSD")) + u'-' + p(QStringLiteral("DED")) + u'-'
           + p(QStringLiteral("DRO"));
}

// Serves one run only, since the opening sum and the chosen issuer stay in the object.
class Statement {
public:
    explicit Statement(const CashStatementRun& run) : run_(run) {}
    QString build();

private:
    void movements(const QString& table);
    void opening(const QString& table);
    void chooseIssuer();
    void append(const PaperField& p, const QString& code, const QDate& date, const QString& note, bool movement);
    QString fill();

    // Only referenced, so the caller's run must outlive this object.
    const CashStatementRun& run_;
    // Open from the start of build until just before fill; append and chooseIssuer rely on it
    // being set.
    std::optional<dbf::Table> work_;
    // Empty means no filter: the statement then covers the papers of every issuer.
    std::optional<QString> issuer_;
    double opening_ = 0;
};

QString Statement::build()
{
    QDir().mkpath(run_.workFolder);
    dbf::Table::copy(run_.dbPath, QStringLiteral("etvek"), run_.workFolder, kWorkTable);
    work_.emplace(dbf::Table::open(run_.workFolder, kWorkTable));
    // Both tables are read because a paper that has been archived can still have moved, or lain in
    // the cash desk, in the period asked for.
    const QString archive = paperArchiveName(run_.type), active = paperTableName(run_.type);
    movements(archive);
    movements(active);
    chooseIssuer();
    opening(archive);
    opening(active);
    // Closes the table once the last row is in; fill reads the rows back by a query of its own.
    work_.reset();
    return fill();
}

void Statement::append(const PaperField& p, const QString& code, const QDate& date, const QString& note, bool movement)
{
    dbf::Table& t = *work_;
    t.append();
    for (const char* f : {"EMIT", "SERV", "NUMV"})
        t.field(f).set(p(QString::fromLatin1(f)));
    if (const auto nominal = text::parseNumber(p(QStringLiteral("NOMIN"))))
        t.field("NOMIN").set(*nominal);
    // Rows about missing dates pass false here and carry the four dates in their note instead.
    if (movement)
        for (const char* f : {"DPO", "DRO"})
            t.field(f).set(dateOf(p, f));
    t.field("R2").set(code);
    t.field("DK1").set(date);
    t.field("R1").set(note);
    t.post();
}

void Statement::movements(const QString& table)
{
    const QDate d1 = run_.d1, d2 = run_.d2;
    forEachPaper(run_.dbPath, table, [&](const PaperField& p, dbf::Table&) {
        const QString note = p(QStringLiteral("R1"));
        // Code 3 stands for two movements and gives two rows: c = 3 writes the return from the
        // depository, c = 1 the cash order, and -1 ends the loop. Code 2 writes the first row only
        // and stops at 0.
        for (int c = cashMovement(0, p, d1, d2); c > 0; c -= 2) {
            if (c == 1)
                append(p, QStringLiteral("1"), dateOf(p, "DPO"), QStringLiteral("пост. в кассу ") + note, true);
            else
                append(p, QStringLiteral("1"), dateOf(p, "DED"), QStringLiteral("возвр.из депозитария ") + note, true);
        }
        // Tested apart from the movement codes, so one paper can give both ordinary rows and this
        // warning. The row has no date and no share in the totals.
        if (cashMovementIncomplete(p, d1, d2))
            append(p, QStringLiteral("100"), {},
                   QStringLiteral("участвует в движении по кассе , но НЕ УКАЗАНЫ "
                                  "ДАТЫ ПОСТУПЛЕНИЯ-ВОЗВРАТА "
                                  "В-ИЗ ДЕПОЗИТАРИЯ\n")
                       + missingDates(p),
                   false);
        // The same walk for the way out, where placing a paper in the depository (DSD) counts as
        // leaving the cash desk.
        for (int c = cashMovement(1, p, d1, d2); c > 0; c -= 2) {
            if (c == 1)
                append(p, QStringLiteral("2"), dateOf(p, "DRO"), QStringLiteral("расход из кассы ") + note, true);
            else
                append(p, QStringLiteral("2"), dateOf(p, "DSD"), QStringLiteral("помещен в депозитарий ") + note, true);
        }
    });
}

void Statement::chooseIssuer()
{
    if (!run_.chooseIssuer)
        return;
    // The inner block ends the query before the rows of the same table are deleted below.
    QStringList issuers;
    {
        sql::Query q(run_.workFolder, QStringLiteral("select distinct emit from vekotc order by emit"));
        for (q.first(); !q.eof(); q.next())
            issuers << q.field(0).asString();
    }
    issuer_ = run_.chooseIssuer(issuers);
    // No choice keeps every row and leaves the opening balance unfiltered as well.
    if (!issuer_)
        return;
    issuer_ = issuer_->trimmed();
    dbf::Table& t = *work_;
    for (t.first(); !t.eof();) {
        if (t.field("EMIT").asString().trimmed() != *issuer_)
            t.remove(); // moves on by itself
        else
            t.next();
    }
}

void Statement::opening(const QString& table)
{
    forEachPaper(run_.dbPath, table, [&](const PaperField& p, dbf::Table&) {
        if (issuer_ && p(QStringLiteral("EMIT")) != *issuer_)
            return;
        // The two tests are independent: a depository paper with DPO 5 January, DED 20 February
        // and no DSD is counted on 1 March and also listed as incomplete.
        if (cashOpening(p, run_.d1))
            opening_ += text::parseNumber(p(QStringLiteral("NOMIN"))).value_or(0);
        if (cashOpeningIncomplete(p, run_.d1))
            append(p, QStringLiteral("10"), {},
                   QStringLiteral("участвует в определении вх.остатка , но НЕ "
                                  "УКАЗАНЫ ДАТЫ ПОСТУПЛЕНИЯ-ВОЗВРАТА "
                                  "В-ИЗ ДЕПОЗИТАРИЯ\n")
                       + missingDates(p),
                   false);
    });
}

QString Statement::fill()
{
    constexpr int B = 2, C = 3, D = 4, E = 5, F = 6;
    sheet::Workbook book = sheet::Workbook::openTemplate(QDir(run_.dbPath).filePath(QStringLiteral("vekvip.xls")));
    sheet::Sheet& s = book.sheet(1);
    s.set(6, C, opening_);
    if (issuer_)
        s.set(4, B, QStringLiteral("Эмитент ") + *issuer_);
    s.set(3, B, text::formatDate(run_.d1) + QStringLiteral(" - ") + text::formatDate(run_.d2));
    double incoming = 0, outgoing = 0;
    // Always the next free row; the totals below are placed relative to it.
    int row = 10;
    sql::Query q(run_.workFolder, QStringLiteral("select * from vekotc order by dk1,r2,nomin"));
    for (q.first(); !q.eof(); q.next(), ++row) {
        const QString code = q.field("R2").asString().trimmed();
        const int n = code.toInt();
        const double nominal = q.field("NOMIN").asDouble();
        s.set(row, B, q.field("DK1").isBlank() ? QString() : text::formatDate(q.field("DK1").asDate()));
        // Code 1 lands in column 3 (in) and code 2 in column 4 (out). Codes 10 and 100 show their
        // nominal in column 3 but are left out of both sums.
        s.set(row, n > 9 ? C : n + 2, nominal);
        if (n == 1)
            incoming += nominal;
        else if (n == 2)
            outgoing += nominal;
        s.set(row, E,
              q.field("EMIT").asString() + u'\n' + q.field("SERV").asString() + u' ' + q.field("NUMV").asString());
        s.set(row, F, q.field("R1").asString());
        s.format(sheet::Range{row, E, row, F}, [](sheet::Style& st) { st.wrap = true; });
        if (n == 100 || n == 10) {
            // The numbers hold blue in the high byte and red in the low one, so 255 is red and
            // 16711680 is blue.
            const sheet::Color colour = sheet::Color::fromBgr(n == 100 ? 255 : 16711680);
            s.format(sheet::Range{row, B, row, F}, [colour](sheet::Style& st) { st.fontColor = colour; });
        }
    }
    // The loop leaves row one past the last entry, hence row - 1. With no entries the frame covers
    // rows 8 and 9 only.
    s.setBorders(sheet::Range{8, B, row - 1, F}, sheet::Sheet::All, sheet::BorderWeight::Thin);
    row += 1;
    s.set(row, B, QStringLiteral("Итого"));
    s.set(row, C, incoming);
    s.set(row, D, outgoing);
    s.set(row + 2, B, QStringLiteral("Исх.остаток"));
    s.set(row + 2, C, opening_ + incoming - outgoing);
    const QString path = QDir(run_.workFolder).filePath(QStringLiteral("vipvek1.xls"));
    book.save(path);
    return sheet::xlsxPath(path);
}

} // namespace

// Any direction other than 0 is read as outgoing. A depository paper with DPO 3 March and DED 20
// March gives 1 + 2 = 3 for March.
int cashMovement(int direction, const PaperField& p, const QDate& d1, const QDate& d2)
{
    const bool incoming = direction == 0;
    int code = within(dateOf(p, incoming ? "DPO" : "DRO"), d1, d2) ? 1 : 0;
    if (depository(p) && within(dateOf(p, incoming ? "DED" : "DSD"), d1, d2))
        code += 2;
    return code;
}

bool cashMovementIncomplete(const PaperField& p, const QDate& d1, const QDate& d2)
{
    const bool datesMissing = !dateOf(p, "DSD").isValid() || !dateOf(p, "DED").isValid();
    return depository(p) && datesMissing && within(dateOf(p, "DRO"), d1, d2);
}

// A paper that never came in by a cash order (no DPO) was never in the cash
// desk.
bool cashOpening(const PaperField& p, const QDate& d1)
{
    const QDate in = dateOf(p, "DPO"), out = dateOf(p, "DRO");
    // A paper given out on d1 itself was still there when the day began, so only an earlier DRO
    // rules it out.
    if (!in.isValid() || !before(in, d1) || (out.isValid() && before(out, d1)))
        return false;
    if (!depository(p))
        return true;
    const QDate placed = dateOf(p, "DSD"), back = dateOf(p, "DED");
    // With neither depository date its whereabouts are unknown and it is not counted;
    // cashOpeningIncomplete lists it instead.
    if (!placed.isValid() && !back.isValid())
        return false;
    if (back.isValid() && before(back, d1))
        return true;
    // Not back before d1, so it counts only if it was placed on d1 or later. For d1 = 1 March, a
    // DSD of 5 March counts and one of 20 February does not.
    return placed.isValid() && !before(placed, d1);
}

bool cashOpeningIncomplete(const PaperField& p, const QDate& d1)
{
    if (!depository(p))
        return false;
    const QDate in = dateOf(p, "DPO"), out = dateOf(p, "DRO");
    const bool notPlaced =
        !dateOf(p, "DSD").isValid() && in.isValid() && before(in, d1) && (!out.isValid() || !before(out, d1));
    // A paper given out must have come back first, so a DRO without a DED is a gap whatever the
    // period.
    const bool notBack = !dateOf(p, "DED").isValid() && out.isValid();
    return notPlaced || notBack;
}

QString buildCashStatement(const CashStatementRun& run)
{
    return Statement(run).build();
}

} // namespace securities
