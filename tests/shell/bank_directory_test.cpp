// The bank directory's refresh from the bank list (counts, all or nothing, one day stamp, lists made elsewhere)
// and the carry-over of changed banks to counterparties and to rouble orders in preparation.
#include "shell/bank_directory.h"

#include "platform/dbf/table.h"
#include "platform/message_error.h"
#include "support/gui_support.h"
#include "support/message_of.h"
#include "support/temp_home.h"
#include "tables/create.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using Values = std::initializer_list<std::pair<const char*, QString>>;

// The refresh writes this day into VKEYDEL as 240314. The fixture's default stamp, 240313, is one
// day older, so a record the refresh did not touch can be told from one it did.
const QDate kDay(2024, 3, 14);

// One shape serves both sides: ksnp goes to KSNP in the directory and to CORRACCOUN in the list.
struct Bank {
    QString bic, name, place, ksnp;
};

// A temporary database with an empty directory, counterparties and orders, plus a folder below it
// for the bank list. The list table itself is not created here, because some tests need it to be
// absent or differently built.
struct BankFolder {
    BankFolder()
    {
        // The list folder lies under the database folder, so this one call creates both, and it
        // has to come before the first table.
        QDir().mkpath(list);
        tables::createTable(db, "BNKSEEK", tables::bankDirectory);
        tables::createTable(db, "TNP", tables::placeKinds);
        tables::createTable(db, "kl", tables::counterparty);
        tables::createTable(db, "doc", tables::paydocRecord);
        // The carry-over needs this place kind: code 1 gives the "Г" in "Г.МОСКВА".
        append("TNP", {{"TNP", "1"}, {"SHORTNAME", "Г"}});
    }

    // Adds one record to a table of the database, or of another folder if one is given. The table
    // is closed on return, which matters because the refresh refuses to run while the directory is
    // open.
    void append(const QString& table, Values values, const QString& folder = {})
    {
        dbf::Table t = dbf::Table::open(folder.isEmpty() ? db : folder, table);
        t.append();
        for (const auto& [field, value] : values)
            t.field(field).set(value);
        t.post();
    }
    // OKPO acts as a marker: it survives when a bank is only stamped and comes back empty when the
    // refresh rewrites the record.
    void directoryBank(const Bank& b, const QString& stamp = "240313")
    {
        append("BNKSEEK", {{"NEWNUM", b.bic}, {"NAMEP", b.name}, {"NNP", b.place}, {"TNP", "1"}, {"KSNP", b.ksnp},
                           {"OKPO", "12345678"}, {"VKEYDEL", stamp}});
    }
    // Creates the list anew and fills it. With no banks it leaves a table without records, which
    // is the "empty" case further down.
    void listedBanks(std::initializer_list<Bank> banks)
    {
        tables::createTable(list, "BANKRU", tables::bankList);
        for (const Bank& b : banks)
            append("BANKRU", {{"BIC", b.bic}, {"NAME", b.name}, {"PLACE", b.place}, {"PLACETYPE", "1"},
                              {"CORRACCOUN", b.ksnp}, {"PHONE", "100-00-00"}}, list);
    }
    // BIC -> NAMEP, VKEYDEL, OKPO of every bank left in the directory.
    QMap<QString, QStringList> directory() const
    {
        // The map sorts by BIC, so tests can compare keys() without knowing the order of records
        // in the table.
        QMap<QString, QStringList> banks;
        dbf::Table t = dbf::Table::open(db, "BNKSEEK");
        for (t.first(); !t.eof(); t.next())
            banks.insert(t.field("NEWNUM").asString(), {t.field("NAMEP").asString(), t.field("VKEYDEL").asString(),
                                                        t.field("OKPO").asString()});
        return banks;
    }
    // The day is passed as a function, not a value, which lets another test count how often it is
    // asked for.
    shell::BankRefreshCounts refresh(QDate day = kDay) const
    {
        return shell::refreshBankDirectory(db, [day] { return day; });
    }

    // The order of these members matters: db is built from home, and list from db.
    testsupport::TempHome home;
    QString db = home.file("db");
    QString list = db + "/bank";
};

const Bank kNorth{"044525101", "АО \"БАНК СЕВЕРНЫЙ\"", "МОСКВА", "30101810100000000101"};
const Bank kSouth{"046015202", "ПАО \"ЮЖНЫЙ КРЕДИТ\"", "РОСТОВ-НА-ДОНУ", "30101810200000000202"};
const Bank kSiberia{"040407303", "АО \"СИБИРСКИЙ РАСЧЕТНЫЙ БАНК\"", "КРАСНОЯРСК", "30101810300000000303"};
const Bank kNew{"045004999", "ПАО \"НОВЫЙ БАНК\"", "НОВОСИБИРСК", "30101810900000000999"};

// Counts are compared through their report text, so a failure shows the report and not bare
// structures.
QString expectedCounts(int updated, int added, int deleted)
{
    return shell::refreshReport({updated, added, deleted});
}

TEST(BankRefresh, CountsUpdatedAddedDeletedAndASecondRunDeletesNothing)
{
    BankFolder f;
    // The name has 86 characters: five before the run of 80 letters and a closing quote. The
    // directory keeps the first 75.
    const QString longName = "ПАО \"" + QString(80, u'Д') + "\"";
    const Bank longNamed{"044030777", longName, "САНКТ-ПЕТЕРБУРГ", "30101810700000000777"};
    for (const Bank& b : {kNorth, kSouth, kSiberia, Bank{longNamed.bic, longName.left(75), longNamed.place,
                                                           longNamed.ksnp}})
        f.directoryBank(b);
    Bank southMoved = kSouth;
    southMoved.ksnp = "30101810200000000999";
    // North is unchanged, South has another account, New is absent from the directory and Siberia
    // is absent from the list. With the long name this gives two updated, one added and one
    // deleted.
    f.listedBanks({kNorth, southMoved, kNew, longNamed});

    // South: a new correspondent account; the long name never equals its stored cut.
    EXPECT_EQ(shell::refreshReport(f.refresh()), expectedCounts(2, 1, 1));
    const auto banks = f.directory();
    EXPECT_EQ(banks.keys(), (QStringList{"044030777", "044525101", "045004999", "046015202"}));
    EXPECT_EQ(banks["044525101"], (QStringList{kNorth.name, "240314", "12345678"}));   // unchanged but stamped
    EXPECT_EQ(banks["046015202"], (QStringList{kSouth.name, "240314", ""}));           // rewritten
    EXPECT_EQ(banks["045004999"], (QStringList{kNew.name, "240314", ""}));
    EXPECT_EQ(banks["044030777"][0], longName.left(75));

    // South now matches the list, so the long name is the only update left. The banks already
    // carry the day's stamp and stay.
    EXPECT_EQ(shell::refreshReport(f.refresh()), expectedCounts(1, 0, 0));
    EXPECT_EQ(f.directory().size(), 4);
}

TEST(BankRefresh, TakesTheDayOnceSoARunAcrossMidnightKeepsWhatItStamped)
{
    BankFolder f;
    for (const Bank& b : {kNorth, kSouth, kSiberia})
        f.directoryBank(b);
    f.listedBanks({kNorth, kSouth, kNew});
    int calls = 0;
    // Each call of this clock returns a later day. If stamping used 14 March and the deletion
    // compared with 15 March, the banks just stamped would look outdated and be removed.
    const auto counts = shell::refreshBankDirectory(f.db, [&] { return kDay.addDays(calls++); });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(shell::refreshReport(counts), expectedCounts(0, 1, 1));
    EXPECT_EQ(f.directory().keys(), (QStringList{"044525101", "045004999", "046015202"}));
}

TEST(BankRefresh, ReadsAListMadeElsewhereAsItIs)
{
    // Code page 866, other widths and types, fields in another order.
    BankFolder f;
    for (const Bank& b : {kNorth, kSouth, kSiberia})
        f.directoryBank(b);
    // The copied file has an upper-case extension, unlike the tables created by the fixture, and
    // must still be found.
    ASSERT_TRUE(QFile::copy(testsupport::fixturePath("shell/bankru866.dbf"), f.list + "/BANKRU.DBF"));
    EXPECT_EQ(shell::refreshReport(f.refresh()), expectedCounts(1, 1, 1));
    const auto banks = f.directory();
    EXPECT_EQ(banks["046015202"][0], "ПАО \"ЮЖНЫЙ КРЕДИТ-ЦЕНТР\"");
    EXPECT_EQ(banks["045004999"][0], "ПАО \"НОВЫЙ БАНК\"");
    dbf::Table t = dbf::Table::open(f.db, "BNKSEEK");
    // The order has to be set before the key is searched. The extra parentheses make the two calls
    // one macro argument, and the check uses the result of the second.
    ASSERT_TRUE((t.setOrder({{"NEWNUM"}}), t.findKey({"045004999"})));
    EXPECT_EQ(t.field("ADR").asString(), "ул. Новая, 9");
    EXPECT_EQ(t.field("TNP").asString(), "1");
}

// Hashes the whole file, so a changed stamp or header byte shows up as well as a changed bank.
QByteArray digest(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Each case prepares its own kind of unusable list over the same two banks. The message must name
// the list, give the reason and end by saying that the directory is unchanged, and the file's
// bytes must agree.
TEST(BankRefresh, ABadListIsRefusedNamingItAndTheDirectoryStaysAsItWas)
{
    struct Case {
        const char* what;
        std::function<void(BankFolder&)> prepare;
        const char* says;
    };
    const Case cases[] = {
        {"missing", [](BankFolder&) {}, "Не найден список банков"},
        {"empty", [](BankFolder& f) { f.listedBanks({}); }, "не содержит ни одного банка"},
        {"field missing",
         [](BankFolder& f) {
             // The table is valid but has only two fields, so the refusal comes from the missing
             // PLACE and not from a failed read.
             dbf::Table::create(f.list, "BANKRU", {dbf::types::text("BIC", 9), dbf::types::text("NAME", 80)});
             f.append("BANKRU", {{"BIC", kNew.bic}, {"NAME", kNew.name}}, f.list);
         },
         "нет поля PLACE"},
        {"damaged",
         [](BankFolder& f) {
             f.listedBanks({kNew});
             QFile file(f.list + "/BANKRU.dbf");
             file.open(QIODevice::ReadWrite);
             // Forty bytes hold the 32-byte DBF header and only a part of the first field
             // description.
             file.resize(40);
         },
         "Не удалось прочитать список банков"},
    };
    for (const Case& c : cases) {
        BankFolder f;
        for (const Bank& b : {kNorth, kSiberia})
            f.directoryBank(b);
        c.prepare(f);
        // The digest is taken after the preparation and just before the refresh, so a difference
        // can come only from the refresh.
        const QByteArray before = digest(f.db + "/BNKSEEK.dbf");
        const QString message = testsupport::messageOf<platform::MessageError>([&] { f.refresh(); });
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << c.what << ": " << message;
        EXPECT_TRUE(message.contains("BANKRU")) << c.what << ": " << message;
        EXPECT_TRUE(message.endsWith("Справочник банков не изменен")) << c.what << ": " << message;
        EXPECT_EQ(digest(f.db + "/BNKSEEK.dbf"), before) << c.what;
    }
}

// A list marked with the wrong code page, or with BICs that are not nine digits, would rewrite or delete good
// banks: it is refused with its count of bad rows, and the directory stays as it was.
TEST(BankRefresh, AListWithDamagedRowsIsRefusedWithTheirCount)
{
    // Overwrites byte 29 of the DBF header, the code page mark. The text bytes stay as they were,
    // so only the way they are read changes.
    const auto markedAs = [](const QString& path, char mark) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(29);
        file.write(&mark, 1);
    };
    struct Case {
        const char* what;
        std::function<void(BankFolder&)> prepare;
        const char* says;
    };
    const Case cases[] = {
        {"1251 marked 866",
         [&](BankFolder& f) {
             // All three names were written in Windows 1251 and are now read as 866, so three rows
             // are bad and the first is record 1.
             f.listedBanks({kNorth, kSouth, kNew});
             markedAs(f.list + "/BANKRU.dbf", 0x65);
         },
         "строк с ошибками - 3 (БИК не из 9 цифр или название не читается в кодировке DOS (866), указанной в "
         "заголовке файла), первая - запись 1"},
        {"866 marked 1251",
         [&](BankFolder& f) {
             ASSERT_TRUE(QFile::copy(testsupport::fixturePath("shell/bankru866.dbf"), f.list + "/BANKRU.DBF"));
             // QFile::copy carries the permissions of the source over, so a read-only fixture
             // would give a copy that cannot be patched.
             QFile(f.list + "/BANKRU.DBF").setPermissions(QFile::ReadOwner | QFile::WriteOwner);
             markedAs(f.list + "/BANKRU.DBF", char(0xC9));
         },
         "строк с ошибками - 3 (БИК не из 9 цифр или название не читается в кодировке Windows (1251)"},
        {"garbled BICs",
         [](BankFolder& f) {
             // North is good, so the first bad row is record 2. The three bad BICs have eight
             // digits, a letter O among the digits, and nothing at all.
             f.listedBanks({kNorth, {"04452510", kSouth.name, kSouth.place, kSouth.ksnp}, kNew,
                            {"0450049O9", "ПАО \"ЧУЖОЙ\"", "ТОМСК", ""}, {"", "ПАО \"БЕЗ БИК\"", "ОМСК", ""}});
         },
         "строк с ошибками - 3 (БИК не из 9 цифр или название не читается в кодировке Windows (1251), указанной в "
         "заголовке файла), первая - запись 2"},
    };
    for (const Case& c : cases) {
        BankFolder f;
        for (const Bank& b : {kNorth, kSouth, kSiberia})
            f.directoryBank(b);
        c.prepare(f);
        const QByteArray before = digest(f.db + "/BNKSEEK.dbf");
        const QString message = testsupport::messageOf<platform::MessageError>([&] { f.refresh(); });
        // The path is compared without its extension, because the cases use both .dbf and .DBF.
        EXPECT_TRUE(message.startsWith("Список банков " + f.list + "/BANKRU")) << c.what << ": " << message;
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << c.what << ": " << message;
        EXPECT_TRUE(message.endsWith("Справочник банков не изменен")) << c.what << ": " << message;
        EXPECT_EQ(digest(f.db + "/BNKSEEK.dbf"), before) << c.what;
    }
}

TEST(BankRefresh, ADirectoryOrListHeldByAnotherCopyIsRefused)
{
    BankFolder f;
    f.directoryBank(kNorth);
    f.listedBanks({kNew});
    {
        // The inner block limits how long the table is held; the list must be free again before
        // the directory is tried.
        dbf::Table held = dbf::Table::open(f.list, "BANKRU", dbf::OpenMode::Exclusive);
        EXPECT_TRUE(testsupport::messageOf<platform::MessageError>([&] { f.refresh(); }).contains("BANKRU"));
    }
    {
        // An ordinary open is enough to stop the refresh here, whereas the list above was held
        // exclusively: the refresh needs the directory to itself.
        dbf::Table shown = dbf::Table::open(f.db, "BNKSEEK");
        EXPECT_TRUE(testsupport::messageOf<platform::MessageError>([&] { f.refresh(); })
                        .startsWith("Справочник банков не обновлен"));
    }
    // North alone remains, so neither refused run added New.
    EXPECT_EQ(f.directory().keys(), QStringList{"044525101"});
}

TEST(BankCarryOver, CounterpartiesGetTheDirectorysBankOrAMarkOnce)
{
    BankFolder f;
    f.directoryBank(kNorth);
    f.directoryBank({kSouth.bic, kSouth.name, kSouth.place, ""});   // no correspondent account
    const auto counterparty = [&](const QString& comment, const QString& bic, const QString& bank,
                                  const QString& kabp) {
        f.append("kl", {{"COMMENT", comment}, {"BICBPOL", bic}, {"BNKPOL", bank}, {"KABP", kabp}});
    };
    // The stored name lacks the quotes, so it differs from the directory and is rewritten.
    counterparty("СТАРОЕ ИМЯ", kNorth.bic, "АО БАНК СЕВЕРНЫЙ Г.МОСКВА", kNorth.ksnp);
    // This one differs only in letter case, which does not count as a difference, and the text
    // stays in lower case.
    counterparty("ТЕ ЖЕ", kNorth.bic, "ао \"банк северный\" г.москва", kNorth.ksnp);
    counterparty("БЕЗ КОРСЧЕТА", kSouth.bic, "ПАО", "");
    // The BIC is not in the directory, so the comment gets "! " in front while the bank fields
    // stay. The next row already starts with "!" and is neither marked nor counted again.
    counterparty("УШЕЛ", kSiberia.bic, "АО СИБИРСКИЙ", kSiberia.ksnp);
    counterparty("!УЖЕ ОТМЕЧЕН", kSiberia.bic, "АО СИБИРСКИЙ", kSiberia.ksnp);
    // A BIC of dashes means no bank was given; the row is left alone and is not counted as not
    // found.
    counterparty("БЕЗ БАНКА", "---------", "", "");

    const auto counts = shell::carryBanksToCounterparties(f.db);
    EXPECT_EQ(shell::counterpartyCarryReport(counts),
              QString("В справочнике КОНТРАГЕНТОВ обновлено Банков - 2\r\n"
                      "не найдено Банков (в КОММЕНТАРИЙ отмечено знаком \"!\")- 1\r\n"));
    QStringList rows;
    dbf::Table kl = dbf::Table::open(f.db, "kl");
    for (kl.first(); !kl.eof(); kl.next())
        rows << kl.field("COMMENT").asString() + "|" + kl.field("BNKPOL").asString() + "|" + kl.field("KABP").asString();
    // The account missing from the directory is written as twenty zeros for the third
    // counterparty.
    EXPECT_EQ(rows, (QStringList{
                        "СТАРОЕ ИМЯ|АО \"БАНК СЕВЕРНЫЙ\" Г.МОСКВА|30101810100000000101",
                        "ТЕ ЖЕ|ао \"банк северный\" г.москва|30101810100000000101",
                        "БЕЗ КОРСЧЕТА|ПАО \"ЮЖНЫЙ КРЕДИТ\" Г.РОСТОВ-НА-ДОНУ|00000000000000000000",
                        "! УШЕЛ|АО СИБИРСКИЙ|30101810300000000303",
                        "!УЖЕ ОТМЕЧЕН|АО СИБИРСКИЙ|30101810300000000303",
                        "БЕЗ БАНКА||",
                    }));
    // A second run finds nothing to do: the rewritten banks now match and the missing one already
    // carries its mark.
    EXPECT_EQ(shell::counterpartyCarryReport(shell::carryBanksToCounterparties(f.db)),
              shell::counterpartyCarryReport({0, 0}));
}

TEST(BankCarryOver, OrdersInPreparationAreAskedAboutAndCountedWhateverTheAnswer)
{
    BankFolder f;
    f.directoryBank(kNorth);
    // The orders differ in number, state, currency and BIC. Their account already equals North's,
    // so the bank's name is the only difference.
    const auto order = [&](const QString& np, const QString& kvit, const QString& val, const QString& bic) {
        f.append("doc", {{"NP", np}, {"KVIT", kvit}, {"VAL", val}, {"SUM", "1500.5"}, {"BICBPOL", bic},
                         {"BNKPOL", "СЕВЕРНЫЙ"}, {"KABP", kNorth.ksnp}});
    };
    order("11", "O", "RUR", kNorth.bic);
    order("12", "O", "RUR", kNorth.bic);
    order("13", "O", "RUR", kSiberia.bic);
    order("14", "S", "RUR", kNorth.bic);   // sent: not in preparation
    order("15", "O", "USD", kNorth.bic);   // a currency order

    testsupport::TestDialogs dialogs;
    const QString change = " на сумму 1500,5 измененяется \r\nСЕВЕРНЫЙ к.с. 30101810100000000101\r\nна\r\n"
                           "АО \"БАНК СЕВЕРНЫЙ\" Г.МОСКВА к.с. 30101810100000000101\r\nИЗМЕНИТЬ ?";
    // Questions are expected in the order of the records. Orders 14 and 15 have no expectation,
    // because a sent order and a currency order are passed over.
    dialogs.expectAsk("В П.П.11" + change, ui::Answer::Yes);
    dialogs.expectAsk("В П.П.12" + change, ui::Answer::No);
    const auto counts = shell::carryBanksToOrders(f.db, dialogs);
    EXPECT_EQ(dialogs.lastShown(), QString("У П.П.13 на сумму 1500,5 не найден БАНК \r\n040407303 к.с. "
                                           "30101810100000000101\r\n"));
    // Both questions count as differences, although order 12 was answered with No.
    EXPECT_EQ(shell::orderCarryReport(counts),
              QString("В платежных поручениях обнаружено отличий - 2\r\nне найдено БИК - 1\r\n"));
    QStringList banks;
    dbf::Table doc = dbf::Table::open(f.db, "doc");
    for (doc.first(); !doc.eof(); doc.next())
        banks << doc.field("BNKPOL").asString();
    // Only order 11, answered with Yes, received the new name.
    EXPECT_EQ(banks, (QStringList{"АО \"БАНК СЕВЕРНЫЙ\" Г.МОСКВА", "СЕВЕРНЫЙ", "СЕВЕРНЫЙ", "СЕВЕРНЫЙ", "СЕВЕРНЫЙ"}));
}

} // namespace
