// The columns each view of the budget window shows: stored fields with their captions and formats, the names
// looked up by code.
#include "budget/budget_views.h"
#include "budget/twnd_bud.h"

#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/workstation.h"

namespace {

// Builds the column list of the budget grid for the data source put on view. setColumnsFor
// compares that source with the window's own sources, starts from three common leading columns,
// appends the calculated columns of the matching budget::View and the stored fields, and hands the
// list to DBGrid1. Calculated and name columns hold closures that work out their value from the
// row being shown. The scale and the receipts mode are copied in when the list is built, so after
// a change of either, or of hideEditable_, the list has to be built again.
ui::Column field(const char* name, const char* caption, const QString& format = {}, bool visible = true)
{
    ui::Column c;
    c.field = QString::fromLatin1(name);
    c.caption = QString::fromUtf8(caption);
    c.format = format;
    c.visible = visible;
    return c;
}

// Shows a name in place of a code: the closure trims the row's key field and looks it up in the
// hash, and a code that is not there gives an empty cell. The hash is held by pointer, so it must
// outlive the column, and names loaded into it later are found without rebuilding the columns.
ui::Column named(const char* caption, const QHash<QString, QString>* names, const char* key, int chars)
{
    const QString keyField = QString::fromLatin1(key);
    ui::Column c = ui::Column::calculated(QString::fromUtf8(caption), [names, keyField](const ui::RowValues& r) {
        return QVariant(names->value(r[keyField].toString().trimmed()));
    });
    c.chars = chars;
    return c;
}

const QString kMoney = QStringLiteral("#,#.00");
const QString kThousands = QStringLiteral("#,#.000");

// Calculated columns that sum plan columns show the plan's unit; the rest are roubles or texts.
bool isPlanSum(const QString& name)
{
    // The comparison is case-sensitive: "STT" and "st" are separate entries, and "so" would not
    // match "SO". A new calculated column that sums plan amounts has to be added here under its
    // exact name, or it gets the rouble format.
    static const QStringList plans{"sm1", "sm2", "sm3", "STT", "STZ", "st", "s", "S1T", "S1Z", "SO",
                                   "skv1", "skv2", "skv3", "stk1", "st1", "sg"};
    return plans.contains(name);
}

// The calculated columns of a view, computed from the row's own amounts; the central view shows the year's plan,
// prepared and paid first.
QList<ui::Column> calculated(budget::View view, const ui::WorkingState& st, const QString& plan,
                             const QStringList& hidden = {})
{
    QList<ui::Column> columns;
    // Counts the columns already moved to the front, so that they keep their order among
    // themselves. If the definitions come as a, sg, b, sgp, the central list becomes sg, sgp, a,
    // b.
    int front = 0;
    const int scale = st.budget_scale;
    const bool receipts = st.bud_receipts;
    for (const budget::CalculatedColumn& c : budget::calculatedColumns(view)) {
        // Copied out of the definition because the closure outlives this loop.
        const auto value = c.value;
        ui::Column column = ui::Column::calculated(
            c.caption.isEmpty() ? c.name : c.caption,
            [value, scale, receipts](const ui::RowValues& r) {
                budget::ViewRow row;
                // Captures the row by reference, which holds because the value is worked out
                // before the closure returns.
                row.amount = [&r](const char* field) { return r[QString::fromLatin1(field)].toDouble(); };
                row.scale = scale;
                row.receipts = receipts;
                return value(row);
            },
            isPlanSum(c.name) && view != budget::View::ClassicPicker ? plan : kMoney);
        column.chars = 16;
        // The hidden names are compared with exact case here, unlike the case-insensitive pass
        // over stored fields at the end of setColumnsFor.
        column.visible = !(receipts && c.name == u"sgp") &&   // nothing is prepared in the receipts budget
                         !hidden.contains(c.name);
        if (view == budget::View::Central && QStringList{"sg", "sgp", "sgo", "pg"}.contains(c.name))
            columns.insert(front++, column);
        else
            columns << column;
    }
    return columns;
}

} // namespace

void Twnd_bud::setColumnsFor(ui::DataSource* view)
{
    const auto& st = ws.state;
    // Plan columns hold thousands, or roubles in the regional-branch mode (budget_scale 1).
    const QString plan = st.budget_scale == 1 ? kMoney : kThousands;
    const QList<ui::Column> head{field("TPB", "Статья"), field("t", "Т"), field("NMB", "Наименование")};
    QList<ui::Column> columns = head;
    // "Редактируемые" leaves the classic view the columns a user types in.
    static const QStringList notTyped{"P", "P1", "RZ", "SB", "SB1", "SB2", "S11", "R1", "STT", "STZ", "st", "s"};
    if (view == Qve1) {
        // The classic view shows its plan columns in thousands whatever budget_scale is; the plan
        // format that follows the scale goes to the two central views. SB is added as an invisible
        // column.
        columns << calculated(budget::View::Classic, st, kThousands, hideEditable_ ? notTyped : QStringList()) << field("DEP", "Орг") << field("VAYN", "Деп")
                << named("Департамент", &departmentNames_, "VAYN", 30) << field("SO", "ДОФИН т.р.", kThousands) << field("SM1T", "1 мес. тек.", kThousands)
                << field("SM1Z", "1 мес. задол.", kThousands) << field("SM2T", "2 мес. тек.", kThousands)
                << field("SM2Z", "2 мес. задол.", kThousands) << field("SM3T", "3 мес. тек.", kThousands)
                << field("SM3Z", "3 мес. задол.", kThousands) << field("S1D", "Подгот. доф.", kMoney)
                << field("S1T", "Подгот. тек.", kMoney) << field("S1Z", "Подгот. задол.", kMoney)
                << field("S2DR", "Опл. доф.", kMoney) << field("S2DV", "Опл. доф. векс.", kMoney)
                << field("S2TR", "Опл. тек.", kMoney) << field("S2TV", "Опл. тек. векс.", kMoney)
                << field("S2ZR", "Опл. задол.", kMoney) << field("S2ZV", "Опл. задол. векс.", kMoney)
                << field("S11", "Опл. по архиву", kMoney) << field("SB", "Взаимозач.", kMoney, false);
    } else if (view == Qv11) {
        // The receipts view reads the same table fields under other meanings: SB is captioned as
        // money here and as offsets in the classic view, so a caption cannot be carried over from
        // one view to the other.
        columns << calculated(budget::View::Receipts, st, kThousands) << field("DEP", "Орг") << field("VAYN", "Деп") << named("Департамент", &departmentNames_, "VAYN", 30)
                << field("SB", "Дофин. деньги", kThousands) << field("SB1", "Дофин. зачеты", kThousands)
                << field("SM1T", "1 мес. деньги", kThousands) << field("SM1Z", "1 мес. зачеты", kThousands)
                << field("SM2T", "2 мес. деньги", kThousands) << field("SM2Z", "2 мес. зачеты", kThousands)
                << field("SM3T", "3 мес. деньги", kThousands) << field("SM3Z", "3 мес. зачеты", kThousands)
                << field("S2DR", "Деньги", kMoney) << field("S2DV", "Векселя", kMoney)
                << field("S2ZV", "Зачеты", kMoney) << field("S11", "Опл. по архиву", kMoney);
    } else if (view == Qvmo1) {
        // The regional branch picks by business unit, named beside its code, and shows no department.
        const bool branch = st.vayn_mode;
        // Both name columns are built in either mode and one of them is made invisible, which
        // keeps the column order the same for branch and non-branch work.
        ui::Column unitName = named("Наименование МВЗ", &unitNames_, "DEP", 30);
        unitName.visible = branch;
        ui::Column departmentName = named("Департамент", &departmentNames_, "VAYN", 30);
        departmentName.visible = !branch;
        columns << calculated(budget::View::CentralPicker, st, plan) << field("ZFO", "ЦФО")
                << named("Наименование ЦФО", &cfoNames_, "ZFO", 30) << field("PROEKT", "Проект")
                << field("VIDDT", "Вид") << field("DEP", branch ? "МВЗ" : "Орг") << unitName
                << field("VAYN", "Деп", {}, !branch) << departmentName << field("TIPP", "Тип");
    } else if (view == Qvm1) {
        const bool receipts = st.bud_receipts;
        // The prepared amounts SP1, SP2, SP3 and S1T are hidden for receipts, in step with the
        // calculated column sgp.
        columns << calculated(budget::View::Central, st, plan) << field("ZFO", "ЦФО")
                << named("Наименование ЦФО", &cfoNames_, "ZFO", 30) << field("PROEKT", "Проект")
                << field("VIDDT", "Вид") << field("DEP", st.vayn_mode ? "МВЗ" : "Орг") << field("VAYN", "Деп")
                << field("SO", "-План ", plan) << field("SM1T", "-Коррект. 1", plan)
                << field("SM2T", "-Коррект. 2", plan) << field("SM3T", "-Коррект. 3", plan)
                << field("SB", "В т.ч. задолж.", plan) << field("SK1", "1 план", plan)
                << field("SP1", "1 подг", kMoney, !receipts) << field("SO1", "1 опл.", kMoney)
                << field("SK2", "2 план", plan) << field("SP2", "2 подг", kMoney, !receipts)
                << field("SO2", "2 опл.", kMoney) << field("SK3", "3 план", plan)
                << field("SP3", "3 подг", kMoney, !receipts) << field("SO3", "3 опл.", kMoney)
                << field("S1T", "-Подгот. тек", kMoney, !receipts) << field("S2TR", "Оплачено тек.", kMoney)
                << field("S11", "Арх", kMoney) << field("TIPP", "Тип");
    } else if (view == qv10) {
        // Assigns instead of appending, so this view drops the common head with its "t" column and
        // has no calculated columns.
        columns = {field("TPB", "Статья"),  field("NMB", "Наименование"), field("S2DR", "Деньги", kMoney),
                   field("S2DV", "Векселя", kMoney), field("S2ZV", "Зачеты", kMoney), field("DEP", "Орг"),
                   field("VAYN", "Деп"), named("Департамент", &departmentNames_, "VAYN", 30)};
    } else {
        // Any source not matched above gets the picker layout. Its calculated columns come out in
        // the rouble format whatever plan format is passed, because calculated() excludes
        // ClassicPicker from the plan unit.
        columns << calculated(budget::View::ClassicPicker, st, kThousands) << field("DEP", "Орг")
                << field("VAYN", "Деп") << named("Департамент", &departmentNames_, "VAYN", 30)
                << field("SO", "ДОФИН т.р.", kThousands) << field("S1D", "Подгот. доф.", kMoney)
                << field("S1T", "Подгот. тек.", kMoney) << field("S1Z", "Подгот. задол.", kMoney);
    }
    // calculated() has already hidden the calculated columns; this pass does the same for the
    // stored ones. Of this view's stored fields the list matches S11 and SB.
    if (view == Qve1 && hideEditable_)
        for (ui::Column& c : columns)
            if (!c.field.isEmpty() && notTyped.contains(c.field, Qt::CaseInsensitive))
                c.visible = false;
    DBGrid1->setColumns(columns);
}
