// The requests window's daily statement ("Ведомость"): payments of arxdoc and receipts of docp of the period
// into zdoc, the statement into tabved, and the statement window.
#include "requests/twnd_z.h"

#include "platform/dbf/scan.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "requests/daily_statement.h"
#include "requests/kvartal.h"
#include "requests/report_values.h"
#include "requests/twnd_ved.h"
#include "tables/work_table.h"
#include "ui/workstation.h"

#include <QDateEdit>
#include <QHash>
#include <QPushButton>
#include <set>

namespace {

// Eight digits with the year first, so comparing the texts compares the dates: 5 March 2024 gives
// 20240305, which sorts before 20240401. The date must be valid, since inPeriod reads exactly
// eight characters.
QByteArray dateKey(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// Finds a field before the scan starts and fails with the table's path and the field's name.
// Without it a missing field would give index -1 inside the record loop.
int need(const dbf::Layout& l, const char* name, const QString& path)
{
    const int i = l.indexOf(QString::fromLatin1(name));
    if (i < 0)
        throw dbf::Error(QStringLiteral("Нет поля"), path, 0, QString::fromLatin1(name));
    return i;
}

// Both ends belong to the period, and a blank date belongs to none. The raw field text is compared
// directly with the keys from dateKey.
bool inPeriod(const dbf::RecordView& r, int field, const QByteArray& from, const QByteArray& until)
{
    if (r.isBlank(field))
        return false;
    const std::string_view d = r.raw(field);
    return d >= std::string_view(from.constData(), 8) && d <= std::string_view(until.constData(), 8);
}

// Payments of arxdoc by payment date and receipts of docp by crediting date (those with an article and a
// payer), each also written into zdoc as the statement counts it.
std::vector<requests::StatementEntry> collect(const QString& dbPath, dbf::TableWriter& zdoc, const QDate& start,
                                              const QDate& end)
{
    std::vector<requests::StatementEntry> out;
    const QByteArray from = dateKey(start), until = dateKey(end);
    const dbf::Layout& zl = zdoc.layout();
    const int zNbal = zl.indexOf(u"NBAL"), zAcc = zl.indexOf(u"ACCPL"), zSum = zl.indexOf(u"SUM"),
              zRate = zl.indexOf(u"KURSO"), zSum0 = zl.indexOf(u"SUM0"), zSumz = zl.indexOf(u"SUMZ");
    // Writes the six fields common to payments and receipts. The amount goes into both SUM and
    // SUMZ, the rouble value into SUM0. The rate is stored as its original text, so a blank rate
    // stays blank in zdoc although it was counted as 1.
    const auto write = [&](dbf::RecordBuffer& b, const requests::StatementEntry& e, const QString& rate) {
        b.setText(zNbal, e.key);
        b.setText(zAcc, e.account);
        b.setNumber(zSum, e.amount);
        b.setText(zRate, rate);
        b.setNumber(zSum0, e.roubles);
        b.setNumber(zSumz, e.amount);
    };
    // The payments archive may be missing, and the statement then consists of receipts alone.
    // There is no such check for docp below.
    if (dbf::Table::exists(dbPath, QStringLiteral("arxdoc"))) {
        dbf::Scan scan(dbPath, QStringLiteral("arxdoc"));
        const dbf::Layout& l = scan.layout();
        const int d3 = need(l, "D3", scan.path()), nbal = need(l, "NBAL", scan.path()), acc = need(l, "ACCPL", scan.path()),
                  sum = need(l, "SUM", scan.path()), rate = need(l, "KURSO", scan.path()), n = need(l, "N", scan.path());
        dbf::RecordBuffer b = zdoc.records();
        scan.forEach([&](const dbf::RecordView& r) {
            if (!inPeriod(r, d3, from, until))
                return;
            // The key is a mark and the first three characters of the article: an article starting
            // with 201 becomes ~201 here and :201 for receipts. articleNames builds its keys the
            // same way, so the two must be changed together. Roubles start at 0 and are set below.
            requests::StatementEntry e{QStringLiteral("~") + r.string(nbal).left(3), r.string(acc),
                                       r.number(sum).value_or(0), 0};
            const QString rateText = r.string(rate);
            // No stored rate means 1, so the amount is taken as roubles already. The texts passed
            // along identify the document whose rate is being read.
            const double k = requests::storedNumber(rateText, QStringLiteral("Курс"),
                                                    QStringLiteral("документа ") + r.string(n)).value_or(1);
            e.roubles = requests::roubles(e.amount, k);
            b.beginRecord();
            // Copies the character fields that both tables have under the same name. The call of
            // write has to come afterwards, because it replaces values such as the full NBAL with
            // the marked short key.
            for (int f = 0; f < zl.fieldCount(); ++f)
                if (const int s = l.indexOf(zl.field(f).name); s >= 0 && l.field(s).type == 'C' && zl.field(f).type == 'C')
                    b.setText(f, r.string(s));
            write(b, e, rateText);
            b.endRecord();
            out.push_back(e);
        });
        zdoc.append(b);
    }
    dbf::Scan scan(dbPath, QStringLiteral("docp"));
    const dbf::Layout& l = scan.layout();
    const int d1 = need(l, "D1", scan.path()), nbal = need(l, "NBAL", scan.path()), nmpl = need(l, "NMPL", scan.path()),
              acc = need(l, "ACCPOL", scan.path()), sum = need(l, "SUMZ", scan.path()), rate = need(l, "KURS", scan.path()),
              np = need(l, "NP", scan.path());
    dbf::RecordBuffer b = zdoc.records();
    scan.forEach([&](const dbf::RecordView& r) {
        // A receipt without an article or a payer is left out of both zdoc and the statement.
        if (r.isBlank(nbal) || r.isBlank(nmpl) || !inPeriod(r, d1, from, until))
            return;
        requests::StatementEntry e{QStringLiteral(":") + r.string(nbal).left(3), r.string(acc),
                                   r.number(sum).value_or(0), 0};
        const QString rateText = r.string(rate);
        e.roubles = requests::roubles(
            e.amount, requests::storedNumber(rateText, QStringLiteral("Курс"),
                                             QStringLiteral("поступления ") + r.string(np)).value_or(1));
        b.beginRecord();
        // Receipts get only these six fields; nothing else of docp is carried over.
        write(b, e, rateText);
        b.endRecord();
        out.push_back(e);
    });
    zdoc.append(b);
    return out;
}

std::vector<requests::StatementAccount> accountsOf(const QString& dbPath, const std::vector<requests::StatementEntry>& entries,
                                                   const QDate& start)
{
    // The set removes repeated accounts and keeps them sorted, which fixes the order of the
    // accounts handed to dailyStatement.
    std::set<QString> distinct;
    for (const requests::StatementEntry& e : entries)
        distinct.insert(e.account);
    QHash<QString, QString> headings;
    {
        dbf::Scan koracc(dbPath, QStringLiteral("koracc"));
        const dbf::Layout& l = koracc.layout();
        const int acc = need(l, "ACC", koracc.path());
        // The heading shows the fourth and the second field of the account's row in stored order.
        koracc.forEach([&](const dbf::RecordView& r) {
            const QString a = r.string(acc);
            // The first row of an account wins. The limits keep the positions inside a short
            // table: with two fields both parts of the heading come from the second one.
            if (!headings.contains(a))
                headings.insert(a, r.string(qMin(3, l.fieldCount() - 1)) + u' ' + r.string(qMin(1, l.fieldCount() - 1)));
        });
    }
    struct Last { QString balance, date; };
    QHash<QString, Last> last;
    // The same yy-mm-dd form as the stored DT, so the texts can be compared directly: 24-02-29
    // comes before 24-03-01. A balance dated on the start day itself is accepted.
    const QString startKey = text::formatDate(start, u"yy-mm-dd");
    dbf::Scan history(dbPath, QStringLiteral("arxkacc"));
    const dbf::Layout& l = history.layout();
    const int acc = need(l, "ACC", history.path()), dt = need(l, "DT", history.path()), sum1 = need(l, "SUM1", history.path());
    history.forEach([&](const dbf::RecordView& r) {
        const QString a = r.string(acc);
        // Each suitable row overwrites the one before it, so the result is the last one in stored
        // order, not the one with the greatest date. It matches the latest balance as long as
        // arxkacc is kept in date order.
        if (distinct.count(a) && r.string(dt) <= startKey)
            last[a] = {r.string(sum1), r.string(dt)};
    });
    std::vector<requests::StatementAccount> out;
    for (const QString& a : distinct) {
        // The title starts with characters 18 to 20 of the account: a twenty-character number
        // ending in 123 gives 123 and then the heading. An account absent from koracc gets no
        // heading text.
        requests::StatementAccount s{a, a.mid(17, 3) + u' ' + headings.value(a), {}, {}};
        // An account with no balance up to the start date keeps both texts empty, while a row
        // found with a blank balance shows 0.00.
        if (last.contains(a)) {
            const double balance = requests::storedNumber(last[a].balance, QStringLiteral("Остаток"),
                                                          QStringLiteral("счета ") + a).value_or(0);
            s.balance = text::formatNumber(balance, u"0.00");
            s.balanceDate = last[a].date;
        }
        out.push_back(s);
    }
    return out;
}

// Names of the top-level articles of the quarter tables of the end date (payments, and receipts in the table
// named with "p" after its first letter).
std::function<QString(const QString&)> articleNames(const QString& dbPath, const QDate& end)
{
    // Held by a shared pointer because the returned function goes on using the map after this
    // method has ended.
    auto names = std::make_shared<QHash<QString, QString>>();
    const QString payments = requests::kvartal(end).budget_table;
    // For example, a payments table called abc has its receipts in apbc.
    const QString receipts = payments.left(1) + u'p' + payments.mid(1);
    for (const auto& [table, mark] : {std::pair{payments, u'~'}, std::pair{receipts, u':'}}) {
        // A missing table is passed over, and its articles then come out with an empty name.
        if (table.isEmpty() || !dbf::Table::exists(dbPath, table))
            continue;
        dbf::Scan scan(dbPath, table);
        const int tpb = need(scan.layout(), "TPB", scan.path()), nmb = need(scan.layout(), "NMB", scan.path());
        scan.forEach([&](const dbf::RecordView& r) {
            const QString code = r.string(tpb);
            // Only codes with nothing but zeros after the third character are top-level. The three
            // leading characters and the mark of the table form the key, and the first row with
            // that key keeps its name.
            if (code.mid(3) == u"00000000000000") {
                const QString key = QChar(mark) + code.left(3);
                if (!names->contains(key))
                    names->insert(key, r.string(nmb));
            }
        });
    }
    return [names](const QString& key) { return names->value(key); };
}

// valdn: the first rate of a currency code on a "yy-mm-dd" date.
requests::RateOf ratesOf(const QString& dbPath)
{
    // The whole table is read once into a map under code and date joined by a bar, so later
    // questions do not scan valdn again.
    auto rates = std::make_shared<QHash<QString, QString>>();
    dbf::Scan scan(dbPath, QStringLiteral("valdn"));
    const int data = need(scan.layout(), "DATA", scan.path()), val = need(scan.layout(), "VAL", scan.path()),
              r3 = need(scan.layout(), "R3", scan.path());
    scan.forEach([&](const dbf::RecordView& r) {
        const QString key = r.string(val) + u'|' + r.string(data);
        if (!rates->contains(key))
            rates->insert(key, r.string(r3));
    });
    // The text is turned into a number only when a rate is asked for, so an unreadable rate
    // matters only if the statement needs it. A pair that is not in the table gives no value, and
    // no neighbouring date is tried.
    return [rates](const QString& code, const QString& date) -> std::optional<double> {
        const auto found = rates->find(code + u'|' + date);
        if (found == rates->end())
            return std::nullopt;
        return requests::storedNumber(*found, QStringLiteral("Курс"),
                                      QStringLiteral("валюты ") + code + QStringLiteral(" за ") + date);
    };
}

} // namespace

void Twnd_z::connectStatement()
{
    on(Button11, &QPushButton::clicked, &Twnd_z::Button11Click);
}

// Builds the statement in stages: operations into zdoc, the calculation in memory, the result into
// tabved, and then the window that shows it.
void Twnd_z::Button11Click()
{
    const ui::WorkingState& s = ws.state;
    const QDate start = dp1->date(), end = dp2->date();
    // Asked before anything is touched, so a refusal leaves the grid and the earlier work tables
    // as they were.
    if (!dialogs().confirm(requests::dailyStatementQuestion(start, end)))
        return;
    DBGrid1->hide();
    const QString folder = tables::workTableFolder(s.local_db_dir);
    std::unique_ptr<dbf::TableWriter> zdoc = tables::startWorkTable(folder, QStringLiteral("zdoc"), tables::reportDocuments);
    const std::vector<requests::StatementEntry> entries = collect(s.db_path, *zdoc, start, end);
    // Leaves before commit and before tabved is rebuilt. The grid hidden above is not shown again
    // on this path.
    if (entries.empty()) {
        dialogs().message(requests::kNoOperationsText);
        return;
    }
    zdoc->commit();
    // The writer is let go as soon as its records are committed; the calculation uses the entries
    // kept in memory and does not read zdoc back.
    zdoc.reset();

    // Opening balances are taken as of the start date, while article names come from the quarter
    // of the end date. A period across two quarters therefore uses the names of the later one.
    const requests::DailyStatement statement = requests::dailyStatement(
        entries, accountsOf(s.db_path, entries, start), articleNames(s.db_path, end), ratesOf(s.db_path), end);
    // The table's shape depends on the number of accounts. With three of them the fields are N,
    // Budget, A1, A2, A3, ITOG and reserv, seven in all.
    dbf::FieldList fields{{QStringLiteral("N"), 'C', 6, 0}, {QStringLiteral("Budget"), 'C', 60, 0}};
    for (int i = 0; i < statement.accounts.size(); ++i)
        fields.push_back({QStringLiteral("A%1").arg(i + 1), 'C', 40, 0});
    fields.push_back({QStringLiteral("ITOG"), 'C', 30, 0});
    fields.push_back({QStringLiteral("reserv"), 'C', 30, 0});
    {
        if (ws.wnd_ved)
            ws.wnd_ved->hide();   // its grid holds the old statement's table
        dbf::Table tabved = tables::makeWorkTable(folder, QStringLiteral("tabved"), fields);
        for (const QStringList& row : statement.rows) {
            tabved.append();
            // Cells are placed by position, so a row must follow the field order above and hold no
            // more cells than there are fields. A shorter row leaves the last fields unset.
            for (int f = 0; f < row.size(); ++f)
                tabved.field(f).set(row[f]);
            tabved.post();
        }
    }
    // These warnings do not stop the statement: tabved is already written and its table object
    // closed by the end of the block above.
    for (const QString& m : statement.messages)
        dialogs().message(m, ui::MessageKind::Warning);
    if (ws.wnd_ved) {
        // The accounts and the period are handed over before show, so the window has them when it
        // opens. If the window has not been built, the run ends with tabved written and nothing
        // displayed.
        ws.wnd_ved->accounts = statement.accounts;
        ws.wnd_ved->start = start;
        ws.wnd_ved->end = end;
        ws.wnd_ved->show();
        ws.wnd_ved->raise();
    }
}
