// The structure check of a quarter table ("Стр.б."): each row's level against its code, its neighbours in the
// article tree, and outside the central mode the organisation code of every expense leaf.
#pragma once

#include <QList>
#include <QString>

namespace ui {
class Dialogs;
}

namespace budget {

struct StructureRow {
    QString code;   // TPB
    int type = 0;   // t
    QString dep;    // DEP, the organisation code
};

// Every row of a quarter table in article-code order. Throws dbf::Error when the table is missing or damaged.
QList<StructureRow> structureRows(const QString& dbPath, const QString& table);

// Walks `walk` (the rows the view shows, in its order) and seeks neighbours among `table` (every row of the
// table). Each fault is asked about (Yes goes on, No ends the check); a leaf without an organisation code, when
// `organisationCodes` (outside the central mode, expenses), is told and ends the check. "Проверка структуры
// завершена" when every row was passed. Returns true when the check ran to the end.
bool checkStructure(const QList<StructureRow>& walk, const QList<StructureRow>& table, bool organisationCodes,
                    ui::Dialogs& dialogs);

} // namespace budget
