// The issuer and counterparty book: the grid over v_emit, its search by taxpayer number and the pick.
#include "securities/tw_em.h"

#include "securities/tw_f_v.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Lists the book v_emit in INN order, finds a row while a number is being typed, and hands the
// chosen row to another window. FormShow opens the table and FormHide drops it, so Tem holds a
// table only between the two. A key released in Edit1 moves the table to the nearest number. A
// double click on the grid reads INN and NM, passes them on by em_pick_target and closes with Ok;
// Button2 closes with No and passes nothing.
Tw_em::Tw_em(ui::Workstation& ws) : Window(ws, QStringLiteral("w_em"),
                                          QStringLiteral("Справочник эмитентов / контрагентов по сделкам с векселями"))
{
    DataSource1 = new ui::DataSource(this);
    storeEditsOnLeaving(*DataSource1);
    auto* heading = new QLabel(QStringLiteral("Справочник эмитентов / контрагентов по сделкам с векселями"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(DataSource1);
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    Edit1->setPlaceholderText(QStringLiteral("Поиск по ИНН"));
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource1);
    QList<ui::Column> columns(2);
    columns[0].field = QStringLiteral("INN");
    columns[0].caption = QStringLiteral("ИНН");
    columns[1].field = QStringLiteral("NM");
    columns[1].caption = QStringLiteral("наименование");
    DBGrid1->setColumns(columns);
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));

    auto* search = new QHBoxLayout;
    search->addWidget(DBNavigator1);
    search->addWidget(new QLabel(QStringLiteral("Поиск по ИНН"), this));
    search->addWidget(Edit1, 1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(heading);
    main->addLayout(search);
    main->addWidget(DBGrid1, 1);
    main->addWidget(Button2, 0, Qt::AlignRight);
    resize(640, 480);

    Edit1->installEventFilter(this);
    on(DBGrid1, &QAbstractItemView::doubleClicked, &Tw_em::DBGrid1DblClick);
    on(Button2, &QPushButton::clicked, &Tw_em::Button2Click);
}

Tw_em::~Tw_em()
{
    // The cursor was made over Tem, and members are destroyed before the child DataSource1, so the
    // source is closed while the table still exists.
    DataSource1->close();
}

bool Tw_em::eventFilter(QObject* watched, QEvent* event)
{
    // On key release the line edit already holds the new text, which a key press would not give
    // yet.
    if (watched == Edit1 && event->type() == QEvent::KeyRelease)
        dispatch([this] { Edit1KeyUp(); });
    return Window::eventFilter(watched, event);
}

void Tw_em::FormShow()
{
    // emplace destroys a table left from an earlier show, so the cursor over it is closed first.
    DataSource1->close();
    Tem.emplace(dbf::Table::open(ws.state.db_path, QStringLiteral("v_emit")));
    Tem->setOrder({{QStringLiteral("INN")}});
    DataSource1->open(std::make_unique<ui::TableCursor>(*Tem));
    DataSource1->last();
}

void Tw_em::FormHide()
{
    DataSource1->close();
    Tem.reset();
}

void Tw_em::Edit1KeyUp()
{
    if (!Tem)
        return;
    DataSource1->settle();
    Tem->findNearest({Edit1->text()});
    // A number beyond the last INN ends at eof; the last row is shown instead.
    if (Tem->eof())
        Tem->last();
    // The search moved the table directly, past DataSource1, so the source is refreshed to show
    // the new position.
    DataSource1->refresh();
}

void Tw_em::DBGrid1DblClick()
{
    if (!DataSource1->settleOnRecord())
        return;
    const QString inn = DataSource1->value(QStringLiteral("INN")).toString().trimmed();
    const QString name = DataSource1->value(QStringLiteral("NM")).toString().trimmed();
    // Target 0 gets number and name joined, 77 and ABC giving "77 ABC"; any other value passes
    // them separately to dealTarget_, if one is set.
    if (ws.state.em_pick_target == 0) {
        if (ws.w_f_v)
            ws.w_f_v->setIssuer(inn + u' ' + name);
    } else if (dealTarget_) {
        dealTarget_->setCounterparty(inn, name);
    }
    setModalResult(ui::ModalResult::Ok);
}

void Tw_em::Button2Click()
{
    setModalResult(ui::ModalResult::No);
}
