// The one exception type of the file layer: a Russian message naming the files involved; and the causes the system
// gives for a refused file operation, told in Russian words a clerk or an administrator can act on.
#pragma once

#include "platform/message_error.h"

namespace files {

class Error : public platform::MessageError {
public:
    using MessageError::MessageError;
};

// What the system's error number `err` (errno) says, as the end of a Russian message ("…: на диске нет места"):
// the disk full, no right to write, a read-only disk, the disk not confirming a write, a share gone. Never the
// system's own (English) text; a number not known here is told as a disk fault with its number.
QString reasonOf(int err);
// The same for a file that could not be read: where reasonOf speaks of writing (no right to write, a write the disk
// did not confirm), this speaks of reading.
QString readingReasonOf(int err);

// Whether the disk a test plays refuses writing into (or syncing) the file open at `fd`, making the file or folder
// `path`, or reading the file open at `fd`: false, or true with errno set to what the disk answers (ENOSPC,
// EACCES...). Always false in the program.
bool playedRefusal(int fd);
bool playedRefusal(const QString& path);
bool playedReadRefusal(int fd);

namespace detail {
enum class DiskUse { Writing, Making, Reading };
// A disk that refuses some writes, new names or reads, played by tests (a full disk, a folder without the right to
// write): the errno for using the file or folder at `path` so, 0 where it takes it. The program never sets it.
extern int (*playedDisk)(const QString& path, DiskUse use);
} // namespace detail

} // namespace files
