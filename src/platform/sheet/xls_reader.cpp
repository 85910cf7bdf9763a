// Legacy .xls workbooks (Excel 5.0 to 2003, BIFF5 and BIFF8) read by the program itself: the compound document's
// workbook stream, its string table, formats and cell records. Every length and index is checked against the
// bytes there are before it is used, so an outside file is read or refused, never read past.
#include "platform/sheet/compound_file.h"
#include "platform/sheet/error.h"
#include "platform/sheet/workbook_data.h"
#include "platform/text/codepage.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace sheet {
namespace {

// Thrown inside the reader for any record that does not hold what its kind promises.
struct Damaged {};

// Record kinds the reader acts on; the switches below pass over any other kind by its length.
enum Record : uint16_t {
    kFormula = 0x0006, kEof = 0x000A, kDateMode = 0x0022, kFilePass = 0x002F, kContinue = 0x003C,
    kCodePage = 0x0042, kBoundSheet = 0x0085, kMulRk = 0x00BD, kRString = 0x00D6, kXf = 0x00E0, kSst = 0x00FC,
    kLabelSst = 0x00FD, kNumber = 0x0203, kLabel = 0x0204, kBoolErr = 0x0205, kString = 0x0207, kRk = 0x027E,
    kFormat = 0x041E, kBof = 0x0809,
};

constexpr int kBiff8Columns = 256;   // IV, the last column of these files

// A record's bytes, possibly continued in the CONTINUE records after it, read front to back. Where a string's
// characters run on into the next piece, that piece starts with the string's flags again.
class Bytes {
public:
    // Pieces are views, not copies: the stream's bytes must stay in place as long as this object
    // is in use.
    explicit Bytes(std::string_view first) { pieces_.push_back(first); }
    void add(std::string_view piece) { pieces_.push_back(piece); }

    uint8_t u8()
    {
        uint8_t v = 0;
        take(&v, 1);
        return v;
    }
    uint16_t u16()
    {
        unsigned char b[2];
        take(b, 2);
        // Built by shifts from the low byte up, so the result does not depend on the machine's
        // byte order: bytes 34 12 give 0x1234.
        return uint16_t(b[0] | b[1] << 8);
    }
    uint32_t u32()
    {
        unsigned char b[4];
        take(b, 4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    double f64()
    {
        unsigned char b[8];
        take(b, 8);
        uint64_t bits = 0;
        // The last byte in the file is the highest, so it is shifted in first; memcpy then
        // reinterprets the 64 bits as a double without breaking aliasing rules.
        for (int i = 7; i >= 0; --i)
            bits = bits << 8 | b[i];
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    // Crosses into later pieces as needed. The count is 64 bits wide because the formatting runs
    // and a 32-bit extended length are added together and could overflow 32 bits.
    void skip(uint64_t n)
    {
        while (n > 0) {
            next();
            const size_t k = size_t(std::min<uint64_t>(n, pieces_[piece_].size() - at_));
            at_ += k;
            n -= k;
        }
    }
    // `count` characters of a BIFF8 string whose flags said `wide` (UTF-16) or not (one byte each).
    QString chars(uint32_t count, bool wide)
    {
        QString s;
        // The count is taken from the file and not yet backed by bytes, so the advance reservation
        // is capped; a longer string grows as it is read.
        s.reserve(qsizetype(std::min<uint32_t>(count, 8224)));
        while (count > 0) {
            // next() is not used here, because a new piece opens with a flags byte that must be
            // consumed. Its low bit may change the width, so one string can begin with one-byte
            // characters and go on in UTF-16.
            if (at_ == pieces_[piece_].size()) {
                if (piece_ + 1 >= pieces_.size())
                    throw Damaged{};
                ++piece_;
                at_ = 0;
                wide = u8() & 1;
            }
            const std::string_view p = pieces_[piece_];
            // Whole characters that this piece can still give: with 10 wide characters wanted and
            // 12 bytes left, 6 are taken now and 4 from the next piece.
            const uint32_t fit = uint32_t(std::min<size_t>(count, (p.size() - at_) / (wide ? 2 : 1)));
            // Zero means a single byte is left where a wide character needs two. Without this test
            // the loop would not advance.
            if (fit == 0)
                throw Damaged{};
            for (uint32_t i = 0; i < fit; ++i) {
                const auto* c = reinterpret_cast<const unsigned char*>(p.data() + at_);
                s += QChar(wide ? char16_t(c[0] | c[1] << 8) : char16_t(c[0]));
                at_ += wide ? 2 : 1;
            }
            count -= fit;
        }
        return s;
    }
    // Returns a view, so the bytes must lie within one piece; a run split between two pieces is
    // treated as damage rather than joined.
    std::string_view raw(size_t n)
    {
        next();
        if (pieces_[piece_].size() - at_ < n)
            throw Damaged{};
        const std::string_view v = pieces_[piece_].substr(at_, n);
        at_ += n;
        return v;
    }

private:
    // Steps to the next piece when this one is spent; none left is damage.
    void next()
    {
        // A loop and not a single step, since a CONTINUE record may be empty.
        while (at_ == pieces_[piece_].size()) {
            if (piece_ + 1 >= pieces_.size())
                throw Damaged{};
            ++piece_;
            at_ = 0;
        }
    }
    // Joins values that straddle pieces: a four-byte number with one byte at the end of a record
    // and three in the next is read whole.
    void take(void* out, size_t n)
    {
        auto* o = static_cast<unsigned char*>(out);
        while (n > 0) {
            next();
            const size_t k = std::min(n, pieces_[piece_].size() - at_);
            std::memcpy(o, pieces_[piece_].data() + at_, k);
            o += k;
            at_ += k;
            n -= k;
        }
    }

    std::vector<std::string_view> pieces_;
    size_t piece_ = 0;
    size_t at_ = 0;
};

// Time is kept apart from the kinds with a day because number() shifts the 1904 day count for the
// latter but not for a bare time.
enum class DateKind { None, Date, Time, DateTime };

// Whether a number format shows a date, a time or both: its letters d, y (date), h, s (time) and m (either),
// outside quoted text, escaped characters and bracketed colours or locales ([h] and [mm] count as time).
DateKind dateKindOf(const QString& format)
{
    bool date = false, time = false, month = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i].toLower();
        if (c == u'"') {
            // Jumps to the closing quote, so letters in between are not taken for date codes. An
            // unclosed quote ends the scan with what was found so far.
            i = format.indexOf(u'"', i + 1);
            if (i < 0)
                break;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // The character after a backslash, underscore or asterisk is a literal, a width or a
            // filler, so "\d" does not make a date.
            ++i;
        } else if (c == u'[') {
            const qsizetype end = format.indexOf(u']', i);
            const QChar first = i + 1 < format.size() ? format[i + 1].toLower() : QChar();
            time = time || first == u'h' || first == u'm' || first == u's';
            if (end < 0)
                break;
            i = end;
        } else if (c == u'd' || c == u'y') {
            date = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        } else if (c == u'm') {
            month = true;
        }
    }
    // The letter m settles nothing until the whole format is read: "mm:ss" has s and is a time,
    // while "mm" alone is a month and so a date.
    date = date || (month && !time);
    return date && time ? DateKind::DateTime : date ? DateKind::Date : time ? DateKind::Time : DateKind::None;
}

// Meaning of the predefined format numbers, used when the file has no FORMAT record for the
// number.
DateKind builtInDateKind(uint16_t format)
{
    if (format >= 14 && format <= 17)
        return DateKind::Date;
    if ((format >= 18 && format <= 21) || (format >= 45 && format <= 47))
        return DateKind::Time;
    return format == 22 ? DateKind::DateTime : DateKind::None;
}

// Serves for one file: read() takes the workbook-wide records first and then each sheet at the
// offset noted there. Findings pass through the members, and the cells go straight into `book_`.
class XlsReader {
public:
    XlsReader(WorkbookData& book, const QString& path) : book_(book), path_(path) {}

    void read(const QByteArray& file)
    {
        // BIFF8 files call the stream "Workbook", BIFF5 files "Book".
        const std::optional<CompoundStream> stream =
            readCompoundStream(file, {QStringLiteral("Workbook"), QStringLiteral("Book")});
        if (!stream)
            throw Damaged{};
        // Kept in a member because the record views handed out later point into these bytes.
        stream_ = stream->bytes;
        // Must come before the sheets, whose cells refer to strings and formats by number.
        globals();
        for (const SheetEntry& s : sheets_)
            worksheet(s);
    }

private:
    struct SheetEntry {
        // Where the sheet's BOF record starts, counted from the start of the workbook stream.
        uint32_t offset;
        QString name;
    };

    // Has no bounds check of its own; record() makes sure of the four header bytes before calling
    // it.
    uint16_t u16At(qsizetype at) const
    {
        return uint16_t(uchar(stream_[at]) | uchar(stream_[at + 1]) << 8);
    }

    // The record at `pos_`, and `pos_` moved past it; false at the end of the stream.
    bool record(uint16_t* type, std::string_view* data)
    {
        // Fewer than four bytes left is a normal end, but a record whose stated length runs past
        // the stream is damage.
        if (pos_ + 4 > stream_.size())
            return false;
        *type = u16At(pos_);
        const uint16_t length = u16At(pos_ + 2);
        if (pos_ + 4 + length > stream_.size())
            throw Damaged{};
        *data = std::string_view(stream_.constData() + pos_ + 4, length);
        // The header's four bytes count too: a record with 14 bytes of data moves the position by
        // 18.
        pos_ += 4 + length;
        return true;
    }

    // A record with the CONTINUE records that follow it.
    Bytes continued(std::string_view first)
    {
        Bytes b(first);
        for (;;) {
            // Reading is the only way to see the next record's kind, so the position is noted
            // first and put back if the record is not a CONTINUE.
            const qsizetype here = pos_;
            uint16_t type;
            std::string_view data;
            if (!record(&type, &data))
                break;
            if (type != kContinue) {
                pos_ = here;   // read again by the caller's loop
                break;
            }
            b.add(data);
        }
        return b;
    }

    // Used for BIFF5 strings, which carry no flags. Code pages other than 1251 and 866 are read as
    // Latin-1.
    QString decode(std::string_view bytes) const
    {
        switch (codePage_) {
        case 1251: return text::decode(bytes, text::CodePage::Cp1251);
        case 866: return text::decode(bytes, text::CodePage::Cp866);
        default: return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
        }
    }

    // A string as BIFF8 writes it (length of `lengthBytes`, flags, characters, then formatting runs and
    // extended data, which are skipped) or BIFF5 (length and bytes in the workbook's code page).
    QString string(Bytes& b, int lengthBytes)
    {
        // Sheet names have a one-byte length in both versions, format strings just in BIFF5.
        const uint32_t count = lengthBytes == 1 ? b.u8() : b.u16();
        if (!biff8_)
            return decode(b.raw(count));
        const uint8_t flags = b.u8();
        // The sizes of the trailing parts stand before the characters and the parts themselves
        // after them, so both are read now and skipped at the end.
        const uint16_t runs = flags & 0x08 ? b.u16() : 0;
        const uint32_t extended = flags & 0x04 ? b.u32() : 0;
        QString s = b.chars(count, flags & 1);
        // A run takes four bytes: 2 runs and 10 extended bytes skip 18. In the string table a
        // wrong skip would garble the strings that follow.
        b.skip(uint64_t(runs) * 4 + extended);
        return s;
    }

    void globals()
    {
        uint16_t type;
        std::string_view data;
        if (!record(&type, &data) || type != kBof || data.size() < 4)
            throw Damaged{};
        // Other version numbers are all read by the BIFF5 rules.
        biff8_ = u16(data, 0) == 0x0600;
        while (record(&type, &data)) {
            switch (type) {
            case kEof: return;
            case kFilePass:
                // An Error and not Damaged, so readXls() lets it through and the user learns about
                // the password instead of reading that the file is corrupt.
                throw Error(QStringLiteral("Файл %1 защищен паролем: сохраните книгу без пароля и повторите")
                                .arg(QDir::toNativeSeparators(path_)));
            case kCodePage: codePage_ = u16(data, 0); break;
            case kDateMode: date1904_ = u16(data, 0) == 1; break;
            // XF records have no number of their own; cells refer to them by position, so each one
            // must be added, in file order.
            case kXf: xfFormats_.push_back(u16(data, 2)); break;
            case kFormat: {
                Bytes b(data);
                const uint16_t index = b.u16();
                // Just the kind of date is kept, since the format's text is not carried over to
                // the cells.
                formats_.insert(index, dateKindOf(string(b, biff8_ ? 2 : 1)));
                break;
            }
            case kBoundSheet: {
                Bytes b(data);
                const uint32_t offset = b.u32();
                b.u8();
                const uint8_t kind = b.u8();
                const QString name = string(b, 1);
                if (kind == 0)   // worksheets; charts and macro sheets hold no cells to read
                    sheets_.push_back({offset, name});
                break;
            }
            case kSst: {
                // The table often exceeds one record, and a string may be cut at the boundary, so
                // the CONTINUE records are gathered before parsing.
                Bytes b = continued(data);
                b.u32();
                // The number of distinct strings, after the total number of uses, which is passed
                // over. Nothing is allocated from it: if it is too large, reading runs out of
                // bytes and ends as damage.
                const uint32_t unique = b.u32();
                for (uint32_t i = 0; i < unique; ++i)
                    strings_ << string(b, 2);
                break;
            }
            default: break;
            }
        }
    }

    // For a fixed place in a record's data, with its own length check; u16At() reads the stream
    // itself.
    static uint16_t u16(std::string_view d, size_t at)
    {
        if (d.size() < at + 2)
            throw Damaged{};
        return uint16_t(uchar(d[at]) | uchar(d[at + 1]) << 8);
    }

    DateKind dateKindOfXf(uint16_t xf) const
    {
        // An unknown format number in a cell does not refuse the file; the value is read as a
        // plain number.
        if (xf >= xfFormats_.size())
            return DateKind::None;
        const uint16_t format = xfFormats_[xf];
        // A format defined in the file goes before the predefined meaning of the same number.
        return formats_.contains(format) ? formats_.value(format) : builtInDateKind(format);
    }

    // The file's own pattern gives way to one of three standard ones. Interning the same style
    // again returns the same number, so calling this for each date cell does not swell the table.
    uint32_t dateStyle(DateKind kind)
    {
        Style s;
        s.numberFormat = kind == DateKind::Date   ? QStringLiteral("dd.mm.yyyy")
                         : kind == DateKind::Time ? QStringLiteral("hh:mm:ss")
                                                  : QStringLiteral("dd.mm.yyyy hh:mm:ss");
        return book_.intern(s);
    }

    void number(Sheet& sheet, uint16_t row, uint16_t column, uint16_t xf, double value)
    {
        if (!std::isfinite(value))
            return;
        // The kind is needed before the value is stored: 35064 in a 1904 file becomes 36526, which
        // is 01.01.2000, while the bare time 0.5 stays noon.
        const DateKind kind = dateKindOfXf(xf);
        // Day numbers counted from 1904 become those of 1900 the workbook model keeps.
        if (date1904_ && kind != DateKind::None && kind != DateKind::Time)
            value += 1462;
        put(sheet, row, column, value);
        // The style is set after put(), which refuses a bad column and creates the cell. Rows and
        // columns count from 0 in the file and from 1 in the model.
        if (kind != DateKind::None)
            sheet.cellForWrite(row + 1, column + 1).style = dateStyle(kind);
    }

    void put(Sheet& sheet, uint16_t row, uint16_t column, const Value& value)
    {
        // The file can state columns up to 65535, but the last valid one is 255, which becomes
        // column 256 in the model.
        if (column >= kBiff8Columns)
            throw Damaged{};
        if (!value.isEmpty())
            sheet.set(row + 1, column + 1, value);
    }

    // Unpacks a number squeezed into 32 bits. Bit 1 marks an integer in the upper 30 bits, and bit
    // 0 a value to be divided by 100: 49383 is 12345 * 4 + 3 and gives 123.45.
    static double rk(uint32_t v)
    {
        double d;
        if (v & 2) {
            // Made signed before the shift so that negative integers keep their sign: 0xFFFFFFEE
            // gives -5.
            d = double(int32_t(v) >> 2);
        } else {
            // The 30 bits are the top of a double whose remaining bits are zero; the two flag bits
            // are masked out first. 0x3FF00000 gives 1.0.
            const uint64_t bits = uint64_t(v & 0xFFFFFFFCu) << 32;
            std::memcpy(&d, &bits, 8);
        }
        return v & 1 ? d / 100 : d;
    }

    void worksheet(const SheetEntry& entry)
    {
        Sheet& sheet = book_.makeSheet(entry.name);
        // Goes to the sheet's own offset, so it does not matter where the previous sheet's reading
        // stopped. An offset past the end yields no record and is refused below.
        pos_ = entry.offset;
        uint16_t type;
        std::string_view data;
        if (!record(&type, &data) || type != kBof)
            throw Damaged{};
        struct {
            bool waiting = false;
            uint16_t row = 0, column = 0;
        } formulaText;   // a formula whose text result comes in the STRING record after it
        while (record(&type, &data) && type != kEof) {
            Bytes b(data);
            // Stands before the flag is cleared, because the text record has no address and needs
            // the row and column its formula left.
            if (type == kString && formulaText.waiting)
                put(sheet, formulaText.row, formulaText.column, string(b, 2));
            formulaText.waiting = false;
            switch (type) {
            case kNumber: {
                // Initializers in one declaration run left to right, which keeps the fields in
                // file order. As arguments of a single call they could be read in any order.
                const uint16_t row = b.u16(), column = b.u16(), xf = b.u16();
                number(sheet, row, column, xf, b.f64());
                break;
            }
            case kRk: {
                const uint16_t row = b.u16(), column = b.u16(), xf = b.u16();
                number(sheet, row, column, xf, rk(b.u32()));
                break;
            }
            case kMulRk: {
                // Keeps the unsigned subtraction below from wrapping round to a huge count.
                if (data.size() < 6)
                    throw Damaged{};
                const uint16_t row = b.u16(), first = b.u16();
                // Six bytes are fixed: the row, the first column and, at the end, the last column.
                // Each cell between takes six more, so a record of 24 bytes holds three cells.
                for (size_t k = 0; k < (data.size() - 6) / 6; ++k) {
                    const uint16_t xf = b.u16();
                    number(sheet, row, uint16_t(first + k), xf, rk(b.u32()));
                }
                break;
            }
            case kLabelSst: {
                const uint16_t row = b.u16(), column = b.u16();
                // The cell's format number is passed over, as it matters only for telling dates
                // from numbers.
                b.u16();
                const uint32_t index = b.u32();
                if (index >= uint32_t(strings_.size()))
                    throw Damaged{};
                put(sheet, row, column, strings_[index]);
                break;
            }
            case kLabel:
            case kRString: {
                const uint16_t row = b.u16(), column = b.u16();
                b.u16();
                put(sheet, row, column, string(b, 2));
                break;
            }
            case kBoolErr: {
                const uint16_t row = b.u16(), column = b.u16();
                b.u16();
                const uint8_t value = b.u8();
                // The second byte tells a boolean (0) from an error code; an error cell is left
                // empty.
                if (b.u8() == 0)
                    put(sheet, row, column, Value::boolean(value != 0));
                break;
            }
            case kFormula: {
                const uint16_t row = b.u16(), column = b.u16(), xf = b.u16();
                // The formula itself is not read, just its last result. These eight bytes are
                // either a double or, when the last two are FF, a tagged value; a finite double
                // cannot end that way.
                const std::string_view result = b.raw(8);
                if (uchar(result[6]) != 0xFF || uchar(result[7]) != 0xFF) {
                    Bytes r(result);
                    number(sheet, row, column, xf, r.f64());
                } else if (result[0] == 0) {
                    formulaText = {true, row, column};
                } else if (result[0] == 1) {
                    put(sheet, row, column, Value::boolean(result[2] != 0));
                }
                break;
            }
            default: break;
            }
        }
    }

    WorkbookData& book_;
    // A reference, so the caller's path must outlive the reader.
    const QString& path_;
    QByteArray stream_;
    qsizetype pos_ = 0;
    bool biff8_ = true;
    // Not passed on to the book, because number() already turns the days into the 1900 count.
    bool date1904_ = false;
    // This starting value has no case in decode(), so text is read as Latin-1 unless a CODEPAGE
    // record says otherwise.
    int codePage_ = 1252;
    std::vector<uint16_t> xfFormats_;
    QHash<uint16_t, DateKind> formats_;
    QStringList strings_;
    std::vector<SheetEntry> sheets_;
};

} // namespace

void readXls(WorkbookData& book, const QString& path)
{
    // Nothing of the old package is kept: the values go into the package of a new workbook, ready
    // to be saved as .xlsx.
    book.parts = skeletonPackage();
    // Takes number 0, the style of cells without a date; date styles are numbered after it.
    book.intern(Style());
    book.fileStyleCount = 1;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Не удается открыть файл %1").arg(QDir::toNativeSeparators(path)));
    try {
        XlsReader(book, path).read(f.readAll());
    } catch (const Damaged&) {
        throw Error(damaged(path));
    }
    // Possible in a well-formed file too, when it holds nothing but charts or macro sheets, which
    // globals() leaves out.
    if (book.sheets.empty())
        throw Error(QStringLiteral("Файл %1 не содержит листов").arg(QDir::toNativeSeparators(path)));
}

} // namespace sheet
