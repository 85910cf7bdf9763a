// Zip packages (.xlsx, .docx) read whole into memory and written back entry by entry through libzip.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace sheet {

struct Part {
    QString name;
    QByteArray bytes;
};

// Every entry in the archive's order; throws Error(damaged) when the file is no readable zip.
std::vector<Part> readZip(const QString& path, const QString& damaged);
// Builds the archive of the entries in memory and saves it as files::saveFile does (the old file byte for byte unless
// the whole archive takes its place); throws Error naming the file and the cause on failure.
void writeZip(const QString& path, const std::vector<Part>& parts);
// Throws Error when `path` may not be written over: open in another program (its lock file lies beside it)
// or read-only.
void checkWritable(const QString& path);

} // namespace sheet
