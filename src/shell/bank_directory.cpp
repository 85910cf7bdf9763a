// Refresh of the bank directory and the carry-over of its bank details. The refresh reads both files once as
// raw records, builds the whole new directory in memory and swaps it in, so it is quick and all or nothing.
#include "shell/bank_directory.h"

#include "platform/dbf/record_write.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/message_error.h"
#include "platform/text/case.h"
#include "platform/text/dates.h"
#include "ui/dialogs.h"

#include <QDir>
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <optional>
#include <vector>

namespace shell {

namespace {

// Refreshes the bank directory from a list of banks, then carries the names and accounts over to
// counterparties and payment orders. refreshBankDirectory checks the whole list first, then has
// DirectoryBuilder load the old records, apply each listed bank and take the kept ones, in that
// order. A date stamp links these steps: apply writes it to each listed bank's record, and
// takeKept drops live records without it. The two carry functions read the directory through
// BankLookup, so they belong after the refresh, and both let bankDiffers decide whether a row
// needs a change.
const QString kUnchanged = QStringLiteral(". Справочник банков не изменен");

// Strips zero bytes as well as blanks, since raw field bytes may be padded with either. The result
// is a view into the caller's bytes and lives no longer than they do.
std::string_view trimBoth(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\0'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.remove_suffix(1);
    return s;
}

bool nineDigits(std::string_view bic)
{
    return bic.size() == 9 && std::all_of(bic.begin(), bic.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A bank's name or place read in the list's code page: Russian and Latin letters, digits, blanks and the marks
// names are written with. Text of another code page reads as box-drawing characters and odd signs instead.
bool readableName(std::string_view bytes, text::CodePage cp)
{
    static const QString marks = QStringLiteral("№«»–—“”„‘’");
    const QString name = text::decode(bytes, cp);
    // An empty name passes, because all_of is true for an empty range; only characters that are
    // present can fail a row.
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        const char16_t u = c.unicode();
        // The range from А to я covers both cases of the alphabet except Ё and ё, which lie
        // outside it in Unicode and need their own tests.
        return (u >= 0x20 && u < 0x7F) || (u >= u'А' && u <= u'я') || u == u'Ё' || u == u'ё' || marks.contains(c);
    });
}

// Positions of named fields in a table's layout; a missing one is refused with `missing`'s message.
template <size_t N>
std::array<int, N> fieldsOf(const dbf::Layout& layout, const std::array<const char*, N>& names,
                            const std::function<QString(const QString&)>& missing)
{
    // Positions come back in the order of the names, which is what lets callers index the result
    // with an enum or a fixed number.
    std::array<int, N> at{};
    for (size_t i = 0; i < N; ++i) {
        at[i] = layout.indexOf(QString::fromLatin1(names[i]));
        if (at[i] < 0)
            throw platform::MessageError(missing(QString::fromLatin1(names[i])));
    }
    return at;
}

// One bank of the list: its fields as stored, trailing blanks cut, in the list's code page. The views point
// into the list's mapped file, which the BankList keeps open.
struct ListedBank {
    // An owned copy, unlike the views beside it.
    std::string bic;
    std::string_view name, place, corr, phone, address;
    // Owned because it may be made from a converted value that has no bytes of its own in the
    // file.
    QByteArray placeType;   // the kind of place as text, whatever the field's type
};

// The values index both kListFields and the positions fieldsOf returns for it, so enum and names
// must be kept in the same order.
enum ListField { lBic, lName, lPlace, lPlaceType, lCorr, lPhone, lAddress };
constexpr std::array<const char*, 7> kListFields = {"BIC", "NAME", "PLACE", "PLACETYPE", "CORRACCOUN", "PHONE",
                                                     "ADDRESS"};

struct BankList {
    std::optional<dbf::Scan> file;
    std::vector<ListedBank> banks;
    // Needs file to be filled, as it is in each list that readBankList returns.
    text::CodePage codePage() const { return file->layout().codePage(); }
};

// Either returns a list with at least one bank, each row of it checked, or throws. Nothing is
// written here, so each message can truthfully end with the note that the directory is unchanged.
BankList readBankList(const QString& dbPath)
{
    // Kept apart from resolved for the first message: when the file is not found, resolved is
    // empty and could not tell the user where to look.
    const QString path = QDir(bankListFolder(dbPath)).filePath(QString::fromUtf16(kBankListFile));
    const QString resolved = dbf::Table::resolve(bankListFolder(dbPath), QString::fromUtf16(kBankListFile));
    if (resolved.isEmpty())
        throw platform::MessageError(QStringLiteral("Не найден список банков ") + path + kUnchanged);
    BankList list;
    try {
        list.file.emplace(resolved);
        const dbf::Layout& layout = list.file->layout();
        const auto at = fieldsOf(layout, kListFields, [&](const QString& name) {
            return QStringLiteral("В списке банков ") + resolved + QStringLiteral(" нет поля ") + name + kUnchanged;
        });
        // A text or whole-number kind of place is taken as stored; other forms through their value.
        const dbf::FieldInfo& placeType = layout.field(at[lPlaceType]);
        const bool textPlaceType = placeType.type == 'C' || (placeType.type == 'N' && placeType.decimals == 0);
        list.banks.reserve(size_t(list.file->recordCount()));
        const text::CodePage cp = layout.codePage();
        int bad = 0, firstBad = 0;
        list.file->forEach([&](const dbf::RecordView& r) {
            const std::string_view bic = trimBoth(r.raw(at[lBic]));
            if (!nineDigits(bic) || !readableName(r.trimmed(at[lName]), cp) || !readableName(r.trimmed(at[lPlace]), cp)) {
                // Counting goes on after the first bad row, so that the message can give the total
                // as well as the number of the first record.
                if (++bad == 1)
                    firstBad = int(r.recNo());
                return;
            }
            ListedBank b;
            b.bic.assign(bic);
            b.name = r.trimmed(at[lName]);
            b.place = r.trimmed(at[lPlace]);
            // Trimmed at both ends because changed compares it with a directory account trimmed
            // the same way; a leading blank would otherwise look like a different account.
            b.corr = trimBoth(r.trimmed(at[lCorr]));
            b.phone = r.trimmed(at[lPhone]);
            b.address = r.trimmed(at[lAddress]);
            if (textPlaceType) {
                const std::string_view t = trimBoth(r.raw(at[lPlaceType]));
                b.placeType = QByteArray(t.data(), qsizetype(t.size()));
            } else {
                b.placeType = r.string(at[lPlaceType]).trimmed().toLatin1();
            }
            list.banks.push_back(std::move(b));
        });
        // A list with damaged rows (garbled BICs, names marked with the wrong code page) would rewrite good banks
        // or delete them: it is refused whole.
        if (bad > 0)
            throw platform::MessageError(
                QStringLiteral("Список банков %1 не принят: строк с ошибками - %2 (БИК не из 9 цифр или название не "
                               "читается в кодировке %3, указанной в заголовке файла), первая - запись %4")
                    .arg(resolved)
                    .arg(bad)
                    .arg(cp == text::CodePage::Cp866 ? QStringLiteral("DOS (866)") : QStringLiteral("Windows (1251)"))
                    .arg(firstBad) +
                kUnchanged);
    } catch (const dbf::Error& e) {
        // Read errors of the table layer become a message that names the file, with the cause
        // attached.
        throw platform::MessageError(QStringLiteral("Не удалось прочитать список банков ") + resolved +
                                     QStringLiteral(": ") + e.message() + kUnchanged);
    }
    // An empty list would stamp no record at all, and the refresh would then treat the live banks
    // as gone from the list.
    if (list.banks.empty())
        throw platform::MessageError(QStringLiteral("Список банков ") + resolved +
                                     QStringLiteral(" не содержит ни одного банка") + kUnchanged);
    return list;
}

// Record numbers by BIC. A BIC of digits (every real one) is kept as a number, which is much quicker to find
// among fifty thousand than its text; anything else by its text.
class BicIndex {
public:
    void reserve(size_t n) { numbers_.reserve(n); }
    // Returns -1 for an unknown BIC. Both find and insert choose the map through number, so a BIC
    // is searched for in the map it was put into.
    int find(std::string_view bic) const
    {
        if (const auto n = number(bic)) {
            const auto it = numbers_.find(*n);
            return it == numbers_.end() ? -1 : it->second;
        }
        const auto it = texts_.find(std::string(bic));
        return it == texts_.end() ? -1 : it->second;
    }
    // Keeps the first record of a BIC.
    void insert(std::string_view bic, int record)
    {
        if (const auto n = number(bic))
            numbers_.try_emplace(*n, record);
        else
            texts_.try_emplace(std::string(bic), record);
    }

private:
    // The digits' value and count, so "041" and "0041" stay apart.
    static std::optional<uint64_t> number(std::string_view bic)
    {
        // The limit of 15 keeps the count within the four low bits that the key below sets aside
        // for it, and the whole key well within 64 bits.
        if (bic.empty() || bic.size() > 15)
            return std::nullopt;
        uint64_t value = 0;
        for (char c : bic) {
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + uint64_t(c - '0');
        }
        // Multiplying by 16 frees the low bits for the length: "041" gives 41 * 16 + 3 = 659 and
        // "0041" gives 41 * 16 + 4 = 660.
        return value * 16 + bic.size();
    }

    std::unordered_map<uint64_t, int> numbers_;
    std::unordered_map<std::string, int> texts_;
};

// The values index kDirectoryFields and at_, so a field added here needs its name at the same
// place in that array.
enum DirField { dNewnum, dNamep, dKsnp, dTnp, dNnp, dTelef, dAdr, dDateIn, dOkpo, dStamp };
constexpr std::array<const char*, 10> kDirectoryFields = {"NEWNUM", "NAMEP", "KSNP", "TNP", "NNP",
                                                          "TELEF",  "ADR",   "DATE_IN", "OKPO", "VKEYDEL"};

// The bank's name is cut to 75 characters, as the directory always kept it.
constexpr size_t kStoredNameLength = 75;

// The new directory as raw records in memory: the old records copied at once, the list's banks written into
// them or appended, text moved between the two files' code pages only where they differ.
class DirectoryBuilder {
public:
    // Keeps a reference to the table's layout, so the table must outlive the builder.
    DirectoryBuilder(dbf::Table& directory, const std::array<int, 10>& at, text::CodePage listCodePage,
                     const QString& stamp)
        : layout_(directory.layout()), path_(directory.path()), at_(at), size_(layout_.recordSize()),
          listCp_(listCodePage), sameCp_(listCodePage == layout_.codePage()),
          stamp_(text::encode(stamp, layout_.codePage()))
    {
    }

    // Every record of the directory, in file order (deleted ones are dropped when the result is taken).
    void load(dbf::Table& directory)
    {
        const dbf::Scan scan(directory);
        count_ = int(scan.recordCount());
        // Leaves room for about a twentieth more banks plus 64, so appending rarely has to move
        // the buffer: 1000 records reserve space for 1000 + 50 + 64 = 1114.
        records_.reserve(qsizetype(count_ + count_ / 20 + 64) * size_);
        // Record numbers start at 1, and the records are copied as one block from the start of the
        // first. An empty directory has no record 1 to start from, hence the test.
        if (count_ > 0)
            records_.append(scan.record(1).bytes().data(), qsizetype(count_) * size_);
        place_.reserve(size_t(count_) * 2);
        for (int i = 0; i < count_; ++i) {
            const dbf::RecordView r = view(i);
            // Deleted records stay out of the index, so a bank whose only record is deleted is
            // appended as a new one. Of several live records with one BIC only the first can be
            // found, and so only that one is updated and stamped by apply.
            if (!r.deleted())
                place_.insert(trimBoth(r.raw(at_[dNewnum])), i);
        }
    }

    // Finds or creates the record of one listed bank. load must have run before, or the index is
    // empty and each bank would be appended as new.
    void apply(const ListedBank& bank, BankRefreshCounts& counts)
    {
        int index = place_.find(bank.bic);
        if (index < 0) {
            // The old count is the position the blank record is about to take, since records are
            // stored back to back from index 0.
            index = count_++;
            records_.append(dbf::blankRecord(layout_));
            write(index, bank);
            // Indexed at once, so a BIC that occurs twice in the list comes back to this record
            // instead of being appended again.
            place_.insert(bank.bic, index);
            ++counts.added;
        } else {
            // Only name, place and correspondent account are compared, so a bank that differs just
            // in phone, address or kind of place is neither rewritten nor counted.
            if (changed(view(index), bank)) {
                write(index, bank);
                ++counts.updated;
            }
        }
        // Done for unchanged banks too: the stamp is what tells takeKept that the bank is still in
        // the list.
        put(index, dStamp, std::string_view(stamp_.constData(), size_t(stamp_.size())));
    }

    // The live records stamped by this run, moved together in place; the other live ones are counted as
    // deleted. The builder is spent afterwards.
    QByteArray takeKept(BankRefreshCounts& counts)
    {
        const std::string_view want(stamp_.constData(), size_t(stamp_.size()));
        // The write position moves on only when a record is kept, so it never overtakes the record
        // being read and no unread record is overwritten.
        char* out = records_.data();
        for (int i = 0; i < count_; ++i) {
            const dbf::RecordView r = view(i);
            // Records already marked as deleted vanish from the result without adding to the
            // count, which covers live banks only.
            if (r.deleted())
                continue;
            if (trimBoth(r.raw(at_[dStamp])) != want) {
                ++counts.deleted;
                continue;
            }
            const char* from = r.bytes().data();
            // Until the first record is dropped, source and target are the same place and nothing
            // has to be moved.
            if (from != out)
                std::memmove(out, from, size_t(size_));
            out += size_;
        }
        // Cuts off the leftover copies behind the last kept record.
        records_.truncate(out - records_.constData());
        return std::move(records_);
    }

private:
    // Turns an index from 0 into a record number from 1. The view points into records_, so it must
    // not be used after an append, which may move the buffer.
    dbf::RecordView view(int index) const
    {
        return dbf::RecordView(&layout_, records_.constData() + qsizetype(index) * size_, index + 1, &path_);
    }
    QString fromList(std::string_view bytes) const { return text::decode(bytes, listCp_); }
    QString fromDirectory(std::string_view bytes) const { return text::decode(bytes, layout_.codePage()); }

    // Name and place, letter case ignored, or the correspondent account differ. Equal bytes are equal texts;
    // only other bytes need the texts compared.
    bool changed(const dbf::RecordView& r, const ListedBank& bank) const
    {
        const std::string_view namep = r.trimmed(at_[dNamep]);
        const std::string_view nnp = r.trimmed(at_[dNnp]);
        const std::string_view ksnp = trimBoth(r.trimmed(at_[dKsnp]));
        // The quick test on bytes holds only when both files share a code page, since the same
        // bytes mean different letters in another one. The slower comparison treats name and place
        // as one joined text.
        const bool sameName = (sameCp_ && namep == bank.name && nnp == bank.place)
                              || text::upper(fromDirectory(namep) + fromDirectory(nnp))
                                     == text::upper(fromList(bank.name) + fromList(bank.place));
        const bool sameCorr = sameCp_ ? ksnp == bank.corr : fromDirectory(ksnp) == fromList(bank.corr);
        return !sameName || !sameCorr;
    }

    // Writes text of the directory's code page into a field: C fields directly, others through their type.
    void put(int index, DirField field, std::string_view bytes)
    {
        // The address is worked out anew on each call, because an append between calls may have
        // moved the buffer.
        char* record = records_.data() + qsizetype(index) * size_;
        const dbf::FieldInfo& f = layout_.field(at_[field]);
        // Other field types are not stored as plain padded text, so their value goes through
        // writeField, which knows the layout.
        if (f.type != 'C')
            return dbf::writeField(layout_, record, at_[field], fromDirectory(bytes), path_);
        // Text longer than the field is cut to its width; the fill below blanks the rest, so no
        // tail of a longer old value remains.
        const size_t n = std::min(bytes.size(), size_t(f.width));
        std::copy_n(bytes.data(), n, record + f.offset);
        std::fill(record + f.offset + n, record + f.offset + f.width, ' ');
    }
    void putListed(int index, DirField field, std::string_view bytes)
    {
        // With equal code pages the bytes can go in as they are; otherwise they are decoded from
        // the list's page and encoded in the directory's.
        if (sameCp_)
            return put(index, field, bytes);
        const QByteArray moved = text::encode(fromList(bytes), layout_.codePage());
        put(index, field, std::string_view(moved.constData(), size_t(moved.size())));
    }
    // Fills a record from the list, whether it is a blank one just appended or an old one that
    // changed. The stamp is left to apply, which sets it in either case.
    void write(int index, const ListedBank& bank)
    {
        putListed(index, dNewnum, bank.bic);
        // The cut is made on the list's bytes, before any change of code page.
        putListed(index, dNamep, bank.name.substr(0, kStoredNameLength));
        putListed(index, dKsnp, bank.corr);
        putListed(index, dTnp, std::string_view(bank.placeType.constData(), size_t(bank.placeType.size())));
        putListed(index, dNnp, bank.place);
        putListed(index, dTelef, bank.phone);
        putListed(index, dAdr, bank.address);
        // An empty text blanks the field, so a rewritten bank loses its old DATE_IN and OKPO;
        // records that did not change keep theirs.
        put(index, dDateIn, {});
        put(index, dOkpo, {});
    }

    // Must stay declared ahead of size_, sameCp_ and stamp_: members are initialised in order of
    // declaration, and these three are computed from it.
    const dbf::Layout& layout_;
    QString path_;
    std::array<int, 10> at_;
    qsizetype size_;
    text::CodePage listCp_;
    bool sameCp_;
    // Encoded once in the directory's code page, so that takeKept can compare it with raw field
    // bytes.
    QByteArray stamp_;
    QByteArray records_;
    // Counts the records held in records_, deleted ones included, and so is also the index of the
    // next one appended.
    int count_ = 0;
    BicIndex place_;   // BIC -> first live record holding it
};

dbf::Table openDirectory(const QString& dbPath, dbf::OpenMode mode)
{
    // A table that cannot be opened is reported in the terms of the refresh, with the table
    // layer's own cause after it.
    try {
        return dbf::Table::open(dbPath, QString::fromUtf16(kBankDirectory), mode);
    } catch (const dbf::Error& e) {
        throw platform::MessageError(QStringLiteral("Справочник банков не обновлен: ") + e.message());
    }
}

} // namespace

QString bankListFolder(const QString& dbPath)
{
    return QDir(dbPath).filePath(QStringLiteral("bank"));
}

PlaceKinds readPlaceKinds(const QString& dbPath)
{
    PlaceKinds kinds;
    // A missing table is no error: the map stays empty, and places are then written without a
    // short name. A table lacking either field is treated the same way below.
    if (!dbf::Table::exists(dbPath, QStringLiteral("TNP")))
        return kinds;
    dbf::Scan scan(dbPath, QStringLiteral("TNP"));
    const int tnp = scan.layout().indexOf(u"TNP");
    const int shortName = scan.layout().indexOf(u"SHORTNAME");
    if (tnp < 0 || shortName < 0)
        return kinds;
    scan.forEach([&](const dbf::RecordView& r) {
        const QString key = r.string(tnp).trimmed();
        // The first record of a key wins; later duplicates are ignored.
        if (!kinds.contains(key))
            kinds.insert(key, r.string(shortName).trimmed());
    });
    return kinds;
}

QString placeLine(const QString& tnp, const QString& nnp, const PlaceKinds& kinds)
{
    const QString kind = tnp.trimmed();
    if (kind.isEmpty())
        return nnp.trimmed();
    // If the kinds map "1" to "г", then "1" and "Тула" give " г.Тула". The leading blank separates
    // the place from the bank's name that fullBankName puts in front.
    return u' ' + kinds.value(kind) + u'.' + nnp.trimmed();
}

QString fullBankName(const QString& namep, const QString& tnp, const QString& nnp, const PlaceKinds& kinds)
{
    return namep.trimmed() + placeLine(tnp, nnp, kinds);
}

QString correspondentAccountOf(const QString& ksnp)
{
    const QString account = ksnp.trimmed();
    // A blank account is replaced by the fixed value for banks that have none, so the details
    // written to other tables do not carry an empty one.
    return account.isEmpty() ? QString::fromUtf16(kNoCorrespondentAccount) : account;
}

BankDetails bankDetails(const QString& namep, const QString& newnum, const QString& ksnp, const QString& tnp,
                        const QString& nnp, const PlaceKinds& kinds)
{
    // The account goes in twice: first with the substitute for a blank one, for writing, then as
    // stored, so that bankDiffers can see whether the directory really has an account.
    return {fullBankName(namep, tnp, nnp, kinds), newnum.trimmed(), correspondentAccountOf(ksnp), ksnp.trimmed()};
}

bool bankDiffers(const BankDetails& bank, const QString& bnkpol, const QString& kabp)
{
    // Names are compared without regard to letter case. An account the directory does not have is
    // no reason for a change, so a row with its own account is left alone if the name agrees.
    return text::upper(bank.name) != text::upper(bnkpol.trimmed())
           || (!bank.ksnp.isEmpty() && bank.ksnp != kabp.trimmed());
}

// Reads the whole directory into memory once, so that checking each counterparty or order
// afterwards costs one lookup and no table access.
BankLookup::BankLookup(const QString& dbPath)
{
    const PlaceKinds kinds = readPlaceKinds(dbPath);
    dbf::Scan scan(dbPath, QString::fromUtf16(kBankDirectory));
    // The order of these names is what at[0] to at[4] below rely on.
    const auto at = fieldsOf(scan.layout(), std::array<const char*, 5>{"NEWNUM", "NAMEP", "KSNP", "TNP", "NNP"},
                             [&](const QString& name) {
                                 return QStringLiteral("В справочнике банков ") + scan.path() +
                                        QStringLiteral(" нет поля ") + name;
                             });
    scan.forEach([&](const dbf::RecordView& r) {
        const QString bic = r.string(at[0]).trimmed();
        // The first record of a BIC wins, the same choice that the refresh makes among duplicates.
        if (!banks_.contains(bic))
            banks_.insert(bic, bankDetails(r.string(at[1]), bic, r.string(at[2]), r.string(at[3]),
                                           r.string(at[4]), kinds));
    });
}

// Returns null for an unknown BIC. The pointer leads into this object's own map, so it is good
// only while the lookup exists.
const BankDetails* BankLookup::find(const QString& bic) const
{
    const auto it = banks_.constFind(bic.trimmed());
    return it == banks_.cend() ? nullptr : &*it;
}

BankRefreshCounts refreshBankDirectory(const QString& dbPath, const std::function<QDate()>& today)
{
    // One stamp for the whole run: a run across midnight must not delete the banks it stamped before it.
    const QString stamp = text::formatDate(today(), u"yymmdd");
    // The list is read and checked before the directory is opened, so a refused list never takes
    // the exclusive lock.
    const BankList list = readBankList(dbPath);
    // Exclusive because the full set of records is replaced by one built from an earlier read; a
    // change made by another user in between would be lost.
    dbf::Table directory = openDirectory(dbPath, dbf::OpenMode::Exclusive);
    const auto at = fieldsOf(directory.layout(), kDirectoryFields, [&](const QString& name) {
        return QStringLiteral("В справочнике банков ") + directory.path() + QStringLiteral(" нет поля ") + name +
               kUnchanged;
    });
    BankRefreshCounts counts;
    DirectoryBuilder builder(directory, at, list.codePage(), stamp);
    // Has to precede the loop: apply finds existing banks through the index that load builds.
    builder.load(directory);
    for (const ListedBank& bank : list.banks)
        builder.apply(bank, counts);
    // The only write to the directory. An exception in any earlier step leaves the table as it
    // was.
    directory.replaceRecords(builder.takeKept(counts));
    return counts;
}

QString refreshNotice(const QString& dbPath)
{
    return QStringLiteral("Для обновления применяется Справочник с перечнем банков, который содержится ") +
           QDir::toNativeSeparators(bankListFolder(dbPath)) + QDir::separator() + QString::fromUtf16(kBankListFile);
}

QString refreshReport(const BankRefreshCounts& c)
{
    return QStringLiteral("обновлено Банков - %1\r\nдобавлено Банков - %2\r\nудалено Банков - %3\r\n"
                          "ТЕПЕРЬ МОЖНО ОБНОВИТЬ КОНТРАГЕНТОВ и П.П.")
        .arg(c.updated)
        .arg(c.added)
        .arg(c.deleted);
}

// Works through the counterparties without asking. A row whose BIC is known gets the directory's
// details if they differ; one with a bank name but an unknown BIC is marked in its comment; one
// with neither is left alone.
CounterpartyCarryCounts carryBanksToCounterparties(const QString& dbPath)
{
    const BankLookup banks(dbPath);
    CounterpartyCarryCounts counts;
    dbf::Table kl = dbf::Table::open(dbPath, QStringLiteral("kl"));
    for (kl.first(); !kl.eof(); kl.next()) {
        const QString bnkpol = kl.field("BNKPOL").asString();
        if (const BankDetails* bank = banks.find(kl.field("BICBPOL").asString())) {
            // Skipping equal rows avoids needless writes and keeps the reported count to real
            // changes.
            if (!bankDiffers(*bank, bnkpol, kl.field("KABP").asString()))
                continue;
            kl.edit();
            kl.field("BNKPOL").set(bank->name);
            kl.field("BICBPOL").set(bank->bic);
            kl.field("KABP").set(bank->kabp);
            kl.post();
            ++counts.updated;
        } else if (!bnkpol.trimmed().isEmpty()) {
            const QString comment = kl.field("COMMENT").asString();
            // An existing mark is kept as it is, so a repeated run neither piles up marks nor
            // counts the row again: "договор" becomes "! договор" once and stays so.
            if (comment.startsWith(u'!'))
                continue;
            kl.edit();
            kl.field("COMMENT").set(QStringLiteral("! ") + comment);
            kl.post();
            ++counts.marked;
        }
    }
    return counts;
}

QString counterpartyCarryReport(const CounterpartyCarryCounts& c)
{
    return QStringLiteral("В справочнике КОНТРАГЕНТОВ обновлено Банков - %1\r\n"
                          "не найдено Банков (в КОММЕНТАРИЙ отмечено знаком \"!\")- %2\r\n")
        .arg(c.updated)
        .arg(c.marked);
}

// Goes through the orders the filter lets in and asks about each difference, because a payment
// order is changed only with the user's consent. Orders with an unknown BIC are reported and left
// as they are.
OrderCarryCounts carryBanksToOrders(const QString& dbPath, ui::Dialogs& dialogs)
{
    const BankLookup banks(dbPath);
    OrderCarryCounts counts;
    dbf::Table doc = dbf::Table::open(dbPath, QStringLiteral("doc"));
    // Looked up once, outside the filter, which runs on record after record and needs only the
    // positions.
    const int kvit = doc.layout().indexOf(u"KVIT");
    const int val = doc.layout().indexOf(u"VAL");
    if (kvit < 0 || val < 0)
        throw platform::MessageError(QStringLiteral("В таблице ") + doc.path() + QStringLiteral(" нет поля KVIT или VAL"));
    // Rouble orders in preparation.
    doc.setFilter([kvit, val](const dbf::RecordView& r) {
        // Compares raw bytes apart from the padding, so the letter case must match exactly.
        return trimBoth(r.raw(kvit)) == "O" && trimBoth(r.raw(val)) == "RUR";
    });
    for (doc.first(); !doc.eof(); doc.next()) {
        const QString bic = doc.field("BICBPOL").asString().trimmed();
        const QString kabp = doc.field("KABP").asString();
        // Number and sum identify the order to the user in both the question and the message about
        // a missing bank.
        const QString head = doc.field("NP").asString() + QStringLiteral(" на сумму ") + doc.field("SUM").asString();
        if (const BankDetails* bank = banks.find(bic)) {
            const QString bnkpol = doc.field("BNKPOL").asString();
            if (!bankDiffers(*bank, bnkpol, kabp))
                continue;
            // Counted before the question, so the total shows the differences found, including
            // those the user declines to change.
            ++counts.differences;
            const QString question = QStringLiteral("В П.П.") + head + QStringLiteral(" измененяется \r\n") +
                                     text::upper(bnkpol) + QStringLiteral(" к.с. ") + kabp +
                                     QStringLiteral("\r\nна\r\n") + text::upper(bank->name) +
                                     QStringLiteral(" к.с. ") + bank->ksnp + QStringLiteral("\r\nИЗМЕНИТЬ ?");
            if (!dialogs.confirm(question))
                continue;
            doc.edit();
            doc.field("BNKPOL").set(bank->name);
            doc.field("BICBPOL").set(bank->bic);
            doc.field("KABP").set(bank->kabp);
            doc.post();
        } else if (!bic.isEmpty()) {
            ++counts.notFound;
            dialogs.message(QStringLiteral("У П.П.") + head + QStringLiteral(" не найден БАНК \r\n") + bic +
                            QStringLiteral(" к.с. ") + kabp + QStringLiteral("\r\n"));
        }
    }
    return counts;
}

QString orderCarryReport(const OrderCarryCounts& c)
{
    return QStringLiteral("В платежных поручениях обнаружено отличий - %1\r\nне найдено БИК - %2\r\n")
        .arg(c.differences)
        .arg(c.notFound);
}

} // namespace shell
