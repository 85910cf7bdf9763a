// A step on the record a window shows, decided on the record as it is stored now: locked and read again, checked,
// then written, or refused with nothing written. Another copy may have changed the record since the window read it.
#pragma once

#include "ui/dialogs.h"

#include <QString>
#include <functional>

namespace ui {

class DataSource;

// Runs a step on the current record of `source`. The row being edited is left first (settleOnRecord); without a
// stored current record nothing happens and false is returned. Then, in one dbf::Transaction, the record is locked
// and read again (its cursor's edit: the window's own checks of an edit do not run), and `check` decides on it: the
// source's values are now what is stored. It returns the refusal the stored record meets, "" when the step may go on.
// On "" `write` changes the record through the source (values set, which are posted then, or the record removed)
// and any other record inside the same transaction, which commits; true is returned.
// A refusal writes nothing: the edit is taken back and false returned. Either way the rows are read again, the record
// current while they hold it, and a refusal is shown (`kind`) once no lock is held any more. A lock another copy holds,
// a record another copy deleted, or a write that fails throws as the engine does, with nothing written and the rows
// read again.
bool stepOnStored(Dialogs& dialogs, DataSource& source, const std::function<QString()>& check,
                  const std::function<void()>& write, MessageKind kind = MessageKind::Information);

} // namespace ui
