// The securities cash desk's texts that need no window: the transfer act's text and its bill list, the check of
// the list's total, the cash orders' bill register, amounts and count in words, the date in words, and the
// installation texts the act and the orders print.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace securities {

// Lines 1-6 of vekorg.txt in the database folder (code page 1251): the organisation's full legal name in three
// lines, the financial director's surname and initials in the instrumental and in the nominative case, and the
// date of the director's power of attorney. A missing file or line reads empty, to be filled in by hand.
struct CashDeskTexts {
    QStringList organisation; // three lines
    QString directorBy;       // instrumental: "Ивановым И.И."
    QString director;         // nominative: "Иванов И.И."
    QString powerOfAttorney;  // its date as written
};
CashDeskTexts readCashDeskTexts(const QString& dbPath);
inline const QString kCashDeskTextsFile = QStringLiteral("vekorg.txt");

// What the act's text takes from the document: recipient, authorised employee, total, total in words, basis.
struct ActDocument {
    QString recipient; // NMPOL
    QString employee;  // BNKPL
    double total = 0;  // SUM
    QString words;     // SUMPR
    QString basis;     // GROUND
};
// The act's body (M1, eight lines) and its signature block (m2, three lines).
QStringList actBodyLines(const ActDocument& doc, const CashDeskTexts& texts);
QStringList actSignatureLines(const ActDocument& doc, const CashDeskTexts& texts);

// The refusal when the act's bill list and its total differ in whole roubles ("" when they agree).
QString actTotalRefusal(double listTotal, double actTotal);

// One bill of the act list as OSN records it: the issuer's first 5 characters, series, number, nominal "0.00",
// then "--".
struct ActBill {
    QString issuer, series, number;
    double nominal = 0;
};
// The act's bill list for OSN: the entries in order, kept to its 200 characters.
QString actBillList(const std::vector<ActBill>& bills);

// A bill of a cash order: issuer, series, number.
struct OrderBill {
    QString issuer, series, number;
};
// The register RST of a cash order: with fewer than 6 bills, each as a blank, the issuer's first 10 characters,
// "/", series, "-", number; empty for 6 or more.
QString orderRegister(const std::vector<OrderBill>& bills);

// "Номинал и кол .прописью": SP and SN grouped "#,#.00", SNPR the nominal in words, KOLPR the count in words
// before "руб" and " шт.". SP, SN and KOL are read with or without grouping, so a second press gives the same
// texts. A value that is no number gives "'…' не является числом".
struct OrderWords {
    QString sp, sn, snpr, kolpr;
};
struct OrderWordsResult {
    std::optional<OrderWords> words;
    QString refusal;
};
OrderWordsResult orderWords(const QString& sp, const QString& sn, const QString& kol);

// The order date in words (d1pr): "05.03.2003" -> "05 марта 2003 г."; no month name for characters 4-5 that are
// no month 1-12; empty for an empty date.
QString orderDateWords(const QString& d1);

} // namespace securities
