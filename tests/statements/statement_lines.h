// A statement line as the bank readers give it: an incoming ("+") or outgoing ("-") payment between two fixed parties.
#pragma once

#include "statements/statement.h"

namespace statementtest {

inline statements::StatementLine line(const char* dk, const char* amount, const char* num, const char* osn = "Оплата",
                                      const char* dpp = "08-02-01", const char* date = "08-02-01")
{
    statements::StatementLine l;
    l.DK = QString::fromUtf8(dk);
    l.DATA = QString::fromUtf8(date);
    l.NUM = QString::fromUtf8(num);
    (l.DK == u"+" ? l.KRE : l.DEB) = QString::fromUtf8(amount);
    (l.DK == u"+" ? l.DEB : l.KRE) = QStringLiteral("0,00");
    l.OSN = QString::fromUtf8(osn);
    l.dpp = QString::fromUtf8(dpp);
    l.NAZN = QStringLiteral("ПАО БАНК");
    l.POL = QStringLiteral("ООО Получатель");
    l.PAC = QStringLiteral("40702810000000000777");
    l.nmpl = QStringLiteral("ЗАО Отправитель");
    l.R2 = QStringLiteral("40702810000000000888");
    return l;
}

} // namespace statementtest
