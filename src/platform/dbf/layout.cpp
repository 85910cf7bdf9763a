// Reads and checks a table header before anything trusts it; builds the header of a new table.
#include "platform/dbf/layout.h"
#include "platform/text/clock.h"

#include "platform/dbf/error.h"
#include "platform/dbf/values.h"
#include "platform/text/codepage.h"

#include <QDate>
#include <QSet>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace dbf {

// Converts between the raw header bytes of a table and a checked description of its records.
// Layout::read() fetches the header and the file size from a descriptor and passes them to
// Layout::parse(), which throws at the first contradiction, so a returned Layout has field offsets
// that add up to the record length. Layout::build() goes the other way for a new table; both
// directions judge a field through checkField(), with a narrower list of types when creating.
// numberFits() answers by trying the actual formatting, so it agrees with the formatter by
// construction.
bool numberFits(const FieldInfo& f, double value)
{
    return detail::formatNumber(value, f.width, f.decimals).has_value();
}

namespace {

struct Version {
    uint8_t byte;
    bool level7;
};
// parse() refuses a version byte missing from this table. The flag selects the descriptor geometry
// there, so a wrong flag would make every field be read from the wrong place.
constexpr Version knownVersions[] = {{0x03, false}, {0x83, false}, {0x8B, false}, {0x04, true}, {0x8C, true}};

// Widths a type allows: fixed ones have min == max.
struct TypeRule {
    char type;
    int minWidth;
    int maxWidth;
    bool decimals;
};
// The range for 'M' covers both forms of a memo reference: 4 raw bytes holding a binary block
// number, or wider text holding its digits (Memo::blockOf).
constexpr TypeRule typeRules[] = {
    {'C', 1, 254, false}, {'N', 1, 20, true}, {'F', 1, 20, true}, {'D', 8, 8, false}, {'L', 1, 1, false},
    {'M', 4, 10, false},  {'I', 4, 4, false}, {'+', 4, 4, false}, {'O', 8, 8, false}, {'@', 8, 8, false},
};
// Types a new table may be created with (dBase IV has no binary types).
constexpr std::string_view creatableTypes = "CNFDLM";

// The match is case-sensitive, so callers upper-case the type first. The result points into the
// static table and is null for an unknown type.
const TypeRule* ruleFor(char type)
{
    for (const TypeRule& r : typeRules)
        if (r.type == type)
            return &r;
    return nullptr;
}

uint16_t le16(const char* p)
{
    // Going through unsigned char keeps bytes from 0x80 up from being sign-extended. The low byte
    // comes first: 0x41 0x01 gives 0x0141, that is 321.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return uint16_t(u[0] | u[1] << 8);
}

// Language-driver bytes that mean code page 866; every other byte reads as 1251.
bool isCp866(uint8_t ldid) { return ldid == 0x26 || ldid == 0x65; }

void checkField(const FieldInfo& f, const QString& file, bool creating)
{
    const TypeRule* rule = ruleFor(f.type);
    if (!rule || (creating && creatableTypes.find(f.type) == std::string_view::npos))
        throw Error(QStringLiteral("Неизвестный тип поля '%1'").arg(text::printable(QString(QChar(f.type)))), file, 0,
                    f.name);
    if (f.width < rule->minWidth || f.width > rule->maxWidth)
        throw Error(QStringLiteral("Недопустимая длина поля %1").arg(f.width), file, 0, f.name);
    // The decimals must be fewer than the width: an N field of width 5 may have 4 decimals but not
    // 5. Types without decimals must state 0.
    if (f.decimals < 0 || (f.decimals > 0 && (!rule->decimals || f.decimals >= f.width)))
        throw Error(QStringLiteral("Недопустимое число знаков после запятой %1").arg(f.decimals), file, 0, f.name);
}

bool allZero(std::string_view bytes)
{
    // An empty view counts as all zero, which is how a header ending right at its 0x0D mark is
    // accepted.
    return bytes.find_first_not_of('\0') == std::string_view::npos;
}

// What may lie between the end of the field descriptors (0x0D) and the first record: nothing; the zeros some writers
// pad the header with (two-byte terminators, an empty database-container backlink); in a level-7 table, its field
// properties (their size in bytes 14-15 of their head), zero-padded. Anything else means the header length and
// the descriptors disagree, and every field of every record would be read shifted.
bool fitsHeaderLength(std::string_view gap, bool level7)
{
    if (allZero(gap))
        return true;
    // The size test also protects the read of bytes 14-15 below.
    if (!level7 || gap.size() < 16)
        return false;
    // The stated size includes the 16-byte head, so less than 16 is refused. With a gap of 48
    // bytes and a stated size of 40, the last 8 bytes must be zero.
    const size_t size = le16(gap.data() + 14);
    return size >= 16 && size <= gap.size() && allZero(gap.substr(size));
}

} // namespace

QString notADeletionMarkText(char first)
{
    // The cast through uchar keeps a byte such as 0xFF two digits long; a negative char would be
    // widened to eight.
    return QStringLiteral("Запись начинается не с отметки удаления (пробел или '*'), а с байта 0x%1: заголовок "
                          "таблицы не сходится с ее записями")
        .arg(uint(uchar(first)), 2, 16, QLatin1Char('0'));
}

int Layout::headerLength(std::string_view first32, const QString& file)
{
    if (first32.size() < 32)
        throw Error(QStringLiteral("Файл короче заголовка таблицы"), file);
    return le16(first32.data() + 8);
}

Layout Layout::read(int fd, const QString& file, qint64* fileSize)
{
    // The header is read before the size is taken: other copies write a record before raising the count,
    // so a count read first never exceeds the size read after.
    char first[32];
    const ssize_t got = ::pread(fd, first, sizeof first, 0);
    // A failed read (-1) becomes an empty view and is reported as a file shorter than its header.
    const int headerSize = headerLength(std::string_view(first, size_t(std::max<ssize_t>(got, 0))), file);
    // At least 32 bytes are requested even if the announced length is smaller, because parse()
    // needs the fixed part of the header before it can judge that length.
    QByteArray header(std::max(headerSize, 32), '\0');
    const ssize_t n = ::pread(fd, header.data(), size_t(header.size()), 0);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw Error(QStringLiteral("Не удалось прочитать таблицу"), file);
    // Stored before parsing, so the caller has the size even when parse() throws.
    if (fileSize)
        *fileSize = qint64(st.st_size);
    return parse(std::string_view(header.constData(), size_t(std::max<ssize_t>(n, 0))), file, qint64(st.st_size));
}

Layout Layout::parse(std::string_view bytes, const QString& file, qint64 fileSize)
{
    if (bytes.size() < 32)
        throw Error(QStringLiteral("Файл короче заголовка таблицы"), file);
    const char* h = bytes.data();
    Layout l;
    l.version_ = uint8_t(h[0]);
    const Version* v = nullptr;
    for (const Version& k : knownVersions)
        if (k.byte == l.version_)
            v = &k;
    if (!v)
        throw Error(QStringLiteral("Неизвестная версия таблицы 0x%1").arg(l.version_, 2, 16, QLatin1Char('0')), file);
    l.level7_ = v->level7;
    l.recordCount_ = detail::getLE32(h + countOffset);
    l.headerSize_ = le16(h + 8);
    l.recordSize_ = le16(h + 10);
    l.mdxFlag_ = h[mdxFlagOffset] != 0;
    l.codePage_ = isCp866(uint8_t(h[codePageOffset])) ? text::CodePage::Cp866 : text::CodePage::Cp1251;
    // The loop below checks its positions against headerSize_ alone, so the announced header has
    // to be fully present in `bytes` first.
    if (size_t(l.headerSize_) > bytes.size())
        throw Error(QStringLiteral("Файл короче заголовка таблицы"), file);

    // Start, stride and inner offsets of the field descriptors for the two header forms. In the
    // shorter form three fields lie at 32, 64 and 96, with the end mark at 128 and a header of at
    // least 129 bytes.
    const int first = l.level7_ ? 68 : 32;
    const int descSize = l.level7_ ? 48 : 32;
    const int nameLen = l.level7_ ? 32 : 11;
    const int typeAt = l.level7_ ? 32 : 11;
    const int widthAt = l.level7_ ? 33 : 16;
    // Field offsets start at 1 because byte 0 of a record is its deletion mark.
    int pos = first, offset = 1;
    while (true) {
        // The order of these tests matters: the position is bounded before it is read, and the end
        // mark is looked for before a whole descriptor is required, since a mark in the last
        // header byte has no room for one after it.
        if (pos >= l.headerSize_)
            throw Error(QStringLiteral("Нет конца описания полей в заголовке"), file);
        if (h[pos] == 0x0D)
            break;
        if (pos + descSize > l.headerSize_)
            throw Error(QStringLiteral("Описание поля выходит за заголовок"), file);
        const char* d = h + pos;
        FieldInfo f;
        // A name may fill its whole slot without a terminating zero, hence the bounded strnlen.
        f.name = text::decode(std::string_view(d, strnlen(d, size_t(nameLen))), l.codePage_).trimmed().toUpper();
        f.type = char(std::toupper(uchar(d[typeAt])));
        f.width = uchar(d[widthAt]);
        f.decimals = uchar(d[widthAt + 1]);
        f.offset = offset;
        if (f.name.isEmpty())
            throw Error(QStringLiteral("Поле без имени в заголовке"), file);
        checkField(f, file, false);
        // Fields lie back to back: widths 10 and 8 give offsets 1 and 11 and leave 19, which must
        // equal the record length checked after the loop.
        offset += f.width;
        if (f.type == 'M')
            l.hasMemo_ = true;
        l.fields_.push_back(f);
        pos += descSize;
    }
    if (l.fields_.empty())
        throw Error(QStringLiteral("В заголовке нет полей"), file);
    if (!fitsHeaderLength(std::string_view(h + pos + 1, size_t(l.headerSize_ - pos - 1)), l.level7_))
        throw Error(QStringLiteral("Длина заголовка (%1) не совпадает с описанием полей (%2 байт с концом описания)")
                        .arg(l.headerSize_)
                        .arg(pos + 1),
                    file);
    if (offset != l.recordSize_)
        throw Error(QStringLiteral("Длина записи в заголовке (%1) не совпадает с полями (%2)")
                        .arg(l.recordSize_).arg(offset), file);
    // The product is computed in 64 bits, as a 32-bit count times the record length can overflow.
    // Extra bytes after the counted records are accepted, and a negative fileSize skips the test.
    if (fileSize >= 0 && qint64(l.headerSize_) + qint64(l.recordCount_) * l.recordSize_ > fileSize)
        throw Error(QStringLiteral("Число записей в заголовке (%1) больше, чем записей в файле").arg(l.recordCount_),
                    file);
    return l;
}

QByteArray Layout::build(const FieldList& fields, const QString& file)
{
    if (fields.isEmpty())
        throw Error(QStringLiteral("В таблице нет полей"), file);
    // Fixed part, one 32-byte descriptor per field, and the end mark: two fields make 97 bytes.
    // The zero fill leaves the record count at 0.
    const int headerSize = 32 + 32 * int(fields.size()) + 1;
    QByteArray h(headerSize, '\0');
    int recordSize = 1;
    bool memo = false;
    QSet<QString> names;
    for (int i = 0; i < fields.size(); ++i) {
        FieldInfo f{fields[i].name.toUpper(), char(std::toupper(uchar(fields[i].type))), fields[i].width,
                    fields[i].decimals, recordSize};
        // Ten characters at most leave a zero byte in the 11-byte name slot. Characters Latin-1
        // cannot hold do not survive the round trip and are refused; upper-casing beforehand makes
        // "Name" and "NAME" duplicates.
        const QByteArray name = f.name.toLatin1();
        if (f.name.isEmpty() || name.size() > 10 || f.name != QString::fromLatin1(name) || names.contains(f.name))
            throw Error(QStringLiteral("Недопустимое имя поля"), file, 0, f.name);
        checkField(f, file, true);
        names.insert(f.name);
        memo |= f.type == 'M';
        char* d = h.data() + 32 + 32 * i;
        std::memcpy(d, name.constData(), size_t(name.size()));
        d[11] = f.type;
        d[16] = char(f.width);
        d[17] = char(f.decimals);
        recordSize += f.width;
    }
    // The record length is stored in two bytes, so a longer one could not be represented.
    if (recordSize > 65535)
        throw Error(QStringLiteral("Запись длиннее 65535 байт"), file);
    const QDate today = text::today();
    h[0] = char(memo ? 0x8B : 0x03);
    // The year is stored as a count from 1900: 2024 becomes 124.
    h[1] = char(today.year() - 1900);
    h[2] = char(today.month());
    h[3] = char(today.day());
    h[8] = char(headerSize & 0xFF);
    h[9] = char(headerSize >> 8);
    h[10] = char(recordSize & 0xFF);
    h[11] = char(recordSize >> 8);
    h[codePageOffset] = char(0xC9);   // Windows 1251
    // The mark takes the last header byte, so parse() finds no gap after it.
    h[headerSize - 1] = 0x0D;
    return h;
}

int Layout::indexOf(QStringView name) const
{
    // Names are stored upper-case and usually asked for that way: try the cheap exact match first.
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == name)
            return int(i);
    // Reached when no stored name matches exactly. In either pass the first matching field wins.
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

FieldList Layout::defs() const
{
    FieldList r;
    for (const FieldInfo& f : fields_)
        r.append(f.def());
    return r;
}

} // namespace dbf
