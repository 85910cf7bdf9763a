// Steps decided on the record as stored: lock, read again, check, then write or refuse.
#include "ui/stored_step.h"

#include "platform/dbf/transaction.h"
#include "ui/data_source.h"

#include <stdexcept>

namespace ui {

bool stepOnStored(Dialogs& dialogs, DataSource& source, const std::function<QString()>& check,
                  const std::function<void()>& write, MessageKind kind)
{
    if (!source.settleOnRecord())
        return false;
    if (!source.canModify())
        throw std::runtime_error("Набор данных только для чтения");
    Cursor& cursor = *source.cursor();
    QString refusal;
    // Refused or failed, the rows are read again as stored, on this record while it is listed.
    source.writeKeepingRecord([&] {
        dbf::Transaction tx;
        try {
            cursor.edit();
            refusal = check();
            if (refusal.isEmpty()) {
                write();
                if (source.editing())
                    source.post();
                tx.commit();
            }
        } catch (...) {
            if (source.active() && source.editing())
                source.cancel();
            throw;
        }
        if (!refusal.isEmpty() && cursor.state() != EditState::Browse)
            cursor.cancel();
    });
    source.refresh();
    if (refusal.isEmpty())
        return true;
    dialogs.message(refusal, kind);
    return false;
}

} // namespace ui
