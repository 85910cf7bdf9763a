// Files outside the tables that a transaction writes or takes away (a bank's file, an export file): the lock of
// their folder, their scratch names, and the moves that take a file aside, place new content and put it back.
//
// Every copy that writes such a file holds the lock of its folder's outside files from the moment it takes the file
// up to the end of its transaction, after rolling back what stopped copies left there. What stands at the name is taken
// aside at once, by rename to a scratch name of the transaction: a program that takes the file away by rename (a bank
// client picking up its file) gets it before or not at all, and what we took is ours alone, read and written by
// nobody else. New content is written whole under another scratch name and linked into place at commit; where the
// folder's file system makes no hard links, the journal first says so and the new content is renamed into place.
// Nothing ever replaces a file at its name: a link refuses a name that is taken, and so does that rename. A file
// another program made at the name while ours was aside keeps the name: ours is kept beside it under a visible name,
// and the user is told which files and what to do.
// That placement is the moment the transaction happens. A journal whose new content is placed (linked: it has a second
// name; renamed: the journal says so and its scratch name is gone) is carried forward by whoever finds it (the scratch
// names removed, the tables left as they were written); any other is rolled back: what was taken aside put back by
// rename, then the tables, and the new content's scratch name removed only once the journal is gone.
// Every folder whose names the end of a transaction changes (a file placed, put back, kept beside, or taken away for
// good) is synced before the journal that would repeat or undo that goes, by whoever ends it: a power cut then finds
// the names as the journal's end says. Where the disk refuses that sync, the journal stays for the next copy.
#pragma once

#include "platform/dbf/kept_files.h"
#include "platform/files/error.h"
#include "platform/files/whole_file.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace dbf::detail {

// The scratch names beside `path` of the entry `index` of the transaction `id`: its new content, and what stood at
// `path` before. Hidden names ending neither in the file's suffix nor in any other a program looks for.
QString newContentPath(const QString& path, quint64 id, int index);
QString takenAsidePath(const QString& path, quint64 id, int index);

// Opens and locks, within waitMs, the lock of the outside files of `folder` (a file of its journals folder): one
// per folder, whatever the file, so that the folder never gathers one lock file per name written. Returns the
// descriptor, -1 when another copy holds it. Throws files::Error when the lock file cannot be made.
int lockFolder(const QString& folder, int waitMs);

// Renames `path` to `aside`; false when there is no file at `path`. Throws files::Error for another failure.
bool takeAside(const QString& path, const QString& aside);

// Makes the new content `path` (a scratch name of the file the user knows as `shownAs`) with the pieces `fill` hands
// to its writer, as files::writeNewFile does, each write and the sync a step of the transaction (ioHook, syncRefused).
// Throws files::Error naming `shownAs` and the cause.
void writeWhole(const QString& path, const files::Pieces& fill, const QString& shownAs);

// Thrown by place when a file stands at the name: another program made it while ours was aside.
class NameTaken : public files::Error {
public:
    using files::Error::Error;
};

// Places the new content `scratch` at `path`, the folder's lock held: linked, or where the file system makes no hard
// links, renamed once `renaming` has told the journal so. True when it was renamed. Throws NameTaken when the name is
// taken, files::Error when the placement fails for another reason (the new content then stays at `scratch`).
bool place(const QString& scratch, const QString& path, const std::function<void()>& renaming);

// Whether the new content `scratch` is in place: linked (it has a second name, wherever that now is), or, when the
// journal says it was being renamed, gone from its scratch name.
bool isPlaced(const QString& scratch, bool renamed);

// Puts the file taken aside back at `path` by rename, under the folder's lock or the rollback lock of the journal
// (either keeps the copies of the program from the name, which is free while the file is aside). Nothing to do when
// there is no file at `aside`. Returns null when the file is back at `path` (or there was none). When another program
// made a file at `path` meanwhile, the file is kept beside it under a visible name instead (`path` and the first free
// number: "klbank.txt.1"), so that neither file is lost and no name stays taken by a scratch name; that is recorded at
// `place` before the move, and the record, held, is returned. The folder of `path` is synced before this returns,
// whatever was found (nothing aside: an earlier try may have moved it without its sync), so that the journal that
// would repeat the move may go. Throws files::Error when the file cannot be moved at all or the record cannot be
// written, Error when the folder cannot be synced (the journal must then stay: the next copy's rollback finishes it).
std::shared_ptr<KeptFile> putBack(const QString& aside, const QString& path, const KeptRecordPlace& place);

// putBack for an undone operation: where the file was kept beside another program's file, the user is told so
// through what the program set (dbf::whenFileKeptBeside).
void putBackOrKeepBeside(const QString& aside, const QString& path, const KeptRecordPlace& place);

// Removes a scratch name, gone or not.
void removeName(const QString& path);

// Removes the scratch names of transactions in `folder` that no journal or link of the folder names any more: a
// copy stopped after its journal went, before its scratch names did. Returns how many were removed.
int removeAbandonedFiles(const QString& folder);

} // namespace dbf::detail

namespace dbf {

// The refusal of writing the file `path` where another program made a file at its name (`whileWriting`: while ours
// was being written): which file, and to repeat only once the bank has taken it or it was moved.
QString madeByAnotherProgramText(const QString& path, bool whileWriting = true);

// Gives the finished file at `from` the name `to` in the same folder unless a file stands there (a table made once):
// 0, or the errno (EEXIST when the name is taken). Linked where the folder's file system makes hard links (`from`
// keeps its name too); otherwise renamed, and where even the rename cannot refuse a taken name, under the lock of the
// folder's new names (a file of its journals folder).
int placeOnce(const QString& from, const QString& to);

// Syncs `folder`, so that the names given in it (a table made once, with its companions) stay after a power cut: a
// transaction that writes into a table just made relies on the table being there. Throws Error naming the folder when
// the disk refuses.
void syncNamesIn(const QString& folder);

} // namespace dbf
