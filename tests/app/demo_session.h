// A demo folder as newdb makes it, and a session of the workstation over a copy of it, logged in as a demo user and
// worked in as the user does: buttons pressed along a path of windows, modal runs worked in, cells typed into.
#pragma once

#include "app/create_windows.h"
#include "demo.h"
#include "installation.h"
#include "platform/dbf/held_locks.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/text/clock.h"
#include "shell/login_window.h"
#include "shell/main_window.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "tables/names.h"
#include "tables/password.h"
#include "ui/grid.h"
#include "ui/query_cursor.h"
#include "ui/radio_group.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sodium.h>
#include <vector>

namespace demosession {

inline void settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// A radio button takes a click on its mark, a push button anywhere.
inline void clickButton(QAbstractButton* b)
{
    const bool mark = qobject_cast<QRadioButton*>(b) || qobject_cast<QCheckBox*>(b);
    QTest::mouseClick(b, Qt::LeftButton, {}, mark ? QPoint(6, b->height() / 2) : b->rect().center());
    settle();
}

// Keys typed where the focus stands, one by one, as the keyboard sends them: the first key into a cell opens its
// editor, the rest go to it.
inline void typeOn(const QString& text)
{
    for (QChar ch : text) {
        QWidget* at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr) << "no widget has the focus";
        testsupport::typeText(at, QString(ch));
    }
    settle();
}

inline void pressOn(Qt::Key key)
{
    QWidget* at = QApplication::focusWidget();
    ASSERT_NE(at, nullptr) << "no widget has the focus";
    QTest::keyClick(at, key);
    settle();
}

// What the user does in a window before the new row.
inline void clickItem(ui::Window& w, const char* group, int item)
{
    auto* g = w.findChild<ui::RadioGroup*>(QString::fromLatin1(group));
    ASSERT_NE(g, nullptr) << group;
    const QList<QRadioButton*> items = g->findChildren<QRadioButton*>();
    ASSERT_GT(items.size(), item) << group;
    clickButton(items[item]);
}

inline void typeLine(ui::Window& w, const char* name, const char* text)
{
    auto* edit = w.findChild<QLineEdit*>(QString::fromLatin1(name));
    ASSERT_NE(edit, nullptr) << name;
    edit->setFocus();
    edit->selectAll();
    testsupport::typeText(edit, QString::fromUtf8(text));
    settle();
}

inline void chooseItem(ui::Window& w, const char* name, int item)
{
    auto* box = w.findChild<QComboBox*>(QString::fromLatin1(name));
    ASSERT_NE(box, nullptr) << name;
    ASSERT_GT(box->count(), item) << name;
    box->setCurrentIndex(item);
    emit box->activated(item);
    settle();
}

// The users of the folder who have a password get `password` stored at the least cost the hash allows: a login
// reads the cost from the stored hash and checks the password as ever, without the fifth of a second and 64 MB that
// the cost of a real folder takes on each of the many logins of these tests.
inline void storeCheapPasswords(const QString& folder, const char* password)
{
    char hash[crypto_pwhash_STRBYTES];
    ASSERT_EQ(
        crypto_pwhash_str(hash, password, strlen(password), crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN), 0);
    dbf::Table users = dbf::Table::open(QDir(folder).filePath(QStringLiteral("db")), QStringLiteral("nms"));
    for (users.first(); !users.eof(); users.next()) {
        if (!tables::isPasswordHash(users.field("P").asString().toLatin1()))
            continue;
        users.edit();
        users.field("P").set(QString::fromLatin1(hash));
        users.post();
    }
}

// The demo folder, made once for every row.
inline const QString& demoFolder()
{
    static testsupport::TempHome home;
    static const QString folder = [] {
        const QString f = home.file(QStringLiteral("demo"));
        newdb::makeInstallation(f, text::today(), newdb::Existing::Refuse,
                                [] { return QString::fromLatin1(newdb::demoPassword); });
        newdb::addDemoData(f, text::today());
        storeCheapPasswords(f, newdb::demoPassword);
        return f;
    }();
    return folder;
}

// The user at the screen: questions come from the test's script; a window run modally is worked in by the
// handler set for it, or by the script.
class Clerk : public testsupport::TestDialogs {
public:
    // Works in a window run modally, but for the login, which the script answers.
    std::function<void(ui::Window&)> onModal;

    // Each box as it was shown, with the locks the copy held then that other copies would wait for.
    struct Box {
        QString text;
        std::vector<dbf::LockHeld> locks;
    };
    std::vector<Box> boxes;

    // What another copy does while the box `text` stands (a question not yet answered, a message not yet closed):
    // run once, when that box is shown.
    void whileShown(const QString& text, std::function<void()> elsewhere)
    {
        whileText_ = text;
        elsewhere_ = std::move(elsewhere);
    }

    void message(const QString& text, ui::MessageKind kind) override
    {
        boxes.push_back({text, dbf::heldLocks()});
        TestDialogs::message(text, kind);
        meanwhile(text);
    }

    ui::Answer ask(const QString& question, ui::AskButtons buttons) override
    {
        meanwhile(question);
        return TestDialogs::ask(question, buttons);
    }

    ui::ModalResult runModal(ui::Window& window) override
    {
        if (!onModal || window.objectName() == u"wnd_p")
            return TestDialogs::runModal(window);
        window.beginModalRun();
        window.show();
        if (window.isVisible()) {
            onModal(window);
            if (window.isVisible())
                window.setModalResult(ui::ModalResult::Cancel);
        }
        return window.endModalRun();
    }

private:
    void meanwhile(const QString& text)
    {
        if (!elsewhere_ || text != whileText_)
            return;
        const std::function<void()> elsewhere = std::move(elsewhere_);
        elsewhere_ = {};
        elsewhere();
    }

    QString whileText_;
    std::function<void()> elsewhere_;
};

// Raw records of a table that are not deleted, by record number.
inline std::map<qint64, QByteArray> liveRecords(const QString& db, const QString& table)
{
    std::map<qint64, QByteArray> out;
    dbf::Scan(db, table).forEach(
        [&](const dbf::RecordView& r) { out[r.recNo()] = QByteArray(r.bytes().data(), qsizetype(r.bytes().size())); });
    return out;
}

inline std::string storedText(const QString& db, const QString& table, qint64 recNo, const char* field)
{
    dbf::Table t = dbf::Table::open(db, table);
    t.go(recNo);
    return t.field(field).asString().trimmed().toStdString();
}

class Session {
public:
    // `beforeLogin` changes the folder's copy (its database folder given) before the user logs in: a right given, a
    // record the test needs.
    explicit Session(const QString& user, const std::function<void(const QString& db)>& beforeLogin = {})
    {
        testsupport::copyFolder(demoFolder(), home_.file(QStringLiteral("demo")));
        if (beforeLogin)
            beforeLogin(QDir(home_.file(QStringLiteral("demo"))).filePath(QStringLiteral("db")));
        start(user, home_.file(QStringLiteral("demo")));
    }
    // A second copy of the workstation over the working folder of `first`, as another workstation of the office runs
    // on the shared folder.
    Session(const QString& user, const Session& first) { start(user, first.folder()); }
    ~Session()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<ui::Window*>(w); window && window->isVisible() && window != ws_->wnd_main)
                window->hide();
        ws_->wnd_main->hide();
        ws_.reset();
        QDir::setCurrent(previousCurrent_);
    }

    const QString& folder() const { return folder_; }
    ui::Workstation& ws() { return *ws_; }
    Clerk clerk;

    // The button named by a path inside `root`: "DBNavigator1/Insert"; "rg1/0" is the first item of a group.
    static QAbstractButton* buttonAt(QObject& root, const QString& path)
    {
        QObject* at = &root;
        for (const QString& name : path.split(u'/')) {
            bool isIndex = false;
            const int index = name.toInt(&isIndex);
            if (at && isIndex)
                at = at->findChildren<QAbstractButton*>().value(index);
            else
                at = at ? at->findChild<QObject*>(name) : nullptr;
        }
        return qobject_cast<QAbstractButton*>(at);
    }

    // Turns the pages of the tabs holding the widget, as the user clicks their tabs.
    static void turnTo(QWidget* widget)
    {
        for (QWidget* w = widget; w && w->parentWidget(); w = w->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget());
                tabs && tabs->indexOf(w) >= 0)
                tabs->setCurrentWidget(w);
    }

    // Presses the button as the user does: on its page, shown and enabled. "window.grid@FIELD" clicks the first
    // row of the grid whose FIELD is filled in ("@-FIELD": left blank, "@FIELD=value": holding the value),
    // "window.grid@@FIELD" double-clicks it; "window.Panel2!!" double-clicks a panel.
    void press(const QString& step)
    {
        if (step.endsWith(QStringLiteral("!!"))) {
            ui::Window* w = ws_->window(step.section(u'.', 0, 0));
            ASSERT_NE(w, nullptr) << step.toStdString();
            auto* panel = w->findChild<QWidget*>(step.section(u'.', 1).chopped(2));
            ASSERT_TRUE(panel && panel->isVisible()) << step.toStdString();
            QTest::mouseDClick(panel, Qt::LeftButton);
            settle();
            return;
        }
        if (step.contains(u'@')) {
            clickRowWith(step.section(u'.', 0, 0), step.section(u'.', 1).section(u'@', 0, 0), step.section(u'@', -1),
                         step.contains(QStringLiteral("@@")));
            return;
        }
        QObject* root = ws_->wnd_main;
        QString path = step;
        if (step.contains(u'.')) {
            root = ws_->window(step.section(u'.', 0, 0));
            path = step.section(u'.', 1);
        }
        ASSERT_NE(root, nullptr) << step.toStdString();
        QAbstractButton* b = buttonAt(*root, path);
        ASSERT_NE(b, nullptr) << step.toStdString();
        turnTo(b);
        ASSERT_TRUE(b->isVisible()) << step.toStdString();
        ASSERT_TRUE(b->isEnabled()) << step.toStdString();
        clickButton(b);
    }


    // Presses the steps of `path` and hands `work` the window `name` once it is open: inside its modal run when it
    // runs modally (the rest of the way is taken from each window run on the way). Fails when it never opens.
    void workIn(const std::vector<const char*>& path, const QString& name, const std::function<void(ui::Window&)>& work)
    {
        bool worked = false;
        size_t next = 0;
        const std::function<void()> walk = [&] {
            while (next < path.size())
                press(QString::fromLatin1(path[next++]));
        };
        clerk.onModal = [&](ui::Window& w) {
            if (w.objectName() != name) {
                walk();
                return;
            }
            work(w);
            worked = true;
        };
        walk();
        clerk.onModal = {};
        if (worked)
            return;
        ui::Window* w = ws_->window(name);
        ASSERT_TRUE(w && w->isVisible()) << name.toStdString() << " did not open";
        work(*w);
    }

private:
    void start(const QString& user, const QString& folder)
    {
        folder_ = folder;
        previousCurrent_ = QDir::currentPath();
        QDir::setCurrent(folder_);
        ws_ = std::make_unique<ui::Workstation>(folder_, clerk);
        app::createWindows(*ws_);
        clerk.expectModal(QStringLiteral("wnd_p"), [user](ui::Window& w) {
            auto& login = static_cast<Twnd_p&>(w);
            login.Edit1->setText(user);
            login.Edit2->setText(QString::fromLatin1(newdb::demoPassword));
            login.BitBtn1->click();
        });
        Twnd_main& main = *ws_->wnd_main;
        main.show();
        // The hidden switches of the main window show what the user's rights allow.
        QTest::mouseDClick(main.Panel1, Qt::LeftButton);
        QTest::mouseClick(main.Panel4, Qt::LeftButton);
        QTest::mouseDClick(main.Label4, Qt::LeftButton);
        clerk.verifyDone();
        clerk.clearShown();
    }

    void clickRowWith(const QString& window, const QString& gridName, const QString& field, bool twice)
    {
        ui::Window* w = ws_->window(window);
        ASSERT_NE(w, nullptr) << window.toStdString();
        auto* grid = w->findChild<ui::Grid*>(gridName);
        ASSERT_NE(grid, nullptr) << gridName.toStdString();
        turnTo(grid);
        ui::DataSource& source = *grid->dataSource();
        const bool blank = field.startsWith(u'-');
        const QString value = field.section(u'=', 1);
        const int f = source.requireField(field.section(u'=', 0, 0).mid(blank ? 1 : 0));
        for (int row = 0; row < source.rowCount(); ++row) {
            const QString held = source.value(row, f).toString().trimmed();
            if (!value.isEmpty() ? held != value : held.isEmpty() != blank)
                continue;
            const QModelIndex cell = grid->model()->index(row, 0);
            grid->scrollTo(cell);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
            settle();
            ASSERT_EQ(source.currentRow(), row);
            if (twice) {
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
                settle();
            }
            return;
        }
        FAIL() << "no row of " << window.toStdString() << " has " << field.toStdString();
    }

    testsupport::TempHome home_;
    QString folder_, previousCurrent_;
    std::unique_ptr<ui::Workstation> ws_;
};

// Clicks the cell of `field` in the current row and types the text, as the user does: the first key opens the
// cell's editor, the rest go to it; the editor stays open.
inline void typeInto(ui::Grid& grid, const QString& field, const QString& text)
{
    const int column = grid.gridModel()->columnOf(field);
    ASSERT_GE(column, 0) << field.toStdString() << " is no column of the grid";
    const QModelIndex cell = grid.model()->index(grid.dataSource()->currentRow(), column);
    grid.scrollTo(cell);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(cell).center());
    settle();
    ASSERT_EQ(grid.currentIndex(), cell) << field.toStdString();
    testsupport::typeText(&grid, text.left(1));
    ASSERT_NE(grid.openEditor(), nullptr) << field.toStdString() << " opened no editor";
    testsupport::typeText(grid.openEditor(), text.mid(1));
}

// The file of the table a data source shows.
inline QString tableShown(ui::DataSource& source)
{
    if (auto* t = dynamic_cast<ui::TableCursor*>(source.cursor()))
        return t->table().path();
    if (auto* q = dynamic_cast<ui::QueryCursor*>(source.cursor()))
        return q->query().table().path();
    ADD_FAILURE() << "no table behind the grid";
    return {};
}

// The folder and the name of the table a data source shows.
inline std::pair<QString, QString> tableFolderAndName(ui::DataSource& source)
{
    const QFileInfo file(tableShown(source));
    return {file.absolutePath(), file.completeBaseName()};
}

// Every table and memo file of the working folder, by its path there.
inline std::map<QString, QByteArray> everyTable(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, {QStringLiteral("*.dbf"), QStringLiteral("*.dbt")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        files[QDir(folder).relativeFilePath(path)] = file.readAll();
    }
    return files;
}

// Every table of the working folder but this month's operation log, which a session writes into as it goes (its
// login, the windows it opens).
inline std::map<QString, QByteArray> everyTableButTheLog(const QString& folder)
{
    std::map<QString, QByteArray> tables = everyTable(folder);
    tables.erase(QStringLiteral("db/") + tables::operationLogName(text::today()) + QStringLiteral(".dbf"));
    return tables;
}

// The tables whose bytes differ, or that were made or removed.
inline QStringList changedTables(const std::map<QString, QByteArray>& before,
                                 const std::map<QString, QByteArray>& after)
{
    QStringList changed;
    for (const auto& [path, bytes] : after)
        if (const auto was = before.find(path); was == before.end() || was->second != bytes)
            changed << path;
    for (const auto& [path, bytes] : before)
        if (!after.contains(path))
            changed << path;
    return changed;
}

// As the mouse makes it: press and release, then the second press comes as the double-click, and its release.
inline void doubleClick(ui::Grid& grid, const QModelIndex& cell)
{
    const QPoint at = grid.visualRect(cell).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at);
    settle();
}

// The window closed as the window manager's close button does it.
inline void closeByTitleBar(ui::Window& w)
{
    QCloseEvent close;
    QCoreApplication::sendEvent(w.windowHandle(), &close);
    settle();
}

} // namespace demosession
