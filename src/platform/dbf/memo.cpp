// Memo file access: blocks are read by number, new memos are added at the end, pack copies the kept ones.
#include "platform/dbf/memo.h"
#include "platform/dbf/transaction.h"

#include "platform/dbf/error.h"
#include "platform/dbf/journal.h"
#include "platform/dbf/table_files.h"
#include "platform/dbf/values.h"
#include "platform/files/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbf {

namespace {
// Keeps memo texts in a file of fixed-size blocks beside the table, addressed by block number. The
// bytes of a record's memo field go through blockOf() to a number, read() fetches the text there,
// and write() appends a text and returns the number that reference() encodes for the record. The
// first four bytes of the file hold the next free block; write() and copyKept() update them after
// the data. A Memo from openForReading() may carry an opening fault instead of a file, which
// read() throws when a text is really needed.
constexpr uint32_t defaultBlock = 512;
// Bounds what a damaged length or a missing end mark can make read() allocate.
constexpr uint32_t maxMemo = 64 * 1024 * 1024;

using detail::getLE32;
using detail::putLE32;

// The dBase IV form of a memo: a length header at the start of its first block.
bool sizedMemo(const char* head, ssize_t got)
{
    // The count is tested first, so that after a failed or short read the unfilled bytes of `head`
    // are not examined.
    return got == 8 && uchar(head[0]) == 0xFF && uchar(head[1]) == 0xFF && head[2] == 0x08 && head[3] == 0;
}

QByteArray emptyHeader()
{
    QByteArray h(int(defaultBlock), '\0');
    // Block 0 is taken by this header, so the first free block is 1.
    putLE32(h.data(), 1);
    h[20] = char(defaultBlock & 0xFF);
    h[21] = char(defaultBlock >> 8);
    return h;
}
} // namespace

std::optional<uint32_t> Memo::blockOf(std::string_view raw)
{
    // Four bytes are a binary number whatever they contain: 2C 01 00 00 is block 300. Other widths
    // are parsed as text.
    if (raw.size() == 4)
        return getLE32(raw.data());
    double v = 0;
    const detail::Parsed p = detail::parseNumber(raw, &v);
    // The range is tested before the cast, because converting a double outside the range of
    // uint32_t is undefined. A fraction such as 12.5 fails the last comparison. No value means a
    // malformed reference, while 0 means a blank one.
    if (p == detail::Parsed::Bad || v < 0 || v > 4e9 || v != double(uint32_t(v)))
        return std::nullopt;
    return p == detail::Parsed::Blank ? 0 : uint32_t(v);
}

QByteArray Memo::reference(uint32_t block, int width)
{
    if (block == 0)
        return QByteArray(width, ' ');
    if (width == 4) {
        QByteArray b(4, '\0');
        putLE32(b.data(), block);
        return b;
    }
    // Block 37 in a field of width 10 becomes eight spaces and "37".
    return QByteArray::number(block).rightJustified(width, ' ');
}

QString Memo::pathFor(const QString& dbfPath)
{
    return detail::companionPath(dbfPath, QStringLiteral("dbt"));
}

void Memo::create(const QString& dbfPath)
{
    const QString path = pathFor(dbfPath);
    const int fd = ::open(files::nativePath(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw diskError(QStringLiteral("Не удалось создать файл примечаний"), errno, path);
    const QByteArray h = emptyHeader();
    const bool ok = detail::writeAt(fd, h.constData(), size_t(h.size()), 0);
    // Kept before close(), which may change errno.
    const int err = errno;
    ::close(fd);
    if (!ok)
        throw diskError(QStringLiteral("Не удалось записать файл примечаний"), err, path);
}

Memo::Memo(const QString& dbfPath, bool dbase3, bool writable) : path_(pathFor(dbfPath)), dbase3_(dbase3)
{
    fd_ = ::open(files::nativePath(path_).constData(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd_ < 0)
        throw Error(QStringLiteral("Нет файла примечаний"), path_);
    char h[24];
    if (const ssize_t got = ::pread(fd_, h, sizeof h, 0); got != sizeof h) {
        ::close(fd_);
        fd_ = -1;
        throw Error(got == 0 ? QStringLiteral("Файл примечаний пуст")
                             : QStringLiteral("Файл примечаний короче заголовка"),
                    path_);
    }
    const uint32_t bs = uchar(h[20]) | uchar(h[21]) << 8;
    // The stored size is taken if it is a nonzero multiple of 64: 1024 is, 100 is not. Otherwise,
    // and for dBase III files, blockSize_ keeps its initial value.
    if (!dbase3 && bs >= 64 && bs % 64 == 0)
        blockSize_ = bs;
}

Memo::Memo(const Error& fault, bool dbase3) : path_(fault.file()), dbase3_(dbase3), fault_(fault) {}

// A missing or damaged memo file does not stop the caller here: the fault is stored in the object,
// so records without memos remain readable.
std::unique_ptr<Memo> Memo::openForReading(const QString& dbfPath, bool dbase3)
{
    try {
        return std::make_unique<Memo>(dbfPath, dbase3, false);
    } catch (const Error& e) {
        return std::unique_ptr<Memo>(new Memo(e, dbase3));
    }
}

Memo::~Memo()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void Memo::requireOpen() const
{
    if (fault_)
        throw *fault_;
}

QByteArray Memo::read(uint32_t block) const
{
    // Answered before requireOpen(), so a blank memo reads as empty even when the memo file could
    // not be opened.
    if (block == 0)
        return {};
    requireOpen();
    const QString cut = QStringLiteral("Примечание в блоке %1 обрывается: файл примечаний кончился раньше, чем оно")
                            .arg(block);
    // Widened before multiplying: block 10000000 of 512 bytes starts at 5120000000, beyond 32
    // bits.
    const off_t at = off_t(block) * blockSize_;
    char head[8];
    const ssize_t got = ::pread(fd_, head, sizeof head, at);
    if (got <= 0)
        throw Error(QStringLiteral("Ссылка на блок %1 за концом файла примечаний").arg(block), path_);
    if (sizedMemo(head, got)) {
        const uint32_t len = getLE32(head + 4);
        // The stored length includes its own 8-byte header: 8 is an empty memo, 13 holds 5 bytes
        // of text. A smaller value would make the buffer size below wrap around.
        if (len < 8 || len > maxMemo)
            throw Error(QStringLiteral("Неверная длина примечания в блоке %1").arg(block), path_);
        QByteArray data(int(len - 8), '\0');
        const ssize_t n = ::pread(fd_, data.data(), size_t(data.size()), at + 8);
        if (n != data.size())
            throw Error(cut, path_);
        return data;
    }
    // dBase III form: text up to the 0x1A end mark, read block by block. A file that ends first lost the rest
    // of the text, or at least its end mark: nothing tells how much is missing.
    QByteArray data;
    char buf[4096];
    off_t pos = at;
    // The limit is tested between chunks, so the text may exceed it by less than one buffer before
    // the loop ends.
    while (data.size() < qsizetype(maxMemo)) {
        const ssize_t n = ::pread(fd_, buf, sizeof buf, pos);
        if (n <= 0)
            throw Error(cut, path_);
        const void* end = std::memchr(buf, 0x1A, size_t(n));
        if (end)
            return data.append(buf, qsizetype(static_cast<const char*>(end) - buf));
        data.append(buf, qsizetype(n));
        pos += n;
    }
    throw Error(QStringLiteral("Примечание в блоке %1 слишком длинное").arg(block), path_);
}

uint32_t Memo::write(const QByteArray& data)
{
    char h[4];
    if (::pread(fd_, h, 4, 0) != 4)
        throw Error(QStringLiteral("Файл примечаний короче заголовка"), path_);
    uint32_t next = getLE32(h);
    // The real end of the file is needed to judge the stored pointer, which may lag behind it.
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    // A next-block pointer behind the end of data (or zero) would overwrite memos: start past the end instead.
    const uint32_t endBlock = uint32_t((end + blockSize_ - 1) / blockSize_);
    // With 512-byte blocks and a file of 1300 bytes, endBlock is 3, so a stored pointer of 2 is
    // raised to 3. A pointer beyond the end is kept, and block 0 is never handed out.
    if (next < 1 || next < endBlock)
        next = std::max<uint32_t>(endBlock, 1);
    QByteArray block;
    if (dbase3_) {
        block = data + QByteArray("\x1A\x1A", 2);
    } else {
        block = QByteArray("\xFF\xFF\x08\x00", 4) + QByteArray(4, '\0') + data + QByteArray("\x1F\x1A", 2);
        // The length counts the 8 header bytes but not the two end marks, as read() and
        // storedEnd() expect.
        putLE32(block.data() + 4, uint32_t(data.size() + 8));
    }
    // Rounded up to whole blocks: 5 bytes of text take 15 with header and marks, so one block,
    // zero-padded.
    const uint32_t blocks = uint32_t((block.size() + blockSize_ - 1) / blockSize_);
    block.append(QByteArray(int(blocks * blockSize_) - block.size(), '\0'));
    if (!detail::writeAt(fd_, block.constData(), size_t(block.size()), off_t(next) * blockSize_))
        throw diskError(QStringLiteral("Не удалось записать примечание"), errno, path_);
    // The pointer moves after the text is written. If the program stops in between, the next
    // write() still starts past the file's end and leaves that text alone.
    putLE32(h, next + blocks);
    if (!detail::writeAt(fd_, h, 4, 0))
        throw diskError(QStringLiteral("Не удалось записать заголовок файла примечаний"), errno, path_);
    return next;
}

void Memo::clear()
{
    const QByteArray h = emptyHeader();
    if (::ftruncate(fd_, 0) != 0 || !detail::writeAt(fd_, h.constData(), size_t(h.size()), 0))
        throw diskError(QStringLiteral("Не удалось очистить файл примечаний"), errno, path_);
}

void Memo::sync() const
{
    // write() and clear() do not sync themselves, so a caller that needs their data on disk must
    // call this afterwards.
    if (!detail::syncData(fd_))
        throw diskError(QStringLiteral("Не удалось записать файл примечаний на диск"), errno, path_);
}

// End of the bytes the memo at `block` occupies (its text, its length header in the dBase IV form and the two
// end marks written after it), rounded up to whole blocks and never past the end of the file.
off_t Memo::storedEnd(uint32_t block, off_t fileSize) const
{
    const off_t at = off_t(block) * blockSize_;
    char head[8];
    const bool sized = sizedMemo(head, ::pread(fd_, head, sizeof head, at));
    // read() also validates the memo, so a damaged one makes the copy fail instead of being
    // carried over in part. A sized text of 600 bytes counts as 610, which takes two 512-byte
    // blocks.
    const off_t bytes = read(block).size() + (sized ? 8 : 0) + 2;
    return std::min(fileSize, at + (bytes + blockSize_ - 1) / blockSize_ * blockSize_);
}

void Memo::copyKept(std::vector<uint32_t> blocks, int to, const QString& toPath) const
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        throw Error(QStringLiteral("Не удалось прочитать файл примечаний"), path_);
    const off_t size = st.st_size;
    // Copies are byte for byte at the same offsets, so memos sharing blocks come out as they were.
    const auto copy = [&](off_t from, off_t end) {
        QByteArray bytes(qsizetype(end - from), '\0');
        if (::pread(fd_, bytes.data(), size_t(bytes.size()), from) != bytes.size())
            throw Error(QStringLiteral("Не удалось прочитать файл примечаний"), path_);
        if (!detail::writeAt(to, bytes.constData(), size_t(bytes.size()), from))
            throw diskError(QStringLiteral("Не удалось записать файл примечаний"), errno, toPath);
    };
    // The header area comes first, at least 512 bytes even when blocks are smaller, but no more
    // than the file has.
    off_t end = std::min<off_t>(size, std::max<off_t>(defaultBlock, blockSize_));
    copy(0, end);
    std::sort(blocks.begin(), blocks.end());
    // Records may share a block; after sorting, equal numbers are adjacent and one copy of each
    // remains.
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    for (const uint32_t block : blocks) {
        const off_t stop = storedEnd(block, size);
        // Blocks keep their numbers, so references in the records stay valid; the space of dropped
        // memos is skipped, not closed up.
        copy(off_t(block) * blockSize_, stop);
        end = std::max(end, stop);
    }
    char next[4];
    // Replaces the pointer copied with the header: if the last kept byte range ends at 2560 with
    // 512-byte blocks, the next free block is 5.
    putLE32(next, uint32_t((end + blockSize_ - 1) / blockSize_));
    if (!detail::writeAt(to, next, 4, 0))
        throw diskError(QStringLiteral("Не удалось записать заголовок файла примечаний"), errno, toPath);
}

} // namespace dbf
