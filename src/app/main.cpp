// Program entry of the treasury workstation: the workstation over the current folder, its windows, the loop.
#include "app/create_windows.h"
#include "ui/qt_dialogs.h"
#include "ui/workstation.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zelto"));

    ui::QtDialogs dialogs(QStringLiteral("ZELTO - Казначейство"));
    ui::Workstation ws(QDir::currentPath(), dialogs);
    ws.setQuitsApplication(true);
    app::createWindows(ws);
    ui::Window* mainWindow = ws.mainWindow();
    if (ws.quitRequested() || !mainWindow)
        return ws.exitCode();
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(mainWindow, &ui::Window::closed, [&ws] { ws.quit(0); });
    mainWindow->show();
    return QApplication::exec();
}
