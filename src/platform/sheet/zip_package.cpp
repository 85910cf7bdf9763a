// libzip behind two calls: read every entry, write every entry.
#include "platform/sheet/zip_package.h"

#include "platform/files/whole_file.h"
#include "platform/sheet/error.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <zip.h>

namespace sheet {

std::vector<Part> readZip(const QString& path, const QString& damaged)
{
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!za)
        throw Error(damaged);
    std::vector<Part> parts;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    bool ok = true;
    for (zip_int64_t i = 0; i < n && ok; ++i) {
        zip_stat_t st;
        zip_file_t* zf = nullptr;
        ok = zip_stat_index(za, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)
            && st.size < (zip_uint64_t(1) << 31) && (zf = zip_fopen_index(za, zip_uint64_t(i), 0)) != nullptr;
        if (!ok)
            break;
        Part p{QString::fromUtf8(st.name), QByteArray(qsizetype(st.size), Qt::Uninitialized)};
        ok = zip_fread(zf, p.bytes.data(), st.size) == zip_int64_t(st.size);
        zip_fclose(zf);
        if (!p.name.endsWith(u'/'))
            parts.push_back(std::move(p));
    }
    zip_discard(za);
    if (!ok)
        throw Error(damaged);
    return parts;
}

void checkWritable(const QString& path)
{
    const QFileInfo info(path);
    const QString native = QDir::toNativeSeparators(path);
    // LibreOffice marks a document it has open with a lock file beside it.
    if (QFileInfo::exists(info.dir().filePath(QStringLiteral(".~lock.") + info.fileName() + u'#')))
        throw Error(QStringLiteral("Файл %1 открыт в другой программе. Закройте его и повторите").arg(native));
    // Checked by the permission bit too: a program run by root may write anything.
    if (info.exists() && (!info.isWritable() || !info.permission(QFileDevice::WriteOwner)))
        throw Error(QStringLiteral("Файл %1 доступен только для чтения").arg(native));
}

namespace {

// The archive of `parts` built in memory; empty when libzip cannot build it (it runs out of memory only).
QByteArray zipBytes(const std::vector<Part>& parts)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!buffer)
        return {};
    zip_t* za = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
    if (!za) {
        zip_source_free(buffer);
        return {};
    }
    // Kept past zip_close, which writes the archive into it.
    zip_source_keep(buffer);
    const auto drop = qScopeGuard([buffer] { zip_source_free(buffer); });
    for (const Part& p : parts) {
        zip_source_t* src = zip_source_buffer(za, p.bytes.constData(), zip_uint64_t(p.bytes.size()), 0);
        const zip_int64_t idx = src ? zip_file_add(za, p.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (idx < 0) {
            if (src)
                zip_source_free(src);
            zip_discard(za);
            return {};
        }
        // The fastest deflate: large reports are written several times faster for a somewhat larger file.
        zip_set_file_compression(za, zip_uint64_t(idx), ZIP_CM_DEFLATE, 1);
        zip_file_set_mtime(za, zip_uint64_t(idx), 315532800 + 86400 * 367, 0);
    }
    if (zip_close(za) != 0) {
        zip_discard(za);
        return {};
    }
    zip_stat_t st;
    if (zip_source_stat(buffer, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(buffer) != 0)
        return {};
    QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
    const bool whole = zip_source_read(buffer, bytes.data(), st.size) == zip_int64_t(st.size);
    zip_source_close(buffer);
    return whole ? bytes : QByteArray();
}

} // namespace

void writeZip(const QString& path, const std::vector<Part>& parts)
{
    const QByteArray bytes = zipBytes(parts);
    // An archive holds at least its end record: empty means it could not be built, which only memory refuses.
    if (bytes.isEmpty())
        throw Error(
            QStringLiteral("Не удается записать файл %1: не хватает памяти").arg(QDir::toNativeSeparators(path)));
    try {
        files::saveFile(path, bytes);
    } catch (const files::Error& e) {
        throw Error(QStringLiteral("Не удается записать файл %1: %2").arg(QDir::toNativeSeparators(path), e.reason()),
                    e.reason());
    }
}

} // namespace sheet
