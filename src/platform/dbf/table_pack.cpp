// Pack: deleted records removed in place; memo texts still referenced move to a fresh memo file.
#include "platform/dbf/table_impl.h"
#include "platform/files/paths.h"

#include <cstdio>
#include <unistd.h>

namespace dbf {

namespace {
// Rewrites the memo references of one record into `to`, reading the texts from `from`.
void moveMemos(const Layout& l, char* record, const Memo& from, Memo& to, const QString& path, qint64 r)
{
    for (const FieldInfo& f : l.fields()) {
        if (f.type != 'M')
            continue;
        const std::optional<uint32_t> block = Memo::blockOf(std::string_view(record + f.offset, size_t(f.width)));
        if (!block)
            throw Error(QStringLiteral("Неверная ссылка на примечание"), path, r, f.name);
        const QByteArray ref = Memo::reference(*block ? to.write(from.read(*block)) : 0, f.width);
        std::copy(ref.begin(), ref.end(), record + f.offset);
    }
}
} // namespace

void Table::pack()
{
    Impl& d = *d_;
    if (d.mode != OpenMode::Exclusive)
        d.fail(QStringLiteral("Для сжатия таблица должна быть открыта монопольно"));
    cancel();
    d.refreshCount();
    const qint64 rs = d.layout.recordSize();
    const qint64 n = d.layout.recordCount();

    // Memo texts are first copied to a new file beside the table; it replaces the old one only at the end.
    const QString tmpDbf = d.path + QStringLiteral(".pack");
    std::unique_ptr<Memo> newMemo;
    if (d.memo) {
        Memo::create(tmpDbf);
        newMemo = std::make_unique<Memo>(tmpDbf, d.layout.version() == 0x83, true);
    }
    qint64 kept = 0;
    QByteArray record(int(rs), '\0');
    for (qint64 r = 1; r <= n; ++r) {
        std::copy_n(d.fetch(r, true), rs, record.data());
        if (record[0] == '*')
            continue;
        ++kept;
        if (newMemo)
            moveMemos(d.layout, record.data(), *d.memo, *newMemo, d.path, r);
        if (kept != r || newMemo)
            d.writeExact(record.constData(), size_t(rs), d.recordOffset(kept), kept);
    }
    // The count is lowered before the file is cut, so the header never promises records beyond the end.
    unsigned char count[4];
    for (int i = 0; i < 4; ++i)
        count[i] = uchar((uint64_t(kept) >> (8 * i)) & 0xFF);
    d.writeExact(reinterpret_cast<const char*>(count), 4, Layout::countOffset, 0);
    d.writeExact("\x1A", 1, d.recordOffset(kept + 1), 0);
    if (::ftruncate(d.fd, d.recordOffset(kept + 1) + 1) != 0)
        d.fail(QStringLiteral("Не удалось сжать таблицу"));
    d.clearIndexMark();
    ::fdatasync(d.fd);
    d.layout.setRecordCount(uint32_t(kept));
    d.dropCache();
    if (newMemo) {
        const QString memoPath = Memo::pathFor(d.path);
        newMemo.reset();
        d.memo.reset();
        if (std::rename(files::nativePath(Memo::pathFor(tmpDbf)).constData(), files::nativePath(memoPath).constData()))
            d.fail(QStringLiteral("Не удалось заменить файл примечаний"));
        d.memo = std::make_unique<Memo>(d.path, d.layout.version() == 0x83, true);
    }
    if (d.order)
        d.buildOrder();
    first();
}

} // namespace dbf
