// The register of requests as a spreadsheet: the template rstz filled with the central layout's labels and the
// printed rows, three sheet rows per row, with the total and, in the engineering subsidiary's mode, the signers.
#pragma once

#include "requests/register_print.h"

namespace sheet {
class Workbook;
}

namespace requests {

inline const QString kRegisterTemplate = QStringLiteral("rstz.xls");
inline const QString kRegisterSheetName = QStringLiteral("rstztmp.xls");
inline const QString kRegisterSheetRefusal = QStringLiteral("Ошибка создания шаблона реестра в EXCEL");
// The head of investments signs investment registers; the installation puts its name here.
inline const QString kInvestmentHeadPosition = QStringLiteral("Руководитель Управления инвестиций");
inline const QString kInvestmentHeadName = QStringLiteral("____________________");

// Fills the first sheet of the opened template.
void fillRegisterSheet(sheet::Workbook& book, const RegisterLabels& labels, const RegisterPrint& print,
                       const RegisterOptions& o, const RegisterContext& c, const QString& userFio);

} // namespace requests
