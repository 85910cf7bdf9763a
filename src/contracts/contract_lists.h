// The lists of contracts: the currencies their documents were paid in, and the
// register file rst_dog.txt.
#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace contracts {

// The payment currencies of every contract named by the documents of docz, doc
// and the expense archives from the day before `start` to `end`: for each
// contract code its distinct non-blank `VAL`, in order. Missing archives are
// passed over. Throws dbf::Error.
QHash<qint64, QStringList> paymentCurrencies(const QString& db, const QDate& start, const QDate& end);

// What the register file needs besides the heads.
struct RegisterFile {
    QString registerName;
    bool archive = false;
    QStringList currencies;            // contract currency codes by position
    QHash<qint64, QStringList> paidIn; // payment currencies by contract code
};

// Writes rst_dog.txt into `db` anew: the heading line and one line per head
// record `recs` of `headTable`, code page 1251, a tab after every field, CR LF.
// Returns the file's path. Throws dbf::Error or platform::MessageError when the
// file cannot be written.
QString writeRegisterFile(const QString& db, const QString& headTable, const QList<qint64>& recs,
                          const RegisterFile& about);

} // namespace contracts
