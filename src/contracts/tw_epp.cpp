// The plan folder's book of week periods.
#include "contracts/tw_epp.h"

#include "contracts/grid_column.h"
#include "contracts/period_book.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/workstation.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Binds one data source, Tpn, to both the grid and the navigator, so they share the current row.
// FormShow opens the book from ws.state.inplan_dir, Button1Click adds the week typed in Edit1 to
// it, and FormHide closes it again, so this class holds the table open only while the window is
// shown. Button2 just hides the window, and the object and its widgets live on.
Tw_epp::Tw_epp(ui::Workstation& ws) : Window(ws, QStringLiteral("w_epp"), QStringLiteral("Справочник ЕПП"))
{
    Tpn = new ui::DataSource(this);
    Tpn->setObjectName(QStringLiteral("Tpn"));
    storeEditsOnLeaving(*Tpn);
    contracts::declareScheduleFormats(*Tpn);
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    Edit1->setMaxLength(7);
    // Real text, not a placeholder, showing the seven-character form: four for the year, two for
    // the month, one for the week, as in 2024031.
    Edit1->setText(QStringLiteral("ГГГГММН"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Добавить"));
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(Tpn);
    using N = ui::Navigator;
    // Insert is left out, so that new rows come through Button1 and addBookWeek instead of as
    // blank rows.
    DBNavigator1->setVisibleButtons({N::First, N::Prior, N::Next, N::Last, N::Delete, N::Post, N::Cancel, N::Refresh});
    DBGrid1 = new ui::Grid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    ui::Column code;
    code.field = QStringLiteral("PN");
    code.caption = QStringLiteral("Код ЕПП");
    ui::Column from;
    from.field = QStringLiteral("D1");
    from.caption = QStringLiteral("C");
    ui::Column to;
    to.field = QStringLiteral("D2");
    to.caption = QStringLiteral("По");
    ui::Column note;
    note.field = QStringLiteral("R1");
    note.caption = QStringLiteral("Комментарий");
    ui::Column spare;
    spare.field = QStringLiteral("R2");
    spare.visible = false;
    DBGrid1->setColumns({code, from, to, note, spare});
    DBGrid1->setDataSource(Tpn);
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Выход"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(Edit1);
    bar->addWidget(Button1);
    bar->addWidget(DBNavigator1);
    bar->addStretch();
    bar->addWidget(Button2);
    auto* page = new QVBoxLayout(this);
    page->addLayout(bar);
    page->addWidget(DBGrid1, 1);
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    on(Button1, &QPushButton::clicked, &Tw_epp::Button1Click);
    on(Button2, &QPushButton::clicked, [this] { hide(); });
    // A double click only moves the focus to the add button; nothing is added until it is pressed.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { Button1->setFocus(); });
}

void Tw_epp::FormShow()
{
    contracts::openPeriodBook(*Tpn, ws.state.inplan_dir, Edit1, dialogs());
}

void Tw_epp::FormHide()
{
    Tpn->close();
}

void Tw_epp::Button1Click()
{
    // The order matters: addBookWeek is not called while the book is closed. The focus goes to the
    // grid only when it returns true; otherwise it stays where it was.
    if (Tpn->active() && contracts::addBookWeek(*Tpn, ws.state.inplan_dir, Edit1, dialogs()))
        DBGrid1->setFocus();
}
