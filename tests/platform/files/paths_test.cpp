// Names found whatever their case and storage (UTF-8 or raw 1251 bytes), masks, folders and copies.
#include "platform/files/paths.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Writes a file under raw name bytes, as an archive unpacked from Windows leaves it.
void writeRaw(const QString& folder, const QByteArray& rawName, const QByteArray& content = "x")
{
    // Only the folder is encoded; the name is appended as the bytes given. QFile would take a
    // QString and encode it itself, so a 1251 name, which is not valid UTF-8, could not be created
    // that way.
    const QByteArray path = QFile::encodeName(folder) + '/' + rawName;
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    // An ASSERT in a helper leaves only the helper. The test that called it goes on and fails
    // again at its own checks.
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
    ::close(fd);
}

QByteArray readNative(const QString& path)
{
    QFile f;
    // nativePath turns the readable path back into the bytes stored on disk, which is how a file
    // with a 1251 name is reached. AutoCloseHandle passes the descriptor to QFile, which closes it
    // on return.
    const int fd = ::open(files::nativePath(path).constData(), O_RDONLY);
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return "<missing>";
    return f.readAll();
}

} // namespace

TEST(Resolve, FindsEntriesWhateverTheirCase)
{
    testsupport::TempHome home;
    writeRaw(home.path(), "DOC.DBF", "latin");
    writeRaw(home.path(), "Отчёт.Dbf", "utf8");
    writeRaw(home.path(), "\xcf\xeb\xe0\xf2\xe5\xe6.dbf", "cp1251"); // "Платеж.dbf" in 1251 bytes
    struct Case { const char* asked; const char* stored; const char* content; };
    // The answer is the stored spelling in readable form, not the one asked for. "ПЛАТЕЖ.DBF"
    // gives ".../Платеж.dbf" although the name on disk is 1251 bytes, so exists() and readNative()
    // must be able to find the raw name again from that path.
    for (const Case c : {Case{"doc.dbf", "DOC.DBF", "latin"}, Case{"Doc.Dbf", "DOC.DBF", "latin"},
                         Case{"ОТЧЁТ.DBF", "Отчёт.Dbf", "utf8"}, Case{"отчёт.dbf", "Отчёт.Dbf", "utf8"},
                         Case{"ПЛАТЕЖ.DBF", "Платеж.dbf", "cp1251"}, Case{"платеж.dbf", "Платеж.dbf", "cp1251"}}) {
        const QString path = files::resolve(home.path(), QString::fromUtf8(c.asked));
        EXPECT_EQ(path, home.file(QString::fromUtf8(c.stored))) << c.asked;
        EXPECT_TRUE(files::exists(path)) << c.asked;
        EXPECT_EQ(readNative(path), QByteArray(c.content)) << c.asked;
    }
}

TEST(Resolve, MissingNamesGiveEmptyOrThePathToCreate)
{
    testsupport::TempHome home;
    writeRaw(home.path(), "a.dbf");
    writeRaw(home.path(), "Елка.dbf");
    // resolve() answers a missing file, and below a missing folder too, with an empty string and
    // not an error. The caller has to test for it before using the path.
    EXPECT_EQ(files::resolve(home.path(), "отчёт.dbf"), QString());
    EXPECT_EQ(files::resolve(home.file("nowhere"), "a.dbf"), QString());
    // Ё and Е are different letters, not case variants.
    EXPECT_EQ(files::resolve(home.path(), "ёлка.dbf"), QString());
    EXPECT_EQ(files::resolve(home.path(), "A.DBF"), home.file("a.dbf"));
    // With nothing to match, the name keeps the spelling asked for, ready to be created. An
    // existing variant wins over it, as "A.DBF" shows, so no second file differing only in case
    // appears.
    EXPECT_EQ(files::resolveOrNew(home.path(), "Новый.DBF"), home.file("Новый.DBF"));
    EXPECT_EQ(files::resolveOrNew(home.path(), "A.DBF"), home.file("a.dbf"));
}

TEST(Resolve, WalksSubfoldersOfTheName)
{
    testsupport::TempHome home;
    QDir(home.path()).mkpath("Arx");
    writeRaw(home.file("Arx"), "DOCP2401.DBF");
    EXPECT_EQ(files::resolve(home.path(), "arx/docp2401.dbf"), home.file("Arx/DOCP2401.DBF"));
    // Levels that exist take their stored case, and from the first missing one on the asked
    // spelling is kept: "arx" becomes "Arx", then "new/x.dbf" is added as it is. Nothing is
    // created by this.
    EXPECT_EQ(files::resolveOrNew(home.path(), "arx/new/x.dbf"), home.file("Arx/new/x.dbf"));
    EXPECT_EQ(files::resolveOrNew(home.path() + "/", "ARX"), home.file("Arx"));
    // A name from a file or a user never leads out of the folder.
    EXPECT_EQ(files::resolve(home.file("Arx"), "/docp2401.dbf"), home.file("Arx/DOCP2401.DBF"));
    // An empty name, a lone slash and any "." or ".." level are refused by both functions.
    // "../Arx/docp2401.dbf" is refused even though it would lead back to a file that exists in
    // this very folder.
    for (const char* name : {"", "/", "..", "../Arx/docp2401.dbf", "arx/../../x", "./a"}) {
        EXPECT_THROW(files::resolve(home.file("Arx"), name), files::Error) << name;
        EXPECT_THROW(files::resolveOrNew(home.file("Arx"), name), files::Error) << name;
    }
}

TEST(Resolve, TwoNamesDifferingInCaseAreAnErrorNamingBoth)
{
    testsupport::TempHome home;
    writeRaw(home.path(), "Doc.dbf");
    writeRaw(home.path(), "DOC.DBF");
    writeRaw(home.path(), "Счёт.dbf");
    // The two names are compared as letters, not bytes, so a UTF-8 name and a 1251 name clash just
    // as two Latin ones do. Picking either silently could read or overwrite the wrong file.
    writeRaw(home.path(), "\xd1\xd7\xb8\xd2.DBF"); // "СЧёТ.DBF" in 1251 bytes
    struct Case { const char* asked; const char* first; const char* second; };
    for (const Case c : {Case{"doc.dbf", "Doc.dbf", "DOC.DBF"}, Case{"счёт.dbf", "Счёт.dbf", "СЧёТ.DBF"}}) {
        try {
            files::resolve(home.path(), QString::fromUtf8(c.asked));
            ADD_FAILURE() << "no error for " << c.asked;
        } catch (const files::Error& e) {
            // Each name is looked for separately, so the order in which the folder lists them does
            // not matter.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.first))) << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.second))) << e.what();
        }
    }
}

TEST(Mask, WindowsMasksIgnoreCase)
{
    struct Case { const char* name; const char* mask; bool matches; };
    const Case cases[] = {
        {"doc.dbf", "*.*", true},          {"readme", "*.*", true},
        {"DOC.DBF", "*.dbf", true},        {"doc.dbt", "*.dbf", false},
        {"a.b.dbf", "*.dbf", true},        {"dbf", "*.dbf", false},
        {"doc2401.dbf", "doc????.dbf", true}, {"Doc2401.DBF", "DOC????.dbf", true},
        {"doc241.dbf", "doc????.dbf", false}, {"doc24011.dbf", "doc????.dbf", false},
        {"Выписка.txt", "вып*.TXT", true}, {"ВЫПИСКА.TXT", "*иск?.txt", true},
        {"rfc", "rfc.*", true},            {"rfc.bat", "rfc.*", true},
        {"rfcx", "rfc.*", false},          {"abcabd", "*ab?", true},
        {"", "*", true},                   {"", "?", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(files::matchesMask(QString::fromUtf8(c.name), QString::fromUtf8(c.mask)), c.matches)
            << c.name << " ~ " << c.mask;
}

TEST(Mask, FindsFilesOnlyInUpperCaseOrder)
{
    testsupport::TempHome home;
    for (const char* name : {"docp2402.DBF", "DOCP2401.dbf", "docp2401.dbt", "etdocp.dbf"})
        writeRaw(home.path(), name);
    writeRaw(home.path(), "\xc4\xce\xca.dbf"); // "ДОК.dbf" in 1251 bytes
    // A folder whose name fits the mask, which the "*.DBF" result below must leave out.
    QDir(home.path()).mkpath("folder.dbf");
    EXPECT_EQ(files::findByMask(home.path(), "docp????.dbf"), (QStringList{"DOCP2401.dbf", "docp2402.DBF"}));
    EXPECT_EQ(files::findByMask(home.path(), "*.DBF"),
              (QStringList{"DOCP2401.dbf", "docp2402.DBF", "etdocp.dbf", "ДОК.dbf"}));
    // A missing folder gives an empty list, the same as a folder where nothing matches.
    EXPECT_EQ(files::findByMask(home.file("nowhere"), "*.*"), QStringList());
}

TEST(Folders, MakePathCreatesMissingLevelsAndReusesExistingCase)
{
    testsupport::TempHome home;
    QDir(home.path()).mkpath("QEL");
    // "qel" is matched to the existing QEL, while "db" and "Архив" are created as spelled. The
    // second call, in other case and with a trailing slash, must return the same path and create
    // nothing new.
    EXPECT_EQ(files::makePath(home.file("qel/db/Архив")), home.file("QEL/db/Архив"));
    EXPECT_TRUE(files::isFolder(home.file("QEL/db/Архив")));
    EXPECT_EQ(files::makePath(home.file("QEL/DB/архив/")), home.file("QEL/db/Архив"));

    writeRaw(home.path(), "plain");
    // A file standing where a folder is needed is an error; it is neither replaced nor skipped.
    EXPECT_THROW(files::makePath(home.file("plain/sub")), files::Error);
}

TEST(Folders, CopyReplacesTheTargetAndRemoveReportsWhatItDid)
{
    testsupport::TempHome home;
    writeRaw(home.path(), "\xd8\xe0\xe1\xeb\xee\xed.dbf", "template"); // "Шаблон.dbf" in 1251 bytes
    // The old content is 14 bytes and the new 8, so a copy that wrote over it without cutting the
    // file would leave a tail.
    writeRaw(home.path(), "target.dbf", "old and longer");
    files::copyFile(files::resolve(home.path(), "шаблон.dbf"), home.file("target.dbf"));
    EXPECT_EQ(readNative(home.file("target.dbf")), QByteArray("template"));
    // The full listing also shows that the copy leaves no temporary file beside the target.
    EXPECT_EQ(files::findByMask(home.path(), "*"), (QStringList{"target.dbf", "Шаблон.dbf"}));

    EXPECT_THROW(files::copyFile(home.file("missing.dbf"), home.file("x.dbf")), files::Error);
    // A copy whose source is missing must not leave an empty target behind.
    EXPECT_FALSE(files::exists(home.file("x.dbf")));

    EXPECT_TRUE(files::removeFile(files::resolve(home.path(), "ШАБЛОН.DBF")));
    // Removing a file that is already gone returns false and does not throw, so callers can tell
    // the two outcomes apart.
    EXPECT_FALSE(files::removeFile(home.file("Шаблон.dbf")));
    EXPECT_EQ(files::findByMask(home.path(), "*"), QStringList{"target.dbf"});
}
