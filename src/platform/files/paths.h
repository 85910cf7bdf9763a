// Names in a folder whatever their letter case (tables copied from Windows), masks, making and copying files.
#pragma once

#include "platform/files/error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace files {

// Full path of the entry of `folder` whose name equals `name` ignoring letter case (Latin and Cyrillic; an
// entry whose name is not UTF-8 is read as code page 1251 bytes). Empty when there is none or the folder is
// missing. `name` may hold subfolders ("arx/doc.dbf"), each found the same way. Throws Error naming both
// entries when two entries differ only in case, and for an empty name or one with "." or ".." parts.
QString resolve(const QString& folder, const QString& name);
// As resolve, but the path to create (`folder` joined with `name` as given) when no entry matches.
QString resolveOrNew(const QString& folder, const QString& name);

// The bytes to hand the operating system for a path made by resolve: a part of the path that exists only as
// 1251 bytes is encoded so, everything else as UTF-8. Every system call on such a path goes through this.
QByteArray nativePath(const QString& path);
bool exists(const QString& path);
bool isFolder(const QString& path);

// `folder` + "/" + `name`, with one separator.
QString join(const QString& folder, const QString& name);

// Makes every missing folder of `path`, one level at a time; an existing folder is reused whatever its letter
// case. Returns the path as it now exists; throws Error when a folder cannot be made.
QString makePath(const QString& path);

// True when `name` matches the Windows mask ignoring case: '*' any run of characters, '?' exactly one;
// "*.*" matches every name and "name.*" also matches "name".
bool matchesMask(const QString& name, const QString& mask);
// Names (not paths) of the files of `folder` matching `mask`, in 1251 binary order of their upper case.
QStringList findByMask(const QString& folder, const QString& mask);

// Removes a file; false when it did not exist or could not be removed.
bool removeFile(const QString& path);
// Copies a file, replacing the target; the target never holds a half-written copy. Throws Error on failure, naming
// both files and the cause (reasonOf). The copy keeps the source's mode, or (Writable) gets it with the owner's right
// to write added: a table made from a read-only template is written into, and one made from a template for several
// users is written by them all.
enum class CopiedMode { Kept, Writable };
void copyFile(const QString& from, const QString& to, CopiedMode mode = CopiedMode::Kept);

} // namespace files
