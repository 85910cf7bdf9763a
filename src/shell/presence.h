// Presence files: each running copy holds an exclusive lock on logs/<user_tag>.<module> while its user works in a
// module, so that "Кто в системе" can tell held files (someone works there) from files left behind.
#pragma once

#include "ui/dialogs.h"

#include <QString>
#include <stdexcept>

namespace shell {

// Modules a presence file names: 0 the program, 1 requests, 2 payment orders, 3 archive of requests and receipts,
// 4 budget, 5 contracts.
inline constexpr int kPresenceModules = 6;

// A presence file that cannot be taken: another copy holds it, or the file system refused it.
class PresenceError : public std::runtime_error {
public:
    explicit PresenceError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

// Presence file of a user and module in the presence folder (db_path/logs).
QString presenceFilePath(const QString& logsDir, const QString& userTag, int module);

// The one presence file a running copy holds. Does nothing unless enabled (the user's presence right).
class Presence {
public:
    Presence() = default;
    Presence(QString logsDir, QString userTag, bool enabled);
    ~Presence();
    Presence(const Presence&) = delete;
    Presence& operator=(const Presence&) = delete;

    // Lets go of any file held and serves this user from now on (set at login).
    void reset(const QString& logsDir, const QString& userTag, bool enabled);

    // Lets go of the file held (leaving it on disk, where the next list removes it) and takes the module's file.
    // Throws PresenceError when the file is held by another copy or cannot be made.
    void logsin(int module);
    // Lets go of the file held and deletes the module's file; a failure to delete is ignored.
    void logsout(int module);

    int heldModule() const { return module_; } // -1 when none is held

private:
    void release();

    QString logsDir_;
    QString userTag_;
    bool enabled_ = false;
    int fd_ = -1;
    int module_ = -1;
};

// "Кто в системе": deletes every file of the presence folder that nobody holds and returns, for each held file whose
// name ends in a module digit 0..5, "\r\n" + the user's presence name + the module's text, in file-name order.
QString whoIsIn(const QString& logsDir);

// Twnd_main.logscheck: the list "Кто в системе" of the database folder, shown also when empty.
void logscheck(const QString& dbPath, ui::Dialogs& dialogs);

} // namespace shell
