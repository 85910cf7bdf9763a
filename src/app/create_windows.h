// Creation of every window of the workstation, once, in the fixed start-up order.
#pragma once

#include "ui/workstation.h"

namespace app {

// Creates the windows that exist so far, main window first; stops when a create handler ended the program.
void createWindows(ui::Workstation& ws);

} // namespace app
