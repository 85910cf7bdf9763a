// Demo papers of the first register in every state, term and archive, one in a depository, some the control flags,
// and the reference books of issuers, purposes, banks and depositories its pickers list.
#include "demo.h"

#include "demo_data.h"
#include "platform/dbf/table.h"
#include "platform/text/dates.h"
#include "utf8.h"

namespace newdb {

namespace {

void addNames(const QString& db, const char* table, std::initializer_list<const char*> names)
{
    dbf::Table t = dbf::Table::open(db, QString::fromLatin1(table));
    for (const char* name : names)
        appendRow(t, {{"NAME", s(name)}});
}

} // namespace

void addDemoPapers(const QString& db, const QDate& today)
{
    const char* own = demo::companyName;
    const char* alpha = "ООО \"Альфа-Инвест\"";
    const char* baltic = "АО \"Балтийский банк\"";
    const char* depository = "НКО АО \"Центральный депозитарий\"";
    addNames(db, "spre", {own, alpha, baltic});
    addNames(db, "sprn", {"Оплата поставщикам", "Обеспечение обязательств", "Размещение свободных средств"});
    addNames(db, "sprb", {demo::banks[0].name, demo::banks[1].name, demo::banks[2].name});
    addNames(db, "sprdep", {depository, "Депозитарий АО \"Балтийский банк\""});

    const QString stamp = text::formatDate(today.addDays(-20), u"dd/mm/yyyy");
    const QDate drawn = today.addDays(-20);
    const QString treasury = s(demo::departmentList[0].name);
    // What every registered paper has: drawing, issuer, number, nominal, purpose,
    // order and the creator.
    const auto paper = [&](const char* table, int type, int state, const char* issuer, const char* number, double nominal,
                           RowValues more) {
        dbf::Table t = dbf::Table::open(db, QString::fromLatin1(table));
        appendRow(t,
                  {{"TP", type},
                   {"STAT", state},
                   {"BUD", s("НЕТ")},
                   {"EMIT", s(issuer)},
                   {"DEP", treasury},
                   {"DT1", drawn},
                   {"NUMV", s(number)},
                   {"SERV", s("АВ")},
                   {"NOMIN", nominal},
                   {"GROUND", s("Оплата поставщикам")},
                   {"NPR", s("15")},
                   {"DPR", drawn},
                   {"VD", 0},
                   {"R1", s("Примечание")},
                   {"R4", stamp},
                   {"FIO1", s("Иванова А.П.")}});
        t.last();
        t.edit();
        for (const auto& [field, value] : more)
            t.field(field).set(value);
        t.post();
    };
    const QDate due = today.addDays(60);
    // Own bills: one ready to register, one bought back that still lacks its
    // presentation date, one in the cash desk past its not-before date (the
    // control flags it), one sold and complete, one destroyed in the archive.
    paper("vek1", 0, 0, own, "1001", 100000, {{"VID", 0}, {"SPCOM", 0}, {"DK1", due}, {"PRST", 12.0}, {"MST", 0}});
    paper("vek1", 0, 0, own, "1002", 50000,
          {{"VID", 1}, {"SPCOM", 1}, {"MST", 1}, {"DELTA", 2500.0}, {"SUMPO", 47500.0}});
    paper("vek1", 0, 1, own, "1003", 200000,
          {{"VID", 0},
           {"SPCOM", 2},
           {"DK1", today.addDays(-5)},
           {"PRST", 10.0},
           {"SPROC", 3287.67},
           {"MST", 3},
           {"NPO", s("31")},
           {"DPO", drawn},
           {"SUMPR", 203287.67}});
    paper("vek1", 0, 2, own, "1004", 150000,
          {{"VID", 0},
           {"SPCOM", 0},
           {"DK1", today.addDays(-2)},
           {"PRST", 9.0},
           {"SPROC", 2219.18},
           {"SPROP", 2219.18},
           {"MST", 6},
           {"SUMPR", 152219.18},
           {"SUMOP", 152219.18},
           {"DT4", today.addDays(-2)},
           {"DPP", today.addDays(-2)},
           {"R3", s(demo::banks[0].name)},
           {"MSTKOM", s("п/п 412")}});
    paper("veka1", 0, 2, own, "0990", 80000,
          {{"VID", 1},
           {"SPCOM", 1},
           {"DELTA", 4000.0},
           {"SDP", 4000.0},
           {"MST", 7},
           {"NAKT", s("7")},
           {"DAKT", today.addDays(-30)},
           {"DT4", today.addDays(-30)},
           {"MSTKOM", s("акт 7")}});
    // Own bills moving through the cash desk in the last two months: one still
    // there, one issued, one placed into a depository and back, and one whose
    // depository dates were never entered (the cash statement lists it in red).
    paper("vek1", 0, 1, own, "1005", 40000,
          {{"VID", 0}, {"SPCOM", 1}, {"PRST", 9.0}, {"MST", 3}, {"NPO", s("40")}, {"DPO", today.addDays(-45)}});
    paper("vek1", 0, 2, own, "1006", 60000,
          {{"VID", 0},
           {"SPCOM", 1},
           {"PRST", 9.0},
           {"MST", 4},
           {"NPO", s("41")},
           {"DPO", today.addDays(-50)},
           {"NRO", s("12")},
           {"DRO", today.addDays(-10)}});
    paper("vek1", 0, 1, own, "1007", 90000,
          {{"VID", 0},
           {"SPCOM", 1},
           {"PRST", 9.0},
           {"MST", 3},
           {"NPO", s("42")},
           {"DPO", today.addDays(-55)},
           {"R2", s(depository)},
           {"DSD", today.addDays(-40)},
           {"DED", today.addDays(-15)}});
    paper("vek1", 0, 1, own, "1008", 70000,
          {{"VID", 0},
           {"SPCOM", 1},
           {"PRST", 9.0},
           {"MST", 5},
           {"NPO", s("43")},
           {"DPO", today.addDays(-30)},
           {"R2", s(depository)},
           {"NRO", s("13")},
           {"DRO", today.addDays(-5)}});
    // Avalised bills: a transferable one with both term dates, one in a
    // depository.
    paper("vek2", 1, 0, alpha, "2001", 300000,
          {{"VID", 2},
           {"SPCOM", 3},
           {"DK1", today.addDays(30)},
           {"DK2", today.addDays(90)},
           {"DT2", drawn},
           {"PRST", 11.0},
           {"MST", 0}});
    paper("vek2", 1, 1, alpha, "2002", 120000,
          {{"VID", 0},
           {"SPCOM", 0},
           {"DK1", due},
           {"DT2", drawn},
           {"PRST", 8.5},
           {"MST", 5},
           {"R2", s(depository)},
           {"DSD", today.addDays(-10)},
           {"NPO", s("32")},
           {"DPO", drawn}});
    paper("veka2", 1, 2, alpha, "1990", 100000,
          {{"VID", 0},
           {"SPCOM", 1},
           {"PRST", 9.0},
           {"SPROP", 1500.0},
           {"MST", 6},
           {"SUMPR", 101500.0},
           {"SUMOP", 101500.0},
           {"DT4", today.addDays(-40)},
           {"DPP", today.addDays(-40)},
           {"R3", s(demo::banks[1].name)},
           {"MSTKOM", s("п/п 305")}});
    // Other issuers' papers: a deposit certificate whose payment date has passed
    // (flagged), a bill bought by a payment order, a pledged discounted bill, one
    // destroyed without its act (flagged), one archived.
    paper("vek3", 2, 0, baltic, "3001", 500000,
          {{"VD", 1},
           {"VID", 0},
           {"SPCOM", 0},
           {"DK1", today.addDays(-3)},
           {"DT4", today.addDays(-3)},
           {"PRST", 7.5},
           {"MST", 0}});
    paper("vek3", 2, 0, alpha, "3002", 250000,
          {{"VID", 0},
           {"SPCOM", 1},
           {"PRST", 10.0},
           {"MST", 1},
           {"SUMPO", 250000.0},
           {"DT4", today.addDays(30)},
           {"R1", s("Заявка N 17")},
           {"NPO", s("118")},
           {"DPO", drawn}});
    paper("vek3", 2, 1, baltic, "3003", 400000,
          {{"VID", 3}, {"SPCOM", 0}, {"DK1", due}, {"DELTA", 20000.0}, {"MST", 2}, {"NPO", s("33")}, {"DPO", drawn}});
    paper("vek3", 2, 2, alpha, "3004", 60000,
          {{"VID", 1}, {"SPCOM", 1}, {"DELTA", 3000.0}, {"MST", 7}, {"NAKT", s("9")}});
    paper("veka3", 2, 2, baltic, "2990", 70000,
          {{"VID", 0},
           {"SPCOM", 0},
           {"DK1", today.addDays(-50)},
           {"PRST", 8.0},
           {"SPROP", 900.0},
           {"MST", 6},
           {"SUMPR", 70900.0},
           {"SUMOP", 70900.0},
           {"DT4", today.addDays(-50)},
           {"DPP", today.addDays(-50)},
           {"R3", s(demo::banks[2].name)},
           {"MSTKOM", s("п/п 280")}});
}

} // namespace newdb
