// The pick targets of the reference books: the routines live in the window toolkit (ui/pick_targets.h), so the
// pickers below the shell (the budget window) reach their callers the same way.
#pragma once

#include "ui/pick_targets.h"

namespace shell {

using ui::component;
using ui::currentRecord;
using ui::FieldValues;
using ui::kNoTargetRecord;
using ui::refuse;
using ui::targetSource;
using ui::targetWindow;
using ui::writeRecord;

} // namespace shell
