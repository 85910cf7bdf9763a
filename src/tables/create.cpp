// Field lists of the layouts and the tables of a new installation.
#include "tables/create.h"

#include "platform/dbf/table.h"
#include "tables/bank_client_layouts.h"
#include "tables/branch_layouts.h"
#include "tables/budget_balances.h"
#include "tables/cash_desk_layouts.h"
#include "tables/exchange_layouts.h"
#include "tables/finance_file.h"
#include "tables/names.h"
#include "tables/tax_register_layout.h"

#include <algorithm>

namespace tables {

dbf::FieldList fieldList(const Layout& layout)
{
    dbf::FieldList list;
    list.reserve(qsizetype(layout.fields.size()));
    for (const Field& f : layout.fields) {
        const Physical p = physicalOf(f);
        list.append({QString::fromUtf8(f.name.data(), qsizetype(f.name.size())), p.type, p.width, p.decimals});
    }
    return list;
}

QString fieldOrderFault(const dbf::FieldList& want, const dbf::FieldList& have, const QString& label)
{
    for (qsizetype i = 0; i < std::max(want.size(), have.size()); ++i) {
        if (i >= have.size())
            return QStringLiteral("%1: нет поля %2").arg(label, want[i].name);
        if (i >= want.size())
            return QStringLiteral("%1: лишнее поле %2").arg(label, have[i].name);
        if (have[i].name.compare(want[i].name, Qt::CaseInsensitive) != 0 || have[i].type != want[i].type)
            return QStringLiteral("%1: поле %2 (%3) на месте поля %4 (%5)")
                .arg(label, have[i].name, QChar::fromLatin1(have[i].type), want[i].name,
                     QChar::fromLatin1(want[i].type));
    }
    return {};
}

void createTable(const QString& folder, const QString& name, const Layout& layout)
{
    dbf::Table::create(folder, name, fieldList(layout));
}

QList<InstalledTable> installedTables(int year)
{
    QList<InstalledTable> list = {
        {{}, QStringLiteral("data"), &settingsRecord},
        {{}, QStringLiteral("nms"), &userRecord},
        {{}, QStringLiteral("tabnr"), &registerJournal},
        {{}, QStringLiteral("docz"), &paydocRecord},
        {{}, QStringLiteral("doc"), &paydocRecord},
        {{}, QStringLiteral("docdel"), &paydocRecord},
        {{}, QStringLiteral("etdoc"), &paydocRecord},
        // Payments archived by another system, read by the daily statement.
        {{}, QStringLiteral("arxdoc"), &paydocRecord},
        {{}, QStringLiteral("fiorst"), &registerSigners},
        {{}, QStringLiteral("docp"), &receiptRecord},
        {{}, QStringLiteral("etdocp"), &receiptRecord},
        // The empty table the ПЕЛС notices are copied from.
        {{}, QStringLiteral("etpels"), &pelsExchangeRecord},
        {{}, financeFileTemplate, &financeFile},
        {{}, QStringLiteral("etbud"), &budgetRow},
        // The branch workstation's fixed article lists of the expense and receipt budgets.
        {{}, QStringLiteral("b20123"), &budgetRow},
        {{}, QStringLiteral("bp20123"), &budgetRow},
        {{}, QStringLiteral("zplk"), &articleRecode},
        {{}, QStringLiteral("t_bnew"), &correspondenceTable},
        {{}, QStringLiteral("ostbud"), &budgetBalances},
        {{}, QStringLiteral("vayn"), &indicatorBalances},
        {{}, QStringLiteral("koracc"), &accountRecord},
        {{}, QStringLiteral("arxkacc"), &accountHistory},
        {{}, operationsPoolName, &statementLine},
        {{}, QStringLiteral("NVIP"), &statementSettings},
        {{}, QStringLiteral("gppn"), &schedulePeriods},
        {{}, QStringLiteral("gp"), &paymentSchedule},
        // The contracts' journal, register list and code counter, and the spending limits.
        {{}, QStringLiteral("aclog"), &contractJournal},
        {{}, QStringLiteral("acrst"), &contractRegisters},
        {{}, QStringLiteral("acnum"), &contractCodes},
        {{}, QStringLiteral("limit"), &limits},
        {{}, QStringLiteral("limst"), &limitMasks},
        {{}, QStringLiteral("limin"), &investmentLinks},
        {{}, QStringLiteral("BNKSEEK"), &bankDirectory},
        {{}, QStringLiteral("TNP"), &placeKinds},
        {{}, QStringLiteral("bc"), &banksOnControl},
        {{}, QStringLiteral("kl"), &counterparty},
        {{}, QStringLiteral("kla"), &counterparty},
        {{}, QStringLiteral("dep"), &departments},
        {{}, QStringLiteral("bizp"), &businessUnits},
        {{}, QStringLiteral("VAL"), &currencies},
        {{}, QStringLiteral("valdn"), &dailyRates},
        {{}, QStringLiteral("spl"), &payers},
        {{}, QStringLiteral("finn"), &taxpayersOnControl},
        {{}, QStringLiteral("finn0"), &taxpayersOnControl},
        {{}, QStringLiteral("prioritet"), &paymentPriorities},
        {{}, QStringLiteral("prim"), &standardTexts},
        {{}, QStringLiteral("prim1"), &standardTexts},
        {{}, QStringLiteral("prim2"), &standardTexts},
        {{}, QStringLiteral("stat"), &preparationStats},
        {{}, QStringLiteral("kbkf"), &kbkDirectory},
        {{}, QStringLiteral("okato"), &okatoDirectory},
        {{}, QStringLiteral("sablon"), &orderTemplates},
        {{}, QStringLiteral("nalog"), &taxTemplates},
        {{}, QStringLiteral("etnal"), &taxRegister},
        // The daily register's parameters: one record each, added by the installation.
        {{}, QStringLiteral("drgalt"), &dailyRegisterParams},
        {{}, QStringLiteral("dr1galt"), &dailyPlacements},
        {{}, QStringLiteral("dr2galt"), &dailyPlacements},
        // Templates of the banks' client-bank tables, copied into an account's folder at its first sending.
        {{}, QStringLiteral("dbfnotes"), &bankNotes},
        {{}, QStringLiteral("work"), &bankWork},
        {{}, QStringLiteral("ettab3"), &bankSber},
        {{}, QStringLiteral("vek_f"), &billRecord},
        {{}, QStringLiteral("v_emit"), &billIssuers},
        {{}, QStringLiteral("vek_s"), &billDeals},
        {{}, QStringLiteral("depo"), &depositDeals},
        // The empty template the bill appendices copy into the local folder as their work table.
        {QStringLiteral("vks"), QStringLiteral("vek_f0"), &billWorkCopy},
        // An archive of August 2009: start-up takes the plan folder inside the working folder of a treasury whose
        // database folder holds it, so the installation's plan folder below is the one it uses.
        {{}, QStringLiteral("doc0809"), &paydocRecord},
        // The plan folder shared with the planning installation, and that installation's database folder.
        {planFolder, departmentRequestTemplate, &departmentRequests},
        {planFolder, planEmployeesName, &planEmployees},
        {planFolder, payeeTemplatesName, &payeeTemplates},
        {planFolder, purposeTemplatesName, &purposeTemplates},
        {planFolder, contractTemplatesName, &contractTemplates},
        {planFolder, departmentPlanName(year), &departmentPlan},
        {planDatabaseFolder, approvalMailboxName, &departmentRequests},
    };
    // The paper register: active tables and archives of the three types, the template and the control table.
    for (const char* name : {"vek1", "vek2", "vek3", "veka1", "veka2", "veka3", "etvek", "vekb"})
        list.append({{}, QString::fromLatin1(name), &paperRecord});
    // The bill list of the cash desk's transfer acts.
    list.append({{}, QStringLiteral("VEK"), &actBills});
    // Contract registers 0 to 5 and 8: current heads, archive, and the stages of both.
    for (const char* reg : {"", "1", "2", "3", "4", "5", "8"})
        for (const char* table : {"dgvr", "dgvra", "edgvr", "edgvra"}) {
            const QString name = QString::fromLatin1(table);
            const QString withReg = name.endsWith(u'a') ? name.chopped(1) + QString::fromLatin1(reg) + u'a'
                                                        : name + QString::fromLatin1(reg);
            list.append({{}, withReg, &contractRecord});
        }
    for (const char* name : {"spre", "sprn", "sprb", "sprdep", "sprruk", "sprsot", "sprvidr", "spretap"})
        list.append({{}, QString::fromLatin1(name), &textList});
    const QString spr = dictionaryFolderName(year);
    list.append({spr, centresDictionary, &responsibilityCentres});
    list.append({spr, projectsDictionary, &projects});
    list.append({spr, activityKindsDictionary, &activityKinds});
    return list;
}

} // namespace tables
