// Files written whole: every write checked and the content synced before it takes the file's name, so that a disk
// that refuses any of it (full, gone, without the right to write) leaves what stood at the name byte for byte.
#pragma once

#include "platform/files/error.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <string_view>

namespace files {

// The content of a file, handed in pieces, in order, to its writer.
using Pieces = std::function<void(const std::function<void(std::string_view)>& write)>;

// Writes all `n` bytes at `at`, again after an interrupted or short write: false with errno when the disk refuses any
// of them (EIO when it takes none and says nothing).
bool writeAllAt(int fd, const char* p, size_t n, off_t at);

// Where the table engine's transactions watch a file being written: `beforeWrite` before each write (tests stop a
// process there), `sync` in place of the writer's own sync (false with errno when the disk refuses).
struct WriteSteps {
    // Before each write: false, errno set, where the write is not to be made (a disk a test plays refusing it).
    std::function<bool()> beforeWrite;
    std::function<bool(int fd)> sync;
};

// Makes the file `path` anew (it must not exist) with the pieces of `fill`, gathered into writes of a good size,
// each checked; synced before it is closed. Whatever the disk refuses, the file is removed again and Error is thrown:
// "Не удалось записать файл <shownAs, or path when empty>: <cause>", reason() the cause. What `fill` throws passes
// through, the file removed.
void writeNewFile(const QString& path, const Pieces& fill, const QString& shownAs = {}, const WriteSteps& steps = {});

// Saves the file `path` (a report, an export, a workbook the user asked for): the content is written and synced under
// a hidden name beside it, then renamed over it, so that the name holds the old file or the whole new one, never less,
// even when the program stops between. An existing file keeps its mode; one that is read-only, or that this user may
// not write, is refused. Throws Error as writeNewFile does, naming `path`, the old file as it was.
void saveFile(const QString& path, const Pieces& fill);
void saveFile(const QString& path, const QByteArray& bytes);

// Makes the names given or taken away in `folder` (a rename, a link, a removal) sure on disk by syncing the folder:
// false, errno set, when the disk refuses. `sync` stands in for the plain fsync of the folder open at its descriptor
// (the table engine's watched step). A folder that cannot be opened to be synced is taken as synced: nothing else
// could make its names surer.
bool syncFolder(const QString& folder, const std::function<bool(int fd)>& sync = {});

// Reads the file open at `fd` from its start to its end into `out`: false, errno set, when the disk refuses (`out` then
// holds what came before, never to be taken for the file).
bool readAll(int fd, QByteArray& out);

// The whole file at `path`. Throws Error "Не удалось прочитать файл <path>: <cause>".
QByteArray readWholeFile(const QString& path);

} // namespace files
