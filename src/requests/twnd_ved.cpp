// The daily statement window.
#include "requests/twnd_ved.h"

#include "platform/dbf/table.h"
#include "platform/files/paths.h"
#include "requests/daily_statement.h"
#include "requests/report_values.h"
#include "tables/work_table.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Shows the statement table read-only and exports its rows as text. FormShow opens tabved and
// builds the grid columns from accounts, so accounts must be set before showing; start and end are
// read only on export. The grid's cursor and the export loop use the same open table, which lives
// from FormShow to FormHide.
Twnd_ved::Twnd_ved(ui::Workstation& ws) : ui::Window(ws, QStringLiteral("wnd_ved"), QStringLiteral("Ведомость"))
{
    auto* root = new QVBoxLayout(this);
    DataSource1 = new ui::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setReadOnly(true);
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setReadOnly(true);
    root->addWidget(DBGrid1, 1);
    auto* buttons = new QHBoxLayout;
    root->addLayout(buttons);
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(DataSource1);
    DBNavigator1->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next,
                                     ui::Navigator::Last});
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("В файл"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выход"));
    buttons->addWidget(DBNavigator1);
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    setCloseOnEscape(true);
    resize(1000, 600);
    on(Button1, &QPushButton::clicked, &Twnd_ved::Button1Click);
    on(Button2, &QPushButton::clicked, &Twnd_ved::Button2Click);
}

Twnd_ved::~Twnd_ved()
{
    // The cursor must be released while Tabved_ still exists, as members are destroyed before
    // child objects.
    DataSource1->close();
}

void Twnd_ved::FormShow()
{
    DataSource1->close();
    // Emptied before opening: emplace alone would open the file anew while the old table still
    // held it.
    Tabved_.reset();
    Tabved_.emplace(dbf::Table::open(tables::workTableFolder(ws.state.local_db_dir), QStringLiteral("tabved")));
    // Account columns have positional names; the grid shows the accounts themselves.
    QList<ui::Column> columns{{.field = QStringLiteral("N"), .caption = QStringLiteral("N")},
                              {.field = QStringLiteral("Budget"), .caption = QStringLiteral("Статья")}};
    // Field numbers start at 1 while the list starts at 0: accounts[0] heads A1 and accounts[1]
    // heads A2. The order of accounts therefore has to match the order in which the table was
    // filled.
    for (int i = 0; i < accounts.size(); ++i)
        columns.append({.field = QStringLiteral("A%1").arg(i + 1), .caption = accounts[i]});
    columns.append({.field = QStringLiteral("ITOG"), .caption = QStringLiteral("ИТОГО")});
    DBGrid1->setColumns(columns);
    DataSource1->open(std::make_unique<ui::TableCursor>(*Tabved_));
}

void Twnd_ved::FormHide()
{
    // Cursor first, then the table under it. Emptying Tabved_ also turns the export off until the
    // next showing.
    DataSource1->close();
    Tabved_.reset();
}

void Twnd_ved::Button2Click()
{
    if (!Tabved_)
        return;
    requests::DailyStatement s;
    s.accounts = accounts;
    // Rows are read from the table itself, with every field in table order, so the grid's choice
    // of columns has no effect on the file.
    for (Tabved_->first(); !Tabved_->eof(); Tabved_->next()) {
        QStringList row;
        for (int f = 0; f < Tabved_->fieldCount(); ++f)
            row << Tabved_->field(f).asString();
        s.rows.push_back(row);
    }
    // The name is fixed, so each export goes to the same path in the database folder.
    const QString path = files::join(ws.state.db_path, QStringLiteral("vedom.txt"));
    requests::writeWholeFile(path, requests::statementText(s, start, end));
    dialogs().message(QStringLiteral("Отчет в файле ") + path);
}
