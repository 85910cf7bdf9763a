// The program as it starts, with the real Qt dialogs, for tests that watch what a user would see: every message
// box that appears is written to standard output ("message: <text>", one line each) and then closed with its
// first button. The working folder is the current folder, as for the program.
#include "app/run.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zelto"));
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible() || box->property("seen").toBool())
                continue;
            box->setProperty("seen", true);
            std::printf("message: %s\n", box->text().replace(u'\n', u' ').toUtf8().constData());
            std::fflush(stdout);
            if (!box->buttons().isEmpty())
                box->buttons().constFirst()->click();
        }
    });
    watch.start(20);
    return app::run(QDir::currentPath());
}
