// A Qt generic plugin that lets a test watch the real program, built or installed, from outside: started with
// QT_PLUGIN_PATH naming this plugin's folder and QT_QPA_GENERIC_PLUGINS=zelto_window_watcher, the program loads it
// with its QApplication. What a user would see is written to standard output, one line each: every message box
// ("message: <text>", then closed with its first button) and the login window ("window: wnd_p", then closed as
// Escape closes it, which ends the program as a cancelled login does). With ZELTO_WATCH_QT_TEXTS=1 it also says,
// once the login window is up, what Qt's own dialogs read in the program: "buttons: ..." (the standard buttons),
// "font dialog: ...", "file dialog: ..." and "print dialog: ..." (their labels, buttons, tips, places and column
// titles), "calendar: <month> | <weekday titles from the first column on>" (a date picker's calendar on December
// 2026), with ZELTO_WATCH_FILES naming a folder one "file: <name> | <size> | <type> | <date>" per entry of the
// file dialog's detailed list of that folder; and "c numbers: ..." (2.5 and "0.25" written and read by the C library)
// and "environment: ..." (LANG, LC_ALL and LANGUAGE as the programs the workstation starts get them).
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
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
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>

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

// The month and the weekday titles of a date picker's calendar, as they stand above its days.
void sayCalendar()
{
    QCalendarWidget calendar;
    calendar.setCurrentPage(2026, 12);
    const auto* month = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    const auto* days = calendar.findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    QStringList titles;
    for (int column = 0; days && column < days->model()->columnCount(); ++column)
        if (const QString title = days->model()->index(0, column).data().toString(); !title.isEmpty())
            titles << title;
    say(QStringLiteral("calendar: ") + (month ? month->text() : QString()) + QStringLiteral(" | ") +
        titles.join(QStringLiteral(", ")));
}

// The entries of `folder` as the file dialog's detailed list shows them, once the dialog has read them all (it
// reads in the background): a folder's date at once, a file's size after it.
void sayFileList(const QString& folder)
{
    QFileDialog dialog(nullptr, QString(), folder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    const auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    const QDir entries(folder);
    const qsizetype files = entries.entryList(QDir::Files).size();
    const qsizetype all = entries.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size();
    const auto cell = [list](int row, int column) {
        return list->model()->index(row, column, list->rootIndex()).data().toString();
    };
    const auto rows = [list] { return list ? list->model()->rowCount(list->rootIndex()) : 0; };
    const auto read = [&] {
        int dated = 0, sized = 0;
        for (int row = 0; row < rows(); ++row) {
            dated += !cell(row, 3).isEmpty();
            sized += !cell(row, 1).isEmpty();
        }
        return dated >= all && sized >= files;
    };
    for (QDeadlineTimer deadline(60000); !read() && !deadline.hasExpired(); QThread::msleep(10))
        QCoreApplication::processEvents();
    for (int row = 0; row < rows(); ++row)
        say(QStringLiteral("file: ") + cell(row, 0) + QStringLiteral(" | ") + cell(row, 1) + QStringLiteral(" | ") +
            cell(row, 2) + QStringLiteral(" | ") + cell(row, 3));
    dialog.hide();
}

// What the C library does with numbers in the program, and the locale the programs it starts inherit.
void sayCLibraryAndEnvironment()
{
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%.2f %g", 2.5, std::strtod("0.25", nullptr));
    say(QStringLiteral("c numbers: ") + QString::fromLatin1(numbers));
    QStringList variables;
    for (const char* name : {"LANG", "LC_ALL", "LANGUAGE"})
        variables << (qEnvironmentVariableIsSet(name) ? QString::fromLatin1(name) + u'=' + qEnvironmentVariable(name)
                                                      : QString::fromLatin1(name) + QStringLiteral(" unset"));
    say(QStringLiteral("environment: ") + variables.join(QStringLiteral(", ")));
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
    sayCalendar();
    if (const QString folder = qEnvironmentVariable("ZELTO_WATCH_FILES"); !folder.isEmpty())
        sayFileList(folder);
    sayCLibraryAndEnvironment();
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
