// Names taken from records into file names.
#pragma once

#include <QString>

namespace tables {

// The trimmed name, when it is a plain file name; one that is empty, "." or "..", or holds a folder separator,
// a colon or a control character throws files::Error "Недопустимое имя файла: …", so a value from a record
// never names a file outside its folder. Statement tables named by account and order files follow this rule.
QString plainFileName(const QString& name);

} // namespace tables
