// The restricted article picker: the quarter table's leaves with one remaining amount, found by code.
#include "budget/twnd_bs.h"

#include "budget/article_tree.h"
#include "platform/dbf/table.h"
#include "platform/sql/filter.h"
#include "ui/data_source.h"
#include "ui/display_format.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Opens a filtered quarter table in code order, moves to a row as the user types a code, and keeps
// four fields of the accepted row in chosen_. Ten calculated columns stand behind the five plain
// ones, and showRemainder makes visible the one whose name it is given. The table is open only
// while the window is shown, so the choice is copied out before hiding. This helper feeds the
// calculated columns; a value that does not convert to a number counts as 0.
double rowAmount(const ui::RowValues& r, const char* pickColumn)
{
    return r[QString::fromLatin1(pickColumn)].toDouble();
}

// The quarter's whole plan in roubles (the plan columns hold thousands) less everything prepared.
QVariant quarterRemainder(const ui::RowValues& r)
{
    double plan = 0;
    for (const char* f : {"SO", "SM1T", "SM2T", "SM3T", "SM1Z", "SM2Z", "SM3Z"})
        plan += rowAmount(r, f);
    // Plan columns adding up to 12 with 2000, 3000 and 1000 prepared give 12 * 1000 - 6000 = 6000
    // roubles. The result goes below zero when more was prepared than planned.
    return plan * 1000 - rowAmount(r, "S1D") - rowAmount(r, "S1T") - rowAmount(r, "S1Z");
}

// One calculated column: the name showRemainder compares, the caption, and a plain function
// pointer, so a lambda used as the value cannot capture anything.
struct Remainder {
    const char* name;
    const char* caption;
    QVariant (*value)(const ui::RowValues&);
};

// The first seven names share one formula, so whichever of them is asked for, the amount is that
// of the whole quarter. The order matters: entry i is grid column 5 + i.
const Remainder kRemainders[] = {
    {"sodop", "Остаток ср-в", quarterRemainder},
    {"stdop1", "Остаток ср-в", quarterRemainder},
    {"stdop2", "Остаток ср-в", quarterRemainder},
    {"stdop3", "Остаток ср-в", quarterRemainder},
    {"szdop1", "Остаток ср-в", quarterRemainder},
    {"szdop2", "Остаток ср-в", quarterRemainder},
    {"szdop3", "Остаток ср-в", quarterRemainder},
    {"szpd", "Остаток дофинанс. зач.", [](const ui::RowValues& r) { return QVariant(rowAmount(r, "zpd") * 1000 - rowAmount(r, "zod")); }},
    {"szpt", "Остаток текущ. зач.", [](const ui::RowValues& r) { return QVariant(rowAmount(r, "zpt") * 1000 - rowAmount(r, "zot")); }},
    {"szpz", "Остаток задолж. зач.", [](const ui::RowValues& r) { return QVariant(rowAmount(r, "zpz") * 1000 - rowAmount(r, "zoz")); }},
};

ui::Column pickColumn(const char* name, const char* caption)
{
    ui::Column c;
    c.field = QString::fromLatin1(name);
    c.caption = QString::fromUtf8(caption);
    return c;
}

} // namespace

Twnd_bs::Twnd_bs(ui::Workstation& ws) : ui::Window(ws, QStringLiteral("wnd_bs"), QStringLiteral("Выбор статьи"))
{
    tbud = new ui::DataSource(this);
    tbud->setObjectName(QStringLiteral("tbud"));
    ui::setFieldFormat(*tbud, QStringLiteral("TPB"), {{}, {}, QString::fromLatin1(budget::kArticleCodeMask)});
    Panel4 = make<QLabel>(QStringLiteral("Panel4"));
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("Статья"));
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    using N = ui::Navigator;
    DBNavigator1->setVisibleButtons({N::First, N::Prior, N::Next, N::Last});
    DBNavigator1->setDataSource(tbud);
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setDataSource(tbud);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("ОК"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));
    auto* top = new QHBoxLayout;
    top->addWidget(Panel4, 1);
    top->addWidget(Edit1);
    top->addWidget(DBNavigator1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addWidget(DBGrid1, 1);
    root->addLayout(buttons);
    resize(900, 560);
    setCloseOnEscape(true);

    // showRemainder counts on exactly five columns before the calculated ones; adding or removing
    // one here means changing its offset too.
    QList<ui::Column> columns{pickColumn("TPB", "Статья"), pickColumn("t", "Тип"), pickColumn("NMB", "Наименование"),
                              pickColumn("DEP", "Орг"), pickColumn("VAYN", "Деп")};
    for (const Remainder& r : kRemainders) {
        ui::Column c = ui::Column::calculated(QString::fromUtf8(r.caption), r.value, QStringLiteral("#,#.00"));
        c.field = QString();
        c.chars = 16;
        columns << c;
    }
    DBGrid1->setColumns(columns);
    // Hides the other calculated columns from the start; until this call none of them has been
    // hidden.
    showRemainder(remainder_);

    on(Edit1, &QLineEdit::textChanged, &Twnd_bs::Edit1Change);
    on(Button1, &QPushButton::clicked, &Twnd_bs::Button1Click);
    on(Button2, &QPushButton::clicked, &Twnd_bs::Button2Click);
    on(DBGrid1, &QAbstractItemView::doubleClicked, &Twnd_bs::DBGrid1DblClick);
}

Twnd_bs::~Twnd_bs()
{
    // Closes the table while the widgets bound to the source still exist; the source, a child of
    // the window, is deleted only after this body.
    tbud->close();
}

void Twnd_bs::showRemainder(const QString& column)
{
    remainder_ = column;
    // The calculated columns follow the five fields, in the order of kRemainders.
    const QList<ui::Column>& columns = DBGrid1->gridModel()->columns();
    // The model's list is const, so a copy is changed and handed back whole.
    QList<ui::Column> shown = columns;
    // A name that matches no entry hides all ten columns. For "szpt", entry 8, only column 13
    // stays visible.
    for (int i = 0; i < int(std::size(kRemainders)); ++i)
        shown[5 + i].visible = QString::fromLatin1(kRemainders[i].name) == column;
    DBGrid1->setColumns(shown);
}

// Gives an empty string when the table is closed or has no rows. The value is trimmed, so padding
// does not upset comparisons such as the one with "9".
QString Twnd_bs::current(const char* pickColumn) const
{
    if (!tbud->active() || tbud->isEmpty())
        return {};
    return tbud->value(QString::fromLatin1(pickColumn)).toString().trimmed();
}

void Twnd_bs::FormShow()
{
    // tableName and filter are read here, so they must be set before the window is shown. Order
    // and filter are applied before the table is moved into the cursor, since t must not be used
    // after that.
    dbf::Table t = dbf::Table::open(ws.state.db_path, tableName);
    t.setOrder({{QStringLiteral("TPB")}});
    sql::setFilter(t, filter);
    tbud->open(std::make_unique<ui::TableCursor>(std::move(t)));
    // Drops the choice of an earlier showing, so cancelling cannot leave an old article behind.
    chosen_.clear();
    // textChanged fires only when the text differs. Clearing first makes a saved search text
    // trigger Edit1Change even if it equals the one left from last time, and the table must
    // already be open for that search.
    Edit1->clear();
    Edit1->setText(ws.state.bud_search);
}

void Twnd_bs::FormHide()
{
    tbud->close();
}

// The first code at or after the typed text (the rows are in code order), or the last row.
void Twnd_bs::Edit1Change()
{
    if (!tbud->active() || tbud->isEmpty())
        return;
    const int pickColumn = tbud->fieldIndex(QStringLiteral("TPB"));
    const QString typed = Edit1->text();
    // Text is compared, not numbers: with the codes 2000, 2110 and 2200, typing "21" stops at
    // 2110, since "2000" sorts before "21". An empty text stops at the first row.
    for (int row = 0; row < tbud->rowCount(); ++row)
        if (tbud->value(row, pickColumn).toString() >= typed) {
            tbud->moveTo(row);
            return;
        }
    tbud->last();
}

void Twnd_bs::Button1Click()
{
    if (!tbud->active() || tbud->isEmpty())
        return;
    // Outside dorn_mode a row of type 9 whose code begins with 2 is refused and the window stays
    // open for another choice.
    if (!ws.state.dorn_mode && current("t") == u"9" && current("TPB").startsWith(u'2')) {
        dialogs().message(QStringLiteral("На эту статью нельзя относить документы , она исключена из расчета бюджета"),
                          ui::MessageKind::Warning);
        return;
    }
    // Must come before hide: FormHide closes the table, and current would then return empty
    // strings.
    for (const char* pickColumn : {"TPB", "NMB", "DEP", "VAYN"})
        chosen_.insert(QString::fromLatin1(pickColumn), current(pickColumn));
    setModalResult(ui::ModalResult::Ok);
    hide();
}

// Leaves chosen_ untouched, so it stays empty as FormShow set it.
void Twnd_bs::Button2Click()
{
    setModalResult(ui::ModalResult::Cancel);
    hide();
}
