// The departments book's table work: the ЦФО import (twice adds nothing, a bad list writes nothing) and the
// renumbering (a unit prefix only from two digits, numbers in name order, all or nothing).
#include "shell/department_book.h"

#include "platform/message_error.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/names.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// One record of the dep table as text. The defaulted equality compares the three fields, so one
// vector comparison checks a whole table, record order included.
struct Dep {
    QString nd, dep, r1;
    bool operator==(const Dep&) const = default;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Dep;
// without it a failed comparison would print raw bytes.
void PrintTo(const Dep& d, std::ostream* os) { *os << (d.nd + " | " + d.dep + " | " + d.r1).toStdString(); }

struct DepartmentBook : ::testing::Test {
    // Runs anew for each test: dep starts empty, and the centres folder holds no list until
    // centreList makes one, which the missing-list test relies on.
    DepartmentBook()
    {
        QDir().mkpath(db);
        QDir().mkpath(centres);
        tables::createTable(db, "dep", tables::departments);
    }
    void add(std::initializer_list<Dep> rows)
    {
        dbf::Table t = dbf::Table::open(db, "dep");
        for (const Dep& d : rows) {
            t.append();
            t.field("ND").set(d.nd);
            t.field("DEP").set(d.dep);
            t.field("R1").set(d.r1);
            t.post();
        }
    }
    // Records come back in table order, unsorted, so the expected lists also say that a row keeps
    // its place when its number changes.
    std::vector<Dep> rows()
    {
        std::vector<Dep> out;
        dbf::Table t = dbf::Table::open(db, "dep");
        for (t.first(); !t.eof(); t.next())
            out.push_back({t.field("ND").asString(), t.field("DEP").asString(), t.field("R1").asString()});
        return out;
    }
    void centreList(std::initializer_list<std::tuple<const char*, QString, double>> list)
    {
        tables::createTable(centres, tables::centresDictionary, tables::responsibilityCentres);
        dbf::Table t = dbf::Table::open(centres, tables::centresDictionary);
        for (const auto& [code, name, level] : list) {
            t.append();
            t.field(0).set(code);
            t.field(1).set(name);
            t.field(2).set(level);
            t.post();
        }
    }

    // Declared before db and centres, whose initialisers call home.file; members are initialised
    // in declaration order.
    testsupport::TempHome home;
    QString db = home.file("db");
    QString centres = home.file("qel/db/budspr");
};

TEST_F(DepartmentBook, CentresImportedOnceEachWithTheirLevel)
{
    add({{"1", "1301 Казначейство", "1"}});
    const QString longName = QString("Центр ").repeated(15);   // the name is cut to the field width
    // 1301 is already in the table as code plus name and is skipped, 1302 is new, and 1401 is
    // expected to stay out too, hence the count of 1.
    centreList({{"1301", "Казначейство", 2}, {"1302 ", longName, 3}, {"1401", "Чужой центр", 2}});

    EXPECT_EQ(shell::importCentreDepartments(centres, db), 1);
    // Level 3 becomes number -3 and R1 stays blank. Five characters of code and space plus 90 of
    // name make 95, cut to 80: twelve whole words and "Цен".
    const Dep added{"-3", ("1302 " + longName).left(80).trimmed(), ""};
    EXPECT_EQ(rows(), (std::vector<Dep>{{"1", "1301 Казначейство", "1"}, added}));

    // The second run must recognise the cut name as the same centre, or 1302 would be added again.
    EXPECT_EQ(shell::importCentreDepartments(centres, db), 0);
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_EQ(shell::centreImportDoneText(1),
              "Добавлено 1 заказчиков. Для новых установлен отрицательный номер подразделения , который "
              "соответствует уровню ЦФО ");
}

TEST_F(DepartmentBook, MissingOrDamagedListWritesNothing)
{
    add({{"1", "Казначейство", "1"}});
    try {
        shell::importCentreDepartments(centres, db);
        ADD_FAILURE() << "a missing list was read";
    } catch (const platform::MessageError& e) {
        EXPECT_TRUE(e.message().startsWith("Нет справочника ЦФО ")) << e.message();
    }
    // A readable table with two fields: the level, which centreList puts in field 2, is absent.
    dbf::Table::create(centres, tables::centresDictionary,
                       {dbf::types::text("ZFO", 8), dbf::types::text("ZFON", 80)});
    EXPECT_THROW(shell::importCentreDepartments(centres, db), platform::MessageError);
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(DepartmentBook, UnitPrefixOnlyFromTwoDigits)
{
    const struct {
        const char* name;
        std::optional<std::pair<QString, QString>> prefix;
    } cases[] = {
        {"05 Склад", std::pair{"5", "Склад"}},
        {"12Гараж", std::pair{"12", "Гараж"}},
        {"1-й отдел", std::nullopt},   // sorts among "00" .. "99", yet not two digits
        {"1", std::nullopt},
        {"Служба 12", std::nullopt},
        {"٣٤ отдел", std::nullopt},   // digits of another script are no unit number
    };
    for (const auto& c : cases) {
        const auto p = shell::unitPrefix(c.name);
        EXPECT_EQ(p.has_value(), c.prefix.has_value()) << c.name;
        // A mismatch is already reported above; the guard keeps an empty optional from being
        // dereferenced.
        if (p && c.prefix) {
            EXPECT_EQ(p->r1, c.prefix->first);
            EXPECT_EQ(p->rest, c.prefix->second);
        }
    }
}

TEST_F(DepartmentBook, RenumberingSplitsPrefixesAndNumbersByName)
{
    add({{"9", "Служба", "1"}, {"-2", "05 Склад", "0"}, {"3", "1-й отдел", "2"}, {"4", "12Гараж", ""},
         {"5", "бухгалтерия", "1"}});
    shell::renumberDepartments(db);
    // Numbers follow the names left after the split, ignoring case: 1-й отдел 1, бухгалтерия 2,
    // Гараж 3, Склад 4, Служба 5. A split prefix replaces R1 ("0" becomes "5"); without one R1 is
    // kept.
    EXPECT_EQ(rows(), (std::vector<Dep>{{"5", "Служба", "1"}, {"4", "Склад", "5"}, {"1", "1-й отдел", "2"},
                                        {"3", "Гараж", "12"}, {"2", "бухгалтерия", "1"}}));
}

TEST_F(DepartmentBook, RenumberingRefusedWhileAnotherCopyHasTheTable)
{
    add({{"9", "05 Склад", ""}});
    // Stands for the other copy, so it must stay open through the renumbering call.
    dbf::Table other = dbf::Table::open(db, "dep");
    EXPECT_THROW(shell::renumberDepartments(db), dbf::Error);
    EXPECT_EQ(rows(), (std::vector<Dep>{{"9", "05 Склад", ""}}));
}

} // namespace
