// Tax and payroll registers: reading the registers the accounting department, the engineering subsidiary and the
// parent company supply (tab-separated text, dBase table, workbooks) into rows of the register layout, the work
// table they are loaded into, and the totals messages.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace sheet {
class Workbook;
}

namespace orders {

// One register row: register field name and its value (text, or double for amounts and the tax office code).
using RegisterRow = QList<QPair<QString, QVariant>>;

struct LoadedRegister {
    QList<RegisterRow> rows;
    double total = 0; // the amounts the loader counts (see each reader)
};

// The register folder: nalog of the database folder, made when missing.
QString registerFolder(const QString& dbPath);

// The cleaned value of a cell: trimmed, every blank removed.
QString delprob(const QString& text);

// A tab-separated register in code page 1251, one row per line (a line ends at CR LF, LF or a lone CR; an empty
// line gives an empty row), the fields in the order KODIMNS, IMNS, KPP, OKATO, PODR, SUM, FED, SUB, MEST, FEDKBK,
// SUBKBK, MESTKBK, OSNPL, NALPER, NALMONTH, NALYEAR, VIDPL, COMM, DATNAL; without a tab after the purpose the rest of
// the line is the purpose. A line is cut at 1800 characters; an empty DATNAL becomes "0". The total is that of SUM.
// Throws platform::MessageError naming the file and line for a line of fewer than 18 fields (a line broken inside a
// value gives one) or an amount or code that is not a number; files::Error for a file that cannot be read.
LoadedRegister readTextRegister(const QString& path);
// The same over the file's bytes, read from `path`.
LoadedRegister parseTextRegister(const QByteArray& bytes, const QString& path);

// The three workbooks below: a line break inside a name (a person, a bank, a tax office, a department) or a purpose
// reads as a blank; in an account, a code, a date or an amount, even at its end, it refuses the file with
// platform::MessageError "Файл …, ячейка …: в поле … перенос строки". A text amount or tax office code that is not
// a number throws "Файл …, ячейка …: в поле … не число: «…»". Each reads the workbook at `path`, or the one given,
// named by `path` in the messages.

// The engineering subsidiary's salary workbook: from `firstRow` while column 3 is filled, columns 3 to 8 into
// PODR, SUM, COMM, FEDKBK, SUBKBK (one "0" before a BIC shorter than 9) and IMNS. The total is that of SUM.
LoadedRegister readSalaryWorkbook(const QString& path, int firstRow);
LoadedRegister readSalaryWorkbook(const sheet::Workbook& book, const QString& path, int firstRow);

// The engineering subsidiary's tax workbook: rows 5 to 100 while column 2 is filled, a row with an empty column 3
// passed over; NALPER and NALYEAR take `period` and `year`. The total is that of SUM.
LoadedRegister readSubsidiaryTaxWorkbook(const QString& path, const QString& period, const QString& year);
LoadedRegister readSubsidiaryTaxWorkbook(const sheet::Workbook& book, const QString& path, const QString& period,
                                         const QString& year);

// The parent company's tax workbook: the header cells D7 to D10 for every row, rows from 14 while column 3 is
// filled; one "0" before an OKTMO of 7 and a KPP of 8 characters. The total is that of FED and SUB.
LoadedRegister readParentTaxWorkbook(const QString& path);
LoadedRegister readParentTaxWorkbook(const sheet::Workbook& book, const QString& path);

// Replaces the work table text.dbf of the register folder with the rows: they are written into a new copy of the
// template etnal.dbf of the database folder under a scratch name, which then takes the place of text.dbf, so a
// failure leaves the previous load whole. Throws dbf::Error.
void writeWorkTable(const QString& dbPath, const LoadedRegister& reg);

// Checks that the dBase file at `path` holds the register's fields; throws platform::MessageError
// "Файл … не является реестром: нет поля …" otherwise (dbf::Error for a file that is no table).
void checkRegisterFile(const QString& path);

// The totals of a register table.
struct RegisterTotals {
    double sum = 0, fed = 0, sub = 0, mest = 0;
    int rows = 0;
};
RegisterTotals registerTotals(const QString& path);
// The message of a register opened with "Файл реестра".
QString registerTotalsText(const RegisterTotals& t);
// "Загружено " + rows + "док. на сумму " + total as 0.00.
QString loadedText(int rows, double total);

} // namespace orders
