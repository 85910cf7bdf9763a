// Level-7 tables (48-byte field descriptors, binary I + O @ fields) and code page 866 marked in the header.
#include "dbf_test_util.h"

#include <cstring>

using namespace dbf;

namespace {

struct Desc {
    const char* name;
    char type;
    int width;
    int decimals;
};

// A level-7 file built byte by byte from the published layout, so the engine is checked against the format
// rather than against itself; `properties` (the field properties structure) follows the descriptors' terminator.
QByteArray level7File(const QList<Desc>& fields, const QList<QByteArray>& records, const QByteArray& properties = {})
{
    const int headerSize = 68 + 48 * int(fields.size()) + 1 + int(properties.size());
    int recordSize = 1;
    for (const Desc& f : fields)
        recordSize += f.width;
    QByteArray h(headerSize, '\0');
    h[0] = 0x04;
    h[4] = char(records.size());
    h[8] = char(headerSize & 0xFF);
    h[9] = char(headerSize >> 8);
    h[10] = char(recordSize);
    h[29] = 0x26;   // code page 866
    for (int i = 0; i < fields.size(); ++i) {
        char* d = h.data() + 68 + 48 * i;
        std::memcpy(d, fields[i].name, std::strlen(fields[i].name));
        d[32] = fields[i].type;
        d[33] = char(fields[i].width);
        d[34] = char(fields[i].decimals);
    }
    h[headerSize - 1 - int(properties.size())] = 0x0D;
    h.replace(headerSize - int(properties.size()), properties.size(), properties);
    for (const QByteArray& r : records) {
        EXPECT_EQ(r.size(), recordSize);
        h += r;
    }
    return h + '\x1A';
}

const QList<Desc> fields = {{"NAME", 'C', 6, 0}, {"ID", 'I', 4, 0},  {"AUTO", '+', 4, 0},
                            {"AMT", 'O', 8, 0},  {"TS", '@', 8, 0}, {"N", 'N', 5, 1}};

TEST(Level7Test, BinaryTypesAndCodePage866)
{
    testsupport::TempHome home;
    const QByteArray rec1 = " " + QByteArray::fromHex("8fe0a8a2a5e2") + QByteArray::fromHex("7ffffffb")
                            + QByteArray::fromHex("80000001") + QByteArray::fromHex("c004000000000000")
                            + QByteArray::fromHex("c2cd08889af30000") + "  1.5";
    const QByteArray rec2 = " " + QByteArray(6, ' ') + QByteArray(4, '\0') + QByteArray::fromHex("80000002")
                            + QByteArray::fromHex("3ffbffffffffffff") + QByteArray(8, '\0') + "     ";
    dbftest::writeAll(home.file("l7.dbf"), level7File(fields, {rec1, rec2}));

    Table t = Table::open(home.path(), "l7");
    EXPECT_TRUE(t.layout().level7());
    EXPECT_EQ(t.layout().codePage(), text::CodePage::Cp866);
    EXPECT_EQ(t.field("NAME").asString(), QStringLiteral("Привет"));
    EXPECT_EQ(t.field("ID").asInt(), -5);
    EXPECT_EQ(t.field("AUTO").asInt(), 1);
    EXPECT_DOUBLE_EQ(t.field("AMT").asDouble(), 2.5);
    EXPECT_EQ(t.field("TS").asDate(), QDate(2024, 3, 1));
    EXPECT_EQ(t.field("TS").asString(), QStringLiteral("01.03.2024 12:00:00"));
    EXPECT_DOUBLE_EQ(t.field("N").asDouble(), 1.5);
    t.next();
    EXPECT_TRUE(t.field("ID").isBlank());
    EXPECT_TRUE(t.field("TS").isBlank());
    EXPECT_DOUBLE_EQ(t.field("AMT").asDouble(), -2.5);

    // Written back in the same forms, text in the table's own code page.
    t.edit();
    t.field("ID").set(42);
    t.field("NAME").set(QStringLiteral("Мир"));
    t.post();
    const QByteArray bytes = dbftest::readAll(t.path());
    const qsizetype at = t.layout().headerSize() + t.layout().recordSize();
    EXPECT_EQ(bytes.mid(at + 1, 6), QByteArray::fromHex("8ca8e0202020"));
    EXPECT_EQ(bytes.mid(at + 7, 4), QByteArray::fromHex("8000002a"));
}

// The field properties a level-7 header may carry after its descriptors are part of the header; a header that is
// longer than its descriptors for no such reason is refused rather than read shifted.
TEST(Level7Test, FieldPropertiesInTheHeaderAndAShiftedHeader)
{
    testsupport::TempHome home;
    const QList<Desc> one = {{"NAME", 'C', 6, 0}};
    // Counts 0, each array starting right after the 16-byte head, data there too, size 16; padded with zeros.
    QByteArray properties = QByteArray::fromHex("00001000000010000000100010001000") + QByteArray(16, '\0');
    dbftest::writeAll(home.file("props.dbf"), level7File(one, {" abcdef"}, properties));
    Table t = Table::open(home.path(), "props");
    EXPECT_EQ(t.field("NAME").asString(), QStringLiteral("abcdef"));

    QByteArray shifted = level7File(one, {" abcdef"});
    shifted[8] = char(shifted[8] + 1); // one byte more: the record read from its second byte
    dbftest::writeAll(home.file("shifted.dbf"), shifted);
    EXPECT_THROW(Table::open(home.path(), "shifted"), Error);
}

} // namespace
