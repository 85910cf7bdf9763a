// The paper form of a department request (the placeholders of the template
// zin.doc and their values) and the scan register ORG of a request: which act
// and invoice scans are stored under which file names.
#pragma once

#include "planning/department_requests.h"
#include "platform/docs/document.h"

#include <QHash>
#include <optional>

namespace dbf {
class Table;
}

namespace planning {

// An article code in its printed form: "0" and the first 11 characters, in six
// pairs joined by ".".
QString printst(const QString &code);

// The caption of a payment instrument TIPD (0, 1, 2); empty when blank or
// unknown.
QString instrumentCaption(const QVariant &tipd);

// What the form needs besides the request.
struct PrintContext {
  QString error; // "ОШИБКА ОФОРМЛЕНИЯ ЗАЯВКИ" and/or "(бюджет
                 // др.подразделения)", or empty
  QString orgType;                      // the organisation heading
  QString departmentCode;               // PELS of the department of ND1
  QString amountInWords;                // SUMZ in words
  QHash<QString, QString> articleNames; // plan article code -> its name
};

// Every placeholder of the form with its value, in the order they are filled.
docs::Replacements printValues(const Request &r, const PrintContext &c);

// The names of `articles` in the department plan bdds<year> of `planFolder`:
// NMB (first 80 characters) of the first row of each code. Throws dbf::Error
// when the plan table is missing.
QHash<QString, QString> articleNames(const QString &planFolder, int year,
                                     const QStringList &articles);

// PELS of department `nd` in dep of `dbPath`; empty when it has no row.
QString departmentCode(const QString &dbPath, const QString &nd);

// ORG of a request: the stem, the number of act scans and the number of invoice
// scans ("101-09-57a2s1").
struct ScanRegister {
  QString stem;
  int acts = 0;
  int invoices = 0;
  QString text() const;
};
// Nothing when ORG does not have that form (an organisation name on the
// treasury's own records).
std::optional<ScanRegister> parseScanRegister(const QString &org);
// The stem names a file of the scan folder and nothing else: no separators, not
// "." or "..".
bool plainFileName(const QString &stem);
// The file of the n-th scan of a kind ('a' acts, 's' invoices) in the scan
// folder.
QString scanFile(const QString &scanDir, const QString &stem, char kind, int n);

inline const QString noScansMessage =
    QStringLiteral("Для этой заявки сканы не хранятся");

// Stores the file `chosen` as the next scan of `kind` of the request the table
// stands on, which the caller holds in edit (locked and read again): the number
// read from ORG, the file copied, ORG raised and posted. Throws
// platform::MessageError with the user's message; the record is then still in
// edit and unchanged.
void storeScan(dbf::Table &t, const QString &scanDir, char kind,
               const QString &chosen);

} // namespace planning
