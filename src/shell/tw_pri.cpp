// The payment priorities window: every row of prioritet, editable, while the window is shown.
#include "shell/tw_pri.h"

#include "platform/dbf/table.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Binds the grid and the navigator once to Qpri, which FormShow opens on prioritet and FormHide
// closes, so the controls outlive each opening of the table. The exit button ends a modal run
// through its result and otherwise hides the window.
Tw_pri::Tw_pri(ui::Workstation& ws) : Window(ws, QStringLiteral("w_pri"), QStringLiteral("Приоритеты ЗНП"))
{
    Qpri = new ui::DataSource(this);
    Qpri->setObjectName(QStringLiteral("Qpri"));
    storeEditsOnLeaving(*Qpri);
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выход"));
    DBGrid1->setDataSource(Qpri);
    // The columns are fixed before the table is opened, so they do not follow its structure: a
    // field added to prioritet stays out of the grid until it is listed here.
    DBGrid1->setColumns(ui::fieldColumns(
        {{"PRI", "Приоритет"}, {"NBAL", "Статья"}, {"INN", "ИНН"}, {"COMM", "Комментарий"}, {"R1", "Резерв"}}));
    DBNavigator1->setDataSource(Qpri);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(DBNavigator1);
    bottom->addStretch();
    bottom->addWidget(Button1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(DBGrid1, 1);
    main->addLayout(bottom);
    resize(750, 450);
    on(Button1, &QPushButton::clicked, &Tw_pri::Button1Click);
}

Tw_pri::~Tw_pri()
{
    // For a window destroyed while the table is still open, with no FormHide before.
    Qpri->close();
}

void Tw_pri::FormShow()
{
    Qpri->open(std::make_unique<ui::TableCursor>(dbf::Table::open(ws.state.db_path, QStringLiteral("prioritet"))));
}

void Tw_pri::FormHide()
{
    Qpri->close();
}

void Tw_pri::Button1Click()
{
    if (inModalRun())
        setModalResult(ui::ModalResult::Ok);
    else
        hide();
}
