// The archive check of contract sums: docot grouped once by contract and stage,
// then each register table read once with its stages.
#include "contracts/archive_check.h"

#include "contracts/contract_registers.h"
#include "contracts/contract_sums.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/text/numbers.h"

#include <QHash>

namespace contracts {

namespace {

// Sums of docot by contract (stage -1) and by contract and stage.
class GroupedSums {
public:
    // Fills both maps in one pass. A row counts only when pr is "-" and kdg is filled; a row with
    // a blank edg goes into the contract sum alone, so a contract's total can exceed the total of
    // its stages.
    explicit GroupedSums(const QString& folder)
    {
        dbf::Scan scan(folder, QStringLiteral("docot"));
        const int pr = scan.fieldIndex(u"pr"), kdg = scan.fieldIndex(u"kdg"), edg = scan.fieldIndex(u"edg");
        const int kvit = scan.fieldIndex(u"KVIT"), sum = scan.fieldIndex(u"sumval");
        scan.forEach([&](const dbf::RecordView& r) {
            if (r.trimmed(pr) != "-" || r.isBlank(kdg))
                return;
            const qint64 code = qint64(r.number(kdg).value_or(0));
            const double amount = r.number(sum).value_or(0);
            const bool paid = r.trimmed(kvit) == "1";
            add(byContract_[code], amount, paid);
            if (!r.isBlank(edg))
                add(byStage_[{code, qint64(r.number(edg).value_or(0))}], amount, paid);
        });
    }
    // A code absent from docot yields a default ContractSums rather than a failure, so contracts
    // without documents go through the same comparisons as the others.
    ContractSums contract(qint64 code) const { return byContract_.value(code); }
    ContractSums stage(qint64 code, qint64 stage) const { return byStage_.value({code, stage}); }

private:
    // Each row counts as prepared, and a paid one counts as paid too. Rows of 100 with KVIT "1"
    // and 50 without it give prepared 150 and paid 100.
    static void add(ContractSums& s, double amount, bool paid)
    {
        s.prepared += amount;
        ++s.preparedCount;
        if (paid) {
            s.paid += amount;
            ++s.paidCount;
        }
    }
    QHash<qint64, ContractSums> byContract_;
    QHash<std::pair<qint64, qint64>, ContractSums> byStage_;
};

// Also the means of comparison: sums are compared as this text with two decimals, so the rounding
// noise of added doubles makes no finding. 0.1 + 0.2 and 0.3 both become 0.30.
QString amount(double v)
{
    return text::formatNumber(v, u"0.00");
}

// One row of a stage table. rec is kept so that the row can be found again for writing, and
// hasNumber tells a blank ET from a stage numbered 0, since number is 0 in both cases.
struct Stage {
    qint64 rec = 0;
    bool hasNumber = false;
    qint64 number = 0;
    QString name; // NMPOL
    QString val;
    double prepared = 0, paid = 0;
};

// The stages of each contract of a stage table, in file order.
QHash<qint64, QList<Stage>> readStages(const QString& db, const QString& table)
{
    // A missing stage table gives an empty map, so the heads of that register are still checked,
    // with no stages and no opening sums.
    QHash<qint64, QList<Stage>> stages;
    if (!dbf::Table::exists(db, table))
        return stages;
    dbf::Scan scan(db, table);
    const int cod = scan.fieldIndex(u"COD"), et = scan.fieldIndex(u"ET"), nmpol = scan.fieldIndex(u"NMPOL");
    const int val = scan.fieldIndex(u"VAL"), spod = scan.fieldIndex(u"SPOD"), sopl = scan.fieldIndex(u"SOPL");
    scan.forEach([&](const dbf::RecordView& r) {
        // A row without a contract code cannot be joined to a head and is dropped without a
        // finding.
        if (r.isBlank(cod))
            return;
        Stage s;
        s.rec = r.recNo();
        s.hasNumber = !r.isBlank(et);
        s.number = qint64(r.number(et).value_or(0));
        s.name = r.string(nmpol).trimmed();
        s.val = r.string(val).trimmed();
        s.prepared = r.number(spod).value_or(0);
        s.paid = r.number(sopl).value_or(0);
        stages[qint64(r.number(cod).value_or(0))].append(s);
    });
    return stages;
}

} // namespace

QStringList checkedTables()
{
    // The order matters: checkArchive takes the register number from the position in this list, so
    // each register must keep exactly two neighbouring entries, current before archived.
    QStringList list;
    for (int reg = 0; reg <= 5; ++reg)
        list << registerTable(reg, false) << registerTable(reg, true);
    return list;
}

ArchiveCheck checkArchive(const QString& db, const QString& docotFolder, const QList<RegisterEntry>& registers,
                          const ArchiveCheckOptions& options, const std::function<void()>& progress)
{
    ArchiveCheck result;
    // The documents are grouped before the loop, and the same sums serve every register table.
    const GroupedSums sums(docotFolder);
    const QStringList tables = checkedTables();
    for (int t = 0; t < tables.size(); ++t) {
        // Called before the test for existence, so the number of calls equals the length of the
        // list even when tables are absent.
        if (progress)
            progress();
        const QString& table = tables[t];
        if (!dbf::Table::exists(db, table))
            continue;
        // Two tables per register: index 4 is dgvr2 and 5 is dgvr2a, and both give 2.
        const int reg = t / 2;
        const QString state = isArchiveTable(table) ? QStringLiteral("архив") : QStringLiteral("текущ");
        QString registerName;
        for (const RegisterEntry& e : registers)
            if (e.number == reg)
                registerName = e.name;
        const QString where = state + u' ' + registerName + QStringLiteral(" Код дог ");
        const QHash<qint64, QList<Stage>> stages = readStages(db, stageTableName(table));
        // Record numbers in the stage table of this register. They are gathered during the checks
        // and written after the last head.
        QList<qint64> newStarts;

        struct Head {
            bool hasCode;
            qint64 code;
            bool simplified;
            QString name;
            double prepared, paid;
        };
        // The heads are copied out so that they can be sorted by code; the scan ends with the
        // block, before any finding is made.
        QList<Head> heads;
        {
            dbf::Scan scan(db, table);
            const int cod = scan.fieldIndex(u"COD"), oz = scan.fieldIndex(u"OZ"), nmpol = scan.fieldIndex(u"NMPOL");
            const int spod = scan.fieldIndex(u"SPOD"), sopl = scan.fieldIndex(u"SOPL");
            scan.forEach([&](const dbf::RecordView& r) {
                heads.append({!r.isBlank(cod), qint64(r.number(cod).value_or(0)), r.logical(oz).value_or(false),
                              r.string(nmpol).trimmed(), r.number(spod).value_or(0), r.number(sopl).value_or(0)});
            });
        }
        // Heads without a code come first, then the rest by ascending code. The sort is stable, so
        // heads with equal codes, and those without one, stay in file order.
        std::stable_sort(heads.begin(), heads.end(), [](const Head& a, const Head& b) {
            return a.hasCode != b.hasCode ? !a.hasCode : a.code < b.code;
        });
        for (const Head& h : heads) {
            const QString mode = h.simplified ? QStringLiteral(" Упрощ. ") : QStringLiteral(" Полный ");
            const QString code = h.hasCode ? QString::number(h.code) : QString();
            // Without a code there is nothing to look up in docot or among the stages, so the head
            // gets this one finding, which does not count as a sum error.
            if (!h.hasCode) {
                result.findings << table + QStringLiteral("/ НЕТ КОДА ДОГОВОРА ") + where + code +
                                       QStringLiteral(" (") + mode + QStringLiteral(") ");
                continue;
            }
            // Opening amounts of the stages with VAL "9". They have to be collected before the
            // head is compared, as its stored totals are expected to include them.
            double startPrepared = 0, startPaid = 0;
            // Stages are checked for every full contract, whatever fullHeads says; stage rows
            // under a simplified contract's code are not looked at.
            if (!h.simplified) {
                for (const Stage& s : stages.value(h.code)) {
                    // Stands before the number test, so a stage without a number still has its
                    // name compared. A blank stage name is not a mismatch.
                    if (options.stageNames && !s.name.isEmpty() && s.name != h.name) {
                        result.findings << QStringLiteral("\r\n---несоотв.наим. контрагента в дог. и этапе ") + where +
                                               code + QStringLiteral(" Этап ") + QString::number(s.number) +
                                               QStringLiteral("\r\n--- в дог    ") + h.name +
                                               QStringLiteral("\r\n--- в эт.дог ") + s.name + QStringLiteral("\r\n");
                        ++result.nameMismatches;
                    }
                    // A blank ET reads as 0 and would be matched with documents of stage 0, so the
                    // stage leaves here and adds nothing to the sums.
                    if (!s.hasNumber) {
                        result.findings << table + QStringLiteral("/ НЕТ КОДА ЭТАПА ДОГОВОРА ") + where + code +
                                               QStringLiteral(" (") + mode + QStringLiteral(") ");
                        continue;
                    }
                    const ContractSums got = sums.stage(h.code, s.number);
                    const QString stageWhere = where + code + QStringLiteral(" - этап ") + QString::number(s.number) +
                                               QStringLiteral(" (") + mode + u')';
                    // An opening stage holds amounts with no documents behind them. Its stored
                    // sums go to the head's check, and paid documents found under it are an error;
                    // prepared ones are not tested here.
                    if (s.val == u"9") {
                        startPrepared += s.prepared;
                        startPaid += s.paid;
                        if (amount(got.paid) != amount(0)) {
                            result.findings << where + code + QStringLiteral(" - СТАРТОВЫЙ ЭТАП - ") +
                                                   QString::number(s.number) + QStringLiteral(" (") + mode +
                                                   QStringLiteral(") Опл.по этапу ") + amount(got.paid) +
                                                   QStringLiteral(" По БД ") + amount(s.paid) +
                                                   QStringLiteral(" НЕ 0 СУММА ");
                            ++result.sumErrors;
                        }
                        continue;
                    }
                    if (amount(got.paid) != amount(s.paid)) {
                        result.findings << stageWhere + QStringLiteral(" Опл.по этапу ") + amount(got.paid) +
                                               QStringLiteral(" По БД ") + amount(s.paid);
                        ++result.sumErrors;
                    }
                    // Tested apart from the paid sum, so one stage can add two errors.
                    if (amount(got.prepared) != amount(s.prepared)) {
                        result.findings << stageWhere + QStringLiteral(" Подг.по этапу ") + amount(got.prepared) +
                                               QStringLiteral(" По БД ") + amount(s.prepared);
                        ++result.sumErrors;
                        // Reached only when the stored prepared sum differs, so here the table
                        // holds an amount while docot gives 0.00. The mark works from the next
                        // run: in this one the stage is still reported, and its sums are not added
                        // to the opening amounts.
                        if (options.markStart && amount(got.prepared) == amount(0))
                            newStarts << s.rec;
                    }
                }
            }
            // Each kind of contract has its own switch. With both off, only the stages of full
            // contracts are checked.
            if ((h.simplified && options.simplifiedHeads) || (!h.simplified && options.fullHeads)) {
                const ContractSums got = sums.contract(h.code);
                const QString headWhere = where + code + QStringLiteral(" (") + mode + u')';
                // Documents plus opening stages must equal the head. With 300 paid by documents
                // and an opening stage of 500, a stored 800 passes and a stored 300 is reported.
                if (amount(got.paid + startPaid) != amount(h.paid)) {
                    result.findings << headWhere + QStringLiteral(" Опл.по док ") + amount(got.paid) +
                                           QStringLiteral(" По БД ") + amount(h.paid) + QStringLiteral(" Cтарт.эт ") +
                                           amount(startPaid);
                    ++result.sumErrors;
                }
                if (amount(got.prepared + startPrepared) != amount(h.prepared)) {
                    result.findings << headWhere + QStringLiteral(" Подг по док ") + amount(got.prepared) +
                                           QStringLiteral(" По БД ") + amount(h.prepared) +
                                           QStringLiteral(" Cтарт.эт ") + amount(startPrepared);
                    ++result.sumErrors;
                }
            }
        }
        // The stage table is opened for editing only when there is something to mark, so a run
        // without markStart writes nothing. Two heads with the same code can list a record twice,
        // which merely sets the same value again.
        if (!newStarts.isEmpty()) {
            dbf::Table stageTable = dbf::Table::open(db, stageTableName(table));
            for (qint64 rec : newStarts) {
                stageTable.go(rec);
                stageTable.edit();
                stageTable.field("VAL").set(QStringLiteral("9"));
                stageTable.post();
            }
        }
    }
    return result;
}

} // namespace contracts
