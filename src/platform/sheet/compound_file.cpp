// Compound document streams: header, sector allocation tables, directory and mini stream, each sector number
// checked to lie in the file and each chain walked at most once around the file, so no input leads a read
// outside it or into a loop.
#include "platform/sheet/compound_file.h"

#include <cstdint>
#include <vector>

namespace sheet {

namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr int kHeaderSize = 512;
constexpr int kDirectoryEntrySize = 128;
constexpr int kHeaderAllocationEntries = 109;

uint32_t u32(const QByteArray& b, qsizetype at)
{
    if (at < 0 || at + 4 > b.size())
        return kEndOfChain;
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t u16(const QByteArray& b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return uint16_t(p[0] | p[1] << 8);
}

class Compound {
public:
    explicit Compound(const QByteArray& file) : file_(file) {}

    // Reads the header, the allocation tables, the directory and the mini stream; false when any is damaged.
    bool open()
    {
        if (file_.size() < kHeaderSize || !file_.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"))
            || u16(file_, 28) != 0xFFFE)
            return false;
        const int shift = u16(file_, 30);
        if ((shift != 9 && shift != 12) || u16(file_, 32) != 6)
            return false;
        sectorSize_ = qsizetype(1) << shift;
        sectorCount_ = uint32_t((file_.size() - 1) / sectorSize_);   // the first sector's place is the header's
        return readAllocation() && readDirectory() && readMiniStream();
    }

    std::optional<CompoundStream> find(const QStringList& names) const
    {
        for (const QString& wanted : names)
            for (qsizetype at = 0; at + kDirectoryEntrySize <= directory_.size(); at += kDirectoryEntrySize) {
                const QString name = entryName(at);
                if (directory_[at + 66] != 2 || name.compare(wanted, Qt::CaseInsensitive) != 0)
                    continue;
                const uint32_t start = u32(directory_, at + 116);
                const uint32_t size = u32(directory_, at + 120);
                const bool high = sectorSize_ > 512 && u32(directory_, at + 124) != 0;
                std::optional<QByteArray> bytes;
                if (!high)
                    bytes = size < miniCutoff_ ? miniChain(start, size) : chain(fat_, start, size);
                if (!bytes)
                    return std::nullopt;
                return CompoundStream{name, *bytes};
            }
        return std::nullopt;
    }

private:
    QByteArray sector(uint32_t n) const { return file_.mid(qsizetype(n + 1) * sectorSize_, sectorSize_); }

    // The sectors of a chain joined and cut to `size` (nothing: as long as the chain); nothing when a sector
    // lies outside the file or the table, the chain runs round, or it is shorter than `size`.
    std::optional<QByteArray> chain(const std::vector<uint32_t>& table, uint32_t start, std::optional<uint32_t> size)
        const
    {
        QByteArray out;
        uint32_t steps = 0;
        for (uint32_t n = start; n != kEndOfChain; n = table[n]) {
            if (n >= sectorCount_ || n >= table.size() || ++steps > sectorCount_)
                return std::nullopt;
            out += sector(n);
            if (size && out.size() >= qsizetype(*size))
                break;
        }
        if (size) {
            if (out.size() < qsizetype(*size))
                return std::nullopt;
            out.truncate(qsizetype(*size));
        }
        return out;
    }

    std::optional<QByteArray> miniChain(uint32_t start, uint32_t size) const
    {
        const uint32_t count = uint32_t(miniStream_.size() / 64);
        QByteArray out;
        uint32_t steps = 0;
        for (uint32_t n = start; out.size() < qsizetype(size); n = miniFat_[n]) {
            if (n >= count || n >= miniFat_.size() || ++steps > count)
                return std::nullopt;
            out += miniStream_.mid(qsizetype(n) * 64, 64);
        }
        out.truncate(qsizetype(size));
        return out;
    }

    std::vector<uint32_t> entries(const QByteArray& bytes) const
    {
        std::vector<uint32_t> v;
        v.reserve(size_t(bytes.size() / 4));
        for (qsizetype at = 0; at + 4 <= bytes.size(); at += 4)
            v.push_back(u32(bytes, at));
        return v;
    }

    // The allocation table: its sector numbers come from the header and the chain of further lists.
    bool readAllocation()
    {
        const uint32_t fatSectors = u32(file_, 44);
        if (fatSectors > sectorCount_)
            return false;
        std::vector<uint32_t> where;
        for (int i = 0; i < kHeaderAllocationEntries && where.size() < fatSectors; ++i)
            where.push_back(u32(file_, 76 + 4 * i));
        const uint32_t perList = uint32_t(sectorSize_ / 4) - 1;
        uint32_t list = u32(file_, 68), lists = 0;
        while (where.size() < fatSectors) {
            if (list >= sectorCount_ || ++lists > sectorCount_)
                return false;
            const QByteArray s = sector(list);
            for (uint32_t i = 0; i < perList && where.size() < fatSectors; ++i)
                where.push_back(u32(s, 4 * i));
            list = u32(s, 4 * qsizetype(perList));
        }
        for (const uint32_t n : where) {
            if (n >= sectorCount_)
                return false;
            const std::vector<uint32_t> part = entries(sector(n));
            fat_.insert(fat_.end(), part.begin(), part.end());
        }
        return true;
    }

    bool readDirectory()
    {
        const std::optional<QByteArray> dir = chain(fat_, u32(file_, 48), std::nullopt);
        if (!dir || dir->size() < kDirectoryEntrySize || (*dir)[66] != 5)   // entry 0 is the root
            return false;
        directory_ = *dir;
        return true;
    }

    // The mini stream (the root's own chain) and its table hold the streams shorter than the cutoff.
    bool readMiniStream()
    {
        miniCutoff_ = u32(file_, 56);
        const uint32_t first = u32(file_, 60);
        if (first == kEndOfChain)
            return true;
        const std::optional<QByteArray> table = chain(fat_, first, std::nullopt);
        const std::optional<QByteArray> stream = chain(fat_, u32(directory_, 116), u32(directory_, 120));
        if (!table || !stream)
            return false;
        miniFat_ = entries(*table);
        miniStream_ = *stream;
        return true;
    }

    QString entryName(qsizetype at) const
    {
        const int bytes = std::min<int>(u16(directory_, at + 64), 64);
        QString name;
        for (int i = 0; i + 2 <= bytes; i += 2) {
            const char16_t c = u16(directory_, at + i);
            if (c == 0)
                break;
            name += QChar(c);
        }
        return name;
    }

    const QByteArray& file_;
    qsizetype sectorSize_ = 512;
    uint32_t sectorCount_ = 0;
    uint32_t miniCutoff_ = 4096;
    std::vector<uint32_t> fat_, miniFat_;
    QByteArray directory_, miniStream_;
};

} // namespace

std::optional<CompoundStream> readCompoundStream(const QByteArray& file, const QStringList& names)
{
    Compound c(file);
    if (!c.open())
        return std::nullopt;
    return c.find(names);
}

} // namespace sheet
