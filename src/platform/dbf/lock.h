// Byte-range locks on a table file shared by several copies (the file layer's open-file-description locks).
// Locked bytes lie far beyond any real file.
#pragma once

#include "platform/files/lock_file.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <sys/types.h>

namespace dbf::detail {

constexpr off_t lockBase = off_t(1) << 40;
constexpr off_t openLockByte = lockBase;          // read-locked by every shared user, write-locked by exclusive
constexpr off_t headerLockByte = lockBase + 1;    // appends, memo writes, header updates
inline off_t recordLockByte(int64_t recNo) { return lockBase + 1 + recNo; }

using files::LockKind;

inline bool tryLock(int fd, off_t at, LockKind kind) { return files::tryLockByte(fd, at, kind); }
inline bool lockWithin(int fd, off_t at, LockKind kind, int waitMs)
{
    return files::lockByteWithin(fd, at, kind, waitMs);
}
inline void unlock(int fd, off_t at) { files::unlockByte(fd, at); }

// A copy that is just opening or closing the table gets this long before the open is refused.
constexpr int openWaitMs = 500;

// Opens the table file at `path` with `openFile` and takes its open lock within waitMs. A table replaced by
// rename while we waited (pack, create) would leave us locking the old file, so then the name is opened
// again. Returns the descriptor, or -1 when the file cannot be opened; throws Error tableInUseText when the
// lock is not had in time.
int openLocked(const QString& path, const std::function<int()>& openFile, LockKind kind, int waitMs);

// Opens the table file at `path` for reading and writing, or, when this user may only read it, for reading
// (`writable` false; `readOnly`, when given, then holds why it would not open for writing): the descriptor, or -1.
int openTableFile(const QString& path, bool* writable, int* readOnly = nullptr);

// openLocked with the write lock over the file opened for writing: a file this user may only read takes no write lock
// (it is open for reading) and is refused as what it is, not as a table some copy holds: Error "Не удалось записать
// таблицу: <cause>" (reason() the cause).
int openLockedForWriting(const QString& path, int waitMs);

} // namespace dbf::detail
