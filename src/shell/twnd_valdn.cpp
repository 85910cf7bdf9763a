// The daily rates window: the list in the chosen order, new rows with their hints, a rate that is no number or a
// date that is no date refused, a date typed in full kept in the table's own form.
#include "shell/twnd_valdn.h"

#include "platform/sql/query.h"
#include "shell/book_tools.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/query_cursor.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

Twnd_valdn::Twnd_valdn(ui::Workstation& ws)
    : Window(ws, QStringLiteral("wnd_valdn"), QStringLiteral("ежедневные курсы валют"))
{
    Qvval = new ui::DataSource(this);
    Qvval->setObjectName(QStringLiteral("Qvval"));
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QString(),
                               QStringList{QStringLiteral("ввод курса"), QStringLiteral("дата"),
                                           QStringLiteral("код валюты")});
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(Qvval);
    DBGrid1->setColumns(ui::fieldColumns({{"DATA", "Дата"}, {"VAL", "Вал"}, {"R3", "Курс"}}));
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(Qvval);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("ВЫХОД"));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(DBNavigator1);
    bottom->addStretch();
    bottom->addWidget(Button1);
    auto* root = new QVBoxLayout(this);
    root->addWidget(rg1);
    root->addWidget(DBGrid1, 1);
    root->addLayout(bottom);
    resize(420, 520);

    ui::DataEvents events = shell::dailyRateChecks(*this, *Qvval);
    // A new row carries the forms to type over: the date as "yy-mm-dd", the rate, the code of the dollar.
    events.newRecord = [this] {
        Qvval->setValue(QStringLiteral("DATA"), QStringLiteral("yy-mm-dd"));
        Qvval->setValue(QStringLiteral("R3"), QStringLiteral("#,#"));
        Qvval->setValue(QStringLiteral("VAL"), QStringLiteral("840"));
    };
    Qvval->setEvents(std::move(events));
    storeEditsOnLeaving(*Qvval);

    on(rg1, &ui::RadioGroup::changed, &Twnd_valdn::rg1Click);
    on(Button1, &QPushButton::clicked, &Twnd_valdn::Button1Click);
}

QString Twnd_valdn::listQuery(int choice)
{
    static const char* const texts[] = {"select * from valdn ", "select * from valdn order by data",
                                        "select * from valdn order by val"};
    return QString::fromLatin1(texts[choice >= 1 && choice <= 2 ? choice : 0]);
}

void Twnd_valdn::FormShow()
{
    if (rg1->itemIndex() == 0)
        rg1Click();
    else
        rg1->setItemIndex(0);
}

void Twnd_valdn::rg1Click()
{
    ui::settleForChoice(*Qvval, *rg1);
    Qvval->open(std::make_unique<ui::QueryCursor>(sql::Query(ws.state.db_path, listQuery(rg1->itemIndex()))));
}

void Twnd_valdn::FormHide()
{
    Qvval->close();
}

void Twnd_valdn::Button1Click()
{
    hide();
}
