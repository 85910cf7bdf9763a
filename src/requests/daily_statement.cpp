// The daily statement's rows, computed in memory from the period's payments and receipts.
#include "requests/daily_statement.h"

#include "platform/text/codepage.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "requests/report_values.h"

#include <QHash>
#include <map>

namespace requests {

namespace {

// Turns summed payments and receipts into a table of text cells, then derives totals and balances
// by parsing those cells back, so the figures agree with what is printed. dailyStatement sums the
// entries by article key and account, lays out five fixed rows, adds the article rows and then
// fills in row totals and closing balances. Rows are addressed by index: 1 holds the statement
// dates, 2 and 3 the opening balances in roubles and in currency. statementText relies on the same
// order when it rewrites the dates.
QString money(double v)
{
    return text::formatNumber(v, u"0.00");
}

// The rouble part of a cell (before "("), and the currency part in parentheses.
double roublePart(const QString& cell)
{
    // A cell without "(" is taken whole, and text that is no number counts as 0, so blank cells
    // can be added up.
    return text::parseNumber(cell.section(u'(', 0, 0).trimmed()).value_or(0);
}

// A rouble-only cell has no parenthesis and gives 0. In "900.00 (10.00)" the text after "(" is cut
// at ")" and yields 10.
double currencyPart(const QString& cell)
{
    const qsizetype open = cell.indexOf(u'(');
    if (open < 0)
        return 0;
    return text::parseNumber(cell.mid(open + 1).section(u')', 0, 0).trimmed()).value_or(0);
}

// Payments under this key still get a row of their own, titled "НЕ ВКЛ.", but stay out of the
// payments total and the closing balance.
bool excluded(const QString& key)
{
    return key == u"~407";
}

} // namespace

bool currencyAccount(const QString& acc)
{
    // Positions count from 0, so "40702810..." gives "810", a rouble account. A number too short
    // to have these characters counts as a currency account.
    return acc.mid(5, 3) != u"810";
}

QString dailyStatementQuestion(const QDate& start, const QDate& end)
{
    return QStringLiteral("ФОРМИРУЕМ ежедневную итоговую ведомость ?  Выбор документов за период ") +
           text::formatDate(start) + QStringLiteral(" - ") + text::formatDate(end) + QStringLiteral(" .ВЫ УВЕРЕНЫ?");
}

DailyStatement dailyStatement(const std::vector<StatementEntry>& entries, const std::vector<StatementAccount>& accounts,
                              const std::function<QString(const QString& key)>& articleName, const RateOf& rate,
                              const QDate& endDate)
{
    DailyStatement s;
    const int n = int(accounts.size());
    for (const StatementAccount& a : accounts)
        s.accounts << a.acc;
    // Sums by key and account: roubles and the document's currency.
    std::map<QString, QHash<QString, std::pair<double, double>>> sums;
    QHash<QString, double> receipts, payments;
    for (const StatementEntry& e : entries) {
        auto& cell = sums[e.key][e.account];
        cell.first += e.roubles;
        cell.second += e.amount;
        if (e.key.startsWith(u':'))
            receipts[e.account] += e.roubles;
        else if (!excluded(e.key))
            payments[e.account] += e.roubles;
    }
    // Lays out n + 4 cells: number, title, n accounts, the total at n + 2 and one spare. A row
    // with an empty number gets no total later.
    const auto row = [&](const QString& number, const QString& title) {
        QStringList r{number, title};
        for (int i = 0; i < n + 2; ++i)
            r << QString();
        return r;
    };
    const auto cell = [&](QStringList& r, int account) -> QString& { return r[2 + account]; };

    QStringList heading = row({}, QStringLiteral("Название счета"));
    QStringList dates = row({}, QStringLiteral("Дата пред.выписки "));
    QStringList opening = row({}, QStringLiteral("ИСХ.ОСТАТОК предыдущ.дня , руб"));
    QStringList openingCurrency = row({}, QStringLiteral("ОСТАТОК предыдущ.дня , вал"));
    QStringList received = row(QStringLiteral("$"), QStringLiteral("ПОСТУПЛЕНИЕ ВСЕГО , руб"));
    for (int i = 0; i < n; ++i) {
        const StatementAccount& a = accounts[size_t(i)];
        cell(heading, i) = a.heading;
        const QString balance = a.balanceDate.isEmpty() ? QStringLiteral("???")
                                                        : a.balance + QStringLiteral(" (") + a.balanceDate + u')';
        const bool currency = currencyAccount(a.acc);
        cell(opening, i) = currency ? QStringLiteral("???") : balance;
        cell(openingCurrency, i) = currency ? balance : QStringLiteral("???");
        cell(received, i) = money(receipts.value(a.acc));
    }
    s.rows = {heading, dates, opening, openingCurrency, received};
    // Has to stay as long as s.rows until the closing loop has run. The empty keys of fixed and
    // total rows keep them out of the balances.
    std::vector<QString> keys(s.rows.size());   // the article key of each article row

    int number = 0;
    bool paymentsBegun = false;
    for (const auto& [key, byAccount] : sums) {
        // ":" sorts before "~" in the map, so the receipts come first. The first payment key
        // inserts the payments total and restarts the numbering at 1; a period without payments
        // has no such row.
        if (!paymentsBegun && key.startsWith(u'~')) {
            paymentsBegun = true;
            number = 0;
            QStringList total = row(QStringLiteral("$"), QStringLiteral("СПИСАНИЕ ВСЕГО , руб"));
            for (int i = 0; i < n; ++i)
                cell(total, i) = money(payments.value(accounts[size_t(i)].acc));
            s.rows.push_back(total);
            keys.emplace_back();
        }
        const QString title = (excluded(key) ? QStringLiteral("НЕ ВКЛ.") : QString()) + key + u' ' + articleName(key);
        QStringList r = row(QString::number(++number), title);
        for (int i = 0; i < n; ++i) {
            const QString& acc = accounts[size_t(i)].acc;
            // An account without entries under this key yields zeros, so its cell reads "0.00"
            // instead of staying blank.
            const std::pair<double, double> v = byAccount.value(acc);
            cell(r, i) = money(v.first) + (currencyAccount(acc) ? QStringLiteral(" (") + money(v.second) + u')'
                                                                : QString());
        }
        s.rows.push_back(r);
        keys.push_back(key);
    }
    QStringList closing = row({}, QStringLiteral("ОСТАТОК на конец дня , руб"));
    QStringList closingCurrency = row({}, QStringLiteral("ОСТАТОК на конец дня , вал"));

    // Row totals of the numbered and the "$" rows.
    for (QStringList& r : s.rows) {
        if (r[0].isEmpty())
            continue;
        double total = 0;
        // Adds the rounded rouble text of the cells; the currency part is left out because
        // accounts may differ in currency.
        for (int i = 0; i < n; ++i)
            total += roublePart(cell(r, i));
        r[n + 2] = money(total);
    }

    // Closing balances, then the statement dates and the rouble values of currency balances.
    const QString endKey = text::formatDate(endDate, u"yy-mm-dd");
    for (int i = 0; i < n; ++i) {
        const QString& acc = accounts[size_t(i)].acc;
        const bool currency = currencyAccount(acc);
        // This reference points into s.rows, so nothing may be appended there while it is in use.
        // The closing rows are therefore pushed after the loop.
        QString& open = cell(currency ? s.rows[3] : s.rows[2], i);
        double balance = open == u"???" ? 0 : roublePart(open);
        for (size_t k = 0; k < s.rows.size(); ++k) {
            if (keys[k].isEmpty() || excluded(keys[k]))
                continue;
            const QString& c = s.rows[k][2 + i];
            // A currency account is balanced in its own currency. An opening 100.00 with receipts
            // of 50.00 and payments of 30.00 closes at 120.00.
            const double v = currency ? currencyPart(c) : roublePart(c);
            balance += keys[k].startsWith(u':') ? v : -v;
        }
        // Rounded before the sign test, so that a floating-point remainder such as -0.0000001 is
        // not reported as a negative balance.
        balance = round2(balance);
        cell(currency ? closingCurrency : closing, i) = money(balance);
        if (balance < 0)
            s.messages << QStringLiteral("Неверно определены данные (НЕОБРАБОТАНА ВЫПИСКА) по входящему остатку счета ") + acc;

        // The statement date out of the opening cell; the cell keeps the balance alone.
        const qsizetype paren = open.indexOf(u'(');
        const QString date = paren < 0 ? open.left(8) : open.mid(paren + 1, 8);
        open = paren < 0 ? QString() : open.left(paren).trimmed();
        cell(s.rows[1], i) = date;
        if (!currency)
            continue;
        const QString code = acc.mid(5, 3);
        const std::optional<double> openingRate = rate(code, date);
        if (!openingRate)
            s.messages << QStringLiteral("Нет курса валюты ") + code + QStringLiteral(" за дату ") + date;
        else if (const std::optional<double> b = text::parseNumber(open))
            cell(s.rows[2], i) = money(roubles(*b, *openingRate));
        if (const std::optional<double> endRate = rate(code, endKey))
            cell(closing, i) = money(roubles(balance, *endRate));
        else
            s.messages << QStringLiteral("Нет курса валюты ") + code + QStringLiteral(" за дату ") + endKey;
    }
    s.rows.push_back(closing);
    s.rows.push_back(closingCurrency);
    return s;
}

QByteArray statementText(const DailyStatement& s, const QDate& start, const QDate& end)
{
    QStringList lines{QStringLiteral("Итоговая ведомость за ") + text::formatDate(start) + QStringLiteral(" - ") +
                          text::formatDate(end),
                      QString()};
    for (size_t r = 0; r < s.rows.size(); ++r) {
        QStringList cells = s.rows[r];
        if (r == 1)
            for (int i = 2; i < 2 + int(s.accounts.size()); ++i) {
                // Works on a copy of the row, so the statement keeps its own date form. A cell
                // that gives no valid date goes out unchanged.
                const QDate d = text::parseDate(cells[i], u"yy-mm-dd");
                if (d.isValid())
                    cells[i] = text::formatDate(d, u"dd.mm.yy.");
            }
        QString line;
        for (const QString& c : cells)
            line += c + u'\t';
        lines << line;
    }
    return textFileBytes(lines);
}

} // namespace requests
