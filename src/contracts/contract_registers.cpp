// Register table names of the contracts.
#include "contracts/contract_registers.h"

namespace contracts {

QString headTableName(const QString& rg)
{
    const QString n = rg.trimmed();
    return n.isEmpty() || n == u"0" ? QStringLiteral("dgvr") : QStringLiteral("dgvr") + n;
}

QString stageTableName(const QString& headTable)
{
    return u'e' + headTable;
}

} // namespace contracts
