// Rules of the registers of payment orders and their journal.
#include "orders/order_registers.h"

#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/sql/quote.h"
#include "platform/text/case.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"

#include <algorithm>
#include <vector>

namespace orders {

// Builds the filter texts for the register lists, stamps a register's number into its orders,
// takes the next number from the journal and lays out the printed rows of the general register.
// The functions keep nothing between calls and pass results on as plain values. Only stampRegister
// and takeRegisterNumber touch tables, and each opens its own, so taking a number and stamping it
// are two separate steps. The remaining functions work purely on their arguments.
RegisterFilters registerFilters(int choice, const QString& userFio, bool dornMode, const QString& account,
                                bool orgKindSet, int orgItem)
{
    const QString own = QStringLiteral("(r1=%1)").arg(sql::quote(userFio));
    const QString notSent = QStringLiteral("(kvit<>'S')"), sent = QStringLiteral("(kvit='S')");
    // The null case is spelled out because a comparison with null does not hold in SQL: nds<>'1'
    // alone would drop the orders whose nds was never set.
    const QString included = QStringLiteral("((nds<>'1')or(nds is null))");
    RegisterFilters f;
    // In each case registerList is candidates plus the `included` condition. A choice outside the
    // enum matches no case and leaves both filters empty, so only the narrowing below applies.
    switch (RegisterChoice(choice)) {
    case RegisterChoice::Own:
        f = {notSent + QStringLiteral("and") + included + QStringLiteral("and") + own, notSent + QStringLiteral("and") + own};
        break;
    case RegisterChoice::Preparing:
        f = {notSent + QStringLiteral("and") + included, notSent};
        break;
    case RegisterChoice::All:
        f = {included, QString()};
        break;
    case RegisterChoice::Sent:
        f = {sent + QStringLiteral("and") + included, sent};
        break;
    case RegisterChoice::AllOwn:
        f = {included + QStringLiteral("and") + own, own};
        break;
    case RegisterChoice::SentOwn:
        f = {sent + QStringLiteral("and") + included + QStringLiteral("and") + own, sent + QStringLiteral("and") + own};
        break;
    }
    // Plain " and " joining is enough because each alternative with "or" already stands in its own
    // parentheses. An empty filter takes the condition alone: for All outside the central mode,
    // candidates becomes just "(id='V')".
    const auto narrow = [&](const QString& condition) {
        for (QString* filter : {&f.registerList, &f.candidates})
            *filter = filter->isEmpty() ? condition : *filter + QStringLiteral(" and ") + condition;
    };
    if (!dornMode)
        narrow(QStringLiteral("(id='V')"));
    if (!account.isEmpty())
        narrow(QStringLiteral("(ACCPL=%1)").arg(sql::quote(account)));
    if (orgKindSet && orgItem > 0) {
        const QString org = QStringLiteral("( nomdoc=%1)").arg(sql::quote(QString::number(orgItem)));
        for (QString* filter : {&f.registerList, &f.candidates})
            *filter = filter->isEmpty() ? org : QStringLiteral("(") + *filter + QStringLiteral(")and") + org;
    }
    return f;
}

QString stampedR2(const QString& r2, const QString& number)
{
    // The cut is at the first colon, so stamping again replaces the number instead of adding one:
    // "12:7" with number 8 gives "12:8", and so does "12". An empty R2 gives ":8".
    const qsizetype colon = r2.indexOf(u':');
    return (colon < 0 ? r2.trimmed() : r2.left(colon)) + u':' + number;
}

void stampRegister(const QString& dbPath, const QList<qint64>& records, const QString& number)
{
    dbf::Table doc = dbf::Table::open(dbPath, QStringLiteral("doc"));
    const std::vector<qint64> recs(records.begin(), records.end());
    // The new R2 is built inside the callback from the field of the record being rewritten, not
    // from a value the caller listed earlier, so the client-bank code in front of the colon is the
    // stored one.
    dbf::rewriteRecords(doc, recs, [&](qint64) {
        doc.field(QStringLiteral("R2")).set(stampedR2(doc.field(QStringLiteral("R2")).asString(), number));
    });
}

QString inclusionText(const QVariant& nds)
{
    // The comparison is on trimmed text, so a numeric 0 and a "0" padded with spaces both count as
    // included, while an unset value does not.
    return nds.isValid() && nds.toString().trimmed() == u"0" ? QStringLiteral("ВКЛ в реестр")
                                                             : QStringLiteral("НЕ ВКЛ в реестр");
}

TakenNumber takeRegisterNumber(const QString& dbPath, const QString& userFio, const QString& workDate, const QTime& now)
{
    dbf::Table journal = dbf::Table::open(dbPath, QStringLiteral("tabnr"));
    // Appends are held before the last number is read and until the new row is posted. Held any
    // later, two copies could read the same last row and both add 1 to it.
    journal.holdAppends();
    qint64 last = 0;
    journal.last();   // as in dBase, eof stays set on the last record; bof tells an empty journal
    if (!journal.bof()) {
        const QString stored = journal.field(QStringLiteral("NUMR")).asString().trimmed();
        bool ok = false;
        last = stored.toLongLong(&ok);
        // A blank NUMR fails the conversion too and is refused like text or a negative number. An
        // empty journal skips this block, leaving `last` at 0, so the first number is 1.
        if (!ok || last < 0)
            return {{}, QStringLiteral("Номер реестра '%1' в журнале не является числом").arg(stored)};
    }
    const QString number = QString::number(last + 1);
    journal.append();
    journal.field(QStringLiteral("NUMR")).set(number);
    journal.field(QStringLiteral("FIOKV")).set(userFio);
    journal.field(QStringLiteral("DT")).set(workDate);
    journal.field(QStringLiteral("TM")).set(text::formatTime(now));
    journal.post();
    journal.releaseAppends();
    return {number, {}};
}

QString missingAccountText(const QString& account)
{
    return QStringLiteral("В списке счетов предприятия не найден счет ") + account;
}

RegisterRows generalRegisterRows(QList<RegisterOrder> orders, const QList<RegisterAccount>& accounts)
{
    RegisterRows r;
    // The total covers every order passed in, including those whose account ends up in `missing`.
    // Account lines are not part of it.
    for (const RegisterOrder& o : orders)
        r.total += o.SUM;
    // The sort works on the function's own copy of the list. Being stable, it keeps orders with
    // the same account and payee in the order they came in.
    std::stable_sort(orders.begin(), orders.end(), [](const RegisterOrder& a, const RegisterOrder& b) {
        const QString ka = text::upper(a.ACCPL.trimmed()), kb = text::upper(b.ACCPL.trimmed());
        if (ka != kb)
            return ka < kb;
        return text::upper(a.NMPOL.trimmed()) < text::upper(b.NMPOL.trimmed());
    });
    int running = 0;
    QString lastAccount;
    bool first = true;
    for (RegisterOrder& o : orders) {
        const QString account = o.ACCPL.trimmed();
        // `first` is needed for orders with a blank account: they sort to the front and would
        // equal the initial empty lastAccount, so their group would start without a lookup.
        if (first || account != lastAccount) {
            first = false;
            lastAccount = account;
            const auto matches = std::count_if(accounts.begin(), accounts.end(),
                                               [&](const RegisterAccount& a) { return a.ACC.trimmed() == account; });
            // With no match or several, the group gets no account line and the account is named in
            // `missing`, but its orders are still added below.
            if (matches == 1) {
                const RegisterAccount& a = *std::find_if(accounts.begin(), accounts.end(),
                                                         [&](const auto& x) { return x.ACC.trimmed() == account; });
                RegisterOrder line;
                line.ACCPL = a.ACC.left(19);
                line.NP = QStringLiteral("---");
                line.ACCPOL = QStringLiteral("БАНК ПЛАТЕЛЬЩИКА");
                line.NMPOL = a.NAME;
                // A balance that does not parse as a number is printed as stored rather than
                // dropped.
                const std::optional<double> balance = text::parseNumber(a.SUM3.trimmed());
                line.GROUND =
                    QStringLiteral("ВХ.ОСТ. ") + (balance ? text::formatNumber(*balance, u"#,#.00") : a.SUM3.trimmed());
                line.BNKPOL = a.ACC;
                line.KABP = QStringLiteral("СЧЕТ ПЛАТЕЛЬЩИКА");
                line.R2 = QStringLiteral("---");
                r.rows << line;
            } else {
                r.missing << account;
            }
        }
        // The numbering runs through the whole register and does not restart per account: accounts
        // with two and one orders get 1, 2 and 3. It replaces R2 in the printed copy only.
        o.R2 = QString::number(++running);
        r.rows << o;
    }
    return r;
}

QString registerTitle(const QDate& date, const QString& number)
{
    return QStringLiteral("Реестр платежных поручений от ") + text::formatDate(date, u"dd.mm.yy") +
           QStringLiteral(" № ") + number;
}

QString reportPurpose(const PurposeFields& f)
{
    // A status of two characters or more, such as "01", marks a tax order. Its blank fields still
    // leave their spaces and dots in the text, so the parts keep their places.
    if (f.P101.trimmed().size() <= 1)
        return f.GROUND;
    return f.KBK.trimmed() + u' ' + f.OKATO.trimmed() + u' ' + f.P106.trimmed() + u' ' + f.P1071.trimmed() + u'.' +
           f.P1072.trimmed() + u'.' + f.P1073.trimmed() + u' ' + f.P108.trimmed() + u' ' + f.P109.trimmed() + u' ' +
           f.P110.trimmed() + u' ' + f.GROUND;
}

} // namespace orders
