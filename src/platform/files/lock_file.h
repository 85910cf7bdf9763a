// An exclusive lock that every copy of the program takes on a lock file beside a shared file before it reads,
// changes and replaces that file.
#pragma once

#include <QString>

namespace files {

class LockFile {
public:
    // Creates the lock file at `path` when missing and waits up to waitMs for its exclusive lock. Throws Error
    // naming the file when it cannot be made or stays held by another copy.
    explicit LockFile(const QString& path, int waitMs = 10000);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

private:
    int fd_ = -1;
};

} // namespace files
