// The .dbt companion of a table with memo fields: dBase III (text ended by 0x1A) and dBase IV (length header).
#pragma once

#include "platform/dbf/error.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace dbf {

class Memo {
public:
    // Opens the .dbt that belongs to `dbfPath`; dbase3 selects the dBase III block form. Throws Error naming the
    // .dbt when it is missing ("Нет файла примечаний"), empty or shorter than its header.
    Memo(const QString& dbfPath, bool dbase3, bool writable);
    // The same for reading only, where the other fields of a table stay readable without the .dbt: a .dbt that
    // cannot be opened gives a memo file whose requireOpen() throws what opening it threw.
    static std::unique_ptr<Memo> openForReading(const QString& dbfPath, bool dbase3);
    ~Memo();
    Memo(const Memo&) = delete;
    Memo& operator=(const Memo&) = delete;

    // Throws, as the constructor does, when the .dbt could not be opened.
    void requireOpen() const;
    // Text of block `block` (0 = none). Throws Error naming the .dbt for a block beyond the file, and for a memo
    // that ends before its end mark (dBase III) or its stated length (dBase IV).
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
    explicit Memo(const Error& fault, bool dbase3);
    off_t storedEnd(uint32_t block, off_t fileSize) const;

    QString path_;
    int fd_ = -1;
    bool dbase3_;
    uint32_t blockSize_ = 512;
    std::optional<Error> fault_;   // why the .dbt could not be opened
};

} // namespace dbf
