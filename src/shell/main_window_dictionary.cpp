// The main window's generic dictionary table T, which the budget dictionaries window opens on any dictionary:
// grids leave its third field out, and a branch workstation's new indicator rows get their fixed codes.
#include "shell/main_window.h"

#include "platform/dbf/table.h"
#include "ui/data_source.h"
#include "ui/table_cursor.h"

namespace {

// The branch workstation's dictionaries of expense and receipt indicators: field index -> value of a new row.
struct BranchDefaults {
    const char* table;
    std::initializer_list<std::pair<int, const char*>> values;
};

const BranchDefaults kBranchDefaults[] = {
    {"bp20123", {{0, "0"}, {1, "3"}, {20, "0"}, {10, "0"}}},
    {"b20123", {{0, "0"}, {1, "3"}}},
};

} // namespace

void Twnd_main::openT(const QString& folder, const QString& table, const QString& order)
{
    T->close();
    TTable_ = table;
    dbf::Table t = dbf::Table::open(folder, table);
    if (!order.isEmpty())
        t.setOrder({{order}});
    T->open(std::make_unique<ui::TableCursor>(std::move(t)));
}

void Twnd_main::closeT()
{
    T->close();
    TTable_.clear();
}

QString Twnd_main::THiddenField() const
{
    return T->active() && T->fields().size() > 2 ? T->fields().at(2).name : QString();
}

void Twnd_main::TAfterInsert()
{
    if (!layout_.branch)
        return;
    for (const BranchDefaults& d : kBranchDefaults) {
        if (TTable_.compare(QLatin1String(d.table), Qt::CaseInsensitive) != 0)
            continue;
        for (const auto& [field, value] : d.values)
            if (field < T->fields().size())
                T->setValue(field, QString::fromLatin1(value));
    }
}
