// Rules of the currency payment orders.
#include "orders/currency_orders.h"

#include "platform/dbf/transaction.h"
#include "platform/message_error.h"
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
    const auto text = [&order](const char* field) { return order.value(QString::fromLatin1(field)).toString(); };
    if (text("KVIT").trimmed() != u"S")
        return true;
    const QString r2 = text("R2"), np = text("NP");
    const std::optional<QString> file = currencyClientBankFile(localFolder, r2, np);
    // Refused, the order is shown as stored again, and the list stays on it though the undo took it out. The order is
    // checked again as stored under its lock: another copy may have undone the sending meanwhile (nothing to do, the
    // file put back), or sent it anew under another number (refused).
    bool removed = false;
    try {
        order.writeKeepingRecord([&] {
            dbf::Transaction tx;
            removed = !file || tx.removeFile(*file);
            ui::writeRecord(
                order,
                [&] {
                    if (text("KVIT").trimmed() != u"S")
                        throw ui::Abort();
                    if (text("R2") != r2 || text("NP") != np)
                        throw platform::MessageError(QString::fromUtf16(kOrderChanged));
                    order.setValue(QStringLiteral("KVIT"), QStringLiteral("O"));
                },
                true);
            tx.commit();
        });
    } catch (const ui::Abort&) {
        return true; // not sent as stored: nothing to undo
    }
    return removed;
}

} // namespace orders
