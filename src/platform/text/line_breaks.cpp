// Line breaks inside one value.
#include "platform/text/line_breaks.h"

namespace text {

// Finds line breaks and turns them into blanks; singleLine keeps all other characters, while
// purposeOnOneLine also trims and drops whatever follows a carriage return.
bool hasLineBreak(QStringView value)
{
    return value.contains(u'\r') || value.contains(u'\n');
}

QString singleLine(const QString& value)
{
    if (!hasLineBreak(value))
        return value;
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\r' && c != u'\n') {
            out += c;
            continue;
        }
        out += u' ';
        // Skipping the LF makes a CR LF pair one blank instead of two.
        if (c == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n')
            ++i;
    }
    return out;
}

QString purposeOnOneLine(const QString& purpose)
{
    const QString p = purpose.trimmed();
    QString out;
    out.reserve(p.size());
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (p[i] == u'\r') {
            out += u' ';
            // The next character goes unchecked: "a\rbc" becomes "a c", where singleLine gives "a
            // bc".
            ++i; // the character after the carriage return goes with it
        } else {
            out += p[i] == u'\n' ? QChar(u' ') : p[i];
        }
    }
    return out;
}

} // namespace text
