// Classifier table rows, budget classifier list items and the windows each list kind fills.
#include "shell/classifier_lists.h"

#include "platform/dbf/table.h"
#include "platform/files/paths.h"
#include "platform/text/numbers.h"
#include "shell/startup.h"
#include "tables/names.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <stdexcept>

namespace shell {
namespace {

// Fills the classifier combo boxes of one window. The list kind selects a row of kTargets, which
// names the window and its combos; for each named combo the classifier table is read,
// classifierItems turns its rows into text and the items are appended. The kind is both the index
// into kTargets and the switch for the exceptions in classifierItems, so the order of the table
// and the two kind constants must change together.
constexpr int kBranchExchangeKind = 5;
constexpr int kCorrectionsKind = 4;

// Position is the kind, and the fields follow ClassifierTarget. Combo numbers do not keep one
// order between windows: in "wnd_ar" projects go to ccb3 and kinds of activity to ccb2, so a row
// cannot be copied from its neighbour.
constexpr ClassifierTarget kTargets[] = {
    {"wnd_z", "ccb1", "ccb2", "ccb3", "ccb4", ""},
    {"w_ns", "CB1", "CB2", "CB4", "CB3", ""},
    {"wnd_pos", "cb4", "cb1", "cb2", "cb3", ""},
    {"wnd_kv", "ccb1", "ccb2", "ccb3", "ccb4", ""},
    {"wnd_ar", "ccb4", "ccb1", "ccb3", "ccb2", ""},
    {"w_felk", "", "cb1", "", "", ""},
    {"w_plan", "cb11", "cb10", "cb13", "cb12", ""},
    {"W_osvayn", "cb2", "cb1", "cb4", "cb3", ""},
    {"w_r", "", "cb10", "cb12", "cb11", ""},
    {"wnd_doc", "", "ccb1", "ccb2", "ccb3", "ccbz"},
    {"w_bqel", "", "cb1000", "cb1001", "cb1002", ""},
};

// Pads "7" to "07"; "123" keeps its three digits, and a code that is not a whole number comes back
// untouched, spaces included.
QString activityCode(const QString& code)
{
    bool numeric = false;
    const int value = code.trimmed().toInt(&numeric);
    return numeric ? QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')) : code;
}

} // namespace

QStringList classifierItems(Classifier which, int kind, const QList<ClassifierRow>& rows)
{
    QStringList items;
    for (const ClassifierRow& row : rows) {
        // Departments leave the loop before the underscore test, so their names never filter them
        // out.
        if (which == Classifier::Departments) {
            items << row.code;
            continue;
        }
        const bool underscored = row.name.contains(u'_');
        const bool wanted = (kind == kBranchExchangeKind && which == Classifier::Cfo) ? underscored : !underscored;
        if (!wanted)
            continue;
        QString code = which == Classifier::ActivityKinds ? activityCode(row.code) : row.code;
        QString name = (which == Classifier::Projects && kind == kCorrectionsKind) ? row.name.toUpper() : row.name;
        items << code + u'/' + name;
    }
    return items;
}

const ClassifierTarget* classifierTarget(int kind)
{
    return kind >= 0 && kind < int(std::size(kTargets)) ? &kTargets[kind] : nullptr;
}

void fillClassifierLists(ui::Workstation& ws, int kind)
{
    const ClassifierTarget* target = classifierTarget(kind);
    if (!target)
        throw std::invalid_argument(QStringLiteral("Нет списков классификаторов вида %1").arg(kind).toStdString());
    ui::Window* window = ws.window(QString::fromLatin1(target->window));
    if (!window)
        return;
    const QString db = ws.state.db_path;
    // Centres, projects and kinds of activity come from the dictionary folder of the business
    // date's year; the other two tables lie directly in the database folder.
    const QString spr = files::join(db, tables::dictionaryFolderName(businessDate(ws.state).year()));
    const struct {
        Classifier which;
        const char* combo;
        QString folder;
        QString table;
    } lists[] = {
        {Classifier::BusinessUnits, target->businessUnits, db, QStringLiteral("bizp")},
        {Classifier::Cfo, target->cfo, spr, tables::centresDictionary},
        {Classifier::Projects, target->projects, spr, tables::projectsDictionary},
        {Classifier::ActivityKinds, target->activityKinds, spr, tables::activityKindsDictionary},
        {Classifier::Departments, target->departments, db, QStringLiteral("dep")},
    };
    for (const auto& list : lists) {
        // An empty combo name skips the list before its table is read, so a table the kind does
        // not use may be missing.
        if (!*list.combo)
            continue;
        auto* combo = window->findChild<QComboBox*>(QString::fromLatin1(list.combo));
        // A name in kTargets without a combo in the window means the two disagree, hence a
        // logic_error; lists handled earlier in the loop stay filled.
        if (!combo)
            throw std::logic_error(QStringLiteral("В окне %1 нет списка %2")
                                       .arg(window->objectName(), QString::fromLatin1(list.combo))
                                       .toStdString());
        combo->addItems(classifierItems(list.which, kind, classifierRows(list.folder, list.table)));
    }
}

} // namespace shell
