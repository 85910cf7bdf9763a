// The departments book `dep` without its window: the list order, the delete guard, the departments taken
// from the ЦФО list and the renumbering of department numbers.
#pragma once

#include "platform/dbf/table.h"

#include <QString>
#include <optional>

namespace shell {

// The order of the department list and of its name search: by name, letter case ignored.
dbf::IndexKey departmentNameOrder();

// A department with a business unit number may hold documents in the archives: it is not deleted.
inline constexpr char16_t kDepartmentInUse[] =
    u"Это подразделение удалить нельзя - можно испортить данные в архивах документов. Для удаления сначала "
    u"укажите номер Организации = <пусто>";
bool departmentDeletable(const QString& r1);

// Appends a department for every centre of the ЦФО list `ЦФО_Казн` in `centresFolder` whose code begins with
// "13" and that has no department named code + " " + name yet; its number ND is "-" + the centre's level.
// Returns how many were added. A missing or damaged list throws platform::MessageError before anything is
// written; a failure while appending takes the appended rows out again.
int importCentreDepartments(const QString& centresFolder, const QString& dbPath);
QString centreImportDoneText(int added);

// A name beginning with two digits gives them as a business unit number and the rest of the name, trimmed
// ("05 Служба" -> "5", "Служба"); nothing for any other name ("1-я служба", "Служба").
struct UnitPrefix {
    QString r1;
    QString rest;
};
std::optional<UnitPrefix> unitPrefix(const QString& name);

// Renumbers `dep` of `dbPath`: a name with a unit prefix loses it into R1, then ND is 1, 2, 3 ... in name
// order. The table is held exclusively and every row is written or none (a failed write puts the rows written
// before it back). Throws dbf::Error when another copy has the table open.
void renumberDepartments(const QString& dbPath);

} // namespace shell
