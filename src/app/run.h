// The whole program over a working folder: the workstation with the Qt dialogs, its windows, the event loop.
#pragma once

#include <QString>

namespace app {

// Needs the QApplication made (after useRussianLocale); returns the program's exit code.
int run(const QString& workingFolder);

} // namespace app
