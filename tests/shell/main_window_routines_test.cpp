// The main window's shared routines as other windows call them: amount in words, taxpayer numbers, monthly
// archives, classifier lists; and its own actions: performance test, documents, plan input, department requests.
#include "main_window_fixture.h"

#include "shell/lock_files.h"
#include "tables/archive_names.h"
#include "tables/names.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace mainwindow_test;

namespace {

// 15 January 2006 belongs to the month suffix 0601 that the archive tests expect, and the period
// collection test uses it as both ends of a one-day range that holds its single document.
const QDate kRoutineDay(2006, 1, 15);

// Values go in by field position, so a row must follow the field order of the table it is written
// to. A row shorter than the table leaves the remaining fields unset, and an empty list of rows
// adds nothing.
void addRows(const QString& folder, const QString& table, const QList<QStringList>& rows)
{
    dbf::Table t = dbf::Table::open(folder, table);
    for (const QStringList& row : rows) {
        t.append();
        for (int i = 0; i < row.size(); ++i)
            t.field(i).set(row[i]);
        t.post();
    }
}

// Adds a user whose login is what the department tests put into the shared state. An empty `deps`
// stands for a user who is not tied to one department, as BOSS shows below.
void addUser(const QString& db, const char* login, const char* fio, const char* deps)
{
    dbf::Table users = dbf::Table::open(db, QStringLiteral("nms"));
    users.append();
    users.field("KOD").set(login);
    users.field("FIO").set(fio);
    users.field("DEPS").set(deps);
    users.field("F38").set(true);
    users.post();
}

// Opens the table anew for every count, so the result comes from what the call under test left in
// the folder and not from a cursor opened earlier.
qint64 records(const QString& folder, const QString& table)
{
    return dbf::Table::open(folder, table).recordCount();
}

} // namespace

// The routine takes no arguments: the caller puts the amount into words_amount, calls propis and
// reads words_result. The input is changed as well, with a dash in place of the decimal point.
TEST(MainWindowRoutines, AmountInWordsThroughSharedVariables)
{
    Bench bench;
    Twnd_main& w = *bench.main;
    w.words_amount = QStringLiteral("2001000.01");
    w.propis();
    // The leading space belongs to the result. 2001000.01 splits into 2 million, 1 thousand and no
    // units, so the thousand takes the feminine "одна", while the kopecks stay in digits and 01
    // takes the singular "копейка".
    EXPECT_EQ(w.words_result, QStringLiteral(" Два миллиона одна тысяча рублей 01 копейка"));
    EXPECT_EQ(w.words_amount, QStringLiteral("2001000-01"));

    // Beyond the range there is no scale word: the caller's operation stops with the refusal shown.
    w.words_amount = QStringLiteral("1000000000000.00");
    // A marker from an earlier call: it must survive the refusal, so a caller can't find a
    // half-built text in the shared result.
    w.words_result = QStringLiteral("прежний");
    // dispatch returns false when the operation inside it was stopped, and the refusal is counted
    // as exactly one message.
    EXPECT_FALSE(w.dispatch([&] { w.propis(); }));
    EXPECT_EQ(bench.dialogs.shown().size(), 1);
    EXPECT_EQ(w.words_result, QStringLiteral("прежний"));
}

// The return value and the number of messages are checked together, because one number can break
// more than one rule. An empty number is accepted silently, so a caller that requires one has to
// check for that itself.
TEST(MainWindowRoutines, TaxpayerNumberMessages)
{
    struct Case {
        const char* inn;
        bool valid;
        int messages;
    };
    // For 7707083893 the first nine digits weighted 2, 4, 10, 3, 5, 9, 4, 6, 8 sum to 267; 267 mod
    // 11 is 3, the last digit, so ending in 4 fails. Eleven digits give two messages, a letter
    // among the digits gives one, and the twelve-digit number has its two check digits, 5 and 9,
    // right.
    const Case cases[] = {
        {"7707083893", true, 0}, {"7707083894", false, 1}, {"77070838931", false, 2},
        {"77070838x3", false, 1}, {"", true, 0},           {"500100732259", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inn);
        // A new bench for each case starts the message list empty, so the count belongs to this
        // number alone.
        Bench bench;
        EXPECT_EQ(bench.main->INNall(QString::fromLatin1(c.inn)), c.valid);
        EXPECT_EQ(bench.dialogs.shown().size(), c.messages);
    }
}

// Both templates, etdoc for documents and etdocp for receipts, have to be in the database folder
// before an archive name is asked for, since asking for the name also creates the table.
TEST(MainWindowRoutines, ArchiveTablesMadeFromTemplatesOnlyWhenMissing)
{
    Bench bench;
    tables::createTable(bench.db, QStringLiteral("etdoc"), tables::paydocRecord);
    tables::createTable(bench.db, QStringLiteral("etdocp"), tables::receiptRecord);
    addRows(bench.db, QStringLiteral("etdoc"), {});
    Twnd_main& w = *bench.main;

    // An empty date gives an empty name and no error, unlike the impossible date at the end of
    // this test.
    EXPECT_EQ(w.varhiv(QString()), QString());
    // The name is built from the two-digit year and the month: 15.01.2006 gives 06 and 01, hence
    // doc0601. The day plays no part, so 31.01.2006 further down leads to the same table.
    EXPECT_EQ(w.varhiv(QStringLiteral("15.01.2006")), QStringLiteral("doc0601.dbf"));
    EXPECT_EQ(w.pvarhiv(QStringLiteral("15.01.2006")), QStringLiteral("docp0601.dbf"));
    EXPECT_EQ(dbf::Table::open(bench.db, QStringLiteral("doc0601")).fields().size(),
              dbf::Table::open(bench.db, QStringLiteral("etdoc")).fields().size());

    // An archive that already holds documents is never replaced by the empty template.
    addRows(bench.db, QStringLiteral("doc0601"), {{QStringLiteral("1/06")}});
    EXPECT_EQ(w.varhiv(QStringLiteral("31.01.2006")), QStringLiteral("doc0601.dbf"));
    EXPECT_EQ(records(bench.db, QStringLiteral("doc0601")), 1);
    // The false result means that nothing was created because the table was already there; the
    // record count after it shows that the contents were left alone.
    EXPECT_FALSE(tables::ensureArchiveTable(bench.db, QStringLiteral("etdoc"), QStringLiteral("doc0601")));
    EXPECT_EQ(records(bench.db, QStringLiteral("doc0601")), 1);
    // No file with a name starting with a tilde may be left in the database folder once the
    // archive tables are in place.
    EXPECT_EQ(QDir(bench.db).entryList({QStringLiteral("~*")}, QDir::Files), QStringList());

    // The period list makes the following month's table on the way.
    EXPECT_EQ(w.datsql(true, kRoutineDay, QDate(2006, 1, 20)), QStringLiteral("doc0601 ,doc0602 "));
    // The period ended on 20 January, yet February's table now exists: the list reaches one month
    // past the end of the period.
    EXPECT_TRUE(dbf::Table::exists(bench.db, QStringLiteral("doc0602")));
    EXPECT_EQ(records(bench.db, QStringLiteral("doc0601")), 1);
    // January to March gives four names for the same reason. With the flag false the names are
    // those of the receipt archives and carry no trailing space, while with true each document
    // archive name is followed by one.
    EXPECT_EQ(w.datsql(false, QDate(2006, 1, 31), QDate(2006, 3, 31)),
              QStringLiteral("docp0601,docp0602,docp0603,docp0604"));

    // A date that doesn't exist is thrown back as an invalid argument and not moved on to a
    // neighbouring month.
    EXPECT_THROW(w.varhiv(QStringLiteral("32.01.2006")), std::invalid_argument);
}

// The bench has no etdoc here, so there is nothing to copy. The failure must not leave a doc0601
// behind, because a later call would take an existing table for a finished archive.
TEST(MainWindowRoutines, ArchiveWithoutTemplateFailsAndLeavesNothing)
{
    Bench bench;
    EXPECT_THROW(bench.main->varhiv(QStringLiteral("15.01.2006")), dbf::Error);
    EXPECT_FALSE(dbf::Table::exists(bench.db, QStringLiteral("doc0601")));
}

TEST(MainWindowRoutines, ArchiveViewCutToOneMonth)
{
    Bench bench;
    // The start and end share the month number but lie a year apart, so a comparison of months
    // alone would let this period through. The end is cut to the last day of the starting month,
    // 31 March 2006.
    EXPECT_EQ(bench.main->dataar(true, QDate(2006, 3, 10), QDate(2007, 3, 5)), QDate(2006, 3, 31));
    EXPECT_EQ(bench.dialogs.lastShown(), tables::kArchiveOneMonthMessage);
    bench.dialogs.clearShown();
    // With the flag false a period running from March into April keeps its end. The messages were
    // cleared just before, so the final check covers this call and the next one.
    EXPECT_EQ(bench.main->dataar(false, QDate(2006, 3, 10), QDate(2006, 4, 5)), QDate(2006, 4, 5));
    EXPECT_EQ(bench.main->dataar(true, QDate(2006, 3, 10), QDate(2006, 3, 25)), QDate(2006, 3, 25));
    EXPECT_TRUE(bench.dialogs.shown().isEmpty());
}

// Sets up classifiers with one ordinary and one unusual entry where a list has to choose between
// them. The windows are left to each test, because which of them exist is part of what is tested.
class Classifiers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The year here and in the folder name spr2026 below belong together: change one and the
        // other has to follow. The tables bizp and dep lie in the database folder itself.
        bench.ws->state.work_date = QStringLiteral("14.12.2026");
        const QString spr = QDir(bench.db).filePath(QStringLiteral("spr2026"));
        QDir().mkpath(spr);
        tables::createTable(bench.db, QStringLiteral("bizp"), tables::businessUnits);
        tables::createTable(bench.db, QStringLiteral("dep"), tables::departments);
        tables::createTable(spr, QStringLiteral("ЦФО_Казн"), tables::responsibilityCentres);
        tables::createTable(spr, QStringLiteral("Проекты_Казн"), tables::projects);
        tables::createTable(spr, QStringLiteral("VIDDT_Казн"), tables::activityKinds);
        // The underscore in a name is what the lists select by: "Склад_старый" must stay out of
        // the lists checked below, and "Филиал_Север" appears in just one of them.
        addRows(bench.db, QStringLiteral("bizp"), {{"0101", "Управление"}, {"0102", "Склад_старый"}});
        addRows(bench.db, QStringLiteral("dep"), {{"07", "Финансовый департамент"}, {"12", "Филиал"}});
        addRows(spr, QStringLiteral("ЦФО_Казн"), {{"Ц1", "Казначейство"}, {"Ц2", "Филиал_Север"}});
        addRows(spr, QStringLiteral("Проекты_Казн"), {{"П1", "Сети"}});
        addRows(spr, QStringLiteral("VIDDT_Казн"), {{"5", "Операционная"}});
    }

    // Returns the entries in their order in the combo box, so a comparison with the result also
    // catches duplicates and leftovers.
    QStringList items(const char* window, const char* combo)
    {
        QStringList list;
        auto* box = bench.of(QString::fromLatin1(window)).findChild<QComboBox*>(QString::fromLatin1(combo));
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }

    Bench bench;
};

TEST_F(Classifiers, EachKindFillsItsWindowsLists)
{
    // The windows have to exist before sbudp runs, since it passes over a window that has not been
    // built.
    for (const char* name : {"wnd_z", "wnd_pos", "wnd_ar", "w_felk", "wnd_doc", "w_bqel"})
        bench.standIn(QString::fromLatin1(name));
    for (int kind : {0, 2, 4, 5, 9, 10})
        bench.main->sbudp(kind);

    EXPECT_EQ(items("wnd_z", "ccb1"), QStringList{"0101/Управление"});
    EXPECT_EQ(items("wnd_z", "ccb2"), QStringList{"Ц1/Казначейство"});
    EXPECT_EQ(items("wnd_z", "ccb3"), QStringList{"П1/Сети"});
    // The code is stored as "5" and shown as "05": activity codes are padded to two digits.
    EXPECT_EQ(items("wnd_z", "ccb4"), QStringList{"05/Операционная"});
    EXPECT_EQ(items("wnd_pos", "cb4"), QStringList{"0101/Управление"});
    EXPECT_EQ(items("wnd_pos", "cb1"), QStringList{"Ц1/Казначейство"});
    // The same project as in wnd_z, but this window's list has the name in capitals.
    EXPECT_EQ(items("wnd_ar", "ccb3"), QStringList{"П1/СЕТИ"});
    EXPECT_EQ(items("wnd_ar", "ccb2"), QStringList{"05/Операционная"});
    // This list works the other way round from the rest: it takes the centre with an underscore in
    // its name and leaves out the ordinary one.
    EXPECT_EQ(items("w_felk", "cb1"), QStringList{"Ц2/Филиал_Север"});
    // Department numbers stand here without their names, and both departments are listed.
    EXPECT_EQ(items("wnd_doc", "ccbz"), (QStringList{"07", "12"}));
    EXPECT_EQ(items("wnd_doc", "ccb1"), QStringList{"Ц1/Казначейство"});
    EXPECT_EQ(items("w_bqel", "cb1002"), QStringList{"05/Операционная"});
}

TEST_F(Classifiers, WindowNotBuiltIsSkippedAndListsAreNotCleared)
{
    bench.standIn(QStringLiteral("wnd_kv"));
    bench.standIn(QStringLiteral("wnd_z"));
    bench.main->sbudp(1); // w_ns is not built
    bench.main->sbudp(0);
    // Filling a second time appends to what is there, so Ц1 appears twice. A caller that wants a
    // fresh list has to clear it first.
    bench.main->sbudp(0);
    EXPECT_EQ(items("wnd_z", "ccb2"), (QStringList{"Ц1/Казначейство", "Ц1/Казначейство"}));
}

TEST_F(Classifiers, MissingClassifierTableFails)
{
    bench.standIn(QStringLiteral("wnd_z"));
    // One table of several is removed, which is enough to make the whole fill fail with the
    // engine's error; the list is not quietly left empty.
    dbf::Table::remove(QDir(bench.db).filePath(QStringLiteral("spr2026")), QStringLiteral("Проекты_Казн"));
    EXPECT_THROW(bench.main->sbudp(0), dbf::Error);
}

// The table name follows the work date: 15.01.2006 lies in the first quarter of 2006, so b20061 is
// looked for. Without it the button reports that and stops.
TEST(MainWindowActions, PerformanceTestOverTheQuarterBudget)
{
    Bench bench;
    bench.ws->state.work_date = QStringLiteral("15.01.2006");
    bench.main->layoutPages(user({}));
    bench.main->button(u"Button27")->click();
    EXPECT_EQ(bench.dialogs.lastShown(),
              QStringLiteral("Нет таблицы бюджета b20061: тест производительности не выполнен"));

    tables::createTable(bench.db, QStringLiteral("b20061"), tables::budgetRow);
    // A thousand rows lead to a reported count of 3000, three for each row. The elapsed time
    // varies between runs, so the text is compared by its beginning and end.
    addRows(bench.db, QStringLiteral("b20061"), QList<QStringList>(1000, QStringList{"1"}));
    bench.main->button(u"Button27")->click();
    EXPECT_TRUE(bench.dialogs.lastShown().startsWith(u"Время обработки запроса "));
    EXPECT_TRUE(bench.dialogs.lastShown().endsWith(u" Обработано записей 3000"));
}

TEST(MainWindowActions, MissingInstructionDocument)
{
    Bench bench;
    bench.main->layoutPages(user({38}));
    bench.main->button(u"Button44")->click();
    EXPECT_EQ(bench.dialogs.lastShown(), QStringLiteral("Документ i1.doc не найден в папке базы данных"));
}

TEST(MainWindowActions, LockFileRemovedOnYes)
{
    Bench bench;
    QFile lock(QDir(bench.db).filePath(QStringLiteral("PDOXUSRS.LCK")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    bench.main->layoutPages(user({}));
    // The question has to be expected before the click, which waits for the answer. Its text comes
    // from the function shared with the program, so the wording is not repeated here.
    bench.dialogs.expectAsk(shell::lockFileQuestion(bench.db, QStringLiteral("PDOXUSRS.LCK")), ui::Answer::Yes);
    bench.main->button(u"Button67")->click();
    EXPECT_FALSE(lock.exists());
}

// Three users cover the ways a department is found: PETROV and PETROVA have one each, and BOSS has
// none recorded and so works with all of them.
class DepartmentOpeners : public ::testing::Test {
protected:
    void SetUp() override
    {
        tables::createTable(bench.db, QStringLiteral("nms"), tables::userRecord);
        tables::createTable(bench.db, QStringLiteral("dep"), tables::departments);
        addRows(bench.db, QStringLiteral("dep"), {{"07", "Финансовый департамент"}, {"12", "Филиал"}});
        // The second user's display name begins with the first one's: a lookup by name prefix would mix them.
        addUser(bench.db, "PETROV", "Петров", "12");
        addUser(bench.db, "PETROVA", "Петрова", "07");
        addUser(bench.db, "BOSS", "Начальник", "");
        bench.standInAll();
        bench.main->layoutPages(user({38, 39}));
    }

    Bench bench;
};

TEST_F(DepartmentOpeners, PlanInputListsTheLoggedInUsersDepartment)
{
    bench.ws->state.user_login = QStringLiteral("PETROV");
    bench.ws->state.user_fio = QStringLiteral("Петров");
    // The two windows follow one another: Ok in wg_plan is what leads on to wg_inplan.
    bench.dialogs.expectModal(QStringLiteral("wg_plan"), [](ui::Window& w) { w.setModalResult(ui::ModalResult::Ok); });
    bench.dialogs.expectModal(QStringLiteral("wg_inplan"),
                              [](ui::Window& w) { w.setModalResult(ui::ModalResult::Ok); });
    bench.main->button(u"Button35")->click();
    auto* list = bench.of("wg_plan").findChild<QComboBox*>("cb4");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->itemText(0), QStringLiteral("12 Филиал"));
    EXPECT_EQ(bench.ws->state.mz_user_deps, QStringLiteral("12"));
    EXPECT_FALSE(bench.ws->state.plan_admin);
}

TEST_F(DepartmentOpeners, PlanInputForEveryDepartmentStopsWhenCancelled)
{
    bench.ws->state.user_login = QStringLiteral("BOSS");
    // Closing the first window without Ok must end the action, so wg_inplan is never shown even
    // though the list was filled with both departments.
    bench.dialogs.expectModal(QStringLiteral("wg_plan"), [](ui::Window& w) { w.close(); });
    bench.main->button(u"Button35")->click();
    EXPECT_EQ(bench.of("wg_plan").findChild<QComboBox*>("cb4")->count(), 2);
    EXPECT_TRUE(bench.ws->state.plan_admin);
    EXPECT_EQ(bench.of("wg_inplan").shows, 0);
}

TEST_F(DepartmentOpeners, UnknownUserIsRefused)
{
    // The login has no record in nms. Both buttons must refuse with their own message and open
    // nothing.
    bench.ws->state.user_login = QStringLiteral("NOBODY");
    bench.main->button(u"Button35")->click();
    EXPECT_EQ(bench.dialogs.lastShown(), QStringLiteral("Не найдены права на доступ к плану Департамента"));
    bench.main->button(u"Button43")->click();
    EXPECT_EQ(bench.dialogs.lastShown(), QStringLiteral("Не найдены права на доступ к заявкам Департамента"));
    EXPECT_EQ(bench.of("w_mz").shows, 0);
}

TEST_F(DepartmentOpeners, RequestsOfTheUsersOwnDepartment)
{
    bench.ws->state.user_login = QStringLiteral("PETROVA");
    // Set to true beforehand so that the last check proves the button resets it; a default of
    // false would prove nothing.
    bench.ws->state.mz_reception = true;
    bench.dialogs.expectModal(QStringLiteral("w_mz"), [](ui::Window& w) { w.close(); });
    bench.main->button(u"Button43")->click();
    EXPECT_EQ(bench.ws->state.mz_dep_no, QStringLiteral("07"));
    EXPECT_EQ(bench.ws->state.mz_dep_name, QStringLiteral("Финансовый департамент"));
    EXPECT_FALSE(bench.ws->state.mz_reception);
}

TEST_F(DepartmentOpeners, RequestsOfAChosenDepartment)
{
    bench.ws->state.user_login = QStringLiteral("BOSS");
    // The handler plays the part of the choosing window: it leaves the department in the shared
    // state and closes with Yes, after which the requests window opens for that department.
    bench.dialogs.expectModal(QStringLiteral("wg_dep"), [this](ui::Window& w) {
        bench.ws->state.mz_dep_no = QStringLiteral("12");
        bench.ws->state.mz_dep_name = QStringLiteral("Филиал");
        w.setModalResult(ui::ModalResult::Yes);
    });
    bench.dialogs.expectModal(QStringLiteral("w_mz"), [](ui::Window& w) { w.close(); });
    bench.main->button(u"Button43")->click();
    EXPECT_EQ(bench.ws->state.mz_dep_no, QStringLiteral("12"));
}

TEST_F(DepartmentOpeners, NoDepartmentChosenNoRequests)
{
    bench.ws->state.user_login = QStringLiteral("BOSS");
    // A department left over from earlier work must not pass for a choice: the chooser is closed
    // without an answer, so the requests window stays shut although a number is set.
    bench.ws->state.mz_dep_no = QStringLiteral("07");
    bench.dialogs.expectModal(QStringLiteral("wg_dep"), [](ui::Window& w) { w.close(); });
    bench.main->button(u"Button43")->click();
    EXPECT_EQ(bench.of("w_mz").shows, 0);
}

// Both conditions are needed for a new row to be filled in: a branch user and the table b20123.
// The other two cases change one condition each and expect empty fields.
TEST(MainWindowDictionary, BranchIndicatorRowsGetTheirCodes)
{
    struct Case {
        const char* what;
        shell::UserRecord user;
        const char* table;
        QVariant first, second;
    };
    const Case cases[] = {
        {"branch, expense indicators", branchUser(), "b20123", QVariant(0), QVariant(QStringLiteral("3"))},
        {"branch, another dictionary", branchUser(), "b20124", QVariant(), QVariant()},
        {"treasury", centralUser(), "b20123", QVariant(), QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench bench;
        tables::createTable(bench.db, QString::fromLatin1(c.table), tables::budgetRow);
        bench.main->layoutPages(c.user);
        bench.main->openT(bench.db, QString::fromLatin1(c.table));
        EXPECT_EQ(bench.main->THiddenField(), QStringLiteral("TPB"));
        bench.main->T->insert();
        EXPECT_EQ(bench.main->T->value(0).toInt(), c.first.toInt());
        // An invalid QVariant also converts to 0, so the line above can't tell a stored zero from
        // an empty field; validity does.
        EXPECT_EQ(bench.main->T->value(0).isValid(), c.first.isValid());
        EXPECT_EQ(bench.main->T->value(1), c.second);
        // The inserted row is dropped before the table is closed, so closing doesn't meet an
        // unfinished record.
        bench.main->T->cancel();
        bench.main->closeT();
        EXPECT_EQ(bench.main->THiddenField(), QString());
    }
}

TEST(MainWindowRoutines, PeriodCollectionMethods)
{
    Bench bench;
    auto& st = bench.ws->state;
    st.local_db_dir = bench.home.file(QStringLiteral("qel/db"));
    QDir().mkpath(st.local_db_dir);
    for (const char* name : {"etdoc", "docz", "doc"})
        tables::createTable(bench.db, QString::fromLatin1(name), tables::paydocRecord);
    tables::createTable(bench.db, QStringLiteral("etdocp"), tables::receiptRecord);
    tables::createTable(bench.db, QStringLiteral("dep"), tables::departments);
    // The apostrophe in the name is deliberate: the lookup by name must find the row in spite of a
    // character that could end a quoted string early.
    addRows(bench.db, QStringLiteral("dep"), {{"07", "Служба О'Брайена"}});
    {
        dbf::Table docz = dbf::Table::open(bench.db, QStringLiteral("docz"));
        docz.append();
        docz.field("N").set(QStringLiteral("1/06"));
        docz.field("KVIT").set(QStringLiteral("П"));
        docz.field("D5").set(kRoutineDay);
        docz.field("SUMZ").set(10.0);
        docz.field("KURSZ").set(QStringLiteral("1"));
        docz.post();
    }

    // The code "07" comes back as the number 7. A name not found gives -1 and one message, and the
    // full comparison of messages below also proves that the successful lookup was silent.
    EXPECT_EQ(bench.main->fgpx(QStringLiteral("Служба О'Брайена")), 7);
    EXPECT_EQ(bench.main->fgpx(QStringLiteral("Нет такой")), -1);
    EXPECT_EQ(bench.dialogs.shown(), QStringList{"Ошибка - не определен код деп. для Нет такой"});

    st.dorn_mode = true;
    bench.main->getdocd(1, -1, kRoutineDay, kRoutineDay, -1, true, false);
    EXPECT_EQ(records(st.local_db_dir, QStringLiteral("docot")), 1);
    // The second collection rebuilds docot and doesn't add to it: the record gathered by getdocd
    // is gone, and nothing matches this request.
    bench.main->getdoc(3, kRoutineDay, kRoutineDay);
    EXPECT_EQ(records(st.local_db_dir, QStringLiteral("docot")), 0);
}
