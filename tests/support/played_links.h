// File systems played through the seam of platform/files: hard links made (this machine's own disk), none made (FAT,
// exFAT, a share mounted without them), none made nor a taken name refused by a rename (some FUSE file systems), and
// link() failing for another reason (a full disk at that moment).
#pragma once

#include "platform/files/new_name.h"
#include "platform/files/paths.h"

#include <QByteArray>
#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace testsupport {

enum class Links { Made, NotMade, NotMadeNorRefusedByRename, DiskFull };
inline constexpr Links allLinks[] = {Links::Made, Links::NotMade, Links::NotMadeNorRefusedByRename, Links::DiskFull};
// Those on which a new file gets its name.
inline constexpr Links placingLinks[] = {Links::Made, Links::NotMade, Links::NotMadeNorRefusedByRename};

inline const char* linksName(Links links)
{
    switch (links) {
    case Links::Made:
        return "hard links made";
    case Links::NotMade:
        return "no hard links";
    case Links::NotMadeNorRefusedByRename:
        return "no hard links, no rename refusing a taken name";
    case Links::DiskFull:
        return "link failing with a full disk";
    }
    return "";
}

// Plays the file system `links` while it lives (in this process and the children it forks meanwhile).
class PlayedLinks {
public:
    explicit PlayedLinks(Links links)
    {
        using files::detail::linkCall, files::detail::renameNoReplaceCall;
        if (links == Links::NotMade || links == Links::NotMadeNorRefusedByRename)
            linkCall = refused<EPERM>;
        if (links == Links::NotMadeNorRefusedByRename)
            renameNoReplaceCall = refused<EINVAL>;
        if (links == Links::DiskFull)
            linkCall = refused<ENOSPC>;
    }
    ~PlayedLinks()
    {
        files::detail::linkCall = link_;
        files::detail::renameNoReplaceCall = rename_;
    }
    PlayedLinks(const PlayedLinks&) = delete;
    PlayedLinks& operator=(const PlayedLinks&) = delete;

private:
    template <int err> static int refused(const char*, const char*)
    {
        errno = err;
        return -1;
    }
    decltype(files::detail::linkCall) link_ = files::detail::linkCall;
    decltype(files::detail::renameNoReplaceCall) rename_ = files::detail::renameNoReplaceCall;
};

// Runs `step` once on each file system on which a new file gets its name, that file system played meanwhile.
template <typename Step> void onEachPlacingFileSystem(const Step& step)
{
    for (const Links links : placingLinks) {
        SCOPED_TRACE(linksName(links));
        const PlayedLinks played(links);
        step();
    }
}

// Another program making its own file at `path` the moment ours is to be placed there: just before the first link or
// rename of a file onto that name, on whatever file system is played, while it lives (in this process and the children
// it forks meanwhile).
class FileMadeAtPlacing {
public:
    FileMadeAtPlacing(const QString& path, const QByteArray& bytes)
    {
        target_ = files::nativePath(path);
        bytes_ = bytes;
        link_ = files::detail::linkCall;
        rename_ = files::detail::renameNoReplaceCall;
        files::detail::linkCall = [](const char* from, const char* to) {
            make(to);
            return link_(from, to);
        };
        files::detail::renameNoReplaceCall = [](const char* from, const char* to) {
            make(to);
            return rename_(from, to);
        };
    }
    ~FileMadeAtPlacing()
    {
        files::detail::linkCall = link_;
        files::detail::renameNoReplaceCall = rename_;
        target_.clear();
    }
    FileMadeAtPlacing(const FileMadeAtPlacing&) = delete;
    FileMadeAtPlacing& operator=(const FileMadeAtPlacing&) = delete;

private:
    static void make(const char* to)
    {
        if (target_.isEmpty() || target_ != to)
            return;
        target_.clear();
        const int fd = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        EXPECT_TRUE(fd >= 0 && ::write(fd, bytes_.constData(), size_t(bytes_.size())) == bytes_.size());
        if (fd >= 0)
            ::close(fd);
    }
    static inline QByteArray target_;
    static inline QByteArray bytes_;
    static inline decltype(files::detail::linkCall) link_ = nullptr;
    static inline decltype(files::detail::renameNoReplaceCall) rename_ = nullptr;
};

} // namespace testsupport
