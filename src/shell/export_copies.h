// The two copies of an export file written in the local folder: to the receiving system's folder and to its
// archive, each reported by a status code, and the local file kept until both copies are made.
#pragma once

#include "shell/exchange_files.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace shell {

// The file names of an export stamped with a moment: `names(moment)` gives them for that stamp. The first
// second from `start` on whose names are all free is taken, so an existing file is never overwritten.
ExportNames freeExportNames(const QDateTime& start, const std::function<ExportNames(const QDateTime&)>& names);

struct ExportCopies {
    QString status;    // "ОК бух " / "ОК фин " or "ERR док ", then "ОК арх " or "ERR арх "
    QString message;   // one line per copy, each ending with CR LF
    bool localKept = false;
};

// Copies `names.file` to the send copy and the archive copy (their folders made when missing). A copy into an
// empty folder setting (a name that does not lie in a folder) fails. The local file is deleted only when both
// copies were made. `forAccounting` chooses the send copy's status "ОК бух " over "ОК фин ".
ExportCopies copyExport(const ExportNames& names, bool forAccounting);

} // namespace shell
