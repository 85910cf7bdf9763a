// The mode table of the shared reference picker and its routings.
#include "shell/ref_pick_modes.h"

#include "shell/pick_targets.h"
#include "ui/workstation.h"

namespace shell {

namespace {

// Modes 0 to 3: a paper of the bills register, edited and posted.
void toPaper(ui::Workstation& ws, const char* field, const QString& value)
{
    writeRecord(currentRecord(ws, QStringLiteral("wnd_vks"), QStringLiteral("Qvv")), {{field, value}}, true);
}

// Modes 10 to 13: the print record of the cash orders, edited and posted.
void toCashOrder(ui::Workstation& ws, FieldValues values)
{
    writeRecord(currentRecord(ws, QStringLiteral("wnd_kd"), QStringLiteral("tv")), values, true);
}

// Modes 20 and 30: the row of the budget grid in use, edited and posted.
void toBudgetRow(ui::Workstation& ws, const char* field, const QString& value)
{
    const auto& st = ws.state;
    const QString view = st.dorn_mode      ? QStringLiteral("Qvm1")
                         : st.bud_receipts ? QStringLiteral("Qv11")
                                           : QStringLiteral("Qve1");
    writeRecord(currentRecord(ws, QStringLiteral("wnd_bud"), view), {{field, value}}, true);
}

// Modes 26 and 27: the contracts window put its record in edit before it showed the picker and posts it itself.
void toContract(ui::Workstation& ws, const char* source, const QString& value)
{
    writeRecord(currentRecord(ws, QStringLiteral("wnd_dgv"), QString::fromLatin1(source)), {{"TIPD", value}}, false);
}

constexpr RefPickMode kModes[] = {
    {0, "spre", [](ui::Workstation& ws, const RefRow& r) { toPaper(ws, "EMIT", r.name); }},
    {1, "sprn", [](ui::Workstation& ws, const RefRow& r) { toPaper(ws, "GROUND", r.name); }},
    {2, "sprb", [](ui::Workstation& ws, const RefRow& r) { toPaper(ws, "R3", r.name); }},
    {3, "sprdep", [](ui::Workstation& ws, const RefRow& r) { toPaper(ws, "R2", r.name); }},
    {10, "sprruk", [](ui::Workstation& ws, const RefRow& r) { toCashOrder(ws, {{"FGB", r.name}}); }},
    {11, "sprruk", [](ui::Workstation& ws, const RefRow& r) { toCashOrder(ws, {{"RUKOV", r.com}, {"FRK", r.name}}); }},
    {12, "sprsot", [](ui::Workstation& ws, const RefRow& r) { toCashOrder(ws, {{"FKK", r.name}}); }},
    {13, "sprsot", [](ui::Workstation& ws, const RefRow& r) { toCashOrder(ws, {{"FII", r.name}}); }},
    {20, nullptr, [](ui::Workstation& ws, const RefRow& r) { toBudgetRow(ws, "DEP", r.num); }},
    {21, nullptr,
     [](ui::Workstation& ws, const RefRow& r) {
         writeRecord(currentRecord(ws, QStringLiteral("wnd_z"), QStringLiteral("DataSource1")), {{"VAYN", r.num}}, true);
     }},
    {22, nullptr,
     [](ui::Workstation& ws, const RefRow& r) {
         writeRecord(currentRecord(ws, QStringLiteral("wnd_spr"), QStringLiteral("Tabd")), {{"R1", r.num}}, true);
     }},
    {23, nullptr, nullptr},
    {24, nullptr, nullptr},
    {26, "sprvidr", [](ui::Workstation& ws, const RefRow& r) { toContract(ws, "Tdg", r.name); }},
    {27, "spretap", [](ui::Workstation& ws, const RefRow& r) { toContract(ws, "qet", r.name); }},
    {30, nullptr, [](ui::Workstation& ws, const RefRow& r) { toBudgetRow(ws, "VAYN", r.nd); }},
};

} // namespace

std::span<const RefPickMode> refPickModes()
{
    return kModes;
}

const RefPickMode* findRefPickMode(int mode)
{
    for (const RefPickMode& m : kModes)
        if (m.mode == mode)
            return &m;
    return nullptr;
}

RefList refListOf(int mode)
{
    if (mode == 30)
        return RefList::Departments;
    if (mode >= 20 && mode <= 24)
        return RefList::BusinessUnits;
    return RefList::Text;
}

void refPick(ui::Workstation& ws, int mode, const RefRow& row)
{
    const RefPickMode* m = findRefPickMode(mode);
    if (m && m->write)
        m->write(ws, row);
}

} // namespace shell
