// The program's run: windows in start-up order, the main window shown (the login happens then), the loop.
#include "app/run.h"

#include "app/create_windows.h"
#include "ui/qt_dialogs.h"
#include "ui/workstation.h"

#include <QApplication>

namespace app {

int run(const QString& workingFolder)
{
    ui::QtDialogs dialogs(QStringLiteral("ZELTO - Казначейство"));
    ui::Workstation ws(workingFolder, dialogs);
    ws.setQuitsApplication(true);
    createWindows(ws);
    ui::Window* mainWindow = ws.mainWindow();
    if (ws.quitRequested() || !mainWindow)
        return ws.exitCode();
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(mainWindow, &ui::Window::closed, [&ws] { ws.quit(0); });
    mainWindow->show();
    // The login runs while the main window is first shown; a failed login has ended the program already.
    if (ws.quitRequested())
        return ws.exitCode();
    return QApplication::exec();
}

} // namespace app
