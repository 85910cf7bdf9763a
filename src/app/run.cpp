// The program's run: Qt's own texts in Russian, windows in start-up order, the main window shown (the login happens
// then), the loop.
#include "app/run.h"

#include "app/create_windows.h"
#include "ui/qt_dialogs.h"
#include "ui/workstation.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace app {

namespace {

// The font, file and print dialogs and the standard buttons are Qt's own: their texts come from Qt's Russian
// catalogue (Debian's qt6-translations-l10n), whatever language the desktop speaks. Without the catalogue they
// stay English and the program runs on.
void installQtTranslations()
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

int run(const QString& workingFolder)
{
    installQtTranslations();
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
