// The settlement accounts list: koracc read-only with readable dates and amounts, the rouble total, and the
// turnover history of the account under the cursor.
#include "planning/twg_ac.h"

#include "platform/dbf/scan.h"
#include "platform/text/numbers.h"
#include "shell/main_window.h"
#include "statements/tw_ac.h"
#include "ui/grid.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace planning {

// Shows the accounts of koracc in a read-only grid with a rouble total below. The table keeps
// dates and amounts as text, so calculated columns convert them for each row; a stored date such
// as "24-03-15" appears as "15-03-2024". FormShow opens the table and a cursor over it, and
// FormHide closes them in the reverse order. The total comes from a separate pass over the table,
// and a double click hands the current account to the history window.
QString accountDateText(const QString& dt)
{
    return dt.mid(6, 2) + u'-' + dt.mid(3, 2) + QStringLiteral("-20") + dt.left(2);
}

// Keeps a blank apart from a zero: blank text gives no value, "0" gives 0. The grid and the total
// both rely on this.
std::optional<double> accountAmount(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return text::parseNumber(t);
}

double roubleBalanceTotal(const QString& dbPath)
{
    // Opens the table separately, so the pass does not move the cursor behind the grid.
    dbf::Table t = dbf::Table::open(dbPath, QStringLiteral("koracc"));
    double total = 0;
    for (t.first(); !t.eof(); t.next()) {
        // A blank currency counts as roubles. Rows of 100 in RUR, 50 with no currency and 70 in
        // USD give 150.
        const QString val = t.field("VAL").asString().trimmed().toUpper();
        if (!val.isEmpty() && val != u"RUR")
            continue;
        if (const std::optional<double> v = accountAmount(t.field("SUM3").asString()))
            total += *v;
    }
    return total;
}

} // namespace planning

namespace {

// An amount that is absent becomes an invalid QVariant, so the cell has no value instead of a
// zero.
QVariant amountOf(const ui::RowValues& row, const char* field)
{
    const std::optional<double> v = planning::accountAmount(row[QString::fromLatin1(field)].toString());
    return v ? QVariant(*v) : QVariant();
}

} // namespace

Twg_ac::Twg_ac(ui::Workstation& ws) : ui::Window(ws, QStringLiteral("wg_ac"), QStringLiteral("расч.счета"))
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    DataSource1 = new ui::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setReadOnly(true);
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setReadOnly(true);
    Label1 = make<QLabel>(QStringLiteral("Label1"), QStringLiteral("Расчетные счета"));
    Label2 = make<QLabel>(QStringLiteral("Label2"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выход"));

    // The inner function keeps only the pointer to the field name, which is sound for the string
    // literals used below but would not be for a temporary string.
    auto amount = [](const char* caption, const char* field) {
        return ui::Column::calculated(
            QString::fromUtf8(caption), [field](const ui::RowValues& r) { return amountOf(r, field); },
            QStringLiteral("#,#.00"));
    };
    ui::Column name;
    name.field = QStringLiteral("NAME");
    name.caption = QStringLiteral("Расч.счет");
    name.width = 320;
    QList<ui::Column> columns{
        name,
        ui::Column::calculated(QStringLiteral("Дата"),
                               [](const ui::RowValues& r) {
                                   return QVariant(planning::accountDateText(r[QStringLiteral("DT")].toString()));
                               }),
        amount("Вх.ост", "SUM0"),
        amount("Поступило", "OB0"),
        amount("Расход", "OB1"),
        amount("Остаток", "SUM3"),
    };
    columns << ui::fieldColumns({{"ACC", "№ счета"}, {"VAL", "Вал"}});
    DBGrid1->setColumns(columns);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label2, 1);
    bottom->addWidget(Button1);
    auto* root = new QVBoxLayout(this);
    root->addWidget(Label1);
    root->addWidget(DBGrid1, 1);
    root->addLayout(bottom);
    resize(980, 420);
    setCloseOnEscape(true);

    on(Button1, &QPushButton::clicked, &Twg_ac::Button1Click);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { dispatch([this] { DBGrid1DblClick(); }); });
}

// Ta is destroyed before the base class deletes the child DataSource1, so the cursor over it has
// to be closed here.
Twg_ac::~Twg_ac()
{
    DataSource1->close();
}

void Twg_ac::FormShow()
{
    // A cursor left from an earlier showing would refer to the old table, so it is closed before
    // Ta is replaced.
    DataSource1->close();
    Ta.reset();
    Ta.emplace(dbf::Table::open(ws.state.db_path, QStringLiteral("koracc")));
    DataSource1->open(std::make_unique<ui::TableCursor>(*Ta));
    TaAfterOpen();
}

void Twg_ac::FormHide()
{
    DataSource1->close();
    Ta.reset();
}

// Works out the total once per opening; it does not follow later changes to the table while the
// window is shown.
void Twg_ac::TaAfterOpen()
{
    // Only rouble accounts: a balance in another currency added as it stands would pass for roubles.
    Label2->setText(QStringLiteral("Общий остаток средств на р.с. ") +
                    text::formatNumber(planning::roubleBalanceTotal(ws.state.db_path), u"#,#.00") +
                    QStringLiteral(" руб"));
}

void Twg_ac::DBGrid1DblClick()
{
    // The history needs an open table, a current row and the history window; without any of them
    // the double click does nothing.
    if (!Ta || DataSource1->isEmpty() || !ws.w_ac)
        return;
    // Hiding the main window's button is optional: if the window or the button is absent, the
    // history still opens.
    if (ws.wnd_main)
        if (QPushButton* accounts = ws.wnd_main->button(u"Button6"))
            accounts->hide();
    // The data source itself is passed, so the history window reads the account from the current
    // row.
    ws.w_ac->showAccount(*DataSource1);
}

void Twg_ac::Button1Click()
{
    setModalResult(ui::ModalResult::Ok);
}
