// Case-insensitive names over POSIX folders: entries are read as raw bytes so 1251 names copied from Windows
// are found and opened, not mangled into replacement characters.
#include "platform/files/paths.h"

#include "platform/files/whole_file.h"
#include "platform/text/case.h"
#include "platform/text/codepage.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace files {
namespace {

// Maps names as users and tables spell them to the entries really on disk, and back to the bytes
// the system calls need. Folder entries are read raw and decoded to QString, compared in upper
// case by findEntry and findByMask, and joined into paths in their stored spelling. nativePath
// reverses the decoding just before a system call, so a name read as 1251 reaches the disk as 1251
// again. No listing is cached: a lookup rereads its folder and sees the disk as it is then.
struct Entry {
    QString name;
    bool folder = false;
    bool file = false;
};

QString systemError(int err)
{
    return reasonOf(err);
}

// A name is UTF-8 when it decodes cleanly; otherwise it came from Windows as 1251 bytes.
QString decodeName(const QByteArray& raw)
{
    // Stateless makes a sequence cut off at the end of the name count as an error instead of being
    // held for a next call. The decoding runs on conversion to QString, so hasError() means
    // something only after that assignment.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = utf8(raw);
    return utf8.hasError() ? text::decode(raw) : name;
}

// The 1251 bytes of a name, or empty when it has no distinct 1251 form (plain ASCII, or unmappable).
QByteArray name1251(const QString& name)
{
    int unmapped = 0;
    const QByteArray bytes = text::encode(name, text::CodePage::Cp1251, &unmapped);
    // Equal bytes mean there is no second spelling to try. "Я" has one: the single byte DF in 1251
    // against D0 AF in UTF-8.
    return unmapped == 0 && bytes != name.toUtf8() ? bytes : QByteArray();
}

// A folder that cannot be opened gives the same empty list as an empty one, so callers cannot tell
// the two apart.
std::vector<Entry> listFolder(const QString& folder)
{
    std::vector<Entry> entries;
    const QByteArray native = nativePath(folder.isEmpty() ? QStringLiteral(".") : folder);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(native.constData()), &::closedir);
    if (!dir)
        return entries;
    while (const dirent* d = ::readdir(dir.get())) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
            continue;
        Entry e{decodeName(QByteArray(d->d_name)), d->d_type == DT_DIR, d->d_type == DT_REG};
        // Links and file systems that give no type are asked what the entry is.
        struct stat st {};
        // stat follows links, so a link to a regular file counts as a file. A dangling link is
        // still listed, with both flags false.
        if ((d->d_type == DT_LNK || d->d_type == DT_UNKNOWN)
            && ::stat((native + '/' + d->d_name).constData(), &st) == 0) {
            e.folder = S_ISDIR(st.st_mode);
            e.file = S_ISREG(st.st_mode);
        }
        entries.push_back(e);
    }
    return entries;
}

// The stored name of the entry of `folder` equal to `name` ignoring case; empty when none.
QString findEntry(const QString& folder, const QString& name)
{
    const QString wanted = text::upper(name);
    QString found;
    // The loop runs on after a match, since only a full pass can show that a second entry differs
    // just in case.
    for (const Entry& e : listFolder(folder)) {
        if (text::upper(e.name) != wanted)
            continue;
        if (!found.isEmpty())
            throw Error(QStringLiteral("В папке %1 два файла с именами, различающимися только регистром букв: %2 и %3")
                            .arg(folder, found, e.name));
        found = e.name;
    }
    return found;
}

// Each part is looked up inside the stored spelling of the one before. With only a folder "ARX" on
// disk, "arx/doc.dbf" gives an empty result from resolve and "ARX/doc.dbf" under the folder from
// resolveOrNew.
QString resolveParts(const QString& folder, const QString& name, bool orNew)
{
    QString path = folder;
    // A name never leads out of its folder, whoever supplied it.
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const auto outward = [](const QString& p) { return p == QLatin1String(".") || p == QLatin1String(".."); };
    if (parts.isEmpty() || std::any_of(parts.begin(), parts.end(), outward))
        throw Error(QStringLiteral("Недопустимое имя файла: %1").arg(name));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString stored = findEntry(path, parts[i]);
        if (stored.isEmpty()) {
            if (!orNew)
                return {};
            // Nothing can exist below a missing part, so the rest is appended as given, without
            // further lookups.
            for (qsizetype j = i; j < parts.size(); ++j)
                path = join(path, parts[j]);
            return path;
        }
        path = join(path, stored);
    }
    return path;
}

bool statNative(const QByteArray& native, struct stat* st) { return ::stat(native.constData(), st) == 0; }

} // namespace

QString join(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString resolve(const QString& folder, const QString& name) { return resolveParts(folder, name, false); }
QString resolveOrNew(const QString& folder, const QString& name) { return resolveParts(folder, name, true); }

QByteArray nativePath(const QString& path)
{
    struct stat st {};
    const QByteArray utf8 = QFile::encodeName(path);
    // The usual case ends here with one stat; the walk below is only for paths not found whole as
    // UTF-8.
    if (statNative(utf8, &st) || path.isEmpty())
        return utf8;
    // Walk the parts: only a part missing as UTF-8 is tried as 1251 bytes.
    QByteArray native = path.startsWith(QLatin1Char('/')) ? QByteArray("/") : QByteArray();
    bool missing = false;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QByteArray prefix = native.isEmpty() || native.endsWith('/') ? native : native + '/';
        QByteArray next = prefix + QFile::encodeName(part);
        // Once a part is missing in both encodings, the later ones cannot exist either and stay
        // UTF-8. A file about to be created therefore gets a UTF-8 name, even inside a folder
        // whose own name is 1251.
        if (!missing && !statNative(next, &st)) {
            const QByteArray cp1251 = name1251(part);
            if (!cp1251.isEmpty() && statNative(prefix + cp1251, &st))
                next = prefix + cp1251;
            else
                missing = true;
        }
        native = next;
    }
    return native;
}

bool exists(const QString& path)
{
    struct stat st {};
    return statNative(nativePath(path), &st);
}

bool isFolder(const QString& path)
{
    struct stat st {};
    return statNative(nativePath(path), &st) && S_ISDIR(st.st_mode);
}

QString makePath(const QString& path)
{
    QString current = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString base = current.isEmpty() ? QStringLiteral(".") : current;
        QString next = join(current, part);
        // The exact spelling is tried first, so the folder is listed only when that fails, and a
        // twin differing in case does not stop a path that exists as written.
        if (!exists(next) && part != QLatin1String("..") && part != QLatin1String(".")) {
            const QString stored = findEntry(base, part);
            if (!stored.isEmpty())
                next = join(current, stored);
        }
        // EEXIST is let through because another process may make the folder between the check and
        // mkdir; the isFolder test below then decides whether what stands there will do.
        if (!exists(next) && ::mkdir(nativePath(next).constData(), 0777) != 0 && errno != EEXIST)
            throw Error(QStringLiteral("Не удалось создать папку %1: %2").arg(next, systemError(errno)));
        if (!isFolder(next))
            throw Error(QStringLiteral("Не удалось создать папку %1: там уже есть файл с этим именем").arg(next));
        current = next;
    }
    return current;
}

bool matchesMask(const QString& name, const QString& mask)
{
    if (mask == QLatin1String("*.*") || mask == QLatin1String("*"))
        return true;
    // "readme.*" is cut to "readme" here, so a name without a dot can match it.
    if (mask.endsWith(QLatin1String(".*")) && !name.contains(QLatin1Char('.'))
        && matchesMask(name, mask.chopped(2)))
        return true;
    const QString s = text::upper(name);
    const QString m = text::upper(mask);
    // Greedy match with one backtrack point: the last '*' seen.
    qsizetype si = 0, mi = 0, starMi = -1, starSi = 0;
    while (si < s.size()) {
        if (mi < m.size() && (m[mi] == QLatin1Char('?') || m[mi] == s[si])) {
            ++si;
            ++mi;
        } else if (mi < m.size() && m[mi] == QLatin1Char('*')) {
            starMi = mi++;
            starSi = si;
        } else if (starMi >= 0) {
            // On a mismatch the last star takes one more character and matching restarts after it.
            // For "ABAB" and "*AB", the first "AB" uses up the mask with text left over; the star
            // grows to "A", then "AB", and the final "AB" matches.
            mi = starMi + 1;
            si = ++starSi;
        } else {
            return false;
        }
    }
    // Stars left at the end match an empty run; anything else left means the name was too short.
    while (mi < m.size() && m[mi] == QLatin1Char('*'))
        ++mi;
    return mi == m.size();
}

QStringList findByMask(const QString& folder, const QString& mask)
{
    // Each name upper-cased once, not at every comparison of the sort.
    std::vector<std::pair<QString, QString>> found;   // upper case, name
    for (const Entry& e : listFolder(folder)) {
        if (e.file && matchesMask(e.name, mask))
            found.emplace_back(text::upper(e.name), e.name);
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return text::compare1251(a.first, b.first) < 0; });
    QStringList names;
    for (const auto& [upper, name] : found)
        names.append(name);
    return names;
}

// unlink does not follow a symbolic link: the link goes and its target stays.
bool removeFile(const QString& path) { return ::unlink(nativePath(path).constData()) == 0; }

void copyFile(const QString& from, const QString& to, CopiedMode mode)
{
    const auto fail = [&](int err) {
        return Error(QStringLiteral("Не удалось скопировать файл %1 в %2: %3").arg(from, to, systemError(err)),
                     systemError(err));
    };
    const int in = ::open(nativePath(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw fail(errno);
    struct stat st {};
    ::fstat(in, &st);
    const QByteArray target = nativePath(to);
    // The scratch file lies in the target's own folder because rename cannot cross file systems.
    // mkstemp writes the finished name into this buffer.
    QByteArray temp = target + ".copy-XXXXXX";
    const int out = playedRefusal(to) ? -1 : ::mkstemp(temp.data());
    if (out < 0) {
        const int err = errno;
        ::close(in);
        throw fail(err);
    }
    char buffer[1 << 16];
    ssize_t n = 0;
    bool ok = true;
    for (off_t at = 0; ok; at += n) {
        do
            n = ::pread(in, buffer, sizeof buffer, at);
        while (n < 0 && errno == EINTR);
        if (n <= 0)
            break;
        // Leaves `n` at 0 only when the end of the source was reached; a failed read leaves it
        // negative, which the check after the loop relies on.
        ok = writeAllAt(out, buffer, size_t(n), at);
    }
    // mkstemp gives the owner alone access, so the mode is always set. Writable turns 0444 into
    // 0644 and drops the set-id and sticky bits that Kept carries over. The sync comes before the
    // rename, so the target's name is not given to data still unwritten.
    ok = ok && n == 0 &&
         ::fchmod(out, mode == CopiedMode::Kept ? st.st_mode & 07777 : (st.st_mode & 0777) | S_IWUSR) == 0 &&
         !playedRefusal(out) && ::fsync(out) == 0;
    // Saved now because the closes and the unlink below may change errno.
    const int err = errno;
    ::close(in);
    // close stands first in the condition so that the descriptor is released even after an earlier
    // failure.
    ok = ::close(out) == 0 && ok;
    if (!ok || ::rename(temp.constData(), target.constData()) != 0) {
        const int renameErr = ok ? errno : err;
        ::unlink(temp.constData());
        throw fail(renameErr);
    }
}

} // namespace files
