// Giving a finished file its name without ever replacing a file that stands there: a hard link where the folder's file
// system makes them, a rename that refuses a taken name where it does not (FAT, exFAT, a share without hard links).
#pragma once

#include <QString>
#include <functional>

namespace files {

// Makes `to` a second name of the file at `from`: 0, or the errno (EEXIST: the name is taken).
int linkName(const QString& from, const QString& to);

// Whether link() failing with `err` says that the folder's file system makes no hard links.
bool noHardLinks(int err);

// Renames the file at `from` to `to` unless a file stands at `to`: 0, or the errno (EEXIST: the name is taken).
// Where the file system cannot refuse a taken name in the rename itself, the name is made sure free first and taken
// then, under the lock that keeps the program's other copies from it: `holdName` takes that lock when given (0, or the
// errno that ends the rename); otherwise the caller holds it already.
int renameToFree(const QString& from, const QString& to, const std::function<int()>& holdName = {});

namespace detail {
// The system calls behind linkName and renameToFree: link, and renameat2 with RENAME_NOREPLACE. Tests play a file
// system without hard links, or one whose rename cannot refuse a taken name, by setting them; the program never does.
extern int (*linkCall)(const char* from, const char* to);
extern int (*renameNoReplaceCall)(const char* from, const char* to);
} // namespace detail

} // namespace files
