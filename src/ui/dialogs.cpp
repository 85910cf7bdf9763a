// The dialogs' parts that depend on the running transaction: messages that wait for its end, and the locks it holds.
#include "ui/dialogs.h"

#include "platform/dbf/held_locks.h"
#include "platform/dbf/transaction.h"

#include <QFileInfo>

namespace ui {

void Dialogs::messageAfterLocks(const QString& text, MessageKind kind)
{
    dbf::Transaction::whenEnded([this, text, kind] { message(text, kind); });
}

QStringList locksKeptWhileAsking()
{
    const std::vector<dbf::LockHeld> held = dbf::heldLocks();
    if (held.empty() || (held.size() == 1 && held.front().record > 0))
        return {};
    QStringList out;
    for (const dbf::LockHeld& lock : held)
        out << QFileInfo(lock.path).fileName() +
                   (lock.record > 0 ? QStringLiteral(" record %1").arg(lock.record) : QStringLiteral(" header"));
    return out;
}

} // namespace ui
