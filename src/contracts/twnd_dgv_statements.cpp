// The contracts window's printed statements: the statement of the current contract, its payment report, and the
// contract lists of a counterparty or of the registers.
#include "contracts/contract_dialogs.h"
#include "contracts/contract_statements.h"
#include "contracts/twnd_dgv.h"

#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/text/dates.h"
#include "tables/work_table.h"
#include "ui/data_source.h"
#include "ui/pick_targets.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QProgressBar>

namespace {

const QString kStatementNotPrepared = QStringLiteral("Ошибка подготовки данных или отчет отменен.Операция отменяется");
const QDate kRoublesFrom(2005, 1, 1);

QString statementFieldText(const ui::DataSource& s, const char* field)
{
    return s.value(QString::fromLatin1(field)).toString().trimmed();
}

// A true date is written in the window's date format; a field of any other type comes out as its
// trimmed text, so a column holding words still prints.
QString dateText(const ui::DataSource& s, const char* field)
{
    const QVariant v = s.value(QString::fromLatin1(field));
    return v.typeId() == QMetaType::QDate ? text::formatDate(v.toDate()) : v.toString().trimmed();
}

// Blank stays blank instead of turning into 0, and a fraction is cut off, not rounded: 125.7 gives
// "125".
QString wholeNumber(const QVariant& v)
{
    return v.isValid() && !v.toString().trimmed().isEmpty() ? QString::number(qint64(v.toDouble())) : QString();
}

// The rows are taken by value and moved into the source. Callers pass a copy of rows they still
// hold, as the layout is built from the same rows.
void preview(ui::Workstation& ws, const report::Layout& layout, const QStringList& fields,
             std::vector<QVariantList> rows)
{
    report::MemoryRowSource source(fields, std::move(rows));
    ws.dialogs().preview(report::buildDocument(layout, source));
}

} // namespace

// A number with no entry in registers_ gives an empty name. This can happen in listRegisters,
// which finds registers by their tables and not by this list.
QString Twnd_dgv::registerName(int number) const
{
    for (const contracts::RegisterEntry& e : registers_)
        if (e.number == number)
            return e.name;
    return {};
}

// Gathers what a statement needs from the card and the period pickers. The callers make sure of a
// current contract first, as COD is read from the current head row.
contracts::StatementRequest Twnd_dgv::statementRequest() const
{
    contracts::StatementRequest q;
    q.code = Tdg->value(QStringLiteral("COD")).toLongLong();
    q.simplified = !fullContract();
    // A simplified contract leaves the loop before qet is touched, so its request has no stages.
    // Rows are read by number, which leaves the current row of the stage grid where it was.
    for (int row = 0; !q.simplified && qet->active() && row < qet->rowCount(); ++row) {
        const auto at = [&](const char* f) { return qet->value(row, qet->fieldIndex(QString::fromLatin1(f))); };
        contracts::StatementStage s;
        s.number = at("ET").toInt();
        s.name = at("TIPD").toString().trimmed();
        s.designation = at("NDOG").toString().trimmed();
        s.start = at("DST").toDate();
        s.plan = at("SPLAN").toDouble();
        s.prepared = at("SPOD").toDouble();
        s.roubles = at("SRUR").toDouble();
        // On a stage row OZ marks the stage as left out of the statement; on a head the same field
        // name marks simplified accounting.
        s.excluded = at("OZ").toBool();
        q.stages.append(s);
    }
    // The same two pickers give dogval its period, so statements and lists cover the same dates.
    q.start = dtp10->date();
    q.end = dtp11->date();
    q.central = ws.state.dorn_mode;
    q.regionalBranch = ws.state.vayn_mode;
    q.stageRoubles = cb4->isChecked();
    return q;
}

contracts::StatementHead Twnd_dgv::statementHead() const
{
    contracts::StatementHead h;
    h.number = statementFieldText(*Tdg, "NDOG");
    h.date = dateText(*Tdg, "DED");
    h.dop1 = statementFieldText(*Tdg, "DOP1");
    h.from = dateText(*Tdg, "DST");
    h.to = statementFieldText(*Tdg, "R2");
    h.counterparty = statementFieldText(*Tdg, "NMPOL");
    h.inn = statementFieldText(*Tdg, "R1");
    h.curator = statementFieldText(*Tdg, "FIOZ");
    h.note = statementFieldText(*Tdg, "R3");
    const QStringList codes = currencyCodes();
    const QString val = statementFieldText(*Tdg, "VAL");
    // VAL is a position in the list of currency codes. "2" takes the third code; a blank, a text
    // that is no number or a position past the end takes the first.
    h.currency = codes.value(val.toInt(), codes.value(0));
    // Blank and "0" both mean the first currency, and such a contract gets no rouble totals in
    // Button8Click.
    h.currencyContract = !val.isEmpty() && val != u"0";
    h.code = wholeNumber(Tdg->value(QStringLiteral("COD")));
    h.registerName = cr1->currentText();
    h.regNumber = wholeNumber(Tdg->value(QStringLiteral("RNUM")));
    h.plan = Tdg->value(QStringLiteral("SPLAN")).toDouble();
    h.paid = Tdg->value(QStringLiteral("SOPL")).toDouble();
    h.prepared = Tdg->value(QStringLiteral("SPOD")).toDouble();
    h.roubles = Tdg->value(QStringLiteral("SRUR")).toDouble();
    h.userName = ws.state.user_fio;
    return h;
}

// "Справка": the contract's requests and payments of the period by stage, with plan, fact and remainder.
void Twnd_dgv::Button8Click()
{
    if (!settleOnContract())
        return;
    const contracts::StatementRequest q = statementRequest();
    // True for an empty list as well, so a full contract with no stages is refused with the same
    // message as one whose stages are all excluded. A simplified contract has no stages by design
    // and skips the test.
    if (!q.simplified && std::none_of(q.stages.begin(), q.stages.end(), [](const auto& s) { return !s.excluded; }))
        ui::refuse(ws, contracts::kAllStagesExcluded);
    const QString folder = tables::workTableFolder(ws.state.local_db_dir);
    // The work table is taken first, so a copy holding it stops the statement before anything is read.
    tables::makeWorkTable(folder, QStringLiteral("tmpdg"), tables::contractStatement);
    const contracts::StatementRows rows = contracts::contractStatement(dataFolder(), q);
    contracts::writeStatementTable(folder, rows);
    contracts::StatementHead h = statementHead();
    h.contractRoubles = cb3->isChecked();
    // Rouble totals over the whole contract need both the tick in cb3 and a contract in another
    // currency than the first; otherwise contractTotals and roublesFrom stay unset.
    if (h.contractRoubles && h.currencyContract) {
        const QDate start = Tdg->value(QStringLiteral("DST")).toDate();
        // The totals start at the contract's own date but no earlier than 1 January 2005. A start
        // on 10 May 2003 or a missing one gives 1 January 2005; 3 March 2010 is kept.
        h.roublesFrom = start.isValid() && start >= kRoublesFrom ? start : kRoublesFrom;
        h.contractTotals = contracts::getrurd(dataFolder(), q.code, 0, h.roublesFrom);
    }
    preview(ws, contracts::statementLayout(q, h, rows), contracts::statementFields(), rows.rows);
}

// "Отчет": the contract's payments of the period from the archives, with a total per department.
void Twnd_dgv::Button18Click()
{
    if (!settleOnContract())
        return;
    const contracts::StatementRequest q = statementRequest();
    const QString folder = tables::workTableFolder(ws.state.local_db_dir);
    // The same work table as in Button8Click, again made before the payments are read, so the two
    // statements cannot hold it at once.
    tables::makeWorkTable(folder, QStringLiteral("tmpdg"), tables::contractStatement);
    const contracts::StatementRows rows = contracts::paymentReport(dataFolder(), q);
    contracts::writeStatementTable(folder, rows);
    preview(ws, contracts::paymentReportLayout(q, statementHead(), rows), contracts::statementFields(), rows.rows);
}

// Lists the contracts of one register, or of all when only is empty, going through the current
// table and then the archive of each. The order of the result is register by register, and
// Button20Click relies on it for equal registration numbers.
QList<contracts::ListedContract> Twnd_dgv::listRegisters(std::optional<int> only, bool current, bool archive,
                                                         const QString& innPrefix,
                                                         const QHash<qint64, QStringList>& paidIn)
{
    const QString db = dataFolder();
    QList<int> numbers;
    // Without a given register the numbers run from 0 up to the first one that has no current
    // table. Register 0 is put in without a test; with tables for 0, 1 and 3 the list is 0 and 1.
    if (only)
        numbers << *only;
    else
        for (int reg = 0; reg == 0 || dbf::Table::exists(db, contracts::registerTable(reg, false)); ++reg)
            numbers << reg;
    const QStringList currencies = currencyCodes();
    QList<contracts::ListedContract> list;
    ProgressBar1->setRange(0, int(numbers.size()));
    ProgressBar1->setValue(0);
    for (int reg : numbers) {
        for (bool inArchive : {false, true}) {
            // Each half is taken only when asked for. With neither asked for, every table is
            // skipped and the list comes back empty.
            if ((inArchive && !archive) || (!inArchive && !current))
                continue;
            const QString table = contracts::registerTable(reg, inArchive);
            // A register need not have an archive table, and the number given or register 0 was
            // not tested above, so a missing table is passed over.
            if (!dbf::Table::exists(db, table))
                continue;
            list += contracts::listContracts(db, table,
                                             inArchive ? QStringLiteral("в архиве") : QStringLiteral("действующий"),
                                             registerName(reg), innPrefix, currencies, paidIn);
        }
        // Counts registers, not tables, to match the range set from numbers, and moves on even
        // when both tables were skipped.
        ProgressBar1->setValue(ProgressBar1->value() + 1);
    }
    ProgressBar1->setValue(0);
    return list;
}

void Twnd_dgv::previewList(const QString& title, const QList<contracts::ListedContract>& list)
{
    // The list is stored in the work table folder before the preview; the preview itself is built
    // from the list in memory.
    contracts::writeContractList(tables::workTableFolder(ws.state.local_db_dir), list);
    preview(ws, contracts::contractListLayout(title), contracts::contractListFields(),
            contracts::contractListRows(list));
}

// "По ИНН": every contract of the current contract's counterparty over all registers.
void Twnd_dgv::Button19Click()
{
    if (!settleOnContract())
        return;
    const QString inn = statementFieldText(*Tdg, "R1");
    // Refused before any question is asked: without an INN there is nothing to select the
    // counterparty's contracts by.
    if (inn.isEmpty())
        ui::refuse(ws, QStringLiteral("У договора не указан ИНН контрагента"));
    if (!dialogs().confirm(QStringLiteral("Формируем опись договоров контрагента с ИНН = ") + inn +
                           QStringLiteral(" ?")))
        return;
    // This asks a second question, about the period. Declining it ends in a refusal with a
    // message, while declining the first one just returns.
    const std::optional<QHash<qint64, QStringList>> paidIn = dogval();
    if (!paidIn)
        ui::refuse(ws, kStatementNotPrepared);
    // No single register is given and both halves are on, so current and archived contracts of all
    // registers are listed.
    const QList<contracts::ListedContract> list = listRegisters(std::nullopt, true, true, inn, *paidIn);
    previewList(QStringLiteral("Договора контрагента ( ИНН ") + inn + QStringLiteral(" )"), list);
}

// "Опись": the contracts of the chosen registers, current and/or archived, by registration number or last use.
void Twnd_dgv::Button20Click()
{
    settle();
    Tw_vd& choice = ws.create(ws.w_vd);
    if (dialogs().runModal(choice) != ui::ModalResult::Yes)
        return;
    // The period is asked for only after the choice dialog is confirmed, so leaving that dialog
    // brings no further question.
    const std::optional<QHash<qint64, QStringList>> paidIn = dogval();
    if (!paidIn)
        ui::refuse(ws, kStatementNotPrepared);
    const bool all = choice.cb3->isChecked(), current = choice.cb1->isChecked(), archive = choice.cb2->isChecked();
    const bool byUse = choice.rg1->itemIndex() == 1;
    QList<contracts::ListedContract> list =
        listRegisters(all ? std::nullopt : std::optional<int>(currentRegister()), current, archive, {}, *paidIn);
    // Sorting is done on the finished list, across registers. The stable sort keeps contracts with
    // equal registration numbers in listing order: lower register first, current before archived.
    if (byUse)
        contracts::sortByLastUse(list);
    else
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.regNumber < b.regNumber; });
    // The title is put together from the same choices that made the list. One register with only
    // the current box ticked gives its name, then the words for current contracts, then the sort
    // order.
    QString title = all ? QStringLiteral(" все реестры") : u' ' + cr1->currentText();
    if (current)
        title += QStringLiteral(", действующие дог.");
    if (archive)
        title += QStringLiteral(", дог. в архиве");
    title += QStringLiteral(", сортировка ") + (byUse ? QStringLiteral("по дате последнего использования")
                                                       : QStringLiteral("по регистрационному №"));
    previewList(title, list);
}
