// Banks on control. The table is opened unfiltered each time the window is shown, whatever filter the order
// export left on its own cursor.
#include "shell/twnd_bc.h"

#include "platform/dbf/table.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Shows the bc table in a grid with a navigator, both fed by the one data source Tbc. The source
// is made once with the window but holds a table only between FormShow and FormHide, so whatever
// reads Tbc while the window is hidden finds nothing open.
Twnd_bc::Twnd_bc(ui::Workstation& ws) : Window(ws, QStringLiteral("wnd_bc"), QStringLiteral("Банки на контроле"))
{
    Tbc = new ui::DataSource(this);
    Tbc->setObjectName(QStringLiteral("Tbc"));
    storeEditsOnLeaving(*Tbc);
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выход"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(DBNavigator1);
    bottom->addStretch();
    bottom->addWidget(Button1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(DBGrid1, 1);
    main->addLayout(bottom);

    DBGrid1->setDataSource(Tbc);
    DBGrid1->setColumns(ui::fieldColumns({{"BIC", "БИК"}, {"NMS", "Кр.название"}, {"COMM", "Комментарий"}}));
    DBNavigator1->setDataSource(Tbc);
    on(Button1, &QPushButton::clicked, &Twnd_bc::Button1Click);
    resize(700, 400);
}

Twnd_bc::~Twnd_bc()
{
    Tbc->close();
}

void Twnd_bc::FormShow()
{
    Tbc->open(std::make_unique<ui::TableCursor>(dbf::Table::open(ws.state.db_path, QStringLiteral("bc"))));
}

void Twnd_bc::FormHide()
{
    Tbc->close();
}

void Twnd_bc::Button1Click()
{
    // One button serves both ways of running the window: a modal run is ended by giving it a
    // result, while an ordinary showing is just hidden and can be shown again.
    if (inModalRun())
        setModalResult(ui::ModalResult::Ok);
    else
        hide();
}
