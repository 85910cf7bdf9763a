// Field lookup in a layout and the list of every layout.
#include "tables/layouts.h"

#include "tables/bank_client_layouts.h"
#include "tables/branch_layouts.h"
#include "tables/budget_balances.h"
#include "tables/cash_desk_layouts.h"
#include "tables/exchange_layouts.h"

#include <QtGlobal>

namespace tables {

// Looks up a field's stored position by a linear scan, and hands out the list of shared layouts
// for code that walks them.
int Layout::indexOf(std::string_view fieldName) const
{
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string_view n = fields[i].name;
        // The sizes must match first, since comparing only n.size() characters would accept a
        // prefix: in t_bnew, a search for "B100" would stop at "B10", position 12, instead of
        // reaching position 84. The explicit length also matters because a string_view need not
        // end in a null.
        if (n.size() == fieldName.size() && qstrnicmp(n.data(), fieldName.data(), qsizetype(n.size())) == 0)
            return int(i);
    }
    // An unknown name gives -1, so test the result before using it as an index.
    return -1;
}

std::span<const Layout* const> allLayouts()
{
    // Only addresses are stored, so the list does not depend on the order in which the layouts are
    // initialized.
    static const Layout* const all[] = {
        &settingsRecord, &userRecord, &operationLog, &periodCollection, &registerJournal, &registerSigners,
        &paydocRecord, &receiptRecord, &financeFile, &budgetRow, &accountRecord, &accountHistory,
        &reportDocuments, &registerRows, &registerPrint, &articleRecode, &indicatorBalances,
        &statementLine, &statementBalance, &statementSettings,
        &schedulePeriods, &paymentSchedule,
        &contractRecord, &contractJournal, &contractRegisters, &contractCodes, &contractSearch, &limits, &limitMasks, &investmentLinks, &projectStatement,
        &bankDirectory, &bankList, &placeKinds, &banksOnControl, &counterparty, &departments, &businessUnits,
        &currencies, &dailyRates, &payers, &taxpayersOnControl, &paymentPriorities, &textList, &standardTexts, &preparationStats,
        &kbkDirectory, &okatoDirectory, &responsibilityCentres, &projects, &activityKinds,
        &orderTemplates, &taxTemplates, &orderRegisterRows, &dailyRegisterParams, &dailyPlacements, &bankNotes, &bankWork, &bankSber,
        &findepPlan, &budgetingPlan, &financeStructure, &structureTable, &planEntries,
        &budgetAmountsFile, &correspondenceTable, &budgetBalances,
        &departmentRequests, &departmentPlan, &planEmployees, &payeeTemplates, &purposeTemplates, &contractTemplates,
        &pelsExchangeRecord,
        &yearPlanRows,
        &paperRecord, &actBills, &cashOrders, &billRecord, &billWorkCopy, &billIssuers, &billDeals,
        &depositDeals, &depositOperations, &depositReportRows,
    };
    // The span owns nothing; it stays valid after the return because the array is static.
    return all;
}

} // namespace tables
