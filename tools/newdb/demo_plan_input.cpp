// The demo folder's plan input: a section of expense articles the departments plan and the plan load fills (leaves
// for each kind of activity, DEP 1 to 3), entries of this quarter in it with the department plan they load into, and
// department 3's plan blocked.
#include "demo.h"
#include "platform/dbf/table.h"
#include "tables/create.h"
#include "tables/names.h"
#include "utf8.h"

#include <QDir>
#include <map>

namespace newdb {

namespace {

struct Leaf {
    int type;
    const char* tpb;
    const char* name;
    const char* unit; // the kind of activity: 1 operating, 2 financial, 3 investment
};
constexpr Leaf otherPayments[] = {
    {8, "90000000000000000", "ПРОЧИЕ ВЫПЛАТЫ", ""},
    {7, "90100000000000000", "Выплаты по планам подразделений", ""},
    {0, "90101000000000000", "Проценты по кредитам", "1"},
    {0, "90102000000000000", "Возврат займов", "2"},
    {0, "90103000000000000", "Приобретение оборудования", "3"},
};

struct Entry {
    const char* dep;
    int leaf; // index in otherPayments
    double sum;
    const char* kind;
    const char* blocked;
    const char* basis;
};
constexpr Entry entries[] = {
    {"2", 2, 50, "0", "1", "Проценты по кредитному договору № 12 (утверждено)"},
    {"2", 4, 300, "2", "", "Трансформатор ТМ-1000"},
    {"3", 3, 120, "1", "1", "Возврат займа"},
    {"3", 2, 40, "0", "1", "Проценты по займу"},
};

} // namespace

void addDemoPlanInput(const QString& folder, const QDate& today)
{
    const QString db = QDir(folder).filePath(QStringLiteral("db"));
    const QString plan = QDir::cleanPath(db + u'/' + tables::planFolder);
    const int quarter = (today.month() - 1) / 3 + 1;

    dbf::Table budget = dbf::Table::open(db, tables::expenseBudgetName(today));
    for (const Leaf& l : otherPayments)
        appendRow(budget, {{"t", l.type},
                           {"KV", QString::number(quarter)},
                           {"TPB", s(l.tpb)},
                           {"NMB", s(l.name)},
                           {"DEP", s(l.unit)},
                           {"TIPP", 0}});

    const QString table = tables::planEntriesName(today.year(), 3 * quarter - 2);
    dbf::Table t = dbf::Table::open(plan, table);
    // Department 3's plan is approved: its entries and its flag blocked.
    for (t.first(); !t.eof(); t.next()) {
        if (t.field("DEP").asString().trimmed() != u"3")
            continue;
        t.edit();
        t.field("B").set(QStringLiteral("1"));
        t.post();
    }
    const QString month = QString::number(3 * quarter - 2);
    for (const Entry& e : entries) {
        const Leaf& l = otherPayments[e.leaf];
        appendRow(t, {{"DEP", s(e.dep)},
                      {"MON", month},
                      {"NBAL", s(l.tpb)},
                      {"NMBAL", s(l.name)},
                      {"SUMMA", e.sum},
                      {"KOMM", s(e.basis)},
                      {"KTO", s("Козлова Е.В.")},
                      {"B", s(e.blocked)},
                      {"R1", s(e.kind)},
                      {"R3", e.dep == QByteArray("2") ? s("Департамент капитального строительства")
                                                      : s("Департамент эксплуатации сетей")}});
    }
    // The department plan of these entries, as the last plan load of the quarter left it in bdds: the quarter's
    // first-month column in roubles.
    dbf::Table bdds = dbf::Table::open(plan, tables::departmentPlanName(today.year()));
    std::map<std::pair<int, int>, double> planned;
    for (const Entry& e : entries)
        planned[{QByteArray(e.dep).toInt(), e.leaf}] += e.sum;
    for (const auto& [key, sum] : planned) {
        bdds.append();
        bdds.field("DEP").set(key.first);
        bdds.field("TPB").set(s(otherPayments[key.second].tpb));
        bdds.field("NMB").set(s(otherPayments[key.second].name));
        bdds.field(QStringLiteral("SP") + month).set(sum * 1000);
        bdds.post();
    }

    dbf::Table dep = dbf::Table::open(db, QStringLiteral("dep"));
    for (dep.first(); !dep.eof(); dep.next()) {
        if (dep.field("ND").asString().trimmed() != u"3")
            continue;
        dep.edit();
        dep.field("B").set(QStringLiteral("V"));
        dep.post();
    }
}

} // namespace newdb
