// A Qt generic plugin that lets a test watch the real program, built or installed, from outside: started with
// QT_PLUGIN_PATH naming this plugin's folder and QT_QPA_GENERIC_PLUGINS=zelto_window_watcher, the program loads it
// with its QApplication. What a user would see is written to standard output, one line each: every message box
// ("message: <text>", then closed with its first button) and the login window ("window: wnd_p", then closed as
// Escape closes it, which ends the program as a cancelled login does). With ZELTO_WATCH_QT_TEXTS=1 it also says,
// once the login window is up, what Qt's own dialogs read in the program: "buttons: ..." (the standard buttons),
// "font dialog: ...", "file dialog: ..." and "print dialog: ..." (their labels, buttons, tips, places and column
// titles).
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGenericPlugin>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The texts a user reads in a dialog, as it is when first shown.
QStringList dialogTexts(QDialog& dialog)
{
    QStringList texts;
    const auto add = [&texts](const QString& t) {
        if (!t.trimmed().isEmpty())
            texts << QString(t).replace(u'\n', u' ');
    };
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        add(label->text());
    for (const QGroupBox* group : dialog.findChildren<QGroupBox*>())
        add(group->title());
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        add(button->text());
        add(button->toolTip());
    }
    for (const QAbstractItemView* places : dialog.findChildren<QAbstractItemView*>(QStringLiteral("sidebar")))
        for (int row = 0; places->model() && row < places->model()->rowCount(); ++row)
            add(places->model()->index(row, 0).data().toString());
    for (const QHeaderView* header : dialog.findChildren<QHeaderView*>())
        if (header->model() && header->orientation() == Qt::Horizontal)
            for (int column = 0; column < header->count(); ++column)
                add(header->model()->headerData(column, Qt::Horizontal).toString());
    return texts;
}

void sayQtTexts()
{
    QDialogButtonBox box;
    QStringList buttons;
    for (const QDialogButtonBox::StandardButton b :
         {QDialogButtonBox::Ok, QDialogButtonBox::Cancel, QDialogButtonBox::Yes, QDialogButtonBox::No,
          QDialogButtonBox::Close})
        buttons << box.addButton(b)->text();
    say(QStringLiteral("buttons: ") + buttons.join(QStringLiteral(", ")));

    QFontDialog font;
    font.setOption(QFontDialog::DontUseNativeDialog);
    say(QStringLiteral("font dialog: ") + dialogTexts(font).join(QStringLiteral(" | ")));
    QFileDialog file;
    file.setOption(QFileDialog::DontUseNativeDialog);
    file.setViewMode(QFileDialog::Detail);
    say(QStringLiteral("file dialog: ") + dialogTexts(file).join(QStringLiteral(" | ")));
    QPrinter printer;
    QPrintDialog print(&printer);
    say(QStringLiteral("print dialog: ") + dialogTexts(print).join(QStringLiteral(" | ")));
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
            if (qEnvironmentVariableIntValue("ZELTO_WATCH_QT_TEXTS") == 1)
                sayQtTexts();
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
