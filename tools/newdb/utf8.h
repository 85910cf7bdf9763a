// The demo writers spell their Russian texts as UTF-8 literals.
#pragma once

#include <QString>

namespace newdb {

inline QString s(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace newdb
