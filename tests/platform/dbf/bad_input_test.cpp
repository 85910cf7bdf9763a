// Malformed files: every fault is a dbf::Error naming the file and the fault; nothing is written, nothing crashes.
#include "dbf_test_util.h"

#include "platform/dbf/scan.h"

#include <functional>

using namespace dbf;

namespace {

struct Corruption {
    const char* what;
    std::function<void(QByteArray&)> apply;
    const char* fault;   // part of the expected fault text
};

void setLE16(QByteArray& b, int at, int v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

TEST(BadInputTest, HeaderFaultsAreErrorsAndLeaveTheFileAlone)
{
    testsupport::TempHome home;
    Table::create(home.path(), "good", {types::text("A", 5), types::numeric("N", 5, 0)});
    { Table t = Table::open(home.path(), "good"); dbftest::fill(t, {{"x", 1}, {"y", 2}}); }
    const QByteArray good = dbftest::readAll(Table::resolve(home.path(), "good"));

    const Corruption cases[] = {
        {"empty file", [](QByteArray& b) { b.clear(); }, "короче заголовка"},
        {"truncated header", [](QByteArray& b) { b.truncate(40); }, "короче заголовка"},
        {"truncated records", [](QByteArray& b) { b.chop(8); }, "больше, чем записей"},
        {"count beyond end", [](QByteArray& b) { b[4] = 50; }, "больше, чем записей"},
        {"record length", [](QByteArray& b) { setLE16(b, 10, 12); }, "Длина записи"},
        {"unknown version", [](QByteArray& b) { b[0] = char(0x30); }, "версия"},
        {"unknown type", [](QByteArray& b) { b[32 + 11] = 'X'; }, "тип поля"},
        {"zero width", [](QByteArray& b) { b[32 + 16] = 0; }, "длина поля"},
        {"no terminator", [](QByteArray& b) { setLE16(b, 8, 96); }, "конца описания полей"},
        {"header length too small", [](QByteArray& b) { setLE16(b, 8, 40); }, "Описание поля"},
        {"huge header length", [](QByteArray& b) { setLE16(b, 8, 60000); }, "короче заголовка"},
        {"decimals on text", [](QByteArray& b) { b[32 + 17] = 2; }, "знаков"},
        // Records read one byte late: every field shifted, unless the header is refused.
        {"header one byte longer than its fields", [](QByteArray& b) { setLE16(b, 8, 98); }, "Длина заголовка (98)"},
        {"record without its deletion mark", [](QByteArray& b) { b[97 + 11] = 'x'; }, "не с отметки удаления"},
    };
    for (const Corruption& c : cases) {
        QByteArray bytes = good;
        c.apply(bytes);
        const QString path = home.file("bad.dbf");
        dbftest::writeAll(path, bytes);
        for (int how = 0; how < 2; ++how) {
            try {
                if (how == 0) {
                    Table t = Table::open(home.path(), "bad");
                    for (t.first(); !t.eof(); t.next()) {
                    }
                } else {
                    Scan(path).forEach([](const RecordView&) {});
                }
                ADD_FAILURE() << c.what << ": no error";
            } catch (const Error& e) {
                EXPECT_TRUE(e.fault().contains(QString::fromUtf8(c.fault))) << c.what << ": " << e.what();
                EXPECT_TRUE(e.text().contains("bad.dbf")) << e.what();
            }
        }
        EXPECT_EQ(dbftest::readAll(path), bytes) << c.what;
    }
}

// A bank's table whose header length is one byte more than its fields need (tests/fixtures/dbf, also a fuzz seed):
// refused naming the file rather than read with every account one byte off.
TEST(BadInputTest, AShiftedHeaderFromOutsideIsRefused)
{
    const QString folder = testsupport::fixturePath("dbf");
    try {
        Table::open(folder, "shifted_header");
        ADD_FAILURE() << "opened";
    } catch (const Error& e) {
        EXPECT_EQ(e.text(), "Длина заголовка (98) не совпадает с описанием полей (97 байт с концом описания) "
                            "(таблица shifted_header.dbf)");
    }
}

// What writers legitimately leave between the field descriptors and the first record: zeros after the terminator
// (a two-byte terminator, an empty database-container backlink of 263 bytes). Such tables open and read as written.
TEST(BadInputTest, ZeroPaddedHeadersStillOpen)
{
    testsupport::TempHome home;
    Table::create(home.path(), "good", {types::text("A", 5), types::numeric("N", 5, 0)});
    {
        Table t = Table::open(home.path(), "good");
        dbftest::fill(t, {{"x", 1}, {"y", 2}});
    }
    const QByteArray good = dbftest::readAll(Table::resolve(home.path(), "good"));
    for (const int padding : {1, 263}) {
        QByteArray bytes = good;
        bytes.insert(97, QByteArray(padding, '\0'));
        setLE16(bytes, 8, 97 + padding);
        dbftest::writeAll(home.file("padded.dbf"), bytes);
        Table t = Table::open(home.path(), "padded");
        EXPECT_EQ(dbftest::column(t, "A"), QStringList({"x", "y"})) << padding;
        QStringList scanned;
        Scan(home.file("padded.dbf")).forEach([&](const RecordView& r) { scanned << r.string(1); });
        EXPECT_EQ(scanned, QStringList({"1", "2"})) << padding;
    }
}

// Memo texts are read whole or refused: a block of either form that ends before its end mark (dBase III) or its
// stated length (dBase IV) refuses its record, naming the table, the record and the field; a missing or empty
// .dbt is named the same through the cursor and a scan. The other fields stay readable through a scan.
TEST(BadInputTest, DamagedMemosAreReadWholeOrRefused)
{
    testsupport::TempHome home;
    // dBase III: "памятка" at block 1 (offset 512), then the end marks. dBase IV: the same text after the length
    // header of block 1, then its end marks.
    QFile::copy(testsupport::fixturePath("dbf/db3memo.dbf"), home.file("db3.dbf"));
    QFile::copy(testsupport::fixturePath("dbf/db3memo.dbt"), home.file("db3.dbt"));
    Table::create(home.path(), "db4", {types::text("NAME", 12), types::memo("NOTE")});
    {
        Table t = Table::open(home.path(), "db4");
        dbftest::fill(t, {{QStringLiteral("Ёжик"), QStringLiteral("памятка")}});
    }
    const QString cut = "Примечание в блоке 1 обрывается: файл примечаний кончился раньше, чем оно (таблица %1.dbf, "
                        "запись 1, поле NOTE)";
    struct Case {
        const char* what;
        const char* table;
        int keep;   // bytes of the .dbt kept; -1 removes it
        QString read;
    };
    const Case cases[] = {
        {"dBase III whole", "db3", 521, QStringLiteral("памятка")},
        {"dBase III cut inside the text", "db3", 512 + 3, cut.arg("db3")},
        {"dBase III cut before the end mark", "db3", 512 + 7, cut.arg("db3")},
        {"dBase III empty", "db3", 0, "Файл примечаний пуст (таблица db3.dbt)"},
        {"dBase III missing", "db3", -1, "Нет файла примечаний (таблица db3.dbt)"},
        {"dBase IV cut inside the text", "db4", 512 + 8 + 3, cut.arg("db4")},
        {"dBase IV cut before the end marks", "db4", 512 + 8 + 7, QStringLiteral("памятка")},   // its length says whole
        {"dBase IV empty", "db4", 0, "Файл примечаний пуст (таблица db4.dbt)"},
        {"dBase IV missing", "db4", -1, "Нет файла примечаний (таблица db4.dbt)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString table = QString::fromLatin1(c.table);
        const QByteArray memo = dbftest::readAll(home.file(table + ".dbt"));
        if (c.keep < 0)
            QFile::remove(home.file(table + ".dbt"));
        else
            dbftest::writeAll(home.file(table + ".dbt"), memo.left(c.keep));
        const auto text = [](const std::function<QString()>& read) {
            try {
                return read();
            } catch (const Error& e) {
                return e.text();
            }
        };
        EXPECT_EQ(text([&] { return Table::open(home.path(), table).field("NOTE").asString(); }), c.read);
        QString name;
        EXPECT_EQ(text([&] {
                      QString note;
                      const Scan scan(home.file(table + ".dbf"));
                      scan.forEach([&](const RecordView& r) {
                          name = r.string(scan.fieldIndex(u"NAME"));
                          note = r.string(scan.fieldIndex(u"NOTE"));
                          return false;
                      });
                      return note;
                  }),
                  c.read);
        EXPECT_EQ(name, QStringLiteral("Ёжик"));
        dbftest::writeAll(home.file(table + ".dbt"), memo);
    }
}

TEST(BadInputTest, MalformedValuesNameRecordAndField)
{
    testsupport::TempHome home;
    Table::create(home.path(), "t", {types::floating("S"), types::date("D"), types::logical("L")});
    { Table t = Table::open(home.path(), "t"); dbftest::fill(t, {{1.0, QDate(2024, 1, 1), true}}); }
    QByteArray bytes = dbftest::readAll(Table::resolve(home.path(), "t"));
    const int rec = 32 * 4 + 1;
    bytes.replace(rec + 1, 20, "1\r\n\x01x" + QByteArray(15, ' '));   // control bytes are shown escaped
    bytes.replace(rec + 21, 8, "20241340");
    bytes[rec + 29] = 'Q';
    dbftest::writeAll(Table::resolve(home.path(), "t"), bytes);
    Table t = Table::open(home.path(), "t");
    const struct {
        const char* field;
        std::function<void(Field)> read;
        const char* fault;
    } cases[] = {
        {"S", [](Field f) { f.asDouble(); }, "В поле не число: '1\\x0D\\x0A\\x01x'"},
        {"D", [](Field f) { f.asDate(); }, "В поле не дата: '20241340'"},
        {"L", [](Field f) { f.asBool(); }, "В логическом поле не T/F"},
    };
    for (const auto& c : cases) {
        try {
            c.read(t.field(c.field));
            ADD_FAILURE() << c.field;
        } catch (const Error& e) {
            EXPECT_EQ(e.fault(), QString::fromUtf8(c.fault));
            EXPECT_EQ(e.field(), QString::fromLatin1(c.field));
            EXPECT_EQ(e.record(), 1);
        }
    }
}

} // namespace
