// The budget classifier viewer: business units, the year's ЦФО, projects and kinds of activity, and the branch
// workstation's expense and receipt article lists.
#include "shell/tw_bpp.h"
#include "platform/text/clock.h"

#include "platform/text/dates.h"
#include "shell/main_window.h"
#include "tables/names.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QDate>
#include <QDir>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// What each choice of "Справочник" opens: the table and, for the budget article lists, their code order.
struct Choice {
    const char* caption;
    bool yearFolder;   // in spr<yyyy> of the business date's year
    const QString* table;
    const char* order;
};

const QString kUnits = QStringLiteral("bizp");
const QString kExpenses = QStringLiteral("b20123");
const QString kReceipts = QStringLiteral("bp20123");

const Choice kChoices[] = {
    {"МВЗ(Бизнес-ед)", false, &kUnits, nullptr},
    {"ЦФО", true, &tables::centresDictionary, nullptr},
    {"ПРОЕКТ", true, &tables::projectsDictionary, nullptr},
    {"ВИД ДТ", true, &tables::activityKindsDictionary, nullptr},
    {"БДДС расх (фил)", false, &kExpenses, "TPB"},
    {"БДДС пост (фил)", false, &kReceipts, "TPB"},
};

} // namespace

TW_bpp::TW_bpp(ui::Workstation& ws)
    : Window(ws, QStringLiteral("W_bpp"), QStringLiteral("Справочник показателей бюджета"))
{
    QStringList items;
    for (const Choice& c : kChoices)
        items << QString::fromUtf8(c.caption);
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QStringLiteral("Справочник"), items);
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выход"));
    auto* main = new QVBoxLayout(this);
    main->addWidget(rg1);
    main->addWidget(DBNavigator1);
    main->addWidget(DBGrid1, 1);
    main->addWidget(Button1, 0, Qt::AlignRight);
    resize(900, 600);
    setCloseOnEscape(true);
    connect(rg1, &ui::RadioGroup::changed, this, [this] { dispatch([this] { rg1Click(); }); });
    on(Button1, &QPushButton::clicked, &TW_bpp::Button1Click);
}

void TW_bpp::FormCreate()
{
    DBGrid1->setDataSource(ws.wnd_main->T);
    DBNavigator1->setDataSource(ws.wnd_main->T);
    storeEditsOnLeaving(*ws.wnd_main->T);
}

void TW_bpp::FormShow()
{
    rg1->setItemIndex(-1);
}

void TW_bpp::FormHide()
{
    ws.wnd_main->closeT();
}

void TW_bpp::rg1Click()
{
    const int index = rg1->itemIndex();
    if (index < 0 || index >= int(std::size(kChoices)))
        return;
    const Choice& c = kChoices[index];
    Twnd_main& main = *ws.wnd_main;
    QString folder = ws.state.db_path;
    if (c.yearFolder) {
        const QDate day = text::parseDate(ws.state.work_date);
        const int year = (day.isValid() ? day : text::today()).year();
        folder = QDir(folder).filePath(tables::dictionaryFolderName(year));
    }
    main.openT(folder, *c.table, c.order ? QString::fromLatin1(c.order) : QString());
    // The generic table leaves its third column out; the article lists show it, the article code.
    QList<ui::Column> columns;
    for (const ui::CursorField& f : main.T->fields()) {
        ui::Column column;
        column.field = f.name;
        column.visible = c.order || f.name != main.THiddenField();
        columns.append(column);
    }
    DBGrid1->setColumns(columns);
}

void TW_bpp::Button1Click()
{
    hide();
}
