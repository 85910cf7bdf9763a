// Lines, code pages, dates and amounts of statement files.
#include "statements/statement_text.h"

#include "platform/text/dates.h"
#include "platform/text/kopecks.h"
#include "platform/text/numbers.h"
#include "statements/statement.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace statements {

namespace {

// Beyond this an amount no longer keeps its kopecks in 15 significant digits.
constexpr double kLargestAmount = 1e13;

// What a scan of the bytes as UTF-8 found: its characters of more than one byte, and the bytes that belong to no
// character (a lead byte without its continuation bytes, a continuation byte without its lead, a byte no UTF-8
// text holds), with the first of them.
struct Utf8Scan {
    qsizetype multiByte = 0, bad = 0, firstBad = -1;

    // Bytes that are UTF-8 but for a few places (a byte put inside a character, a byte lost): a damaged UTF-8 text,
    // told by its characters of several bytes outnumbering its bad bytes. A text in a single-byte code page puts
    // its Russian letters into such characters only now and then and leaves most of them bad.
    bool damaged() const { return bad > 0 && multiByte >= 4 * bad; }
};

Utf8Scan scanUtf8(const QByteArray& b)
{
    Utf8Scan scan;
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData());
    const qsizetype n = b.size();
    // A text in a single-byte code page shows itself within its first few dozen bad bytes: the rest need no scan.
    constexpr qsizetype kTelling = 64;
    const auto badByte = [&](qsizetype at) {
        if (scan.firstBad < 0)
            scan.firstBad = at;
        return ++scan.bad >= kTelling && !scan.damaged();
    };
    for (qsizetype i = 0; i < n;) {
        // Runs of ASCII are passed eight bytes at a time.
        if (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = p[i];
        int extra = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
        } else {
            if (badByte(i++))
                return scan;
            continue;
        }
        int k = 1;
        while (k <= extra && i + k < n && (p[i + k] & 0xC0) == 0x80)
            ++k;
        if (k <= extra) {
            // The lead byte stands without its character's continuation; what follows is read on its own.
            if (badByte(i++))
                return scan;
            continue;
        }
        ++scan.multiByte;
        i += extra + 1;
    }
    return scan;
}

// 1-based number of the first line holding a byte above ASCII, its lines ended as the readers end them.
int firstNonAsciiLine(const QByteArray& bytes)
{
    int line = 0;
    for (const std::string_view v : lineViews(bytes)) {
        ++line;
        if (std::any_of(v.begin(), v.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            return line;
    }
    return 0;
}

// Whether a byte may be the high byte of a UTF-16 character of Latin (0x00) or Cyrillic (0x04) letters.
bool utf16High(char c)
{
    return c == 0 || c == 4;
}

// Bytes [from, to) of a text read as UTF-16 whose pairs of bytes may stand shifted by one from some byte on (a byte
// put in or lost there). `unshifted` counts the high bytes of Latin or Cyrillic letters that the better order of
// bytes finds in its pairs, `highs` those of the best reading with a shift or without one, `shiftAt` the byte where
// its shift begins (-1: none), and `little` whether the pairs before it are little-endian.
struct Utf16Reading {
    qsizetype unshifted = 0, highs = 0, shiftAt = -1;
    bool little = true;
};

Utf16Reading readUtf16(const QByteArray& bytes, qsizetype from, qsizetype to)
{
    qsizetype odd = 0, even = 0; // high bytes at odd and at even offsets from `from`
    for (qsizetype i = from; i < to; ++i)
        ((i - from) % 2 ? odd : even) += utf16High(bytes[i]);
    Utf16Reading r{std::max(odd, even), std::max(odd, even), -1, odd >= even};
    // A shift at byte s reads the pairs before s in one order and those after it in the other.
    qsizetype oddBefore = 0, evenBefore = 0;
    for (qsizetype s = from; s < to; ++s) {
        const qsizetype little = oddBefore + even - evenBefore, big = evenBefore + odd - oddBefore;
        if (std::max(little, big) > r.highs)
            r = {r.unshifted, std::max(little, big), s, little >= big};
        ((s - from) % 2 ? oddBefore : evenBefore) += utf16High(bytes[s]);
    }
    return r;
}

bool utf16Mark(const QByteArray& bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// A byte order mark, or a start in which the high byte of nearly every pair is that of Latin (0x00) or Cyrillic
// (0x04) letters: a text saved as UTF-16, whose Russian letters are bytes below 0x80 that no other test sees. Pairs
// shifted from some byte on by a byte put in or lost are read as such.
bool looksUtf16(const QByteArray& bytes)
{
    if (utf16Mark(bytes))
        return true;
    const qsizetype n = std::min<qsizetype>(bytes.size(), 1024) / 2;
    if (std::none_of(bytes.begin(), bytes.begin() + 2 * n, [](char c) { return c == 0; }))
        return false;
    return readUtf16(bytes, 0, 2 * n).highs * 4 >= n * 3;
}

// Control bytes that no text holds (tab, line ends, form feed and the DOS end-of-file mark aside) in more than one
// byte of a hundred at the file's start: random or binary data rather than a statement.
bool looksBinary(const QByteArray& bytes)
{
    const qsizetype n = std::min<qsizetype>(bytes.size(), 65536);
    qsizetype control = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        control += (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A) || c == 0x7F;
    }
    return control * 100 > n;
}

// The encoding a reader of the code page reads.
Encoding encodingOf(text::CodePage cp)
{
    return cp == text::CodePage::Cp866 ? Encoding::Cp866 : Encoding::Cp1251;
}

QString encodingName(Encoding e)
{
    switch (e) {
    case Encoding::Utf8: return QStringLiteral("UTF-8");
    case Encoding::Utf16: return QStringLiteral("UTF-16");
    case Encoding::Cp866: return QStringLiteral("DOS (866)");
    default: return QStringLiteral("Windows (1251)");
    }
}

// How a line of the file ends: CR LF stands for a run of CRs and the LF after them.
enum class LineEnd { None, CrLf, Lf, Cr };

// A line of the file by its place in the bytes, every line end counted.
struct FileLine {
    qsizetype from = 0, size = 0;
    LineEnd end = LineEnd::None;
};

std::vector<FileLine> fileLines(const QByteArray& bytes)
{
    std::vector<FileLine> lines;
    // Statement lines hold a few dozen bytes: room for most files at once, without growing it line by line.
    lines.reserve(size_t(bytes.size() / 16 + 1));
    const char* const begin = bytes.constData();
    const char* const end = begin + bytes.size();
    const char* p = begin;
    // The next LF and the next CR at or after p, each looked for again only once p has passed it.
    const auto find = [end](const char* from, char c) {
        const void* at = std::memchr(from, c, size_t(end - from));
        return at ? static_cast<const char*>(at) : end;
    };
    const char* lf = find(p, '\n');
    const char* cr = find(p, '\r');
    while (p < end) {
        if (lf < p)
            lf = find(p, '\n');
        if (cr < p)
            cr = find(p, '\r');
        const char* stop = std::min(lf, cr);
        const char* next = end;
        LineEnd kind = LineEnd::None;
        if (stop < end) {
            next = stop + 1;
            kind = stop == lf ? LineEnd::Lf : LineEnd::Cr;
            if (kind == LineEnd::Cr) {
                // A run of CRs before an LF ends the line together with it; a CR followed by anything else, the
                // end of the file included, ends its line alone.
                const char* q = stop;
                while (q < end && *q == '\r')
                    ++q;
                if (q < end && *q == '\n') {
                    next = q + 1;
                    kind = LineEnd::CrLf;
                }
            }
        }
        lines.push_back({p - begin, stop - p, kind});
        p = next;
    }
    return lines;
}

// The line end most lines of the file end with; on a tie CR LF, then LF.
LineEnd ownLineEnd(const std::vector<FileLine>& lines)
{
    qsizetype crLf = 0, lf = 0, cr = 0;
    for (const FileLine& l : lines) {
        crLf += l.end == LineEnd::CrLf;
        lf += l.end == LineEnd::Lf;
        cr += l.end == LineEnd::Cr;
    }
    if (crLf >= lf && crLf >= cr)
        return LineEnd::CrLf;
    return lf >= cr ? LineEnd::Lf : LineEnd::Cr;
}

// The 1-based line of a UTF-16 text where byte `at` stands, its line ends counted as lineViews counts them.
int utf16LineOf(const QByteArray& bytes, qsizetype at, bool little)
{
    QString text;
    for (qsizetype i = utf16Mark(bytes) ? 2 : 0; i + 1 < at; i += 2) {
        const auto lo = static_cast<unsigned char>(bytes[little ? i : i + 1]);
        const auto hi = static_cast<unsigned char>(bytes[little ? i + 1 : i]);
        text += QChar(char16_t(hi << 8 | lo));
    }
    const std::vector<FileLine> lines = fileLines(text.toUtf8());
    return 1 + int(std::count_if(lines.begin(), lines.end(), [](const FileLine& l) { return l.end != LineEnd::None; }));
}

// Where a UTF-16 text is damaged, as the line of its first byte that stands out of its place: where its pairs of
// bytes begin to stand shifted by one, or its last byte when it has an odd number of bytes and no shift shows; 0
// when it is whole. A whole text has almost no high bytes of letters in the other place of its pairs, so a shift
// that finds a few more is real.
int utf16DamagedLine(const QByteArray& bytes)
{
    const qsizetype from = utf16Mark(bytes) ? 2 : 0;
    const Utf16Reading r = readUtf16(bytes, from, bytes.size());
    if (r.shiftAt >= 0 && r.highs >= r.unshifted + 4)
        return utf16LineOf(bytes, r.shiftAt, r.little);
    return (bytes.size() - from) % 2 ? utf16LineOf(bytes, bytes.size() - 1, r.little) : 0;
}

// The 1-based line where byte `at` of the file stands, every line end counted.
int lineOfByte(const QByteArray& bytes, qsizetype at)
{
    const std::vector<FileLine> lines = fileLines(bytes);
    const auto after = std::upper_bound(lines.begin(), lines.end(), at,
                                        [](qsizetype offset, const FileLine& l) { return offset < l.from; });
    return std::max(1, int(after - lines.begin()));
}

std::string_view view(const char* data, qsizetype from, qsizetype size, int cut)
{
    return std::string_view(data + from, cut > 0 && size > cut ? size_t(cut) : size_t(size));
}

bool blankByte(char c) { return c == ' ' || c == '\t'; }

// A letter of a key as 1251 bytes: Latin, Cyrillic (Ё and ё too), and after the first a digit or "_".
bool keyLetter(char ch, bool first)
{
    const auto c = static_cast<unsigned char>(ch);
    const bool latin = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool cyrillic = c >= 0xC0 || c == 0xA8 || c == 0xB8;
    return latin || cyrillic || (!first && ((c >= '0' && c <= '9') || c == '_'));
}

} // namespace

std::vector<std::string_view> lineViews(const QByteArray& bytes, int cut)
{
    std::vector<std::string_view> lines;
    const std::vector<FileLine> file = fileLines(bytes);
    lines.reserve(file.size());
    for (const FileLine& l : file)
        lines.push_back(view(bytes.constData(), l.from, l.size, cut));
    return lines;
}

QList<QByteArray> splitLines(const QByteArray& bytes, int cut)
{
    QList<QByteArray> lines;
    for (const std::string_view v : lineViews(bytes, cut))
        lines.append(QByteArray(v.data(), qsizetype(v.size())));
    return lines;
}

namespace {

// The keys the 1C exchange text defines, file header, account sections and documents, as 1251 bytes without "=".
const std::vector<std::string>& formatKeys()
{
    static const std::vector<std::string> keys = [] {
        const char16_t* const names[] = {
            u"ВерсияФормата", u"Кодировка", u"Отправитель", u"Получатель", u"ДатаСоздания", u"ВремяСоздания",
            u"ДатаНачала", u"ДатаКонца", u"РасчСчет", u"Документ", u"НачальныйОстаток", u"ВсегоПоступило",
            u"ВсегоСписано", u"КонечныйОстаток", u"Номер", u"Дата", u"Сумма", u"КвитанцияДата", u"КвитанцияВремя",
            u"КвитанцияСодержание", u"ПлательщикСчет", u"ДатаСписано", u"Плательщик", u"ПлательщикИНН",
            u"Плательщик1", u"Плательщик2", u"Плательщик3", u"Плательщик4", u"ПлательщикРасчСчет",
            u"ПлательщикБанк1", u"ПлательщикБанк2", u"ПлательщикБИК", u"ПлательщикКорсчет", u"ПолучательСчет",
            u"ДатаПоступило", u"ПолучательИНН", u"Получатель1", u"Получатель2", u"Получатель3", u"Получатель4",
            u"ПолучательРасчСчет", u"ПолучательБанк1", u"ПолучательБанк2", u"ПолучательБИК", u"ПолучательКорсчет",
            u"ВидПлатежа", u"ВидОплаты", u"Код", u"СтатусСоставителя", u"ПлательщикКПП", u"ПолучательКПП",
            u"ПоказательКБК", u"ОКАТО", u"ПоказательОснования", u"ПоказательПериода", u"ПоказательНомера",
            u"ПоказательДаты", u"ПоказательТипа", u"Очередность", u"СрокАкцепта", u"ВидАккредитива", u"СрокПлатежа",
            u"УсловиеОплаты1", u"УсловиеОплаты2", u"УсловиеОплаты3", u"ПлатежПоПредст", u"ДополнУсловия",
            u"НомерСчетаПоставщика", u"ДатаОтсылкиДок", u"НазначениеПлатежа", u"НазначениеПлатежа1",
            u"НазначениеПлатежа2", u"НазначениеПлатежа3", u"НазначениеПлатежа4", u"НазначениеПлатежа5",
            u"НазначениеПлатежа6", u"КодНазПлатежа"
        };
        std::vector<std::string> v;
        for (const char16_t* n : names)
            v.push_back(text::encode(QStringView(n)).toStdString());
        std::sort(v.begin(), v.end());
        return v;
    }();
    return keys;
}

// The word of key letters a line opens with (blanks before it aside) when an "=" follows it, else empty.
std::string_view keyWord(std::string_view line)
{
    while (!line.empty() && blankByte(line.front()))
        line.remove_prefix(1);
    size_t n = 0;
    while (n < line.size() && keyLetter(line[n], n == 0))
        ++n;
    return n > 0 && n < line.size() && line[n] == '=' ? line.substr(0, n) : std::string_view();
}

// The section word a line opens with, else empty.
std::string_view sectionWord(std::string_view line)
{
    static const QByteArray words[] = {text::encode(u"СекцияДокумент"), text::encode(u"КонецДокумента"),
                                       text::encode(u"СекцияРасчСчет"), text::encode(u"КонецРасчСчет"),
                                       text::encode(u"КонецФайла")};
    while (!line.empty() && blankByte(line.front()))
        line.remove_prefix(1);
    for (const QByteArray& w : words)
        if (line.substr(0, size_t(w.size())) == std::string_view(w.constData(), size_t(w.size())))
            return line.substr(0, size_t(w.size()));
    return {};
}

bool isFormatKey(std::string_view word)
{
    return std::binary_search(formatKeys().begin(), formatKeys().end(), word, std::less<>());
}

bool blankLine(std::string_view line)
{
    return std::all_of(line.begin(), line.end(), blankByte);
}

// Pieces of more bytes together are no head of a key: the longest name the format defines has 20 letters.
constexpr size_t kLongestHead = 40;

// The line without the blanks and tabs on either side of it.
std::string_view withoutOuterBlanks(std::string_view line)
{
    while (!line.empty() && blankByte(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && blankByte(line.back()))
        line.remove_suffix(1);
    return line;
}

// Whether a line of the file, blanks and tabs on either side of it aside, may be a piece of the head of a key or a
// section word broken by line ends: key letters alone, and no section word of its own. A program or an editor that
// breaks a line may leave blanks before the break or put some after it, so they are no part of the piece.
bool headPiece(std::string_view line)
{
    // Nearly every line holds a key's "=" or more than a key's letters, and is told at once.
    if (line.size() > kLongestHead || std::memchr(line.data(), '=', line.size()))
        return false;
    line = withoutOuterBlanks(line);
    if (line.empty())
        return false;
    for (size_t k = 0; k < line.size(); ++k)
        if (!keyLetter(line[k], k == 0))
            return false;
    return sectionWord(line).empty();
}

// A key of the format or a section word found broken by line ends: the file's lines (0-based) of its first piece
// and of the line its name ends on, and what the refusal says.
struct BrokenKeyAt {
    size_t head, last;
    QString fault;
};

// Every key of the format and section word broken by one line end or more, judged once over the lines of the file
// (every line end counted): the lines of key letters alone before a line (blank lines between them aside) whose
// pieces joined with that line's start make one, the blanks and tabs beside each line end left out. A key's name
// begins its line, so each piece of the name before the last stands alone on a line, however many line ends break
// it.
std::vector<BrokenKeyAt> brokenKeys(const char* data, const std::vector<FileLine>& lines, text::CodePage cp)
{
    std::vector<BrokenKeyAt> found;
    std::vector<std::pair<size_t, std::string_view>> run; // the pieces before the line, each with its line
    size_t runBytes = 0;
    for (size_t t = 0; t < lines.size(); ++t) {
        const std::string_view line(data + lines[t].from, size_t(lines[t].size));
        if (line.empty() || (blankByte(line.front()) && blankLine(line)))
            continue;
        if (!run.empty() && !opensWithEquals(line)) {
            // The pieces from each one on joined with the line's start, each without the blanks beside it.
            std::string tail(withoutOuterBlanks(line.substr(0, 64)));
            std::optional<BrokenKeyAt> broken;
            for (size_t i = run.size(); i-- > 0;) {
                const std::string_view head = withoutOuterBlanks(run[i].second);
                const std::string joined = std::string(head) + tail;
                const std::string_view key = keyWord(joined), word = sectionWord(joined);
                if (!key.empty() && isFormatKey(key))
                    broken = BrokenKeyAt{run[i].first, t,
                                         QStringLiteral("ключ %1= разорван переводом строки после «%2»")
                                             .arg(text::decode(key, cp), text::decode(head, cp))};
                else if (!word.empty())
                    broken = BrokenKeyAt{run[i].first, t,
                                         QStringLiteral("слово %1 разорвано переводом строки после «%2»")
                                             .arg(text::decode(word, cp), text::decode(head, cp))};
                tail.insert(0, head);
            }
            if (broken) {
                found.push_back(std::move(*broken));
                run.clear();
                runBytes = 0;
            }
        }
        if (headPiece(line)) {
            run.emplace_back(t, line);
            runBytes += line.size();
            while (runBytes > kLongestHead && !run.empty()) {
                runBytes -= run.front().second.size();
                run.erase(run.begin());
            }
        } else if (!run.empty()) {
            run.clear();
            runBytes = 0;
        }
    }
    return found;
}

} // namespace

bool opensKeyedLine(std::string_view line)
{
    return !keyWord(line).empty() || !sectionWord(line).empty();
}

bool opensFormatKey(std::string_view line)
{
    const std::string_view word = keyWord(line);
    return (!word.empty() && isFormatKey(word)) || !sectionWord(line).empty();
}

namespace {

// The blanks and tabs a line of a 1C text opens with when a key of the format or a section word follows them, else 0.
qsizetype keyIndent(std::string_view line)
{
    size_t n = 0;
    while (n < line.size() && blankByte(line[n]))
        ++n;
    return n > 0 && opensFormatKey(line.substr(n)) ? qsizetype(n) : 0;
}

} // namespace

bool opensWithEquals(std::string_view line)
{
    while (!line.empty() && blankByte(line.front()))
        line.remove_prefix(1);
    return !line.empty() && line.front() == '=';
}

LineReader::LineReader(const QByteArray& bytes, const QString& file, int cut, text::CodePage cp, StrayBreaks stray)
    : text_(bytes), file_(file), cp_(cp)
{
    const std::vector<FileLine> inFile = fileLines(text_);
    const LineEnd own = ownLineEnd(inFile);
    const auto strayEnd = [&](size_t i) {
        const LineEnd e = inFile[i].end;
        return (e == LineEnd::Lf || e == LineEnd::Cr) && e != own;
    };
    // Where a line of the file is joined with the next: its line end is a stray break (one byte), a line follows,
    // and, for a 1C text, that line opens with no key and no "=" (a key line broken before its "=" is never glued
    // into the value before it) and holds more than blanks (a break before a blank line ends its line, so that a
    // value never gains a blank at its end).
    const auto joins = [&](size_t i) {
        if (stray == StrayBreaks::LineEnds || !strayEnd(i) || i + 1 == inFile.size())
            return false;
        const FileLine& next = inFile[i + 1];
        const std::string_view line(text_.constData() + next.from, size_t(next.size));
        return stray == StrayBreaks::InsideValues ||
               (!opensKeyedLine(line) && !opensWithEquals(line) && !blankLine(line));
    };
    struct Line {
        qsizetype from, size;
        int first;
    };
    std::vector<Line> lines;
    lines.reserve(inFile.size());
    std::vector<qsizetype> blanks;
    for (size_t i = 0; i < inFile.size(); ++i) {
        Line l{inFile[i].from, inFile[i].size, int(i) + 1};
        if (stray == StrayBreaks::UnlessKeyFollows) {
            // A key, a section word or a marker indented by blanks or tabs is the same line without them: the
            // readers match them at the start of the line and take values from their places after the key.
            const qsizetype indent = keyIndent(std::string_view(text_.constData() + l.from, size_t(l.size)));
            l.from += indent;
            l.size -= indent;
        }
        if (i > 0 && strayEnd(i - 1))
            afterStray_.push_back(int(lines.size()));
        for (; joins(i); ++i) {
            const qsizetype at = inFile[i].from + inFile[i].size;
            if (breaks_.empty())
                firstKind_ = inFile[i].end == LineEnd::Cr ? QStringLiteral("CR") : QStringLiteral("LF");
            blanks.push_back(at);
            breaks_.emplace_back(int(lines.size()), int(at - l.from));
            l.size = inFile[i + 1].from + inFile[i + 1].size - l.from;
        }
        lines.push_back(l);
    }
    if (!blanks.empty()) {
        char* data = text_.data();
        for (const qsizetype at : blanks)
            data[at] = ' ';
        inFile_.reserve(lines.size());
        for (const Line& l : lines)
            inFile_.push_back(l.first);
    }
    lines_.reserve(lines.size());
    for (const Line& l : lines)
        lines_.push_back(view(text_.constData(), l.from, l.size, cut));
    if (stray != StrayBreaks::UnlessKeyFollows)
        return;
    // Every line judged once, before any value is read: a refusal is kept with each line that holds a piece of the
    // broken key, so the reader that comes to any of them refuses the file naming the key's first piece.
    std::vector<BrokenKeyAt> broken = brokenKeys(text_.constData(), inFile, cp_);
    if (broken.empty())
        return;
    std::vector<int> readerLine(inFile.size());
    for (size_t k = 0; k < lines.size(); ++k)
        for (size_t i = size_t(lines[k].first - 1);
             i < (k + 1 < lines.size() ? size_t(lines[k + 1].first - 1) : inFile.size()); ++i)
            readerLine[i] = int(k);
    brokenAt_.assign(lines.size(), 0);
    for (size_t b = broken.size(); b-- > 0;) {
        brokenKeys_.push_back({int(broken[b].head) + 1, std::move(broken[b].fault)});
        for (int k = readerLine[broken[b].head]; k <= readerLine[broken[b].last]; ++k)
            brokenAt_[size_t(k)] = int(brokenKeys_.size());
    }
}

namespace {

// The stray breaks of line index `index`, as a range of `breaks`.
auto breaksOf(const std::vector<std::pair<int, int>>& breaks, int index)
{
    const auto from = std::lower_bound(breaks.begin(), breaks.end(), std::pair{index, 0});
    auto to = from;
    while (to != breaks.end() && to->first == index)
        ++to;
    return std::pair{from, to};
}

} // namespace

bool LineReader::heldStrayBreak(int number) const
{
    const auto [from, to] = breaksOf(breaks_, number - 1);
    return from != to;
}

bool LineReader::strayBreakWithin(int number, int from, int to) const
{
    const auto [first, last] = breaksOf(breaks_, number - 1);
    return std::any_of(first, last, [&](const std::pair<int, int>& b) { return b.second >= from && b.second < to; });
}

bool LineReader::followsStrayBreak(int number) const
{
    return std::binary_search(afterStray_.begin(), afterStray_.end(), number - 1);
}

bool LineReader::strayBreaksInARow() const
{
    return std::adjacent_find(breaks_.begin(), breaks_.end(), [](const auto& a, const auto& b) {
               return a.first == b.first;
           }) != breaks_.end();
}

int LineReader::firstStrayBreakLine() const
{
    return breaks_.empty() ? 0 : lineInFile(breaks_.front().first + 1, breaks_.front().second);
}

int LineReader::lineInFile(int number) const
{
    return number >= 1 && size_t(number) <= inFile_.size() ? inFile_[size_t(number - 1)] : number;
}

int LineReader::lineInFile(int number, int at) const
{
    const auto [from, to] = breaksOf(breaks_, number - 1);
    return lineInFile(number) +
           int(std::count_if(from, to, [at](const std::pair<int, int>& b) { return b.second < at; }));
}

QString LineReader::next() { return text::decode(lines_[size_t(next_++)], cp_); }

QString LineReader::nextOf(int start)
{
    if (atEnd())
        refuseAt(start, QStringLiteral("документ обрывается: файл кончился раньше, чем он"));
    return next();
}

void LineReader::skip(int n, int start)
{
    for (int i = 0; i < n; ++i)
        nextOf(start);
}

void LineReader::requireNoBrokenKey(int number) const
{
    if (brokenAt_.empty() || brokenAt_[size_t(number - 1)] == 0)
        return;
    const BrokenKey& k = brokenKeys_[size_t(brokenAt_[size_t(number - 1)] - 1)];
    refuseLine(file_, k.line, k.fault);
}

int LineReader::lastFilledLine() const
{
    int last = count();
    while (last > 0 && blankLine(raw(last)))
        --last;
    return last;
}

void LineReader::refuse(const QString& fault) const { refuseAt(number(), fault); }
void LineReader::refuseAt(int line, const QString& fault) const { refuseLine(file_, lineInFile(line), fault); }

Encoding detectEncoding(const QByteArray& bytes)
{
    if (looksUtf16(bytes))
        return Encoding::Utf16;
    const Utf8Scan utf8 = scanUtf8(bytes);
    if (utf8.bad == 0)
        return utf8.multiByte > 0 ? Encoding::Utf8 : Encoding::Ascii;
    // A damaged UTF-8 text is still UTF-8: read in a single-byte code page it would give other letters and digits.
    if (utf8.damaged())
        return Encoding::Utf8;
    // Russian text in 866 is full of а..п (0xA0-0xAF), in 1251 of т..я (0xF2-0xFF but for 0xFC, № in 866);
    // each range is rare in the other code page.
    // The first hundred thousand letters decide; a statement does not change its code page halfway.
    qsizetype dos = 0, windows = 0;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0xA0 && c <= 0xAF)
            ++dos;
        else if (c >= 0xF2 && c != 0xFC)
            ++windows;
        if (dos + windows >= 100000)
            break;
    }
    return windows > dos ? Encoding::Cp1251 : Encoding::Cp866;
}

namespace {

// The line of the first byte out of place in a damaged UTF-8 or UTF-16 text, 0 when the text is whole.
int damagedLine(const QByteArray& bytes, Encoding e)
{
    if (e == Encoding::Utf16)
        return utf16DamagedLine(bytes);
    if (e != Encoding::Utf8)
        return 0;
    const qsizetype at = scanUtf8(bytes).firstBad;
    return at < 0 ? 0 : lineOfByte(bytes, at);
}

} // namespace

void requireEncoding(const QByteArray& bytes, text::CodePage expected, const QString& file)
{
    const Encoding found = detectEncoding(bytes);
    const Encoding wanted = encodingOf(expected);
    if (found == Encoding::Ascii || found == wanted)
        return;
    if (const int damaged = damagedLine(bytes, found); damaged > 0)
        refuseLine(file, damaged,
                   QStringLiteral("текст записан в кодировке %1 и испорчен в этой строке (байт не на своем месте), а "
                                  "выписка этого формата читается в кодировке %2")
                       .arg(encodingName(found), encodingName(wanted)));
    // A whole UTF-16 text is in another code from its first byte on.
    refuseLine(file, found == Encoding::Utf16 ? 1 : firstNonAsciiLine(bytes),
               QStringLiteral("текст записан в кодировке %1, а выписка этого формата читается в кодировке %2")
                   .arg(encodingName(found), encodingName(wanted)));
}

void requireStatementText(const QByteArray& bytes, text::CodePage expected, const QString& file)
{
    if (std::string_view(bytes.constData(), size_t(bytes.size())).find_first_not_of(" \t\r\n\x1A") ==
        std::string_view::npos)
        refuseLine(file, 0, QStringLiteral("файл выписки пуст"));
    if (!looksUtf16(bytes) && looksBinary(bytes))
        refuseLine(file, 0,
                   QStringLiteral("файл не является выпиской этого формата: в нем двоичные данные, а не текст"));
    requireEncoding(bytes, expected, file);
}

QString brokenValueText(const QString& what, const QString& value)
{
    return QStringLiteral("значение %1 разорвано переводом строки: «%2»").arg(what, value);
}

QString valueGoesOnText(const QString& what, const QString& rest)
{
    return QStringLiteral("значение %1 разорвано концом строки: его продолжение «%2» стоит на отдельной строке")
        .arg(what, rest);
}

QString keyBrokenBeforeEqualsText()
{
    return QStringLiteral("строка начинается со знака «=»: ключ отделен от своего значения концом строки");
}

QString dateFault(const QString& value, const QString& fault)
{
    const std::optional<char16_t> c = controlCharacter(value);
    return c ? controlCharacterText(*c) + QStringLiteral(" в дате") : fault;
}

QString repeatedKeyText(const QString& key, const QString& value, int line, const QString& again)
{
    return QStringLiteral("ключ %1 повторяется с другим значением: «%2» в строке %3 и «%4»")
        .arg(key, value)
        .arg(line)
        .arg(again);
}

void requireWholeValue(const LineReader& in, int number, int from, int to, const QString& what)
{
    if (!in.heldStrayBreak(number))
        return;
    const std::string_view raw = in.raw(number);
    // A break stands as a blank: one after the line's text is a blank at its end, which no value keeps.
    int end = int(raw.size());
    while (end > from && blankByte(raw[size_t(end - 1)]))
        --end;
    to = std::min(to, end);
    // Blanks left before a break may push it, and the rest of the value after it, past the value's place: text
    // after them on the line is the value's still.
    while (to < end && blankByte(raw[size_t(to)]))
        ++to;
    while (from < to && blankByte(raw[size_t(from)]) && !in.strayBreakWithin(number, from, from + 1))
        ++from;
    if (from < to && in.strayBreakWithin(number, from, to))
        refuseLine(in.file(), in.lineInFile(number, from),
                   brokenValueText(what, text::decode(raw.substr(size_t(from), size_t(end - from)), in.codePage())
                                             .trimmed()));
}

void refuseTwoReadings(const LineReader& in)
{
    refuseLine(in.file(), in.firstStrayBreakLine(),
               QStringLiteral("одиночный знак конца строки (%1) можно прочесть и как конец строки, и как пробел в "
                              "значении, и выписка тогда читается по-разному; исправьте концы строк в файле")
                   .arg(in.firstStrayBreakKind()));
}

std::optional<char16_t> controlCharacter(const QString& value)
{
    for (const QChar c : value)
        if (c.unicode() < 0x20 && c != u'\t')
            return c.unicode();
    return std::nullopt;
}

QString controlCharacterText(char16_t c, const char* field)
{
    const QString text = QStringLiteral("управляющий символ (код %1)").arg(int(c));
    return field ? text + QStringLiteral(" в значении поля ") + QLatin1String(field) : text;
}

void requirePlainValue(const LineReader& in, int from, int to, const char* field, const QString& value)
{
    const std::optional<char16_t> c = controlCharacter(value);
    if (!c)
        return;
    // Both code pages keep the bytes below 0x20 as these characters.
    int at = from;
    for (int n = from; n <= to; ++n)
        if (in.raw(n).find(char(*c)) != std::string_view::npos) {
            at = n;
            break;
        }
    in.refuseAt(at, controlCharacterText(*c, field));
}

QString withoutEndBlanks(QString s)
{
    qsizetype n = s.size();
    while (n > 0 && (s[n - 1] == u' ' || s[n - 1] == u'\t'))
        --n;
    s.truncate(n);
    return s;
}

void dropEndBlanks(StatementLine& line)
{
    for (const LineMember& m : lineMembers()) {
        QString& v = line.*m.member;
        if (m.member == &StatementLine::nmpl)
            continue;
        if (!v.isEmpty() && (v.back() == u' ' || v.back() == u'\t'))
            v = withoutEndBlanks(std::move(v));
    }
}

void requirePlainFields(const StatementLine& line, const LineReader& in, int from, int to)
{
    // Nearly every file holds no control byte in a document's lines, and then none reaches a field.
    const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; };
    bool any = false;
    for (int n = from; n <= to && !any; ++n) {
        const std::string_view raw = in.raw(n);
        any = std::any_of(raw.begin(), raw.end(), control);
    }
    if (!any)
        return;
    for (const LineMember& m : lineMembers())
        requirePlainValue(in, from, to, m.field, line.*m.member);
}

namespace {

// The amount a 1C file states, in whole kopecks; a text that is no number refuses the file naming its line.
qint64 statedKopecks(const LineReader& in, const SectionTotals::Stated& v, const char* key)
{
    const std::optional<double> n = statementNumber(v.text);
    if (!n)
        in.refuseAt(v.line, QStringLiteral("%1 «%2» не является числом").arg(QString::fromUtf8(key), v.text.trimmed()));
    return text::kopecks(*n);
}

// A closing line written in a code page other than the file's own: the name of that code page, else empty.
QString closingLineWrittenIn(std::string_view raw, text::CodePage own)
{
    static const QString closing = QStringLiteral("КонецФайла");
    if (QString::fromUtf8(raw.data(), qsizetype(raw.size())).trimmed() == closing)
        return encodingName(Encoding::Utf8);
    for (const text::CodePage cp : {text::CodePage::Cp1251, text::CodePage::Cp866})
        if (cp != own && text::decode(raw, cp).trimmed() == closing)
            return encodingName(encodingOf(cp));
    return {};
}

} // namespace

void SectionTotals::section(const LineReader& in, const Stated& incoming, const Stated& received, const Stated& debited,
                            const Stated& outgoing, bool transit)
{
    Account& a = transit ? transit_ : own_;
    const auto take = [&](Total& t, const Stated& v, const char* key, bool add) {
        if (v.text.trimmed().isEmpty()) {
            t.stated = false;
            return;
        }
        const qint64 k = statedKopecks(in, v, key);
        t.kopecks = add ? t.kopecks + k : k;
        t.line = in.lineInFile(v.line);
        t.text = add && a.any ? QString() : v.text.trimmed();
    };
    if (!a.any)
        take(a.incoming, incoming, "НачальныйОстаток", false);
    take(a.received, received, "ВсегоПоступило", true);
    take(a.debited, debited, "ВсегоСписано", true);
    take(a.outgoing, outgoing, "КонечныйОстаток", false);
    a.any = true;
}

void SectionTotals::document(double amount, bool credits, bool debits)
{
    const qint64 k = text::kopecks(std::fabs(amount));
    if (credits)
        own_.documentsIn += k;
    if (debits)
        own_.documentsOut += k;
}

void SectionTotals::transitReceipt(double amount) { transit_.documentsIn += text::kopecks(std::fabs(amount)); }

QStringList SectionTotals::checked() const
{
    QStringList keys;
    if (own_.any) {
        if (own_.received.stated)
            keys << QStringLiteral("ВсегоПоступило");
        if (own_.debited.stated)
            keys << QStringLiteral("ВсегоСписано");
        if (own_.incoming.stated && own_.outgoing.stated)
            keys << QStringLiteral("КонечныйОстаток");
    }
    if (transit_.any && transit_.received.stated)
        keys << QStringLiteral("ВсегоПоступило транзитного счета");
    return keys;
}

QStringList SectionTotals::disagreements() const
{
    QStringList out;
    // A sum over several sections is named by its value, one section's by its text as written.
    const auto stated = [](const char* key, const Total& t) {
        return QStringLiteral("%1=%2 (строка %3)")
            .arg(QString::fromUtf8(key), t.text.isEmpty() ? kopeckText(t.kopecks) : t.text)
            .arg(t.line);
    };
    const auto signedText = [](qint64 k) { return (k < 0 ? QStringLiteral("-") : QString()) + kopeckText(k); };
    if (own_.any) {
        if (own_.received.stated && own_.received.kopecks != own_.documentsIn)
            out << stated("ВсегоПоступило", own_.received) + QStringLiteral(", а поступлений в документах на ") +
                       kopeckText(own_.documentsIn);
        if (own_.debited.stated && own_.debited.kopecks != own_.documentsOut)
            out << stated("ВсегоСписано", own_.debited) + QStringLiteral(", а списаний в документах на ") +
                       kopeckText(own_.documentsOut);
        const qint64 moved = own_.incoming.kopecks + own_.documentsIn - own_.documentsOut;
        if (own_.incoming.stated && own_.outgoing.stated && own_.outgoing.kopecks != moved)
            out << stated("КонечныйОстаток", own_.outgoing) +
                       QStringLiteral(", а по начальному остатку и документам ") + signedText(moved);
    }
    if (transit_.any && transit_.received.stated && transit_.received.kopecks != transit_.documentsIn)
        out << stated("ВсегоПоступило", transit_.received) +
                   QStringLiteral(", а поступлений на транзитный счет в документах на ") +
                   kopeckText(transit_.documentsIn);
    return out;
}

QString closingNote(const LineReader& in, bool ended, const SectionTotals& totals)
{
    const QStringList disagree = totals.disagreements();
    if (ended) {
        if (disagree.isEmpty())
            return {};
        return QStringLiteral("Итоги файла выписки %1 не сходятся с его документами: %2. Файл загружен так, как его "
                              "записал банк; сверьте выписку с банком.")
            .arg(in.file(), disagree.join(QStringLiteral("; ")));
    }
    const int last = in.lastFilledLine();
    const std::string_view raw = last > 0 ? in.raw(last) : std::string_view();
    const QString line = text::decode(raw, in.codePage()).trimmed();
    if (!line.startsWith(u"КонецДокумента") && line != u"КонецРасчСчет") {
        const QString written = closingLineWrittenIn(raw, in.codePage());
        if (!written.isEmpty())
            in.refuseAt(last,
                        QStringLiteral("строка КонецФайла записана в кодировке %1, а выписка этого формата "
                                       "читается в кодировке %2")
                            .arg(written, encodingName(encodingOf(in.codePage()))));
        in.refuseAt(last, QStringLiteral("нет строки КонецФайла: файл выписки обрезан"));
    }
    if (!disagree.isEmpty())
        in.refuseAt(0, QStringLiteral("нет строки КонецФайла, и документы файла не сходятся с его итогами: %1. Файл "
                                      "выписки обрезан; ничего не загружено")
                           .arg(disagree.join(QStringLiteral("; "))));
    const QStringList checked = totals.checked();
    if (checked.isEmpty())
        return QStringLiteral("В файле выписки %1 нет последней строки КонецФайла; все документы в нем закончены, но "
                              "итогов счета, с которыми их можно сверить, в файле нет: проверьте, все ли документы "
                              "загружены.")
            .arg(in.file());
    return QStringLiteral("В файле выписки %1 нет последней строки КонецФайла; все документы в нем закончены и "
                          "сходятся с итогами файла (%2).")
        .arg(in.file(), checked.join(QStringLiteral(", ")));
}

QString withNote(const QString& message, const QString& note)
{
    if (note.isEmpty())
        return message;
    return message.isEmpty() ? note : message + QStringLiteral("\n\n") + note;
}

namespace {

// The text without its blanks.
std::string withoutBlanks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        if (!blankByte(c))
            out.push_back(c);
    return out;
}

} // namespace

bool addsTo(std::string_view value, std::string_view part)
{
    const size_t from = part.find_first_not_of(" \t");
    if (from == std::string_view::npos)
        return false;
    part = part.substr(from, part.find_last_not_of(" \t") + 1 - from);
    if (value.find(part) != std::string_view::npos)
        return false;
    return withoutBlanks(value).find(withoutBlanks(part)) == std::string::npos;
}

bool addsTo(const QString& value, const QString& part)
{
    static const QRegularExpression blanks(QStringLiteral("[ \t]+"));
    const QString t = part.trimmed();
    const auto without = [](QString s) { return s.remove(blanks); };
    return !t.isEmpty() && !value.contains(t) && !without(value).contains(without(t));
}

QString PayeeInns::take(const QString& value, int line)
{
    const QString inn = value.trimmed();
    if (inn.size() <= 12)
        return inn;
    faults_ << QStringLiteral("строка %1: «%2»").arg(line).arg(inn);
    return {};
}

QString PayeeInns::note(const QString& file) const
{
    if (faults_.isEmpty())
        return {};
    return QStringLiteral("В выписке %1 ИНН получателя длиннее 12 знаков (у ИНН 10 или 12 цифр):\n%2\nЭти документы "
                          "загружены с пустым ИНН получателя; введите его вручную.")
        .arg(file, faults_.join(u'\n'));
}

QString piece(const QString& line, int from, int length)
{
    const int start = std::max(from, 1) - 1;
    if (start >= line.size())
        return {};
    return length < 0 ? line.mid(start) : line.mid(start, length);
}

bool allDigits(QStringView s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

std::optional<QString> joinDate(const QString& yy, const QString& mm, const QString& dd)
{
    if (yy.size() != 2 || mm.size() != 2 || dd.size() != 2 || !allDigits(yy + mm + dd))
        return std::nullopt;
    if (!QDate(2000 + yy.toInt(), mm.toInt(), dd.toInt()).isValid())
        return std::nullopt;
    return yy + u'-' + mm + u'-' + dd;
}

std::optional<QString> statementDate(const QString& value)
{
    QString v = value;
    while (!v.isEmpty() && (v.back() == u' ' || v.back() == u'\t'))
        v.chop(1);
    if (v.isEmpty())
        return QStringLiteral("--");
    // "dd.mm.yyyy" or "dd.mm.yy", nothing before it and nothing after it but blanks.
    if ((v.size() != 10 && v.size() != 8) || v[2] != u'.' || v[5] != u'.' || !allDigits(v.mid(6)))
        return std::nullopt;
    return joinDate(v.right(2), piece(v, 4, 2), piece(v, 1, 2));
}

std::optional<double> statementNumber(const QString& value)
{
    QString v = value.trimmed();
    const qsizetype dot = v.indexOf(u'.');
    if (dot >= 0)
        v[dot] = text::kDecimalComma;
    const std::optional<double> n = text::parseNumber(v);
    if (!n || !std::isfinite(*n) || std::fabs(*n) >= kLargestAmount)
        return std::nullopt;
    return n;
}

QString kopeckText(qint64 kopecks)
{
    qint64 k = kopecks < 0 ? -kopecks : kopecks;
    char16_t buffer[24];
    char16_t* p = buffer + 24;
    for (int digit = 0; digit < 3 || k > 0; ++digit) {
        if (digit == 2)
            *--p = text::kDecimalComma.unicode();
        *--p = char16_t(u'0' + k % 10);
        k /= 10;
    }
    return QString(reinterpret_cast<const QChar*>(p), buffer + 24 - p);
}

// The same text as formatNumber(|value|, "0.00") gives, written from whole kopecks.
QString amountText(double value)
{
    const double rounded = text::roundHalfAway(std::fabs(value), 2);
    if (rounded >= kLargestAmount)
        return text::formatNumber(rounded, u"0.00");
    return kopeckText(std::llround(rounded * 100));
}

std::optional<qint64> kopecks(std::string_view column)
{
    qint64 value = 0;
    int digits = 0;
    for (const char c : column) {
        if (c < '0' || c > '9')
            continue;
        if (++digits > 15)
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

std::optional<double> kopecks(const QString& column)
{
    const QByteArray bytes = text::encode(column);
    const std::optional<qint64> k = kopecks(std::string_view(bytes.constData(), size_t(bytes.size())));
    return k ? std::optional<double>(double(*k) / 100) : std::nullopt;
}

} // namespace statements
