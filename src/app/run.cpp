// The program's run: Qt's own texts and formats in Russian, windows in start-up order, the main window shown (the
// login happens then), the loop.
#include "app/run.h"

#include "app/create_windows.h"
#include "app/russian_locale.h"
#include "ui/qt_dialogs.h"
#include "ui/workstation.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <utility>

namespace app {

namespace {

// The kinds of entry the file dialog's list names besides file types, which Qt's Russian catalogue lacks.
class FileKindTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        static const std::pair<const char*, const char*> kinds[] = {
            {"Drive", "Диск"}, {"Folder", "Папка"}, {"Shortcut", "Ярлык"}, {"Unknown", "Неизвестно"}};
        if (qstrcmp(context, "QAbstractFileIconProvider") == 0)
            for (const auto& [english, russian] : kinds)
                if (qstrcmp(sourceText, english) == 0)
                    return QString::fromUtf8(russian);
        return {};
    }
};

// The font, file and print dialogs and the standard buttons are Qt's own: their texts come from Qt's Russian
// catalogue (Debian's qt6-translations-l10n), whatever language the desktop speaks. Without the catalogue they
// stay English and the program runs on.
void installQtTranslations()
{
    QCoreApplication* application = QCoreApplication::instance();
    auto* translator = new QTranslator(application);
    if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    QCoreApplication::installTranslator(new FileKindTexts(application));
}

} // namespace

int run(const QString& workingFolder)
{
    installQtTranslations();
    settleRussianLocale();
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
