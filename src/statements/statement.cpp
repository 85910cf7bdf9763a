// The statement line's fields in stored order, a new line's defaults and the refusal of a statement file.
#include "statements/statement.h"

namespace statements {

// The list lets code such as dropEndBlanks and requirePlainFields walk a line's fields in a loop
// instead of naming each. A field added to StatementLine has to be entered here too, at its place
// in the stored order, or those loops pass it over.
const QList<LineMember>& lineMembers()
{
    using L = StatementLine;
    // Built once, on the first call; later calls return the same list, so the reference stays
    // good.
    static const QList<LineMember> members = {
        {"DK", &L::DK},         {"DATA", &L::DATA},   {"NUM", &L::NUM},     {"KRE", &L::KRE},   {"DEB", &L::DEB},
        {"OSN", &L::OSN},       {"KL", &L::KL},       {"R1", &L::R1},       {"NAZN", &L::NAZN}, {"nmpl", &L::nmpl},
        {"dpp", &L::dpp},       {"R2", &L::R2},       {"COR", &L::COR},     {"ACCOR", &L::ACCOR}, {"KPP", &L::KPP},
        {"INNPOL", &L::INNPOL}, {"POL", &L::POL},     {"PAC", &L::PAC},     {"PBN", &L::PBN},   {"PKS", &L::PKS},
        {"PBIC", &L::PBIC},     {"R3", &L::R3},       {"R4", &L::R4},       {"R5", &L::R5},     {"R6", &L::R6},
    };
    return members;
}

StatementLine newLine(const StatementAccount& account, const QString& statementDate)
{
    StatementLine line;
    // Amounts are text with a decimal comma, so a side that stays unset still reads as the number
    // 0.
    line.DEB = QStringLiteral("0,00");
    line.KRE = QStringLiteral("0,00");
    line.DK = QStringLiteral("-");
    line.DATA = statementDate;
    line.NAZN = account.name.size() <= 80 ? account.name : account.name.left(80);   // shared, not copied
    return line;
}

void refuseLine(const QString& file, int line, const QString& fault)
{
    if (line > 0)
        throw StatementError(QStringLiteral("Выписка %1, строка %2: %3").arg(file).arg(line).arg(fault));
    throw StatementError(QStringLiteral("Выписка %1: %2").arg(file, fault));
}

} // namespace statements
