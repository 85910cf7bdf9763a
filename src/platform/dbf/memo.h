// The .dbt companion of a table with memo fields: dBase III (text ended by 0x1A) and dBase IV (length header).
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace dbf {

class Memo {
public:
    // Opens the .dbt that belongs to `dbfPath`; dbase3 selects the dBase III block form. Throws Error.
    Memo(const QString& dbfPath, bool dbase3, bool writable);
    ~Memo();
    Memo(const Memo&) = delete;
    Memo& operator=(const Memo&) = delete;

    // Text of block `block` (0 = none); a block beyond the file is an Error.
    QByteArray read(uint32_t block) const;
    // Writes a new memo at the end and returns its block. The caller holds the table's header lock.
    uint32_t write(const QByteArray& data);
    // Empties the memo file (zap).
    void clear();
    // Writes what was written so far through to the disk; throws Error when the disk refuses.
    void sync() const;
    // Fills the new, empty file `to` with the memos at `blocks`, each byte for byte at its own block number;
    // the blocks of every other memo stay holes and the file ends after the last memo kept (pack). Throws
    // Error naming `toPath` when it cannot be written, or this file when a block is unreadable.
    void copyKept(std::vector<uint32_t> blocks, int to, const QString& toPath) const;

    // Block number stored in a memo field (10 ASCII digits, or 4 binary bytes); nullopt when malformed.
    static std::optional<uint32_t> blockOf(std::string_view raw);
    // The bytes a memo field of `width` stores for `block` (blanks for 0).
    static QByteArray reference(uint32_t block, int width);

    static QString pathFor(const QString& dbfPath);
    // A new, empty dBase IV memo file.
    static void create(const QString& dbfPath);

private:
    off_t storedEnd(uint32_t block, off_t fileSize) const;

    QString path_;
    int fd_ = -1;
    bool dbase3_;
    uint32_t blockSize_ = 512;
};

} // namespace dbf
