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

// Whether the disk a test plays refuses writing into the file open at `fd`, or making the file or folder `path`:
// false, or true with errno set to what the disk answers (ENOSPC, EACCES...). Always false in the program.
bool playedRefusal(int fd);
bool playedRefusal(const QString& path);

namespace detail {
// A disk that refuses some writes and new names, played by tests (a full disk, a folder without the right to write):
// the errno for writing into the file at `path` (`making`: false) or for making the file or folder `path` (true), 0
// where it takes them. The program never sets it.
extern int (*playedDisk)(const QString& path, bool making);
} // namespace detail

} // namespace files
