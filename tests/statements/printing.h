// Texts shown as text in failure messages (gtest would print a QString as a list of characters).
#pragma once

#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
