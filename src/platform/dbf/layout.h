// The checked header of a table: version, code page, record length and where each field lies in a record.
#pragma once

#include "platform/dbf/field_def.h"
#include "platform/text/codepage.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

namespace dbf {

struct FieldInfo {
    QString name;          // as stored, upper case
    char type = 'C';
    int width = 0;
    int decimals = 0;
    int offset = 0;        // from the start of the record (byte 0 is the deletion mark)

    FieldDef def() const { return {name, type, width, decimals}; }
};

// Whether the number field `f` (N or F) takes `value` as the engine writes it: rounded to its decimals, within its
// width. A value that does not is refused by Field::set.
bool numberFits(const FieldInfo& f, double value);

// Every record starts with its deletion mark, ' ' or '*'. The fault of a record that starts with `first` instead:
// the header does not describe the records (its lengths are off), so no field of it can be trusted.
inline bool isDeletionMark(char c)
{
    return c == ' ' || c == '*';
}
QString notADeletionMarkText(char first);

class Layout {
public:
    // Checks and reads a header from its first bytes (the whole header must be in `bytes`).
    // fileSize, when known (>= 0), is checked against the record count. Throws Error naming `file`.
    static Layout parse(std::string_view bytes, const QString& file, qint64 fileSize = -1);
    // Reads and checks the header of the open table file `fd`; *fileSize, when given, gets the size the header
    // was checked against. Throws Error naming `file`.
    static Layout read(int fd, const QString& file, qint64* fileSize = nullptr);

    // The header of a new, empty dBase IV table in code page 1251; throws Error on a bad field list.
    static QByteArray build(const FieldList& fields, const QString& file);

    uint8_t version() const { return version_; }
    bool level7() const { return level7_; }
    bool hasMemo() const { return hasMemo_; }
    bool dbase3Memo() const { return version_ == 0x83; }   // memos in the dBase III block form
    text::CodePage codePage() const { return codePage_; }
    int headerSize() const { return headerSize_; }
    int recordSize() const { return recordSize_; }
    uint32_t recordCount() const { return recordCount_; }
    bool productionIndexMark() const { return mdxFlag_; }

    int fieldCount() const { return int(fields_.size()); }
    const FieldInfo& field(int index) const { return fields_[size_t(index)]; }
    const std::vector<FieldInfo>& fields() const { return fields_; }
    // Index of the field with this name whatever its letter case, or -1.
    int indexOf(QStringView name) const;
    FieldList defs() const;

    // Byte offsets inside the header that writers update.
    static constexpr int countOffset = 4;
    static constexpr int dateOffset = 1;
    static constexpr int mdxFlagOffset = 28;
    static constexpr int codePageOffset = 29;

    void setRecordCount(uint32_t n) { recordCount_ = n; }
    void clearProductionIndexMark() { mdxFlag_ = false; }

private:
    // Bytes needed to parse: call with the first 32 bytes, returns the header length they announce.
    static int headerLength(std::string_view first32, const QString& file);

    uint8_t version_ = 0;
    bool level7_ = false;
    bool hasMemo_ = false;
    bool mdxFlag_ = false;
    text::CodePage codePage_ = text::CodePage::Cp1251;
    int headerSize_ = 0;
    int recordSize_ = 0;
    uint32_t recordCount_ = 0;
    std::vector<FieldInfo> fields_;
};

} // namespace dbf
