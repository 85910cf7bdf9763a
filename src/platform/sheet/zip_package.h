// Zip packages (.xlsx, .docx) read whole into memory and written back entry by entry through libzip.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace sheet {

struct Part;

// Every entry in the archive's order; throws Error(damaged) when the file is no readable zip.
std::vector<Part> readZip(const QString& path, const QString& damaged);
// Writes the entries to a temporary file beside `path` and renames it over `path`; throws Error on failure.
// An entry whose bytes are the same object as it was read keeps them; only compression is redone.
void writeZip(const QString& path, const std::vector<Part>& parts);

} // namespace sheet
