// The writes, syncs, renames and removals of the table engine as an operation makes them, noted in their order with
// what each is about; and a disk that refuses the syncs of one folder, as a failing disk does (EIO).
#pragma once

#include "platform/dbf/transaction.h"

#include <QFileInfo>
#include <QString>
#include <cerrno>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

// The steps reached while it lives, in their order, with what each was about.
struct StepsNoted {
    std::vector<dbf::detail::IoPoint> seen;
    StepsNoted()
    {
        dbf::detail::ioHook = [this](const dbf::detail::IoPoint& point) { seen.push_back(point); };
    }
    ~StepsNoted() { dbf::detail::ioHook = nullptr; }
    StepsNoted(const StepsNoted&) = delete;
    StepsNoted& operator=(const StepsNoted&) = delete;
};

// Empty when, before the first journal of an operation goes, `folder` is synced after the last rename or removal of a
// name that `moved` picks (when `moved` is empty: anywhere before, for what an earlier copy moved); otherwise what
// happened from there on, for the failure message.
inline std::string syncedBeforeTheJournalGoes(const std::vector<dbf::detail::IoPoint>& seen, const QString& folder,
                                              const std::function<bool(const QString& name)>& moved)
{
    using dbf::detail::IoStep;
    const auto journalGoes = std::find_if(seen.begin(), seen.end(), [](const dbf::detail::IoPoint& p) {
        return p.step == IoStep::JournalRemove && p.path.endsWith(QLatin1String(".jnl"));
    });
    auto from = seen.begin();
    if (moved) {
        const auto last =
            std::find_if(std::make_reverse_iterator(journalGoes), seen.rend(),
                         [&](const dbf::detail::IoPoint& p) { return p.step == IoStep::FileRename && moved(p.path); });
        if (last == seen.rend())
            return "no move onto the name before the journal went";
        from = std::prev(last.base());
    }
    static const char* const kinds[] = {"journal write",   "journal sync", "folder sync",
                                        "journal removal", "table write",  "table sync",
                                        "file write",      "file sync",    "rename"};
    std::string steps;
    bool synced = false;
    for (auto p = from; p != seen.end() && p <= journalGoes; ++p) {
        steps += kinds[int(p->step)] + (p->path.isEmpty() ? std::string() : " " + p->path.toStdString()) + "; ";
        synced = synced || (p->step == IoStep::FolderSync && p->path == folder);
    }
    if (journalGoes == seen.end())
        return "the journal never went: " + steps;
    return synced ? std::string() : steps;
}

// The same for the last move onto the name `name`, synced in its own folder.
inline std::string syncedBeforeTheJournalGoes(const std::vector<dbf::detail::IoPoint>& seen, const QString& name)
{
    return syncedBeforeTheJournalGoes(seen, QFileInfo(name).absolutePath(),
                                      [&](const QString& path) { return path == name; });
}

// While it lives, every sync of `folder` is refused as a failing disk refuses it (EIO), here and in the children forked
// meanwhile.
class FolderSyncRefused {
public:
    explicit FolderSyncRefused(QString folder) : folder_(std::move(folder))
    {
        dbf::detail::diskRefuses = [this](const dbf::detail::IoPoint& p) {
            return p.step == dbf::detail::IoStep::FolderSync && p.path == folder_ ? EIO : 0;
        };
    }
    ~FolderSyncRefused() { dbf::detail::diskRefuses = nullptr; }
    FolderSyncRefused(const FolderSyncRefused&) = delete;
    FolderSyncRefused& operator=(const FolderSyncRefused&) = delete;

private:
    QString folder_;
};

// While it lives, the disk refuses the writes of tables, journals and outside files, and their syncs unless `syncs` is
// Taken, whose number (1-based, counting the calls it may refuse in the order they come, here and in the children
// forked meanwhile) `refuses` picks, answering `err`: EIO as a failing disk or a share gone does (syncs refused too),
// ENOSPC as a full one (what is written already still syncs). From the n-th on, the write and everything that would
// undo it are refused, as by a disk that failed and stays so.
class RefusingDisk {
public:
    enum class Syncs { Refused, Taken };
    RefusingDisk(std::function<bool(int call)> refuses, int err, Syncs syncs = Syncs::Refused)
        : refuses_(std::move(refuses)), err_(err), syncs_(syncs)
    {
        dbf::detail::diskRefuses = [this](const dbf::detail::IoPoint& p) {
            using dbf::detail::IoStep;
            const bool write =
                p.step == IoStep::JournalWrite || p.step == IoStep::TableWrite || p.step == IoStep::FileWrite;
            const bool sync = p.step == IoStep::JournalSync || p.step == IoStep::TableSync ||
                              p.step == IoStep::FileSync || p.step == IoStep::FolderSync;
            if (!write && !(sync && syncs_ == Syncs::Refused))
                return 0;
            return refuses_(++calls_) ? err_ : 0;
        };
    }
    ~RefusingDisk() { dbf::detail::diskRefuses = nullptr; }
    RefusingDisk(const RefusingDisk&) = delete;
    RefusingDisk& operator=(const RefusingDisk&) = delete;

    // The calls it may refuse reached so far.
    int calls() const { return calls_; }

private:
    std::function<bool(int)> refuses_;
    int err_;
    Syncs syncs_;
    int calls_ = 0;
};

} // namespace testsupport
