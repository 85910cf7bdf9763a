// The workstation: owns the windows and ends the program on request.
#include "ui/workstation.h"

#include <QCoreApplication>

namespace ui {

Workstation::Workstation(const QString& workingFolder, Dialogs& dialogs)
    : workingFolder_(workingFolder), dialogs_(dialogs)
{
    state.db_path = workingFolder;
}

Workstation::~Workstation()
{
    // Last created goes first: a window may still use the ones created before it while it is taken down.
    while (!windows_.empty())
        windows_.pop_back();
}

void Workstation::quit(int code)
{
    quitRequested_ = true;
    exitCode_ = code;
    if (quitsApplication_)
        QCoreApplication::exit(code);
}

} // namespace ui
