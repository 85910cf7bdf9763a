// Fast XML text building for the large parts (sheet data, string table): escaping straight into UTF-8.
#pragma once

#include <QString>
#include <string>

namespace sheet {

// Appends s as UTF-8 with &, <, > and " escaped; control characters that XML forbids become _xHHHH_.
void appendEscaped(std::string& out, QStringView s);
void appendInt(std::string& out, long long v);
void appendDouble(std::string& out, double v);
// "<t>" or "<t xml:space=\"preserve\">" as the text needs, the text and "</t>".
void appendTextElement(std::string& out, QStringView s);

} // namespace sheet
