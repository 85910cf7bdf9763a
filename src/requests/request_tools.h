// Small tools of the requests window that need no window: the contract check over the archives, the
// control-sum remainder of salary and social-tax requests, the scanned document's file and the field
// changes of a copied archive document.
#pragma once

#include "tables/record_move.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace requests {

// Makes the monthly payment archive `base` (doc<yymm>) from the template etdoc when it is missing, so that two
// copies making it at once end with one table (tables::ensureArchiveTable).
void ensurePaymentArchive(const QString& dbPath, const QString& base);

struct ContractCheck {
    QStringList found;    // "N D1" of every archived document of the contract without primary documents
    QString lastNumber;   // the number of the last one found, for the search field
    QString message() const;
};

// Documents of contract `kdg` without primary documents in the payment archives of the six months up to
// `today`; outside central company mode only advance payments count.
ContractCheck checkContract(const QString& dbPath, double kdg, bool dornMode, const QDate& today);

// The values of the current request the control-sum remainder looks at.
struct ControlRequest {
    QString kprog;
    QString osn;
    QString innpol, accpol, nmpol, bicbpol, bnkpol;
};

// The message of "Остаток": the refusal when the control sum is not found or empty, otherwise
// "Остаток контрольной суммы " with the control sum less the requests of the same kind in docz. Throws
// std::runtime_error when the control sum found is not a number.
QString controlSumRemainder(const QString& dbPath, const ControlRequest& request);

// The social-tax code of a basis: its text from the fifth character up to the first ".".
QString socialTaxCode(const QString& osn);

// The scanned document of a request: working folder/scan/<yy of D1>/<number before "/">.pdf. Empty
// `path` with the refusal in `refusal` when it cannot be opened.
struct ScanFile {
    QString path;
    QString refusal;
};
ScanFile scanFile(const QString& workingFolder, const QString& number, const QDate& d1);

// The changes that make an archived document a new request again ("Коп.в нов.").
tables::FieldChanges archivedCopyChanges(const QString& userFio, const QDate& businessDate, const QString& r3);

} // namespace requests
