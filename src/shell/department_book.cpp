// The departments book's table work: import from the ЦФО list and renumbering, each all or nothing.
#include "shell/department_book.h"

#include "platform/dbf/transaction.h"
#include "platform/files/paths.h"
#include "platform/message_error.h"
#include "platform/text/numbers.h"
#include "tables/names.h"

#include <QSet>

namespace shell {

namespace {

const QString kDep = QStringLiteral("dep");

struct Centre {
    QString name;   // code + " " + name, as the department will be called
    QString level;
};

// Columns are taken by position: 0 is the code, 1 the name, 2 the level. The whole list is read
// into memory before the caller opens `dep`, so a bad list stops the import with nothing changed.
std::vector<Centre> readCentres(const QString& folder)
{
    const QString& name = tables::centresDictionary;
    if (!dbf::Table::exists(folder, name))
        throw platform::MessageError(QStringLiteral("Нет справочника ЦФО %1").arg(files::join(folder, name + ".dbf")));
    dbf::Table t = dbf::Table::open(folder, name);
    if (t.fieldCount() < 3)
        throw platform::MessageError(
            QStringLiteral("Справочник ЦФО %1 поврежден: нужны столбцы кода, названия и уровня").arg(t.path()));
    std::vector<Centre> out;
    for (t.first(); !t.eof(); t.next()) {
        const QString code = t.field(0).asString().trimmed();
        if (!code.startsWith(QLatin1String("13")))
            continue;
        const dbf::Field level = t.field(2);
        // The level column may be text or a number, and both end up as text. A blank level stays
        // empty, and the department's ND is then a bare "-".
        const QString levelText = level.isBlank() ? QString()
                                  : level.type() == 'C' ? level.asString().trimmed()
                                                        : text::formatGeneral(level.asDouble());
        out.push_back({code + u' ' + t.field(1).asString().trimmed(), levelText});
    }
    return out;
}

// A name as the table keeps it: cut to the field's width, trailing blanks ignored.
QString storedName(const QString& name, int width)
{
    // With a width of 5, "13 A B" is cut to "13 A " and becomes "13 A". Both sides of the
    // duplicate check go through this; otherwise a long centre name would never equal its
    // shortened row and would be added again on every import.
    QString s = name.left(width);
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

} // namespace

dbf::IndexKey departmentNameOrder()
{
    return {{QStringLiteral("DEP")}, true};
}

bool departmentDeletable(const QString& r1)
{
    // Blanks alone count as no unit number, so such a department may be deleted.
    return r1.trimmed().isEmpty();
}

int importCentreDepartments(const QString& centresFolder, const QString& dbPath)
{
    const std::vector<Centre> centres = readCentres(centresFolder);
    dbf::Table dep = dbf::Table::open(dbPath, kDep);
    const int width = dep.field("DEP").width();
    // Names already in the table, in stored form. The comparison is exact, so names that differ
    // only in letter case count as different departments.
    QSet<QString> names;
    for (dep.first(); !dep.eof(); dep.next())
        names.insert(storedName(dep.field("DEP").asString(), width));

    // Leaving before commit(), for instance by an exception from post(), takes back every row
    // appended so far.
    dbf::Transaction tx;
    int added = 0;
    for (const Centre& c : centres) {
        const QString name = storedName(c.name, width);
        if (names.contains(name))
            continue;
        dep.append();
        dep.field("DEP").set(name);
        // A centre of level "2" gets ND "-2". The minus marks the row as imported until
        // renumberDepartments gives it a positive number.
        dep.field("ND").set(u'-' + c.level);
        dep.post();
        // Keeps a centre listed twice, or two names that become equal once cut to the width, from
        // being added twice in the same run.
        names.insert(name);
        ++added;
    }
    tx.commit();
    return added;
}

QString centreImportDoneText(int added)
{
    return QStringLiteral("Добавлено ") + QString::number(added) +
           QStringLiteral(" заказчиков. Для новых установлен отрицательный номер подразделения , который "
                          "соответствует уровню ЦФО ");
}

std::optional<UnitPrefix> unitPrefix(const QString& name)
{
    // Only the ASCII digits count; QChar::isDigit would also accept digits of other scripts.
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    if (name.size() < 2 || !digit(name[0]) || !digit(name[1]))
        return std::nullopt;
    // Going through a number drops the leading zero, so "05" becomes "5". Just two digits are
    // taken: "1305 Отдел" gives "13" and "05 Отдел".
    return UnitPrefix{QString::number(name.left(2).toInt()), name.mid(2).trimmed()};
}

void renumberDepartments(const QString& dbPath)
{
    dbf::Table dep = dbf::Table::open(dbPath, kDep, dbf::OpenMode::Exclusive);
    dbf::Transaction tx;
    // Writes a row only when one of its three fields changes, so rows that are already right are
    // not touched.
    const auto rewrite = [&](const QString& nd, const QString& name, const QString& r1) {
        if (dep.field("ND").asString() == nd && dep.field("DEP").asString() == name && dep.field("R1").asString() == r1)
            return;
        dep.edit();
        dep.field("ND").set(nd);
        dep.field("DEP").set(name);
        dep.field("R1").set(r1);
        dep.post();
    };
    // First pass, before the name order is set: it changes DEP, the key of that order, and rows
    // would shift under the loop if it walked by name.
    for (dep.first(); !dep.eof(); dep.next())
        if (const std::optional<UnitPrefix> p = unitPrefix(dep.field("DEP").asString()))
            rewrite(dep.field("ND").asString(), p->rest, p->r1);
    // Set after the prefixes are gone, so numbers follow the final names: "05 Служба" and "Архив"
    // become "Архив" with 1 and "Служба" with 2. The second pass leaves DEP as it is, so the order
    // holds still while ND is written.
    dep.setOrder(departmentNameOrder());
    int n = 0;
    for (dep.first(); !dep.eof(); dep.next())
        rewrite(QString::number(++n), dep.field("DEP").asString(), dep.field("R1").asString());
    tx.commit();
}

} // namespace shell
