// A new working folder: its folders, every table with its layout, the settings record and the administrator.
#include "dbf_read.h"
#include "installation.h"
#include "platform/sheet/workbook.h"
#include "platform/text/codepage.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/password.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace newdb;

namespace {

// Builds whole working folders with makeInstallation and checks what landed on disk by reading it
// back, besides the Made result that tells what the call added. Each test works in a TempHome of
// its own, so the tests share nothing but the constants and helpers here. The password goes in as
// a callback, which lets a test prove when it is asked for as well as what is stored. The date is
// fixed because it reaches the results: the year is in folder names such as spr2026, the whole
// date in the settings record.
const QDate today(2026, 5, 14);

QString fixedPassword() { return QStringLiteral("Пароль-1"); }

// Stands in where no password may be asked for. ADD_FAILURE does not stop the run, so a value must
// still be returned; it is not empty because an empty password makes makeInstallation throw, which
// would blur the cause.
QString unexpectedAsk()
{
    ADD_FAILURE() << "the password was asked for";
    return QStringLiteral("x");
}

// The keys must match those readBackFields gives, hence cleanPath: an empty folder gives db//kl,
// cleaned to db/kl, and ../inplan climbs out of db to inplan. The expectation comes from the
// declared layouts, so a new table needs no change here.
QMap<QString, QStringList> expectedTables()
{
    QMap<QString, QStringList> expected;
    // Paths relative to the working folder: the plan folders lie beside the database folder.
    for (const tables::InstalledTable& t : tables::installedTables(today.year()))
        expected[QDir::cleanPath(QStringLiteral("db/") + t.folder + QLatin1Char('/') + t.name)] =
            testsupport::expectedFields(*t.layout);
    return expected;
}

} // namespace

TEST(NewInstallation, FoldersTablesSettingsAndAdministrator)
{
    testsupport::TempHome home;
    const QString folder = home.file(QStringLiteral("work"));
    const Made made = makeInstallation(folder, today, Existing::Refuse, fixedPassword);
    EXPECT_TRUE(made.settingsRecord);
    EXPECT_TRUE(made.administrator);

    for (const char* sub : {"db/logs", "db/tmp", "db/log", "in_out", "out_sbud/doc", "out_sbud/kor", "out_sbud/arh"})
        EXPECT_TRUE(QDir(folder).exists(QLatin1String(sub))) << sub;

    const QString db = folder + QStringLiteral("/db");
    // Comparing whole maps fails on a table too many as well as on a missing one or a differing
    // field.
    EXPECT_EQ(testsupport::readBackFields(folder), expectedTables());

    const QList<QJsonObject> settings = testsupport::readBackRecords(db + QStringLiteral("/data.dbf"));
    // An assertion that stops the test, since settings[0] below needs a record.
    ASSERT_EQ(settings.size(), 1);
    EXPECT_EQ(settings[0][QStringLiteral("DT")].toString(), QLatin1String("14.05.2026"));
    EXPECT_EQ(settings[0][QStringLiteral("R2")].toString(), QLatin1String("0"));
    for (const char* counter : {"NUM", "NUMPP1", "NUMPP2"})
        EXPECT_EQ(settings[0][QLatin1String(counter)].toInt(), 1) << counter;

    for (const char* params : {"/drgalt.dbf", "/dr1galt.dbf", "/dr2galt.dbf"})
        EXPECT_EQ(testsupport::readBackRecords(db + QLatin1String(params)).size(), 1) << params;

    const QList<QJsonObject> users = testsupport::readBackRecords(db + QStringLiteral("/nms.dbf"));
    ASSERT_EQ(users.size(), 1);
    const QJsonObject admin = users[0];
    EXPECT_EQ(admin[QStringLiteral("KOD")].toString(), QLatin1String("ADMIN"));
    // The check value is handled as bytes: the typed password must not appear in it, yet
    // verifyPassword must accept that password against it.
    const QByteArray stored = admin[QStringLiteral("P")].toString().toLatin1();
    EXPECT_FALSE(stored.contains(fixedPassword().toUtf8()));
    EXPECT_TRUE(tables::verifyPassword(fixedPassword(), stored));
    for (int i = 1; i <= 40; ++i)
        EXPECT_TRUE(admin[QStringLiteral("F%1").arg(i)].toBool()) << "F" << i;
}

TEST(NewInstallation, ExistingFolderRefusedUnlessAddingWhatIsMissing)
{
    testsupport::TempHome home;
    const QString folder = home.file(QStringLiteral("work"));
    makeInstallation(folder, today, Existing::Refuse, fixedPassword);

    // Passing unexpectedAsk also shows that the refusal comes before the password question.
    EXPECT_THROW(makeInstallation(folder, today, Existing::Refuse, unexpectedAsk), std::runtime_error);

    const QString db = folder + QStringLiteral("/db");
    // Removes one table directly in db and one whole yearly folder, so that the repair has to
    // restore both a file and a folder with its tables.
    ASSERT_TRUE(QFile::remove(db + QStringLiteral("/kl.dbf")));
    ASSERT_TRUE(QDir(db + QStringLiteral("/spr2026")).removeRecursively());
    const Made made = makeInstallation(folder, today, Existing::AddMissing, unexpectedAsk);
    // Names are relative to db, without extension, and the order counts: the one removed table,
    // then the three of spr2026. Tables still present must not be listed.
    EXPECT_EQ(made.tables, (QStringList{QStringLiteral("kl"), QStringLiteral("spr2026/ЦФО_Казн"),
                                        QStringLiteral("spr2026/Проекты_Казн"), QStringLiteral("spr2026/VIDDT_Казн")}));
    EXPECT_FALSE(made.settingsRecord);
    EXPECT_FALSE(made.administrator);
    // Still one user and one settings record: adding what is missing must not append them a second
    // time.
    EXPECT_EQ(testsupport::readBackRecords(db + QStringLiteral("/nms.dbf")).size(), 1);
    EXPECT_EQ(testsupport::readBackRecords(db + QStringLiteral("/data.dbf")).size(), 1);
    EXPECT_EQ(testsupport::readBackFields(folder), expectedTables());
}

TEST(NewInstallation, EmptyFolderIsTakenAndEmptyPasswordRefusedBeforeWriting)
{
    testsupport::TempHome home;
    const QString folder = home.file(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_THROW(makeInstallation(folder, today, Existing::Refuse, [] { return QString(); }), std::runtime_error);
    // The failed call must leave nothing behind, or the next call on this folder, also with
    // Existing::Refuse, would be refused.
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_TRUE(makeInstallation(folder, today, Existing::Refuse, fixedPassword).administrator);
}

TEST(NewInstallation, BillRegisterFilesBesideItsTables)
{
    testsupport::TempHome home;
    const QString folder = home.file(QStringLiteral("work"));
    const Made made = makeInstallation(folder, today, Existing::Refuse, fixedPassword);
    // The list is compared in order, with paths relative to db, so ../inplan lies beside it. A new
    // file has to be entered at its place.
    EXPECT_EQ(made.files, (QStringList{"vks_s.txt", "vks/pr1.xlsx", "vks/pr2.xlsx", "vks/pr3.xlsx", "vks/pr4.xlsx",
                                       "vks/pr5.xlsx", "typebnk.txt", "typedep.txt", "typebud.txt",
                                       "depozit.xlsx", "limit.xlsx", "gp.xlsx", "agdg.xlsx", "vekvip.xlsx", "vekorg.txt", "rstz.xlsx",
                                       "zpved.xlsx", "otch.xlsx", "akt.xlsx", "akt_er.xlsx", "rgalt.xlsx",
                                       "rd.xlsx", "pd.xlsx", "dep.xlsx", "depp.xlsx", "reestrpp.xlsx",
                                       "reestrpp1.xlsx", "../inplan/fact.xlsx", "../inplan/rst.xlsx",
                                       "../inplan/plan.xlsx", "../inplan/pl_god.xlsx",
                                       "zbqel.xlsx", "vaynsvod.xlsx", "zaz.xlsx", "bisp.xlsx", "otbor.xlsx",
                                       "invest.xlsx", "agent.xlsx", "account.xlsx", "otbor_pr.xlsx", "bsv.xlsx",
                                       "справка.xlsx", "bud.xlsx",
                                       "budp.xlsx", "budqel.xlsx", "budqelp.xlsx", "../inplan/planz.xlsx", "ARH.sh",
                                       "ARH_IN.sh", "plrkv.xlsx"}));
    QFile kinds(folder + QStringLiteral("/db/vks_s.txt"));
    ASSERT_TRUE(kinds.open(QIODevice::ReadOnly));
    // The file is opened without text mode, so the encoded bytes and the CRLF line ends are
    // compared exactly.
    EXPECT_EQ(kinds.readAll(), text::encode(u"+ покупка\r\n- продажа\r\n- погашение\r\n. залог\r\n"));
    // Column titles stand over the rows the appendices write: row 6 in the first, rows 7-8 in the others.
    const sheet::Workbook first = sheet::Workbook::openTemplate(folder + QStringLiteral("/db/vks/pr1.xls"));
    EXPECT_EQ(first.sheet(1).value(6, 2).text(), QStringLiteral("Эмитент"));
    const sheet::Workbook fifth = sheet::Workbook::openTemplate(folder + QStringLiteral("/db/vks/pr5.xls"));
    EXPECT_EQ(fifth.sheet(1).value(7, 10).text(), QStringLiteral("Платежные поручения"));
    // Row 8 numbers the columns, so column 10 holds 10.
    EXPECT_EQ(fifth.sheet(1).value(8, 10).number(), 10);
    // The deposit deals start with the built-in types and empty bank and article lists, so no file is missing.
    const auto bytesOf = [&folder](const char* name) {
        QFile f(folder + QStringLiteral("/db/") + QLatin1String(name));
        // The marker keeps a file that cannot be opened apart from an empty one, which the checks
        // for typebnk.txt and typebud.txt expect.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    };
    EXPECT_EQ(bytesOf("typedep.txt"), text::encode(u"депозит\r\nрасч.сч.\r\n"));
    EXPECT_EQ(bytesOf("typebnk.txt"), QByteArray());
    EXPECT_EQ(bytesOf("typebud.txt"), QByteArray());
    const sheet::Workbook deposits = sheet::Workbook::openTemplate(folder + QStringLiteral("/db/depozit.xls"));
    EXPECT_EQ(deposits.sheet(1).value(3, 4).text(), QStringLiteral("Банк"));
    EXPECT_EQ(deposits.sheet(1).value(3, 19).text(), QStringLiteral("Этап"));

    // A second run over a complete folder adds no file and asks for no password.
    const Made again = makeInstallation(folder, today, Existing::AddMissing, unexpectedAsk);
    EXPECT_TRUE(again.files.isEmpty());
}
