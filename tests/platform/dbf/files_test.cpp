// Whole-table operations: names in any letter case, companions carried along, create refusals, exclusive use.
#include "dbf_test_util.h"
#include "platform/dbf/table_writer.h"
#include "support/played_disk.h"

#include <QDir>
#include <sys/stat.h>

using namespace dbf;

namespace {

// These tests run whole-table calls in a temporary folder of their own and judge them mainly by
// what is left there: the names listed, file modes, bytes, or the text of the error thrown. Tables
// are named without a path, so the folder goes along with the name. A table may own several files,
// so a copy, rename, remove or replacement is checked by listing the folder as well as by opening
// the result. Handles are closed by scope, which matters because an open table blocks removal,
// renaming and exclusive opening.
class FilesTest : public ::testing::Test {
protected:
    testsupport::TempHome home;
    QString dir = home.path();
    QStringList files() const
    {
        QStringList r = QDir(dir).entryList(QDir::Files);
        // Sorts by character code, so capitals come first: ETDOC.dbt stands before doc2401.MDX,
        // and etdoc.MDX comes last. The expected lists below rely on this order.
        r.sort();
        return r;
    }
};

TEST_F(FilesTest, NamesMatchWhateverTheLetterCaseCyrillicIncluded)
{
    Table::create(dir, QStringLiteral("Справочник"), {types::text("A", 3)});
    for (const QString& name : {QStringLiteral("справочник"), QStringLiteral("СПРАВОЧНИК.DBF"),
                                QStringLiteral("Справочник.dbf")}) {
        EXPECT_TRUE(Table::exists(dir, name)) << name.toStdString();
        EXPECT_NO_THROW(Table::open(dir, name));
    }
    // Opening under another spelling must find the existing file, not leave a second one beside
    // it.
    EXPECT_EQ(files(), QStringList({QStringLiteral("Справочник.dbf")}));
    try {
        Table::open(dir, "absent");
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.text().contains("absent")) << e.what();
    }
}

TEST_F(FilesTest, CopyRenameRemoveCarryCompanions)
{
    Table::create(dir, "ETDOC", {types::text("A", 3), types::memo("M")});
    // The companion differs from the table in letter case, so it is carried along only if
    // companions are matched without regard to case. Its content is never parsed here; any bytes
    // will do.
    dbftest::writeAll(dir + "/etdoc.MDX", "stale index");
    Table::copyTemplate(dir, "etdoc", "doc2401");
    EXPECT_EQ(files(), QStringList({"ETDOC.dbf", "ETDOC.dbt", "doc2401.MDX", "doc2401.dbf", "doc2401.dbt",
                                    "etdoc.MDX"}));
    { Table t = Table::open(dir, "doc2401"); dbftest::fill(t, {{"x", "memo"}}); }
    // The block above has closed doc2401 by now; renaming a table that is still open is refused,
    // as the last check shows.
    Table::rename(dir, "doc2401", "arch");
    Table::remove(dir, "etdoc");
    EXPECT_EQ(files(), QStringList({"arch.MDX", "arch.dbf", "arch.dbt"}));
    Table t = Table::open(dir, "arch");
    // The memo text lives in the .dbt file, so reading it under the new name shows that both files
    // moved together.
    EXPECT_EQ(t.field("M").asString(), "memo");
    EXPECT_THROW(Table::rename(dir, "arch", "arch2"), Error);   // open here
}

// A table copied from a template takes the template's mode, whatever the process's umask, with the owner's right to
// write added: a template made for several users gives a table they can all write into; a read-only one a table its
// maker writes into. Its memo file alike.
TEST_F(FilesTest, ACopyTakesItsTemplatesModeWithTheOwnersWriteRight)
{
    Table::create(dir, QStringLiteral("etwork"), {types::text("A", 3), {"M", 'M', 10, 0}});
    // With umask 022 a plainly created file loses group and others' write, so 0666 would come out
    // as 0644. The umask belongs to the whole process, hence it is put back at the end.
    const mode_t umaskBefore = ::umask(022);
    // Template mode, then the mode expected of the copy, which is the template's with 0200 added:
    // 0444 gives 0644 and 0400 gives 0600, while 0604 already has the bit and stays.
    const std::pair<mode_t, mode_t> modes[] = {{0666, 0666}, {0444, 0644}, {0640, 0640}, {0400, 0600}, {0604, 0604}};
    for (const auto& [templ, table] : modes) {
        for (const char* file : {"etwork.dbf", "etwork.dbt"})
            ASSERT_EQ(::chmod(QFile::encodeName(dir + u'/' + QLatin1String(file)).constData(), templ), 0);
        // From the second round on this replaces the work table of the round before, whose mode
        // must not carry over.
        Table::copy(dir, QStringLiteral("etwork"), dir, QStringLiteral("work"));
        for (const char* file : {"work.dbf", "work.dbt"}) {
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(dir + u'/' + QLatin1String(file)).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, table) << file << " from " << std::oct << templ;
        }
    }
    ::umask(umaskBefore);
}

TEST_F(FilesTest, CreateReplacesAndRefusesBadFieldLists)
{
    Table::create(dir, "t", {types::text("A", 3), types::memo("M")});
    // The new table has no memo field, so the old t.dbt has to go too.
    Table::create(dir, "t", {types::text("B", 4)});
    EXPECT_EQ(files(), QStringList({"t.dbf"}));
    EXPECT_EQ(Table::open(dir, "t").fields(), FieldList({types::text("B", 4)}));

    // In order: no fields, zero width, too wide, an 11-character name, names equal but for case,
    // an unknown type, a type that opens but cannot be created, decimals leaving no room for the
    // point, a name outside ASCII.
    const FieldList bad[] = {
        {},
        {types::text("A", 0)},
        {types::text("A", 255)},
        {types::text("TOOLONGNAME", 3)},
        {types::text("A", 3), types::text("a", 3)},
        {{"A", 'X', 3, 0}},
        {{"A", 'I', 4, 0}},
        {types::numeric("N", 5, 5)},
        {types::text(QStringLiteral("ИМЯ"), 3)},
    };
    for (const FieldList& fields : bad)
        EXPECT_THROW(Table::create(dir, "bad", fields), Error) << (fields.isEmpty() ? "" : fields[0].name.toStdString());
    EXPECT_FALSE(Table::exists(dir, "bad"));
}

TEST_F(FilesTest, ExclusiveAndSharedExcludeEachOther)
{
    Table::create(dir, "t", {types::text("A", 3)});
    {
        Table shared = Table::open(dir, "t");
        try {
            Table::open(dir, "t", OpenMode::Exclusive);
            FAIL();
        } catch (const Error& e) {
            // The fault must name the table as in use, so that a lock conflict can be told from
            // other failures to open.
            EXPECT_EQ(e.fault(), QString::fromUtf8(tableInUseText));
        }
        EXPECT_THROW(Table::remove(dir, "t"), Error);
        EXPECT_NO_THROW(Table::open(dir, "t"));
    }
    // Succeeds because the shared handle was closed at the end of the block above.
    Table ex = Table::open(dir, "t", OpenMode::Exclusive);
    ex.setLockWait(50);
    EXPECT_THROW(Table::open(dir, "t"), Error);
}

// An export table the disk refuses, made anew or over a table the user may only read: told with the cause of the call
// that failed (a read-only table as such, not as one some copy holds), the table that stood there byte for byte and
// nothing left beside it.
TEST_F(FilesTest, AnExportTableTheDiskRefusesIsToldWithItsCause)
{
    // The template's folder is separate, so a fault played on the target folder leaves reading the
    // source alone.
    const QString out = dir + "/out", db = dir + "/db";
    QDir().mkpath(out);
    QDir().mkpath(db);
    const FieldList fields{types::text("A", 3)};
    Table::create(db, "etexp", fields);
    // Rows are gathered in a buffer, handed to the writer and committed last; an error at any of
    // these steps leaves the writer to be destroyed uncommitted.
    const auto build = [&] {
        TableWriter writer(out, "exp", fields);
        RecordBuffer rows = writer.records();
        rows.beginRecord();
        rows.setText(0, u"abc");
        rows.endRecord();
        writer.append(rows);
        writer.commit();
    };
    const std::function<void()> exclusive = [&] { Table::open(out, "exp", OpenMode::Exclusive); };
    const QString full = "на диске нет места";
    const QString readOnly = "нет прав на запись (папка или файл закрыты для этого пользователя)";
    struct Case {
        const char* name;
        std::function<void()> write;
        testsupport::DiskFault fault;
        int fromCall;
        bool overOld;
        QString refusal;
    };
    // The two full-disk builds differ in the call the fault starts from: at 1 the table cannot be
    // created, at 2 it fails later and is told as a failed write.
    const Case cases[] = {
        {"made on a full disk", [&] { Table::create(out, "exp", fields); }, testsupport::DiskFault::Full, 1, false,
         "Не удалось создать таблицу: " + full + " (таблица exp.dbf)"},
        {"made over a read-only table", [&] { Table::create(out, "exp", fields); },
         testsupport::DiskFault::ReadOnlyFiles, 1, true,
         "Не удалось записать таблицу: " + readOnly + " (таблица exp.dbf)"},
        {"copied over a read-only table", [&] { Table::copy(db, "etexp", out, "exp"); },
         testsupport::DiskFault::ReadOnlyFiles, 1, true,
         "Не удалось записать таблицу: " + readOnly + " (таблица exp.dbf)"},
        {"built on a full disk", build, testsupport::DiskFault::Full, 1, false,
         "Не удалось создать таблицу: " + full + " (таблица exp.dbf)"},
        {"built on a disk that fills with its records", build, testsupport::DiskFault::Full, 2, true,
         "Не удалось записать таблицу: " + full + " (таблица exp.dbf)"},
        {"built over a read-only table", build, testsupport::DiskFault::ReadOnlyFiles, 1, true,
         "Не удалось записать таблицу: " + readOnly + " (таблица exp.dbf)"},
        {"a read-only table opened to be rewritten", exclusive, testsupport::DiskFault::ReadOnlyFiles, 1, true,
         "Не удалось записать таблицу: " + readOnly + " (таблица exp.dbf)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table::remove(out, "exp");
        // The old table has a different field, so a replacement could not pass for it in the byte
        // comparison.
        if (c.overOld)
            Table::create(out, "exp", {types::text("OLD", 5)});
        // Hidden files are listed too, so a leftover temporary file with a leading dot would show.
        const QStringList before = QDir(out).entryList(QDir::Files | QDir::Hidden);
        // Empty when no table stands there, and empty again afterwards, so the same comparison
        // serves both kinds of case.
        const QByteArray old = dbftest::readAll(out + "/exp.dbf");
        try {
            // A read-only table alone: the writer's own new files there take writing.
            const testsupport::PlayedDisk disk(
                c.fault == testsupport::DiskFault::ReadOnlyFiles ? out + "/exp.dbf" : out, c.fault, c.fromCall);
            c.write();
            ADD_FAILURE() << "written";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), c.refusal);
        }
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), before);
        EXPECT_EQ(dbftest::readAll(out + "/exp.dbf"), old);
    }
}

} // namespace
