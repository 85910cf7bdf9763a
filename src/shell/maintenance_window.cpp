// The maintenance window: one table open exclusively in a grid, its filter, emptying and packing, the edit log,
// and the scheduled packing. The user table's password field is neither shown nor logged.
#include "shell/maintenance_window.h"

#include "platform/dbf/table.h"
#include "platform/sql/filter.h"
#include "shell/db_maintenance.h"
#include "shell/main_window.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Opens one dBase table at a time for browsing, editing, filtering, emptying and packing. The grid
// and the navigator share Tab as their data source, while name_, folder_ and filter_ remember what
// was opened so that the table can be closed and opened again after an operation. openTab() takes
// the table exclusively, so its callers run closeTab() first. Posted edits go through
// TabAfterPost() to the main window's operation log.
constexpr int kLoggedValues = 10;

} // namespace

Twnd_bz1::Twnd_bz1(ui::Workstation& ws) : Window(ws, QStringLiteral("wnd_bz1"), QStringLiteral("Базы данных"))
{
    Panel1 = make<QLabel>(QStringLiteral("Panel1"), QStringLiteral("Базы данных"));
    Panel1->setStyleSheet(QStringLiteral("font-weight: bold;"));
    Label1 = make<QLabel>(QStringLiteral("Label1"));
    Label2 = make<QLabel>(QStringLiteral("Label2"));
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"), QStringLiteral("ФИЛЬТР"));
    Memo1 = make<QPlainTextEdit>(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringLiteral("Упаковке подлежат :\nzelto005.dbf\ndoc.dbf\ndocz.dbf\ndocp.dbf\ndocdel.dbf"));
    Memo1->setMaximumWidth(180);
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(&Tab);
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(&Tab);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("ВЫХОД"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Открыть"));
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Упаковать"));
    Button4 = make<QPushButton>(QStringLiteral("Button4"), QStringLiteral("Индекс"));
    Button5 = make<QPushButton>(QStringLiteral("Button5"), QStringLiteral("Фильтр"));
    Button6 = make<QPushButton>(QStringLiteral("Button6"), QStringLiteral("Удалить все"));
    Button7 = make<QPushButton>(QStringLiteral("Button7"), QStringLiteral("РЕГЛ.УПАК."));
    // Pack and index stay disabled until a file is chosen; Button2Click() then enables each
    // according to the file name.
    Button3->setEnabled(false);
    Button4->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Button2, Button3, Button4, Button6, Button7})
        buttons->addWidget(b);
    buttons->addWidget(Edit1, 1);
    buttons->addWidget(Button5);
    buttons->addStretch();
    buttons->addWidget(Button1);
    auto* names = new QHBoxLayout;
    names->addWidget(Panel1);
    names->addWidget(Label1);
    names->addWidget(Label2);
    names->addStretch();
    names->addWidget(DBNavigator1);
    auto* body = new QHBoxLayout;
    body->addWidget(DBGrid1, 1);
    body->addWidget(Memo1);
    auto* root = new QVBoxLayout(this);
    root->addLayout(buttons);
    root->addLayout(names);
    root->addLayout(body, 1);
    resize(1000, 640);

    ui::DataEvents events;
    // Only the post is hooked as an event; openTab() calls TabAfterOpen() directly.
    events.afterPost = [this] { TabAfterPost(); };
    Tab.setEvents(std::move(events));
    storeEditsOnLeaving(Tab);

    on(Button1, &QPushButton::clicked, &Twnd_bz1::Button1Click);
    on(Button2, &QPushButton::clicked, &Twnd_bz1::Button2Click);
    on(Button3, &QPushButton::clicked, &Twnd_bz1::Button3Click);
    on(Button4, &QPushButton::clicked, &Twnd_bz1::Button4Click);
    on(Button5, &QPushButton::clicked, &Twnd_bz1::Button5Click);
    on(Button6, &QPushButton::clicked, &Twnd_bz1::Button6Click);
    on(Button7, &QPushButton::clicked, &Twnd_bz1::Button7Click);
}

// Hiding the window ends the exclusive open, so the table is not held while nobody is looking at
// it.
void Twnd_bz1::FormHide()
{
    closeTab();
}

void Twnd_bz1::Button1Click()
{
    hide();
}

void Twnd_bz1::Button2Click()
{
    // The current table is closed before the dialog, so cancelling leaves nothing open; name_ and
    // filter_ keep their values, and Button5Click() can open the same table again.
    closeTab();
    const std::optional<QString> path = dialogs().openFile(
        QStringLiteral("Выберите Базу Данных"), QStringLiteral("Таблицы dBase (*.dbf);;Все файлы (*)"), ws.state.db_path);
    if (!path)
        return;
    const QFileInfo file(*path);
    name_ = file.fileName();
    folder_ = file.absolutePath();
    Label1->setText(name_);
    Label2->clear();
    Button3->setEnabled(shell::packAllowed(name_));
    Button4->setEnabled(shell::isBudgetTable(name_));
    // A newly chosen table starts unfiltered: the text in Edit1 is applied only by Button5Click().
    openTab(QString());
}

void Twnd_bz1::Button3Click()
{
    if (!Tab.active())
        return;
    pak();
    // pak() has already reopened the table, so this count is taken after the pack and under
    // filter_.
    dialogs().message(QString::fromUtf16(shell::kPackedMessage) + QString::number(Tab.rowCount()));
}

// The article order of a budget table is computed in memory by whoever reads the table, so no index file is
// written: rebuilding it is the pack alone.
void Twnd_bz1::Button4Click()
{
    if (!Tab.active() || !shell::isBudgetTable(name_))
        return;
    pak();
}

void Twnd_bz1::Button5Click()
{
    // The test is on name_ and not on Tab.active(), so the button also reopens a table that was
    // closed by a refused filter or by the scheduled pack.
    if (name_.isEmpty())
        return;
    closeTab();
    openTab(Edit1->text());
}

void Twnd_bz1::Button6Click()
{
    if (!Tab.active() || !dialogs().confirm(QString::fromUtf16(shell::kDeleteAllQuestion)))
        return;
    // An unfinished edit is dropped first, since its record is about to be removed.
    if (Tab.editing())
        Tab.cancel();
    dbf::Table& table = static_cast<ui::TableCursor*>(Tab.cursor())->table();
    // There is no next() here: the loop relies on remove() leaving the table at the following
    // record, and would not end otherwise.
    for (table.first(); !table.eof();)
        table.remove();
    closeTab();
    openTab(filter_);
}

void Twnd_bz1::Button7Click()
{
    // The window gives up its own exclusive open before the scheduled pack, which may need the
    // same table. It is not reopened afterwards.
    closeTab();
    ws.wnd_main->lgop(QStringLiteral("упаковка БД "), QString());
    const QString report = shell::scheduledPack(
        ws.state.db_path, [this](const QString& text) { dialogs().message(text, ui::MessageKind::Warning); });
    dialogs().message(report);
}

void Twnd_bz1::pak()
{
    if (Tab.active())
        Tab.settle();
    const QString refusal = shell::packRefusal(folder_, name_);
    if (!refusal.isEmpty()) {
        dialogs().message(QStringLiteral("Таблица %1 ").arg(name_) + refusal, ui::MessageKind::Warning);
        // Abort also stops the caller: after a plain return Button3Click() would go on to report a
        // finished pack.
        throw ui::Abort();
    }
    // The cast holds because openTab() puts nothing but a TableCursor into Tab.
    static_cast<ui::TableCursor*>(Tab.cursor())->table().pack();
    // Packing rewrites the table beneath the cursor, so it is opened afresh under the same filter.
    closeTab();
    openTab(filter_);
}

void Twnd_bz1::TabAfterOpen()
{
    Label2->setText(QString::number(Tab.rowCount()));
}

// Logs the file name, a slash and the first kLoggedValues values of the posted record. A skipped
// password does not use up a place: if P were the third field, fields 1, 2 and 4 to 11 would be
// logged.
void Twnd_bz1::TabAfterPost()
{
    dbf::Table& table = static_cast<ui::TableCursor*>(Tab.cursor())->table();
    // For other tables -1 matches no index, so a field called P is logged there like the rest.
    const int passwordField = isUserTable() ? table.fieldIndex(u"P") : -1;
    QString text = name_ + u'/';
    int logged = 0;
    for (int i = 0; i < table.fieldCount() && logged < kLoggedValues; ++i) {
        if (i == passwordField)
            continue;
        text += u' ' + table.field(i).asString();
        ++logged;
    }
    ws.wnd_main->lgop(QStringLiteral("редакт.БД"), text);
}

void Twnd_bz1::openTab(const QString& filter)
{
    dbf::Table table = dbf::Table::open(folder_, name_, dbf::OpenMode::Exclusive);
    // A filter the parser refuses is reported, and the table stays closed.
    sql::setFilter(table, filter);
    // Stored only once the parser has accepted it, so pak() and Button6Click() do not reopen the
    // table with a refused filter.
    filter_ = filter;
    QList<ui::Column> columns;   // none: every field
    if (isUserTable())
        for (const dbf::FieldDef& f : table.fields())
            if (f.name.compare(u"P", Qt::CaseInsensitive) != 0) {
                ui::Column column;
                column.field = f.name;
                columns << column;
            }
    // Columns are set before the rows arrive, so the user table is not shown under a column list
    // left from the previous table.
    DBGrid1->setColumns(columns);
    Tab.open(std::make_unique<ui::TableCursor>(std::move(table)));
    TabAfterOpen();
}

void Twnd_bz1::closeTab()
{
    // A pending edit is settled while the cursor still exists. This also runs with no table open,
    // as on the first Button2Click().
    Tab.settle();
    Tab.close();
}

// The user table: its password field (one-way form though it is) stays out of sight and out of the log.
bool Twnd_bz1::isUserTable() const
{
    // Only the base name counts, in any letter case and any folder: "NMS.DBF" matches, "nms2.dbf"
    // does not.
    return QFileInfo(name_).completeBaseName().compare(u"nms", Qt::CaseInsensitive) == 0;
}
