// The register of requests: which documents of the window's list it takes, their amounts and sort keys, the
// quarter groups of the printed rows, and the text file platzayv.txt. Plain values in and out, so the rules
// are tested without the window.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace dbf {
class RecordView;
}

namespace requests {

enum class RegisterKind { Requests = 0, Forecast = 1, FromForecast = 2, Special = 3 };
enum class RegisterSort { Payee = 0, PayeeTerm = 1, TermPayee = 2, Number = 3 };

// What the parameters dialog hands over when it closes with "Печать".
struct RegisterOptions {
    QDate date;                      // dtr1
    bool includeParts = false;       // cb1 "Вкл.част.заявки"
    double amountFactor = 1000;      // reg_amount_factor: 1000 in roubles, 1 in thousands
    int priority = 0;                // cpri: 0 all, 1..9
    bool includeConsolidated = true; // cb20 "вкл свод"
    RegisterKind kind = RegisterKind::Requests;
    RegisterSort sort = RegisterSort::Payee;
    bool marked = false;             // rg1 "Отмеченные"
    QString inn;                     // e2, trimmed
    QString contract;                // Edit2, trimmed
    QString groupRegister;           // Edit3 "№ св.реестра"
    // The specialised register's classification: each item's code (text before "/", the article's before
    // " | ") and the items as chosen, for the subtitle.
    QString cfo, activity, project, article;
    QString cfoItem, activityItem, projectItem, articleItem;
    QString basisText;               // Edit1: text the basis must contain
    bool excel = false;              // ce "в EXCEL"
    int payeeWidth = 40, basisWidth = 40, noteWidth = 50;
    // Signers as "position : name"... as fiorst gives them: FIO + " : " + DG.
    QString signer1, signer2, signer3, investSigner, investKind;

    bool inRoubles() const { return amountFactor == 1000; }
};

// The window's side: its list, the working modes and the organisation choice.
struct RegisterContext {
    int list = 0;                    // the requests window's list selector rg1 (4 "Готовые": doc)
    bool dorn = false, luma = false, vayn = false;
    bool orgKindSet = false;
    int organisation = -1;           // rg14 index
    int budgetScale = 1000;
};

// The condition of the specialised register (reg_filter), codes as quoted literals; empty when nothing chosen.
QString classificationFilter(const RegisterOptions& o);
// The window's filter `windowFilter` narrowed as the register reads it: consolidated documents, parts of
// requests, classification, contract and priority. Values enter only as quoted literals.
QString registerFilter(const QString& windowFilter, const RegisterOptions& o, const RegisterContext& c);

// The fields of a document the register reads.
struct RegisterDocument {
    QString n, print, kvit, kbk, osn, nmpol, fioz, fprog, r3, kkdg, nbal, rate;
    std::optional<double> sumz, sum0, sprog, semn;
    QDate d1;
    QString srokz;
    QString kv;
};
// Reads them from a record of the paydoc layout.
RegisterDocument registerDocument(const dbf::RecordView& r);

// One row of the work table reestr.
struct RegisterRow {
    QString sumz, sum0;              // formatted "0" (thousands) or "0.00" (roubles)
    QString d2, osn, n, key, nmpol, ground, r3;
    QDate srok;
};

// The row of a document the register takes, or nothing. Throws RegisterError naming the document when its
// rate is not a number.
std::optional<RegisterRow> registerRow(const RegisterDocument& d, const RegisterOptions& o, const RegisterContext& c);

// One printed row (work table r1): a quarter header, a detail row or a quarter total.
struct PrintRow {
    enum class Type { Header, Detail, Total };
    Type type = Type::Detail;
    QString sumz;
    std::optional<double> sum0;
    QString d2, osn, n, nmpol, ground, r3;
    QDate srok;
};

struct RegisterPrint {
    std::vector<PrintRow> rows;
    double totalAmount = 0;          // l1
    double totalRemainder = 0;       // l2
    int count = 0;                   // detail rows
};

// Groups the rows (taken in key order, ties in the order given) into quarters with header and total rows.
// `forSheet` formats amounts for the spreadsheet ("#", "#.00") rather than for print ("#,#", "#,#.00").
RegisterPrint groupRegister(std::vector<RegisterRow> rows, const RegisterOptions& o, const RegisterContext& c,
                            bool forSheet);

// The display format of r1's remainder and of the totals: "#,#.00" in roubles, "#,#" in thousands.
QString remainderFormat(const RegisterOptions& o);

// platzayv.txt: the header, one line per printed row and the total line, in code page 1251 with CR LF.
QByteArray registerText(const RegisterPrint& p, const RegisterOptions& o);

inline const QString kRegisterInnRefusal =
    QStringLiteral("ИНН указан неверно - должен быть длиной 10 или 12 знаков");

} // namespace requests
