// Writing a sent rouble order into the bank-client file of its payer account's type: the text files of the tagged,
// exchange and "[PAYMENT]" formats, each written whole or not at all.
#pragma once

#include "orders/bank_client_texts.h"

namespace orders {

// The folder an account's PATH names on this workstation: "c:\qel\..." is ~/qel/..., "~/..." the home folder,
// anything else as stored. A Windows path other than the local folder throws platform::MessageError naming the
// account and the path, so the user corrects it in the accounts window.
QString bankClientFolder(const QString& account, const QString& path);

// True for the client-bank types that write a file ("1" to "9"); "" and "0" write none.
bool writesBankClientFile(const QString& type);

// Adds the order to the file of `type` in `folder` and returns its path. Text files are written under a scratch
// name and renamed into place; the exchange file is read, merged and replaced under the lock every copy takes on
// the file itself, so nothing but the bank's files is ever left in `folder`.
// Throws platform::MessageError for a type no writer knows, a folder that cannot be written, or an order number
// that is no plain file name; nothing is left half-written.
QString writeBankClientFile(const OrderValues& o, const QString& type, const QString& folder,
                            const BankClientOptions& opt);

} // namespace orders
