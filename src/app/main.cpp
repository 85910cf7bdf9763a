// Program entry of the treasury workstation: the workstation over the current folder.
#include "app/run.h"
#include "app/russian_locale.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    app::useRussianLocale();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zelto"));
    return app::run(QDir::currentPath());
}
