// Writing a sent rouble order into the bank-client file of its payer account's type: the text files of the tagged,
// exchange and "[PAYMENT]" formats, each written whole or not at all as part of the sending's transaction.
#pragma once

#include "orders/bank_client_texts.h"
#include "platform/dbf/transaction.h"

namespace orders {

// True for the client-bank types that write a file ("1" to "9"); "" and "0" write none.
bool writesBankClientFile(const QString& type);

// What an order adds to the bank-client file of its type: the file, and what it becomes given what stands there.
struct BankClientFile {
    QString path;
    dbf::Transaction::FileContent content;
};

// The order's addition to the file of `type` in `folder`, made (the exchange file's question asked) before anything
// is written: a new text file of its own (types "1", "4"), or the order added to the exchange file (types "3", "7",
// "8", "9"). Throws platform::MessageError for a type no writer knows, a folder that is not there, or an order
// number that is no plain file name.
BankClientFile bankClientFile(const OrderValues& o, const QString& type, const QString& folder,
                              const BankClientOptions& opt);

// Writes the addition as part of the running transaction (or of one of its own): what stands at the name is taken
// aside at once and the file linked into place whole when the transaction commits (dbf::Transaction::writeFile).
// A bank's program that takes the file away meanwhile takes it whole, and nothing of it is written back. Throws
// files::Error when the file stays held by other copies or cannot be written; nothing is then left half-written.
void writeBankClientFile(const BankClientFile& file);

// Both at once; returns the file's path.
QString writeBankClientFile(const OrderValues& o, const QString& type, const QString& folder,
                            const BankClientOptions& opt);

} // namespace orders
