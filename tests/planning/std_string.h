// Texts compared as std::string, so that a failing check prints them readably.
#pragma once

#include <QString>
#include <string>

inline std::string str(const QString& s) { return s.toStdString(); }
