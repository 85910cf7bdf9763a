// Texts damaged as programs and editors damage them: a line broken anywhere (once or twice, with a blank or a tab
// beside the break), a line indented or ended by blanks or a tab. The readers' tests try every such text against
// the whole one.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace testsupport {

// Breaks put into a line of a file, whatever its own line ends.
inline const QByteArray kLineBreaks[] = {"\n",       "\r",  "\r\n",  "\n\n", "\r\r",
                                         "\r\n\r\n", " \n", "\r\n ", "\t\r", "\n\t"};
// Breaks put into a value a cell of a workbook holds.
inline const QString kValueBreaks[] = {"\n", "\r", "\r\n", "\n\n", "\r\n\r\n", " \n", "\n ", "\t\n", "\r\n\t"};
// Put before or after a line or a value.
inline const char* const kPaddings[] = {" ", "    ", "\t"};

// Calls judge(damaged, n, inserted, where) for the file of `lines`, each ended by `end`, with line n (from 1) broken
// at each of its places by each of kLineBreaks, and indented or ended by each of kPaddings; `where` says how, for a
// failure's message.
template <class Judge> void damageEveryLine(const QList<QByteArray>& lines, const QByteArray& end, Judge&& judge)
{
    QByteArray whole;
    for (const QByteArray& line : lines)
        whole += line + end;
    qsizetype offset = 0;
    for (int n = 1; n <= lines.size(); offset += lines[n - 1].size() + end.size(), ++n) {
        const QByteArray& line = lines[n - 1];
        for (qsizetype at = 0; at <= line.size(); ++at)
            for (const QByteArray& b : kLineBreaks)
                judge(QByteArray(whole).insert(offset + at, b), n, b,
                      QStringLiteral("line %1 at %2 by «%3»")
                          .arg(n)
                          .arg(at)
                          .arg(QString::fromLatin1(b.toPercentEncoding())));
        for (const char* p : kPaddings) {
            judge(QByteArray(whole).insert(offset, p), n, QByteArray(p),
                  QStringLiteral("line %1 indented by «%2»").arg(n).arg(QString::fromLatin1(p)));
            judge(QByteArray(whole).insert(offset + line.size(), p), n, QByteArray(p),
                  QStringLiteral("line %1 ending in «%2»").arg(n).arg(QString::fromLatin1(p)));
        }
    }
}

// Calls judge(damaged) for `value` broken at each of its places by each of kValueBreaks, and led or ended by each of
// kPaddings.
template <class Judge> void damageValue(const QString& value, Judge&& judge)
{
    for (qsizetype at = 0; at <= value.size(); ++at)
        for (const QString& b : kValueBreaks)
            judge(QString(value).insert(at, b));
    for (const char* p : kPaddings) {
        judge(QString::fromLatin1(p) + value);
        judge(value + QString::fromLatin1(p));
    }
}

} // namespace testsupport
