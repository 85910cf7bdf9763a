// Lines, code pages, dates and amounts of statement files.
#include "statements/statement_text.h"

#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "statements/statement.h"

#include <QDate>
#include <cmath>

namespace statements {

namespace {

// Beyond this an amount no longer keeps its kopecks in 15 significant digits.
constexpr double kLargestAmount = 1e13;

bool validUtf8(const QByteArray& b, bool* multiByte)
{
    *multiByte = false;
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData());
    const qsizetype n = b.size();
    for (qsizetype i = 0; i < n;) {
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
            return false;
        }
        if (i + extra >= n)
            return false;
        for (int k = 1; k <= extra; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        *multiByte = true;
        i += extra + 1;
    }
    return true;
}

// 1-based number of the first line holding a byte above ASCII.
int firstNonAsciiLine(const QByteArray& bytes)
{
    int line = 1;
    for (const char c : bytes) {
        if (c == '\n')
            ++line;
        else if (static_cast<unsigned char>(c) >= 0x80)
            return line;
    }
    return 0;
}

QString encodingName(Encoding e)
{
    switch (e) {
    case Encoding::Utf8: return QStringLiteral("UTF-8");
    case Encoding::Cp866: return QStringLiteral("DOS (866)");
    default: return QStringLiteral("Windows (1251)");
    }
}

} // namespace

QList<QByteArray> splitLines(const QByteArray& bytes, int cut)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    while (start < n) {
        qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? n : end + 1;
        if (end < 0)
            end = n;
        qsizetype len = end - start;
        if (end < n && len > 0 && bytes[end - 1] == '\r')
            --len;
        if (cut > 0 && len > cut)
            len = cut;
        lines.append(bytes.mid(start, len));
        start = next;
    }
    return lines;
}

LineReader::LineReader(const QByteArray& bytes, const QString& file, int cut, text::CodePage cp)
    : lines_(splitLines(bytes, cut)), file_(file), cp_(cp)
{
}

QString LineReader::next() { return text::decode(lines_[next_++], cp_); }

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

void LineReader::refuse(const QString& fault) const { refuseLine(file_, number(), fault); }
void LineReader::refuseAt(int line, const QString& fault) const { refuseLine(file_, line, fault); }

Encoding detectEncoding(const QByteArray& bytes)
{
    bool multiByte = false;
    if (validUtf8(bytes, &multiByte))
        return multiByte ? Encoding::Utf8 : Encoding::Ascii;
    // Russian text in 866 is full of а..п (0xA0-0xAF), in 1251 of т..я (0xF2-0xFF but for 0xFC, № in 866);
    // each range is rare in the other code page.
    qsizetype dos = 0, windows = 0;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0xA0 && c <= 0xAF)
            ++dos;
        else if (c >= 0xF2 && c != 0xFC)
            ++windows;
    }
    return windows > dos ? Encoding::Cp1251 : Encoding::Cp866;
}

void requireEncoding(const QByteArray& bytes, text::CodePage expected, const QString& file)
{
    const Encoding found = detectEncoding(bytes);
    const Encoding wanted = expected == text::CodePage::Cp866 ? Encoding::Cp866 : Encoding::Cp1251;
    if (found == Encoding::Ascii || found == wanted)
        return;
    refuseLine(file, firstNonAsciiLine(bytes),
               QStringLiteral("текст записан в кодировке %1, а выписка этого формата читается в кодировке %2")
                   .arg(encodingName(found), encodingName(wanted)));
}

QString piece(const QString& line, int from, int length)
{
    const int start = std::max(from, 1) - 1;
    if (start >= line.size())
        return {};
    return length < 0 ? line.mid(start) : line.mid(start, length);
}

std::optional<QString> joinDate(const QString& yy, const QString& mm, const QString& dd)
{
    bool a = false, b = false, c = false;
    const int y = yy.toInt(&a), m = mm.toInt(&b), d = dd.toInt(&c);
    if (!a || !b || !c || yy.size() != 2 || mm.size() != 2 || dd.size() != 2 || !QDate(2000 + y, m, d).isValid())
        return std::nullopt;
    return yy + u'-' + mm + u'-' + dd;
}

std::optional<QString> statementDate(const QString& value)
{
    QString v = value;
    while (!v.isEmpty() && v.back().isSpace())
        v.chop(1);
    if (v.isEmpty())
        return QStringLiteral("--");
    if (v.size() == 10)
        return joinDate(piece(v, 9, 2), piece(v, 4, 2), piece(v, 1, 2));
    return joinDate(piece(v, 7, 2), piece(v, 4, 2), piece(v, 1, 2));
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

QString amountText(double value) { return text::formatNumber(std::fabs(value), u"0.00"); }

std::optional<double> kopecks(const QString& column)
{
    QString digits;
    for (const QChar c : column)
        if (c >= u'0' && c <= u'9')
            digits += c;
    if (digits.isEmpty() || digits.size() > 15)
        return std::nullopt;
    return digits.toDouble() / 100;
}

} // namespace statements
