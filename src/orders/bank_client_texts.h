// The bank-client text files of a sent rouble order: the tagged text (type "1"), the 1C exchange text (types "3",
// "7", "8", "9") and the "[PAYMENT]" text (type "4"), built from the order's fields; and the exchange file merge.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <string_view>

namespace dbf {
class Table;
}

namespace orders {

// The order's fields by their upper-case names, as the current record of doc holds them.
using OrderValues = QHash<QString, QVariant>;
OrderValues readOrderValues(dbf::Table& doc);

struct BankClientOptions {
    bool shortNumber = false; // "3": the short number in place of NP (file names keep NP)
    bool code = false;        // "Код": the payment's code goes into the exchange text
    bool dorn = false;        // central company mode
    QDateTime now;
    // Asked for an electronic order of type "8" (Yes: the region's kind of payment, a blank).
    std::function<bool(const QString& question)> ask;
};

// Common values: the number written, the amount "0.00" with a point. The three texts write the purpose on one line
// (text::purposeOnOneLine: a carriage return and the character after it, and a lone line feed, as one blank), and
// every other value they take from the order with each line break in it (CR LF, a lone CR or a lone LF) as one blank,
// so no value adds a line.
QString writtenNumber(const OrderValues& o, const BankClientOptions& opt);
QString amountText(double sum);
// The name part and the city part of a bank name split at its first "Г." (upper-cased).
std::pair<QString, QString> bankAndCity(const QString& bankName);

QByteArray taggedText(const OrderValues& o, const BankClientOptions& opt);  // type "1", bytes as written
QByteArray paymentText(const OrderValues& o, const BankClientOptions& opt); // type "4", 1251

// The 1C exchange text: a new file's header, one document section (CR LF lines), and an existing file with
// the section added before its single "КонецФайла" and its date range widened to the order's date.
QString exchangeHeader(const OrderValues& o, const BankClientOptions& opt);
QString exchangeSection(const OrderValues& o, const QString& type, const BankClientOptions& opt);
QString mergeExchange(const QString& existing, const QDate& date, const QString& section);
// The same on the file's 1251 bytes: what is kept of the file, the widened dates, the section and the closing line
// handed to `write` in order, so a large file is written out without being copied in memory.
void mergeExchange(std::string_view existing, const QDate& date, std::string_view section,
                   const std::function<void(std::string_view)>& write);
// "klbank.txt", or "1c_to_kl.txt" for type "7" unless the payer's bank is ВНЕШЭКОНОМБАНК.
QString exchangeFileName(const OrderValues& o, const QString& type);

} // namespace orders
