// Making a shared table exactly once when several copies of the program may make it at the same moment.
#pragma once

#include <QString>
#include <functional>

namespace tables {

// Makes the table `name` in `folder` unless a table of that name exists: `make` writes it (with its companion
// files) under the scratch name it is given, and the finished table is linked into place. link() refuses an
// existing name, so a table another copy made meanwhile (and may already have written to) stays as it is.
// Returns true when this call made the table. Throws dbf::Error when the table cannot be made; whatever
// `make` throws passes through.
bool createTableOnce(const QString& folder, const QString& name,
                     const std::function<void(const QString& scratchName)>& make);

} // namespace tables
