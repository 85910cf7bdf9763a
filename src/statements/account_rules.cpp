// The default account mark, the payer pick and the history turnover check.
#include "statements/account_rules.h"

#include "platform/dbf/field_text.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/files/paths.h"
#include "platform/sql/quote.h"
#include "platform/text/dates.h"
#include "statements/statement_text.h"
#include "ui/data_source.h"
#include "ui/dialogs.h"
#include "ui/pick_targets.h"

#include <cmath>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace statements {

namespace {

// Serialises the copies that move the default mark: an flock on the account table's file, which the table
// engine's own record locks (open-file-description locks) do not interfere with.
class MarkTurn {
public:
    // Waits until no other holder has the flock, then keeps it for the object's lifetime.
    // O_CLOEXEC stops a started program from inheriting the descriptor and with it the lock.
    explicit MarkTurn(const QString& path) : fd_(::open(files::nativePath(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0)
            throw dbf::Error(QStringLiteral("не удалось получить очередь на изменение счета по умолчанию"), path);
    }
    ~MarkTurn()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor a second time and end the turn early.
    MarkTurn(const MarkTurn&) = delete;
    MarkTurn& operator=(const MarkTurn&) = delete;

private:
    int fd_;
};

void setMark(dbf::Table& t, int mark)
{
    t.edit();
    t.field("R4").set(mark);
    t.post();
}

// Blank counts as 0, but unreadable text throws, so a damaged amount cannot pass into the totals
// as a zero.
double amountOf(dbf::Table& t, const char* field)
{
    const QString text = t.field(field).asString();
    if (text.trimmed().isEmpty())
        return 0;
    const std::optional<double> v = statementNumber(text);
    if (!v)
        throw dbf::Error(QStringLiteral("«%1» не является числом").arg(text), t.path(), t.recNo(),
                         QString::fromLatin1(field));
    return *v;
}

} // namespace

// A double is rounded, so 0.9999 gives 1; text goes through toInt, so " 9 " gives 9.
int smallValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double)
        return int(std::lround(value.toDouble()));
    return value.toString().trimmed().toInt();
}

bool moveDefaultMark(const QString& dbPath, qint64 recNo)
{
    dbf::Table t = dbf::Table::open(dbPath, QStringLiteral("koracc"));
    // Declared before tx and so destroyed after it: the next copy gets its turn only when this
    // transaction has ended.
    const MarkTurn turn(t.path());
    dbf::Transaction tx;
    t.go(recNo);
    // Locked to the end: another copy may have made the account inactive since the list was read.
    t.edit();
    if (!dbf::fieldText(t, "R1").isEmpty()) {
        t.cancel();
        return false;
    }
    t.cancel();
    // With marks 0, 1, 0 and the third account chosen, the rows go to 0, 1, 9, then 0, 0, 9, and
    // finally 0, 0, 1. Nothing counts until the commit.
    setMark(t, 9);
    // Rows already at 0 are passed over and not rewritten.
    for (t.first(); !t.eof(); t.next())
        if (t.recNo() != recNo && smallValue(t.field("R4").value()) != 0)
            setMark(t, 0);
    t.go(recNo);
    setMark(t, 1);
    tx.commit();
    return true;
}

PayerAccount payerAccountOf(const ui::DataSource& a)
{
    const auto text = [&](const char* f) { return a.value(QString::fromLatin1(f)).toString().trimmed(); };
    // Filled by position, so the order must follow the members of PayerAccount; all but the last
    // are strings, and a swap would still compile.
    return {text("NAME"), text("ACC"), text("BIC"), text("KC"), text("INN"), text("NMPL"), text("KPPP"),
            text("TP"), smallValue(a.value(QStringLiteral("N")))};
}

void pickPayerIntoOrder(ui::DataSource& order, const PayerAccount& a, ui::Dialogs& dialogs)
{
    ui::writeRecord(
        order,
        [&] {
            const std::pair<const char*, QString> values[] = {
                {"BNKPL", a.NAME}, {"ACCPL", a.ACC}, {"BICBPL", a.BIC},
                {"KABPL", a.KC},   {"INNPL", a.INN}, {"NMPL", a.NMPL},
            };
            for (const auto& [field, value] : values)
                order.setValue(QString::fromLatin1(field), value);
            const QString kpp = order.value(QStringLiteral("KPPP")).toString().trimmed();
            // The question is reached only for a real KPP; "yes" keeps it, "no" replaces it.
            if (kpp.isEmpty() || kpp == u"0" || !dialogs.confirm(QString::fromUtf16(kKeepOrderKpp)))
                order.setValue(QStringLiteral("KPPP"), a.KPPP);
            // TP "A" with N 3 is stored as "A3".
            order.setValue(QStringLiteral("R2"), a.TP + QString::number(a.N));
        },
        true);
}

QString historyFilter(const QDate& from, const QDate& to, const QString& account)
{
    // With the year first, text order is date order within one century: "24-03-01" sorts before
    // "24-12-31".
    return QStringLiteral("(dt>=%1)and(dt<=%2)and (acc=%3)")
        .arg(sql::quote(text::formatDate(from, u"yy-mm-dd")), sql::quote(text::formatDate(to, u"yy-mm-dd")),
             sql::quote(account.trimmed()));
}

// Incoming 100, receipts 50 and expenses 30 call for outgoing 120. The tolerance absorbs
// floating-point noise but still catches a difference of 0.01.
bool HistoryTotals::agree() const { return std::fabs(incoming + receipts - expenses - outgoing) <= 0.009; }

std::optional<HistoryTotals> historyTotals(dbf::Table& t)
{
    t.first();
    if (t.eof() || t.field("SUM0").asString().trimmed().isEmpty())
        return std::nullopt;
    HistoryTotals h;
    h.incoming = amountOf(t, "SUM0");
    for (; !t.eof(); t.next()) {
        h.receipts += amountOf(t, "OB0");
        h.expenses += amountOf(t, "OB1");
        // Overwritten on each row, so the last one stays; the result depends on the table's row
        // order.
        h.outgoing = amountOf(t, "SUM1");
        ++h.rows;
    }
    return h;
}

} // namespace statements
