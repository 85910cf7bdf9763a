// Byte-range locks on a table file shared by several copies (open-file-description locks, so two cursors of
// one process exclude each other as two processes do). Locked bytes lie far beyond any real file.
#pragma once

#include <cstdint>
#include <sys/types.h>

namespace dbf::detail {

constexpr off_t lockBase = off_t(1) << 40;
constexpr off_t openLockByte = lockBase;          // read-locked by every shared user, write-locked by exclusive
constexpr off_t headerLockByte = lockBase + 1;    // appends, memo writes, header updates
inline off_t recordLockByte(int64_t recNo) { return lockBase + 1 + recNo; }

enum class LockKind { Read, Write };

bool tryLock(int fd, off_t at, LockKind kind);
// Tries again every few milliseconds until waitMs have passed.
bool lockWithin(int fd, off_t at, LockKind kind, int waitMs);
void unlock(int fd, off_t at);

} // namespace dbf::detail
