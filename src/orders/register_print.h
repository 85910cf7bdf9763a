// The registers of payment orders written out: the general register's rows read and kept in the local work table,
// the two workbooks filled from their templates, and the two printed layouts.
#pragma once

#include "orders/order_registers.h"
#include "platform/report/layout.h"
#include "platform/sheet/workbook.h"

#include <QDate>
#include <optional>

namespace dbf {
class Table;
}
namespace ui {
class Workstation;
struct WorkingState;
} // namespace ui

namespace orders {

struct RegisterPrintContext {
    QString title; // "Реестр платежных поручений от dd.mm.yy № n"
    QString userFio;
    QString words;     // filled with the total
    QString signatory; // after the treasury head's line of the printed general register
    bool dorn = false, luma = false;
};
RegisterPrintContext registerPrintContext(const ui::WorkingState& state, const QDate& date, const QString& number);

// The workbook template and the file it is saved as, found before anything is stamped; for print, nothing.
// Throws platform::MessageError "Не найден шаблон …" when the template is missing.
struct RegisterOutput {
    std::optional<sheet::Workbook> book;
    QString savedAs;
};
RegisterOutput prepareRegisterOutput(const ui::WorkingState& state, bool workbook, bool special);
// The database folder's workbook template `name` ("rgalt.xls"), to be saved under that name in ~/qel.
// Throws platform::MessageError "Не найден шаблон …" when it is missing.
RegisterOutput templateOutput(const ui::WorkingState& state, const QString& name);

// The general register of the register list's orders with the payer accounts of koracc; the rows are also kept
// in the local work table rst. Throws tables::WorkTableBusy when rst is held by another copy.
RegisterRows readGeneralRegister(const ui::WorkingState& state, dbf::Table& registerList);

void fillGeneralSheet(sheet::Sheet& sheet, const RegisterRows& rows, const RegisterPrintContext& c,
                      const QDateTime& now);
report::Layout generalRegisterLayout(const RegisterPrintContext& c);
void writeGeneralRegister(ui::Workstation& ws, RegisterOutput& output, RegisterPrintContext c,
                          const RegisterRows& rows);

struct SpecialRegisterHeading {
    QString name, payer, kind, priority;
    bool requestNumbers = false;
};
struct SpecialOrder {
    QString N, NP, D4, INNPOL, ACCPOL, NMPOL, BICBPOL, KABP, BNKPOL, VAL, GROUND, gro1;
    QString ACCPL, BICBPL, KABPL, BNKPL;
    double SUM = 0;
};
QList<SpecialOrder> readSpecialRegister(dbf::Table& registerList);
void fillSpecialSheet(sheet::Sheet& sheet, const QList<SpecialOrder>& orders, const SpecialRegisterHeading& h,
                      const RegisterPrintContext& c, const QDateTime& now);
report::Layout specialRegisterLayout(const SpecialRegisterHeading& h, const RegisterPrintContext& c,
                                     const QList<SpecialOrder>& orders);
void writeSpecialRegister(ui::Workstation& ws, RegisterOutput& output, RegisterPrintContext c,
                          const SpecialRegisterHeading& heading, dbf::Table& registerList);

} // namespace orders
