// The bank directory BNKSEEK: its refresh from the bank list bank/BANKRU.DBF, the bank name documents carry,
// and the carry-over of changed bank details to the counterparties and to rouble orders in preparation.
#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <functional>

namespace ui {
class Dialogs;
}

namespace shell {

inline constexpr char16_t kBankDirectory[] = u"BNKSEEK";
inline constexpr char16_t kBankListFile[] = u"BANKRU.DBF";
// The correspondent account written for a bank that has none.
inline constexpr char16_t kNoCorrespondentAccount[] = u"00000000000000000000";

// The folder of the bank list: "bank" under the database folder.
QString bankListFolder(const QString& dbPath);

// Short names of the kinds of place (TNP.SHORTNAME by TNP); empty when the table TNP is missing.
using PlaceKinds = QHash<QString, QString>;
PlaceKinds readPlaceKinds(const QString& dbPath);

// The second line of a bank's name: " " + short name of the kind of place + "." + place when the kind is
// given, else the place alone.
QString placeLine(const QString& tnp, const QString& nnp, const PlaceKinds& kinds);
// The bank name documents carry: the trimmed name followed directly by the place line.
QString fullBankName(const QString& namep, const QString& tnp, const QString& nnp, const PlaceKinds& kinds);
// KABP for a bank: its correspondent account, twenty zeros when it has none.
QString correspondentAccountOf(const QString& ksnp);

// What a pick or a carry-over writes: the bank's name as documents carry it, its BIC and KABP; and the
// bank's own correspondent account (empty when none).
struct BankDetails {
    QString name;
    QString bic;
    QString kabp;
    QString ksnp;
};

// The directory read once (first bank of each BIC, as a search on the BIC finds it).
class BankLookup {
public:
    explicit BankLookup(const QString& dbPath);
    // Null when the BIC (trimmed) is not in the directory.
    const BankDetails* find(const QString& bic) const;

private:
    QHash<QString, BankDetails> banks_;
};

// The details of the bank of the current record of a BNKSEEK table or cursor, given its fields.
BankDetails bankDetails(const QString& namep, const QString& newnum, const QString& ksnp, const QString& tnp,
                        const QString& nnp, const PlaceKinds& kinds);
// True when the directory's bank differs from what a document or counterparty holds: another name (letter
// case ignored) or, when the bank has one, another correspondent account.
bool bankDiffers(const BankDetails& bank, const QString& bnkpol, const QString& kabp);

struct BankRefreshCounts {
    int updated = 0;
    int added = 0;
    int deleted = 0;
};

// Refreshes BNKSEEK from the bank list: a bank of the list found by its BIC is rewritten when its name and
// place or its correspondent account changed (updated), one not found is added, and every bank the run did
// not stamp is deleted. The day stamp ("yymmdd" in VKEYDEL) is taken once from `today` at the start. The new
// directory is built beside the old one and renamed into place: all or nothing. Throws platform::MessageError
// naming the file when the list is missing, empty, damaged, lacks a field or is held by another copy, or the
// directory cannot be taken (open in another copy); the directory is then unchanged.
BankRefreshCounts refreshBankDirectory(const QString& dbPath, const std::function<QDate()>& today);
QString refreshReport(const BankRefreshCounts& counts);
// The notice shown before a refresh.
QString refreshNotice(const QString& dbPath);

struct CounterpartyCarryCounts {
    int updated = 0;
    int marked = 0;   // bank not in the directory: "! " put before the comment
};
// Writes the directory's bank details into every counterparty of kl whose bank differs, and marks those
// whose bank left the directory (once).
CounterpartyCarryCounts carryBanksToCounterparties(const QString& dbPath);
QString counterpartyCarryReport(const CounterpartyCarryCounts& counts);

struct OrderCarryCounts {
    int differences = 0;   // asked about, whatever the answer
    int notFound = 0;
};
// The same for rouble orders in preparation in doc (KVIT 'O', VAL 'RUR'): each difference is asked about,
// each BIC not found reported.
OrderCarryCounts carryBanksToOrders(const QString& dbPath, ui::Dialogs& dialogs);
QString orderCarryReport(const OrderCarryCounts& counts);

} // namespace shell
