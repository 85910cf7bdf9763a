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
#include <array>
#include <optional>
#include <vector>

namespace shell {

namespace {

const QString kUnchanged = QStringLiteral(". Справочник банков не изменен");

std::string_view trimBoth(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\0'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.remove_suffix(1);
    return s;
}

QByteArray bicKey(const dbf::RecordView& r, int field)
{
    const std::string_view s = trimBoth(r.raw(field));
    return QByteArray(s.data(), qsizetype(s.size()));
}

// Positions of named fields in a table's layout; a missing one is refused with `missing`'s message.
template <size_t N>
std::array<int, N> fieldsOf(const dbf::Layout& layout, const std::array<const char*, N>& names,
                            const std::function<QString(const QString&)>& missing)
{
    std::array<int, N> at{};
    for (size_t i = 0; i < N; ++i) {
        at[i] = layout.indexOf(QString::fromLatin1(names[i]));
        if (at[i] < 0)
            throw platform::MessageError(missing(QString::fromLatin1(names[i])));
    }
    return at;
}

// One bank of the list, as the refresh writes it.
struct ListedBank {
    QByteArray bic;
    QString name, place, placeType, corr, phone, address;
};

enum ListField { lBic, lName, lPlace, lPlaceType, lCorr, lPhone, lAddress };
constexpr std::array<const char*, 7> kListFields = {"BIC", "NAME", "PLACE", "PLACETYPE", "CORRACCOUN", "PHONE",
                                                     "ADDRESS"};

std::vector<ListedBank> readBankList(const QString& dbPath)
{
    const QString path = QDir(bankListFolder(dbPath)).filePath(QString::fromUtf16(kBankListFile));
    const QString resolved = dbf::Table::resolve(bankListFolder(dbPath), QString::fromUtf16(kBankListFile));
    if (resolved.isEmpty())
        throw platform::MessageError(QStringLiteral("Не найден список банков ") + path + kUnchanged);
    std::vector<ListedBank> banks;
    try {
        dbf::Scan list(resolved);
        const auto at = fieldsOf(list.layout(), kListFields, [&](const QString& name) {
            return QStringLiteral("В списке банков ") + resolved + QStringLiteral(" нет поля ") + name + kUnchanged;
        });
        banks.reserve(size_t(list.recordCount()));
        list.forEach([&](const dbf::RecordView& r) {
            ListedBank b;
            b.bic = bicKey(r, at[lBic]);
            if (b.bic.isEmpty())
                return;
            b.name = r.string(at[lName]).trimmed();
            b.place = r.string(at[lPlace]).trimmed();
            b.placeType = r.string(at[lPlaceType]).trimmed();
            b.corr = r.string(at[lCorr]).trimmed();
            b.phone = r.string(at[lPhone]).trimmed();
            b.address = r.string(at[lAddress]).trimmed();
            banks.push_back(std::move(b));
        });
    } catch (const dbf::Error& e) {
        throw platform::MessageError(QStringLiteral("Не удалось прочитать список банков ") + resolved +
                                     QStringLiteral(": ") + e.message() + kUnchanged);
    }
    if (banks.empty())
        throw platform::MessageError(QStringLiteral("Список банков ") + resolved +
                                     QStringLiteral(" не содержит ни одного банка") + kUnchanged);
    return banks;
}

enum DirField { dNewnum, dNamep, dKsnp, dTnp, dNnp, dTelef, dAdr, dDateIn, dOkpo, dStamp };
constexpr std::array<const char*, 10> kDirectoryFields = {"NEWNUM", "NAMEP", "KSNP", "TNP", "NNP",
                                                          "TELEF",  "ADR",   "DATE_IN", "OKPO", "VKEYDEL"};

// The bank's name is cut to 75 characters, as the directory always kept it.
constexpr int kStoredNameLength = 75;

class DirectoryBuilder {
public:
    DirectoryBuilder(dbf::Table& directory, const std::array<int, 10>& at)
        : layout_(directory.layout()), path_(directory.path()), at_(at), size_(layout_.recordSize())
    {
    }

    // Every live record of the directory, in file order.
    void load(dbf::Table& directory)
    {
        dbf::Scan scan(directory);
        records_.reserve(qsizetype(scan.recordCount()) * size_ + 64 * size_);
        scan.forEach([&](const dbf::RecordView& r) {
            const QByteArray key = bicKey(r, at_[dNewnum]);
            if (!place_.contains(key))
                place_.insert(key, count_);
            records_.append(r.bytes().data(), qsizetype(size_));
            ++count_;
        });
    }

    void apply(const ListedBank& bank, const QString& stamp, BankRefreshCounts& counts)
    {
        const auto found = place_.constFind(bank.bic);
        int index = 0;
        if (found == place_.cend()) {
            index = count_++;
            records_.append(dbf::blankRecord(layout_));
            write(index, bank);
            place_.insert(bank.bic, index);
            ++counts.added;
        } else {
            index = *found;
            const dbf::RecordView r = view(index);
            const bool changed =
                text::upper(r.string(at_[dNamep]) + r.string(at_[dNnp])) != text::upper(bank.name + bank.place)
                || r.string(at_[dKsnp]).trimmed() != bank.corr;
            if (changed) {
                write(index, bank);
                ++counts.updated;
            }
        }
        set(index, dStamp, stamp);
    }

    // The records stamped by this run; the others are counted as deleted.
    QByteArray kept(const QString& stamp, BankRefreshCounts& counts) const
    {
        const QByteArray want = stamp.toLatin1();
        QByteArray out;
        out.reserve(records_.size());
        for (int i = 0; i < count_; ++i) {
            const std::string_view s = trimBoth(view(i).raw(at_[dStamp]));
            if (s == std::string_view(want.constData(), size_t(want.size())))
                out.append(records_.constData() + qsizetype(i) * size_, size_);
            else
                ++counts.deleted;
        }
        return out;
    }

private:
    dbf::RecordView view(int index) const
    {
        return dbf::RecordView(&layout_, records_.constData() + qsizetype(index) * size_, index + 1, &path_);
    }
    void set(int index, DirField field, const QString& value)
    {
        dbf::writeField(layout_, records_.data() + qsizetype(index) * size_, at_[field], value, path_);
    }
    void write(int index, const ListedBank& bank)
    {
        set(index, dNewnum, QString::fromLatin1(bank.bic));
        set(index, dNamep, bank.name.left(kStoredNameLength));
        set(index, dKsnp, bank.corr);
        set(index, dTnp, bank.placeType);
        set(index, dNnp, bank.place);
        set(index, dTelef, bank.phone);
        set(index, dAdr, bank.address);
        set(index, dDateIn, QString());
        set(index, dOkpo, QString());
    }

    const dbf::Layout& layout_;
    QString path_;
    std::array<int, 10> at_;
    qsizetype size_;
    QByteArray records_;
    int count_ = 0;
    QHash<QByteArray, int> place_;   // BIC -> first record holding it
};

dbf::Table openDirectory(const QString& dbPath, dbf::OpenMode mode)
{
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
    if (!dbf::Table::exists(dbPath, QStringLiteral("TNP")))
        return kinds;
    dbf::Scan scan(dbPath, QStringLiteral("TNP"));
    const int tnp = scan.layout().indexOf(u"TNP");
    const int shortName = scan.layout().indexOf(u"SHORTNAME");
    if (tnp < 0 || shortName < 0)
        return kinds;
    scan.forEach([&](const dbf::RecordView& r) {
        const QString key = r.string(tnp).trimmed();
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
    return u' ' + kinds.value(kind) + u'.' + nnp.trimmed();
}

QString fullBankName(const QString& namep, const QString& tnp, const QString& nnp, const PlaceKinds& kinds)
{
    return namep.trimmed() + placeLine(tnp, nnp, kinds);
}

QString correspondentAccountOf(const QString& ksnp)
{
    const QString account = ksnp.trimmed();
    return account.isEmpty() ? QString::fromUtf16(kNoCorrespondentAccount) : account;
}

BankDetails bankDetails(const QString& namep, const QString& newnum, const QString& ksnp, const QString& tnp,
                        const QString& nnp, const PlaceKinds& kinds)
{
    return {fullBankName(namep, tnp, nnp, kinds), newnum.trimmed(), correspondentAccountOf(ksnp), ksnp.trimmed()};
}

bool bankDiffers(const BankDetails& bank, const QString& bnkpol, const QString& kabp)
{
    return text::upper(bank.name) != text::upper(bnkpol.trimmed())
           || (!bank.ksnp.isEmpty() && bank.ksnp != kabp.trimmed());
}

BankLookup::BankLookup(const QString& dbPath)
{
    const PlaceKinds kinds = readPlaceKinds(dbPath);
    dbf::Scan scan(dbPath, QString::fromUtf16(kBankDirectory));
    const auto at = fieldsOf(scan.layout(), std::array<const char*, 5>{"NEWNUM", "NAMEP", "KSNP", "TNP", "NNP"},
                             [&](const QString& name) {
                                 return QStringLiteral("В справочнике банков ") + scan.path() +
                                        QStringLiteral(" нет поля ") + name;
                             });
    scan.forEach([&](const dbf::RecordView& r) {
        const QString bic = r.string(at[0]).trimmed();
        if (!banks_.contains(bic))
            banks_.insert(bic, bankDetails(r.string(at[1]), bic, r.string(at[2]), r.string(at[3]),
                                           r.string(at[4]), kinds));
    });
}

const BankDetails* BankLookup::find(const QString& bic) const
{
    const auto it = banks_.constFind(bic.trimmed());
    return it == banks_.cend() ? nullptr : &*it;
}

BankRefreshCounts refreshBankDirectory(const QString& dbPath, const std::function<QDate()>& today)
{
    // One stamp for the whole run: a run across midnight must not delete the banks it stamped before it.
    const QString stamp = text::formatDate(today(), u"yymmdd");
    const std::vector<ListedBank> list = readBankList(dbPath);
    dbf::Table directory = openDirectory(dbPath, dbf::OpenMode::Exclusive);
    const auto at = fieldsOf(directory.layout(), kDirectoryFields, [&](const QString& name) {
        return QStringLiteral("В справочнике банков ") + directory.path() + QStringLiteral(" нет поля ") + name +
               kUnchanged;
    });
    BankRefreshCounts counts;
    DirectoryBuilder builder(directory, at);
    builder.load(directory);
    for (const ListedBank& bank : list)
        builder.apply(bank, stamp, counts);
    directory.replaceRecords(builder.kept(stamp, counts));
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

CounterpartyCarryCounts carryBanksToCounterparties(const QString& dbPath)
{
    const BankLookup banks(dbPath);
    CounterpartyCarryCounts counts;
    dbf::Table kl = dbf::Table::open(dbPath, QStringLiteral("kl"));
    for (kl.first(); !kl.eof(); kl.next()) {
        const QString bnkpol = kl.field("BNKPOL").asString();
        if (const BankDetails* bank = banks.find(kl.field("BICBPOL").asString())) {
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

OrderCarryCounts carryBanksToOrders(const QString& dbPath, ui::Dialogs& dialogs)
{
    const BankLookup banks(dbPath);
    OrderCarryCounts counts;
    dbf::Table doc = dbf::Table::open(dbPath, QStringLiteral("doc"));
    const int kvit = doc.layout().indexOf(u"KVIT");
    const int val = doc.layout().indexOf(u"VAL");
    if (kvit < 0 || val < 0)
        throw platform::MessageError(QStringLiteral("В таблице ") + doc.path() + QStringLiteral(" нет поля KVIT или VAL"));
    // Rouble orders in preparation.
    doc.setFilter([kvit, val](const dbf::RecordView& r) {
        return trimBoth(r.raw(kvit)) == "O" && trimBoth(r.raw(val)) == "RUR";
    });
    for (doc.first(); !doc.eof(); doc.next()) {
        const QString bic = doc.field("BICBPOL").asString().trimmed();
        const QString kabp = doc.field("KABP").asString();
        const QString head = doc.field("NP").asString() + QStringLiteral(" на сумму ") + doc.field("SUM").asString();
        if (const BankDetails* bank = banks.find(bic)) {
            const QString bnkpol = doc.field("BNKPOL").asString();
            if (!bankDiffers(*bank, bnkpol, kabp))
                continue;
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
