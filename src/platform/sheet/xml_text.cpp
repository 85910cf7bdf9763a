// Escaping and number formatting for generated XML.
#include "platform/sheet/xml_text.h"

#include <charconv>

namespace sheet {

void appendEscaped(std::string& out, QStringView s)
{
    // Walks UTF-16 units and chooses the UTF-8 length from the value's range: one byte below 0x80,
    // two below 0x800, four for a surrogate pair, three for the rest.
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < 0x80) {
            switch (c) {
            case u'&': out += "&amp;"; break;
            case u'<': out += "&lt;"; break;
            case u'>': out += "&gt;"; break;
            case u'"': out += "&quot;"; break;
            default:
                // Tab, line feed and carriage return are the control characters XML 1.0 allows, so
                // they pass as they are; 0x01 becomes _x0001_.
                if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') {
                    char buf[12];
                    std::snprintf(buf, sizeof buf, "_x%04X_", unsigned(c));
                    out += buf;
                } else {
                    out += char(c);
                }
            }
        } else if (c < 0x800) {
            // U+0416 gives 0xC0 | 0x10 = 0xD0, then 0x80 | 0x16 = 0x96.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
            // The ++i consumes the low surrogate, so the loop does not meet it again as a unit of
            // its own.
            const char32_t u = QChar::surrogateToUcs4(c, s[++i].unicode());
            out += char(0xF0 | (u >> 18));
            out += char(0x80 | ((u >> 12) & 0x3F));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
}

void appendInt(std::string& out, long long v)
{
    char buf[24];
    // The longest value takes 20 characters with its sign, so the buffer cannot run out and r.ec
    // needs no check.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendDouble(std::string& out, double v)
{
    char buf[32];
    // Without a precision to_chars writes the shortest text that reads back as the same double,
    // with a point whatever the locale: 0.1 gives 0.1.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void appendTextElement(std::string& out, QStringView s)
{
    // The empty test comes first because front() and back() need at least one character.
    const bool preserve = !s.isEmpty() && (s.front().isSpace() || s.back().isSpace() || s.contains(u'\n'));
    out += preserve ? "<t xml:space=\"preserve\">" : "<t>";
    appendEscaped(out, s);
    out += "</t>";
}

} // namespace sheet
