// Independent readers and writers from Debian's packages agree with the engine: python3-dbfread and GDAL's
// ogrinfo read our files identically, and files written by python3-dbf read identically here.
#include "dbf_test_util.h"

#include <QProcess>

using namespace dbf;

namespace {

// Tables written by the engine are read back by outside programs, and tables written by
// python3-dbf are read by the engine, with both sides compared as text or field values. Each
// outside program runs as a child process and its standard output is the result. The Python
// scripts are passed inline with -c, so the table's path reaches them as sys.argv[1]. A test first
// checks that its tool is present and skips if it is not; once the tool is there, a failed run
// fails the test with the text left in why.
const QString python = QStringLiteral("/usr/bin/python3");

// Output of a program, or nullopt (with the reason in *why) when it cannot run.
std::optional<QString> run(const QString& program, const QStringList& args, QString* why)
{
    QProcess p;
    p.start(program, args);
    // False covers both a program that never started and one still running after 60 seconds; a
    // crash is caught by the exit status. *why is written on the failing paths alone, so read it
    // only when the result is empty.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) {
        *why = program + QStringLiteral(" did not run");
        return std::nullopt;
    }
    // An uncaught Python exception ends here: the interpreter exits with a nonzero code and its
    // traceback on standard error becomes the reason.
    if (p.exitCode() != 0) {
        *why = program + QStringLiteral(": ") + QString::fromUtf8(p.readAllStandardError());
        return std::nullopt;
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Tries the import in a fresh interpreter, where a missing module gives a nonzero exit and so an
// empty result. The reason is dropped, because callers skip the test rather than report it.
bool hasModule(const char* module)
{
    QString why;
    return QFileInfo::exists(python) && run(python, {"-c", QStringLiteral("import %1").arg(module)}, &why);
}

class CrossCheckTest : public ::testing::Test {
protected:
    testsupport::TempHome home;
    // Must stay declared after home: members are initialised in declaration order, and this one
    // reads home.
    QString dir = home.path();

    // A table with every type we write, Cyrillic text, blanks and a deleted record.
    QString writeSample()
    {
        Table::create(dir, "sample", {types::text("NAME", 12), types::floating("SUMZ"), types::integer("NUM"),
                                      types::numeric("RATE", 8, 2), types::date("D1"), types::logical("OK"),
                                      types::memo("NOTE")});
        Table t = Table::open(dir, "sample");
        dbftest::fill(t, {
            {QStringLiteral("Ёжик «Ъ»"), 1234.5, 7, -0.5, QDate(2024, 2, 29), true, QStringLiteral("примечание")},
            {QStringLiteral("удалённая"), 1.0},
            {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), false, QVariant()},
        });
        // Records are numbered from 1, so this is the second row. Removal only marks it, and its
        // bytes stay in the file until a pack, which lets the readers show that they honour the
        // mark.
        t.go(2);
        t.remove();
        return t.path();
    }
};

// One line per record, fields joined by '|', as both sides print them.
const char* dbfreadScript = R"(
import sys, dbfread
for r in dbfread.DBF(sys.argv[1], encoding='cp1251'):
    out = []
    for k, v in r.items():
        if v is None: out.append('<blank>')
        elif isinstance(v, bool): out.append('T' if v else 'F')
        elif hasattr(v, 'strftime'): out.append(v.strftime('%d.%m.%Y'))
        elif isinstance(v, float): out.append(repr(v))
        else: out.append(str(v))
    print('|'.join(out))
)";

// Has to format values exactly as dbfreadScript does, so change the two together. Shortest
// formatting matches Python's repr for fractions such as 1234.5, but a whole value like 1.0 would
// give "1" here and "1.0" there; live sample rows therefore need a fractional part in fields with
// decimals.
QString ourLine(Table& t)
{
    QStringList out;
    for (int i = 0; i < t.fieldCount(); ++i) {
        Field f = t.field(i);
        // Blank text is left to asString and comes out empty, as the script prints an empty string
        // for it; other blank types are None in Python.
        if (f.isBlank() && f.type() != 'C')
            out << "<blank>";
        else if ((f.type() == 'F' || f.type() == 'N') && f.decimals() > 0)
            out << QString::number(f.asDouble(), 'g', QLocale::FloatingPointShortest);
        else
            out << f.asString();
    }
    return out.join('|');
}

TEST_F(CrossCheckTest, DbfreadReadsOurFilesIdentically)
{
    if (!hasModule("dbfread"))
        GTEST_SKIP() << "python3-dbfread is not installed (scripts/install-deps installs it)";
    const QString path = writeSample();
    // The unpacked pass must come first, since packing rewrites the same file for good. Each
    // cursor is gone before the next open: t ends with its iteration, and the exclusive table is a
    // temporary that ends with its statement.
    for (const bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "packed" : "as written");
        if (packed)
            Table::open(dir, "sample", OpenMode::Exclusive).pack();
        QString why;
        const auto out = run(python, {"-c", dbfreadScript, path}, &why);
        ASSERT_TRUE(out) << why.toStdString();
        Table t = Table::open(dir, "sample");
        QStringList ours;
        for (t.first(); !t.eof(); t.next())
            ours << ourLine(t);
        // Trimming drops the final newline, which would otherwise split into an extra empty line.
        EXPECT_EQ(out->trimmed().split('\n'), ours);
        // F values print as Python floats ("1234.5"); the integer N as an int.
        EXPECT_EQ(ours.first(), QStringLiteral("Ёжик «Ъ»|1234.5|7|-0.5|29.02.2024|T|примечание"));
    }
}

TEST_F(CrossCheckTest, OgrinfoReadsOurFilesIdentically)
{
    if (!QFileInfo::exists("/usr/bin/ogrinfo"))
        GTEST_SKIP() << "ogrinfo is not installed (gdal-bin; scripts/install-deps installs it)";
    const QString path = writeSample();
    QString why;
    const auto out = run("/usr/bin/ogrinfo", {"-ro", "-al", "-q", path}, &why);
    ASSERT_TRUE(out) << why.toStdString();
    // Decimals follow the field definitions, so RATE with two places prints -0.50. Feature numbers
    // count from 0 and include the deleted record, so the third row is still feature 2.
    const QStringList expected = {
        QStringLiteral("NAME (String) = Ёжик «Ъ»"), QStringLiteral("SUMZ (Real) = 1234.5000"),
        QStringLiteral("NUM (Integer64) = 7"),      QStringLiteral("RATE (Real) = -0.50"),
        QStringLiteral("D1 (Date) = 2024/02/29"),   QStringLiteral("OK (String) = T"),
        QStringLiteral("NUM (Integer64) = (null)"),   QStringLiteral("OGRFeature(sample):2"),
    };
    for (const QString& line : expected)
        EXPECT_TRUE(out->contains(line)) << line.toStdString() << "\n" << out->toStdString();
    EXPECT_FALSE(out->contains(QStringLiteral("удалённая")));
}

// python3-dbf writes dBase III (with and without memo); each file must read here as the writer meant it.
const char* dbfWriteScript = R"(
import sys, datetime, dbf
fields = 'NAME C(12); SUMZ N(12,2); D1 D; OK L' + ('; NOTE M' if sys.argv[2] == 'memo' else '')
t = dbf.Table(sys.argv[1], fields, dbf_type='db3', codepage='cp1251')
t.open(dbf.READ_WRITE)
rows = [('Ёжик', 12.5, datetime.date(2023, 12, 31), True, 'памятка ' * 100),
        ('удалить', 1, None, None, ''), ('', None, None, False, None)]
for name, s, d, ok, note in rows:
    rec = {'name': name, 'sumz': s, 'd1': d, 'ok': ok}
    if sys.argv[2] == 'memo' and note is not None: rec['note'] = note
    t.append(rec)
dbf.delete(t[1])
t.close()
)";

TEST_F(CrossCheckTest, FilesWrittenByPythonDbfReadIdentically)
{
    if (!hasModule("dbf"))
        GTEST_SKIP() << "python3-dbf is not installed (scripts/install-deps installs it)";
    for (const QString& kind : {QStringLiteral("memo"), QStringLiteral("plain")}) {
        SCOPED_TRACE(kind.toStdString());
        const QString path = home.file(kind + ".dbf");
        QString why;
        ASSERT_TRUE(run(python, {"-c", dbfWriteScript, path, kind}, &why)) << why.toStdString();
        Table t = Table::open(dir, kind);
        EXPECT_EQ(t.layout().version(), kind == "memo" ? 0x83 : 0x03);
        // The deleted row still counts physically but not as a live record, so the next() below
        // goes from record 1 straight to record 3.
        EXPECT_EQ(t.physicalCount(), 3);
        EXPECT_EQ(t.recordCount(), 2);
        t.first();
        EXPECT_EQ(t.field("NAME").asString(), QStringLiteral("Ёжик"));
        EXPECT_DOUBLE_EQ(t.field("SUMZ").asDouble(), 12.5);
        EXPECT_EQ(t.field("D1").asDate(), QDate(2023, 12, 31));
        EXPECT_TRUE(t.field("OK").asBool());
        if (kind == "memo") {
            // 800 bytes in cp1251, more than one 512-byte memo block, so the text must be joined
            // across blocks and keep its trailing space.
            EXPECT_EQ(t.field("NOTE").asString(), QStringLiteral("памятка ").repeated(100));
        }
        t.next();
        EXPECT_TRUE(t.field("NAME").isBlank());
        EXPECT_TRUE(t.field("SUMZ").isBlank());
        EXPECT_TRUE(t.field("D1").isBlank());
        EXPECT_FALSE(t.field("OK").asBool());
        // Checked as well as the value, to tell a stored False from a field left empty.
        EXPECT_FALSE(t.field("OK").isBlank());
        // Writing into their file keeps it readable for them.
        t.append();
        t.field("NAME").set(QStringLiteral("наш"));
        if (kind == "memo")
            t.field("NOTE").set(QStringLiteral("наша памятка"));
        // The record and its memo must be on disk once this returns, because Python opens the file
        // while t is still open.
        t.post();
        const auto out = run(python, {"-c",
                                      "import sys,dbf\nt=dbf.Table(sys.argv[1]); t.open()\n"
                                      "r=t[-1]; print(r.name.strip()); print(r.note if 'note' in t.field_names else '')",
                                      path},
                             &why);
        ASSERT_TRUE(out) << why.toStdString();
        // The script prints the name on the first line and the note on the second. value() yields
        // an empty string for a missing line, so short output fails the comparison instead of
        // indexing out of range.
        EXPECT_EQ(out->split('\n').value(0), QStringLiteral("наш"));
        if (kind == "memo") {
            EXPECT_EQ(out->split('\n').value(1), QStringLiteral("наша памятка"));
        }
    }
}

// The same kind of file checked in (written by python3-dbf), so the check runs even where it is absent.
TEST(CrossCheckFixtureTest, CheckedInPythonDbfFileReads)
{
    // The name is in upper case while the file is db3memo.dbf, so this also covers finding a table
    // regardless of case.
    Table t = Table::open(testsupport::fixturePath("dbf"), "DB3MEMO", OpenMode::Shared);
    EXPECT_EQ(t.layout().version(), 0x83);
    EXPECT_EQ(dbftest::column(t, "NAME"), QStringList({QStringLiteral("Ёжик"), QStringLiteral("второй")}));
    t.first();
    EXPECT_EQ(t.field("NOTE").asString(), QStringLiteral("памятка"));
    EXPECT_EQ(t.field("D1").asDate(), QDate(2023, 12, 31));
    t.next();
    EXPECT_DOUBLE_EQ(t.field("SUMZ").asDouble(), -3);
    EXPECT_TRUE(t.field("OK").isBlank());
    EXPECT_TRUE(t.field("NOTE").isBlank());
}

// An edit or a deletion dates the header as an append does, so other tools see that the table changed.
TEST_F(CrossCheckTest, EditAndDeletionDateTheHeader)
{
    if (!hasModule("dbfread"))
        GTEST_SKIP() << "python3-dbfread is not installed (scripts/install-deps installs it)";
    const std::pair<const char*, std::function<void(Table&)>> writes[] = {
        {"edit", [](Table& t) { t.edit(); t.field("NAME").set("правка"); t.post(); }},
        {"deletion", [](Table& t) { t.remove(); }},
    };
    for (const auto& [what, change] : writes) {
        SCOPED_TRACE(what);
        // Built anew for each pass, so the deletion does not start from the edited table.
        const QString path = writeSample();
        {
            QFile f(path);   // a header last dated 1 January 2001
            // Bytes 1 to 3 hold the year since 1900, the month and the day: 0x65 is 101, hence
            // 2001. Without this old date, the one left by writing the sample would already be
            // today's and the check would prove nothing. The enclosing block closes the file,
            // flushing the bytes before the table is opened.
            ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.seek(1) && f.write("\x65\x01\x01", 3) == 3);
        }
        Table t = Table::open(dir, "sample");
        t.first();
        change(t);
        QString why;
        // Runs while t is still open, so the date has to be written by the change itself and not
        // on closing.
        const auto out = run(python, {"-c", "import sys, dbfread; print(dbfread.DBF(sys.argv[1]).date)", path}, &why);
        ASSERT_TRUE(out) << why.toStdString();
        EXPECT_EQ(out->trimmed(), QDate::currentDate().toString(Qt::ISODate));
    }
}

} // namespace
