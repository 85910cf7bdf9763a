// Files of ours kept beside another program's file at their name: the record of each, made before it is moved and
// kept until the user has been told, so that whatever moment a copy stops at, the next copy to start tells.
#pragma once

#include "platform/files/error.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

namespace dbf {

// A file an undone operation could not put back at its name `path`, another program having made a file there
// meanwhile: it is kept beside under `kept`. Its record (a synced file beside the operation's journal, made before
// the move) is held by this copy while the object lives, so that no other copy tells it meanwhile. told() removes the
// record once the user has seen the message; let go without that, the record stays for the next copy that starts
// (keptFilesToTell).
class KeptFile {
public:
    KeptFile(QString path, QString kept, QString record, int fd);
    ~KeptFile();
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;

    const QString& path() const { return path_; }
    const QString& kept() const { return kept_; }
    // What the user is told: the operation undone, which files, and what to do.
    QString text() const;
    void told();

private:
    QString path_;
    QString kept_;
    QString record_;
    int fd_;
};

// The refusal of a commit whose new file found its name taken by another program's file, what stood there kept
// beside it (held as above): the message names both files. Whoever shows the message calls told().
class KeptBesideRefusal : public files::Error {
public:
    KeptBesideRefusal(const QString& message, std::shared_ptr<KeptFile> kept);
    void told() const { kept_->told(); }

private:
    std::shared_ptr<KeptFile> kept_;
};

// How the program tells the user of a file an operation had taken aside that could not go back to its name when the
// operation was undone (by its own copy, or by the next one after a stop). `tell` gets it at that moment, in the
// thread that undid the operation and maybe while it holds locks: it must not wait for the user, but keep the file
// until the message has been shown and then call told(). Not set (tools, most tests): the record stays for the next
// start. A commit refused that way says it in its own refusal instead (KeptBesideRefusal).
void whenFileKeptBeside(std::function<void(std::shared_ptr<KeptFile> kept)> tell);

// The files kept beside whose records lie beside the journals of `folder` and that no copy at work holds: their copy
// stopped before the user was told. Each is held by the caller from now on (another copy starting meanwhile finds it
// held); tell it, then told(). Records of moves that never happened are removed on the way.
std::vector<std::shared_ptr<KeptFile>> keptFilesToTell(const QString& folder);

} // namespace dbf

namespace dbf::detail {

// Where the record of a file kept beside goes: the journals folder of its transaction's journal, named by the
// transaction `id` and the file's entry `index` there, so that a later try of the same move finds an earlier one's.
struct KeptRecordPlace {
    QString journals;
    quint64 id = 0;
    int index = 0;
};

// Records, synced, that the file taken aside at `aside` is about to be kept beside `path` under `kept`; the record is
// held by the returned object. Throws files::Error (or Error when the folder cannot be synced).
std::shared_ptr<KeptFile> recordKept(const KeptRecordPlace& place, const QString& path, const QString& kept,
                                     const QString& aside);
// Removes the record an earlier try of the move left at `place` (its copy stopped before moving the file).
void dropKeptRecord(const KeptRecordPlace& place);
// Hands `kept` to what the program set (whenFileKeptBeside); when nothing is, the record stays for the next start.
void tellKept(std::shared_ptr<KeptFile> kept);
// The refusal of a placement that found the name `path` taken, what stood there before kept beside it as `kept`.
QString keptOnRefusalText(const QString& path, const QString& kept);

} // namespace dbf::detail
