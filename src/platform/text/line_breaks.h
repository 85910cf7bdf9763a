// Line breaks inside one value: a value a line-oriented file takes on one line, and a cell that must not hold one.
#pragma once

#include <QString>
#include <QStringView>

namespace text {

// Whether the text holds a carriage return or a line feed.
bool hasLineBreak(QStringView value);

// The value on one line: each CR LF, lone CR and lone LF becomes one blank.
QString singleLine(const QString& value);

// A payment's purpose on one line, as the files sent out take it: trimmed, each carriage return and the character
// after it (the line feed of a CR LF) become one blank, and so does a line feed left alone.
QString purposeOnOneLine(const QString& purpose);

} // namespace text
