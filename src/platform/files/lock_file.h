// Byte-range locks that copies of the program take on shared files, and the exclusive lock on a shared file
// itself that a copy holds while it reads, changes and replaces that file.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <sys/types.h>

namespace files {

// Open-file-description locks on one byte, so two descriptors of one process exclude each other as two
// processes do.
enum class LockKind { Read, Write };
bool tryLockByte(int fd, off_t at, LockKind kind);
// Tries again every few milliseconds until waitMs have passed.
bool lockByteWithin(int fd, off_t at, LockKind kind, int waitMs);
void unlockByte(int fd, off_t at);

// Opens the file at `path` with `openFile` and locks byte `at` within waitMs. A file replaced by rename while
// we waited would leave us locking the old one, so then the name is opened again, as often as it takes within
// the same waitMs. Returns the descriptor; -1 when `openFile` fails (errno tells why), -2 when the lock was not
// had in time.
int openLockedFile(const QString& path, const std::function<int()>& openFile, off_t at, LockKind kind, int waitMs);

// The exclusive lock on a shared file that a copy rewrites whole (read, changed, written under a scratch name and
// renamed into place). The locked byte lies far beyond the file's end, so a program that only reads the file is
// never stopped by it, and nothing but the file itself is left in its folder.
class FileLock {
public:
    // Opens `path` and waits up to waitMs for its lock; when another copy replaced the file meanwhile, the new
    // file is the one locked. exists() is false when there is no file at `path`. Throws Error naming the file
    // when it cannot be opened or stays held by another copy.
    explicit FileLock(const QString& path, int waitMs = 10000);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool exists() const { return fd_ >= 0; }
    // The locked file's bytes. Throws Error naming the file.
    QByteArray readAll() const;

private:
    QString path_;
    int fd_ = -1;
};

} // namespace files
