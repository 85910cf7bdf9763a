// Rules of the currency payment orders.
#include "orders/currency_orders.h"

#include "platform/dbf/transaction.h"
#include "tables/file_name.h"
#include "ui/data_source.h"
#include "ui/pick_targets.h"

#include <QDir>

namespace orders {

QString currencyListFilter(CurrencyList list)
{
    switch (list) {
    case CurrencyList::All:
        return QStringLiteral("((kvit='S')or(kvit='O'))and(val<>'RUR')and(val<>'')");
    case CurrencyList::New:
        return QStringLiteral("(kvit='O')and(val<>'RUR')and(val<>'')");
    case CurrencyList::ToPrint:
        return QStringLiteral("((kvit='S')or(kvit='O'))and(val<>'RUR')and(print='X')and(val<>'')");
    case CurrencyList::Sent:
        return QStringLiteral("(kvit='S')and(val<>'RUR')and(val<>'')");
    }
    return {};
}

bool currencySendable(const QString& payerAccount)
{
    QString account = payerAccount;
    while (account.endsWith(u' '))
        account.chop(1);
    return account.size() == 20;
}

std::optional<QString> currencyClientBankFile(const QString& localFolder, const QString& r2, const QString& np)
{
    if (!r2.startsWith(u'1'))
        return std::nullopt;
    return QDir(localFolder).filePath(QStringLiteral("1/") + tables::plainFileName(np) + QStringLiteral(".txt"));
}

bool undoCurrencySending(ui::DataSource& order, const QString& localFolder)
{
    if (order.value(QStringLiteral("KVIT")).toString().trimmed() != u"S")
        return true;
    const std::optional<QString> file = currencyClientBankFile(
        localFolder, order.value(QStringLiteral("R2")).toString(), order.value(QStringLiteral("NP")).toString());
    // Refused, the order is shown as stored again, and the list stays on it though the undo took it out.
    bool removed = false;
    order.writeKeepingRecord([&] {
        dbf::Transaction tx;
        removed = !file || tx.removeFile(*file);
        ui::writeRecord(order, {{"KVIT", QStringLiteral("O")}}, true);
        tx.commit();
    });
    return removed;
}

} // namespace orders
