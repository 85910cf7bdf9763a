// The shared reference picker: the list of the mode, the search of the text lists and the pick.
#include "shell/ts_v.h"

#include "platform/sql/query.h"
#include "shell/book_tools.h"
#include "shell/ref_pick_modes.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/query_cursor.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shows one of three lists in a single grid and passes the double-clicked row to shell::refPick.
// FormShow copies the caller's mode into mode_, and shown() turns it into a data source; filling,
// searching and picking all ask shown(), so they agree on the list until the next showing. The
// text list is a table that can be searched by name, while departments and business units come
// from queries. FormHide closes the sources again.
ui::Column column(const char* name, const QString& caption, bool visible = true)
{
    ui::Column c;
    c.field = QString::fromLatin1(name);
    c.caption = caption;
    c.visible = visible;
    return c;
}

} // namespace

Ts_v::Ts_v(ui::Workstation& ws) : Window(ws, QStringLiteral("s_v"), QStringLiteral("справочник"))
{
    // The loop sets the members through their addresses and gives each source its member's name as
    // object name.
    for (auto [slot, name] : {std::pair{&ts, "ts"}, {&Qvvayn, "Qvvayn"}, {&qvdep, "qvdep"}}) {
        *slot = new ui::DataSource(this);
        (*slot)->setObjectName(QString::fromLatin1(name));
        storeEditsOnLeaving(**slot);
    }
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выход"));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(DBNavigator1);
    bottom->addStretch();
    bottom->addWidget(Button1);
    auto* root = new QVBoxLayout(this);
    root->addWidget(Edit1);
    root->addWidget(DBGrid1, 1);
    root->addLayout(bottom);
    resize(620, 480);

    on(DBGrid1, &QAbstractItemView::doubleClicked, &Ts_v::DBGrid1DblClick);
    on(Edit1, &QLineEdit::textChanged, &Ts_v::Edit1Change);
    on(Button1, &QPushButton::clicked, &Ts_v::Button1Click);
}

ui::DataSource* Ts_v::shown() const
{
    switch (shell::refListOf(mode_)) {
    case shell::RefList::Departments: return qvdep;
    case shell::RefList::BusinessUnits: return Qvvayn;
    case shell::RefList::Text: return ts;
    }
    // Reached only for a value outside the enumerators; the text list is the fallback.
    return ts;
}

void Ts_v::FormShow()
{
    // Taken once per showing: a later change of ref_pick_mode does not affect a picker already on
    // screen.
    mode_ = ws.state.ref_pick_mode;
    Edit1->setVisible(shell::refSearchShown(mode_));
    ui::DataSource* source = shown();
    QList<ui::Column> columns;
    if (source == qvdep) {
        openQuery(qvdep, QStringLiteral("select * from dep order by dep.dep"));
        columns = {column("ND", QStringLiteral("№ деп")), column("DEP", QStringLiteral("Наименование")),
                   column("R1", QStringLiteral("№ орг"))};
    } else if (source == Qvvayn) {
        openQuery(Qvvayn, QStringLiteral("select * from bizp"));
        columns = {column("NUM", QStringLiteral("Код")), column("NAME", QStringLiteral("Наименование"))};
    } else {
        // Without a table in the mode, table_ keeps its earlier value; it is still empty if no
        // text list has been shown yet, and then openTextList opens nothing.
        if (const shell::RefPickMode* m = shell::findRefPickMode(mode_); m && m->table)
            table_ = QString::fromLatin1(m->table);
        openTextList();
        columns = {column("COM", QStringLiteral("Комментарий"), shell::refCommentShown(mode_)),
                   column("NAME", QStringLiteral("Наименование"))};
    }
    DBGrid1->setDataSource(source);
    DBNavigator1->setDataSource(source);
    DBGrid1->setColumns(columns);
    if (source == ts) {
        // The list must be open by now: a text that differs from the one in the box fires
        // textChanged, and Edit1Change searches at once.
        Edit1->setText(ws.state.ref_pick_text);
        Edit1->setFocus();
    } else {
        // Keeps the notice below from reaching Edit1Change as if it were a search text.
        const QSignalBlocker quiet(Edit1);
        Edit1->setText(QStringLiteral("Не используется"));
    }
}

void Ts_v::openTextList()
{
    if (table_.isEmpty())
        return;
    dbf::Table list = dbf::Table::open(ws.state.db_path, table_);
    // The order is set before the move, since list no longer holds the table afterwards.
    list.setOrder({{QStringLiteral("NAME")}, true});
    ts->open(std::make_unique<ui::TableCursor>(std::move(list)));
}

void Ts_v::openQuery(ui::DataSource* source, const QString& text)
{
    source->open(std::make_unique<ui::QueryCursor>(sql::Query(ws.state.db_path, text)));
}

void Ts_v::FormHide()
{
    // Closes all three whatever mode_ says, so no table or query outlives the showing.
    for (ui::DataSource* s : {ts, Qvvayn, qvdep})
        s->close();
}

void Ts_v::DBGrid1DblClick()
{
    ui::DataSource* s = shown();
    // On false nothing is written and the picker stays on screen.
    if (!s->settleOnRecord())
        return;
    // The lists have different fields, so one that the current list lacks gives an empty string.
    // That lets a single call serve each mode; the order NAME, COM, NUM, ND is the one refPick
    // receives.
    const auto value = [s](const char* field) {
        return s->fieldIndex(QString::fromLatin1(field)) < 0 ? QString()
                                                              : s->value(QString::fromLatin1(field)).toString().trimmed();
    };
    shell::refPick(ws, mode_, {value("NAME"), value("COM"), value("NUM"), value("ND")});
    hide();
}

void Ts_v::Edit1Change()
{
    if (shown() == ts)
        shell::locateNearest(*ts, Edit1->text());
}

void Ts_v::Button1Click()
{
    hide();
}
