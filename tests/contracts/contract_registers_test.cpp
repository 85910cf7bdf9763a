// Register tables named by the contract journal.
#include "contracts/contract_registers.h"

#include "support/gui_support.h"

#include <gtest/gtest.h>

// An empty number, 0 and a blank-padded 0 share the plain table dgvr, while 3 and 10 are appended
// to it; prefixing e gives the stage table, as in edgvr10.
TEST(ContractRegisters, TablesNamedByTheJournal)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "dgvr"}, {"0", "dgvr"}, {" 0", "dgvr"}, {"3", "dgvr3"}, {"10", "dgvr10"},
    };
    for (const auto& [rg, head] : cases) {
        EXPECT_EQ(contracts::headTableName(QString::fromLatin1(rg)), QString::fromLatin1(head)) << rg;
        EXPECT_EQ(contracts::stageTableName(QString::fromLatin1(head)), u'e' + QString::fromLatin1(head));
    }
}
