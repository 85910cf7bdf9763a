// A Qt generic plugin that lets a test watch the real program, built or installed, from outside: started with
// QT_PLUGIN_PATH naming this plugin's folder and QT_QPA_GENERIC_PLUGINS=zelto_window_watcher, the program loads it
// with its QApplication. What a user would see is written to standard output, one line each: every message box
// ("message: <text>", then closed with its first button) and the login window ("window: wnd_p", then closed as
// Escape closes it, which ends the program as a cancelled login does).
#include <QAbstractButton>
#include <QApplication>
#include <QGenericPlugin>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

void look()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->property("seen").toBool())
            continue;
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            box->setProperty("seen", true);
            say(QStringLiteral("message: ") + box->text().replace(u'\n', u' '));
            if (!box->buttons().isEmpty())
                box->buttons().constFirst()->click();
        } else if (w->objectName() == QLatin1String("wnd_p")) {
            w->setProperty("seen", true);
            say(QStringLiteral("window: wnd_p"));
            w->close();
        }
    }
}

} // namespace

class WindowWatcher : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "window_watcher.json")

public:
    QObject* create(const QString&, const QString&) override
    {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, timer, &look);
        timer->start(20);
        return timer;
    }
};

#include "window_watcher.moc"
