// The contracts window's checks of sums, the recompute of head and stage from
// the documents, the rouble ceiling, the limit panel and the pick of a contract
// into the request being entered.
#include "contracts/contract_sums.h"
#include "contracts/period_collection_link.h"
#include "contracts/tw_kd.h"
#include "contracts/twnd_dgv.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "ui/data_source.h"
#include "ui/pick_targets.h"
#include "ui/progress.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>

namespace {

// Compares a contract's stored sums with its stages and with collected documents, and copies the
// chosen contract into the request being entered. The handlers settle pending edits before they
// read the current head or stage, so they work on a stored record. The recomputes share one path:
// documents from this date up to today are collected, summed and compared with the stored SPOD and
// SOPL, which are rewritten only if the user agrees. The pick checks its refusals twice, before
// the question and again under the lock of the write. The remaining handlers open related windows,
// refresh the limit or toggle a stage's mark.
const QDate kControlStart(2005, 1, 1);

// Trimming lets callers compare codes such as "9" directly and test for blank with isEmpty; an
// empty value comes back as an empty string.
QString fieldText(const ui::DataSource& s, const char* field)
{
    return s.value(QString::fromLatin1(field)).toString().trimmed();
}

// Reads any row without moving the current one; a value that doesn't convert to a number counts as
// 0.
double number(const ui::DataSource& s, int row, const char* field)
{
    return s.value(row, s.fieldIndex(QString::fromLatin1(field))).toDouble();
}

// Accepts null and does nothing then. Raising and activating matter when the window is already
// open behind others.
void showWindow(ui::Window* w)
{
    if (!w)
        return;
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace

// Works only for contracts in full mode. The sums are taken from the rows loaded in the stage and
// head sources, and the findings are only shown: nothing is written.
void Twnd_dgv::Button9Click()
{
    if (!fullContract() || !settleOnContract())
        return;
    QList<contracts::StageSums> stages;
    for (int row = 0; qet->active() && row < qet->rowCount(); ++row)
        stages.append({number(*qet, row, "SPLAN"), number(*qet, row, "SPOD"), number(*qet, row, "SOPL"),
                       number(*qet, row, "SRUR"), false});
    const int at = Tdg->currentRow();
    const contracts::HeadSums head{number(*Tdg, at, "SPLAN"), number(*Tdg, at, "SPOD"), number(*Tdg, at, "SOPL"),
                                   number(*Tdg, at, "SRUR")};
    QStringList findings = contracts::controlFindings(head, stages);
    // With no stages the first finding is shown ahead of the duplicate check and removed so it
    // doesn't appear again below. takeFirst needs a non-empty list, so controlFindings must return
    // at least one finding for an empty stage list.
    if (stages.isEmpty())
        dialogs().message(findings.takeFirst(), ui::MessageKind::Warning);
    // The search goes to registerTable(0, false) whichever register is open, by contract number
    // and R1, with the contract's own COD passed along.
    if (contracts::duplicateInRegister(dataFolder(), contracts::registerTable(0, false), fieldText(*Tdg, "NDOG"),
                                       fieldText(*Tdg, "R1"), Tdg->value(QStringLiteral("COD")).toLongLong()))
        dialogs().message(QString::fromUtf16(contracts::kDuplicateFound), ui::MessageKind::Warning);
    for (const QString& f : findings)
        dialogs().message(f, ui::MessageKind::Warning);
}

// Fills the tables that sumk reads afterwards from the collection's folder, so it has to run
// before each sumk. A stage of -1 takes the whole contract. The refusal must not return, because
// the link is dereferenced right after it.
void Twnd_dgv::collect(qint64 code, qint64 stage)
{
    if (!collection_)
        ui::refuse(ws, QStringLiteral("Сбор документов периода недоступен"));
    const contracts::CollectionProgressShown shown(*collection_, ui::barProgress(ProgressBar1));
    collection_->getdocd(1, code, kControlStart, text::today(), stage, true);
    ProgressBar1->setValue(0);
}

void Twnd_dgv::Button25Click()
{
    if (!settleOnContract())
        return;
    const qint64 code = Tdg->value(QStringLiteral("COD")).toLongLong();
    collect(code, -1);
    const contracts::ContractSums sums = contracts::sumk(collection_->folder(), code, -1);
    double startPrepared = 0, startPaid = 0;
    // Stages with VAL "9" are starting stages, whose documents are not in the system, so their
    // stored sums are added up separately. Two such stages with SPOD 100 and 50 give startPrepared
    // 150.
    if (fullContract())
        for (int row = 0; qet->active() && row < qet->rowCount(); ++row)
            if (qet->value(row, qet->fieldIndex(QStringLiteral("VAL"))).toString().trimmed() == u"9") {
                startPrepared += number(*qet, row, "SPOD");
                startPaid += number(*qet, row, "SOPL");
            }
    const contracts::Recompute r =
        contracts::recomputeHead(sums, startPrepared, startPaid, Tdg->value(QStringLiteral("SPOD")).toDouble(),
                                 Tdg->value(QStringLiteral("SOPL")).toDouble());
    if (r.agrees)
        dialogs().message(r.text);
    else if (dialogs().confirm(r.text))
        ui::writeRecord(*Tdg, {{"SPOD", r.prepared}, {"SOPL", r.paid}}, true);
}

// The stage counterpart of Button25Click: collection is narrowed to the current ET, and the
// starting mark is passed to recomputeStage as a flag instead of being summed over rows.
void Twnd_dgv::Button26Click()
{
    if (!settleOnStage())
        return;
    const qint64 code = Tdg->value(QStringLiteral("COD")).toLongLong();
    collect(code, qet->value(QStringLiteral("ET")).toLongLong());
    // docot now holds the stage's documents alone.
    const contracts::ContractSums sums = contracts::sumk(collection_->folder(), code, -1);
    const contracts::Recompute r =
        contracts::recomputeStage(sums, fieldText(*qet, "VAL") == u"9", qet->value(QStringLiteral("SPOD")).toDouble(),
                                  qet->value(QStringLiteral("SOPL")).toDouble());
    if (r.agrees)
        dialogs().message(r.text);
    else if (dialogs().confirm(r.text))
        ui::writeRecord(*qet, {{"SPOD", r.prepared}, {"SOPL", r.paid}}, true);
}

void Twnd_dgv::Button24Click()
{
    dialogs().message(QStringLiteral("Проверять рекомендуется во время, когда в "
                                     "программе никто не работает "));
    Tw_kd& check = ws.create(ws.w_kd);
    check.setPeriodCollection(collection_);
    showWindow(&check);
}

void Twnd_dgv::Button27Click()
{
    showWindow(ws.window(u"w_l"));
}

// Without an opened limit table there is nothing to reread. The table is refreshed before its data
// source, so the source picks up the fresh record.
void Twnd_dgv::Button28Click()
{
    if (!limit_)
        return;
    limit_->refresh();
    Tl->refresh();
}

void Twnd_dgv::Button29Click()
{
    // Both ceiling buttons open the same window, so the kind is set before showing it: 11 from the
    // head, 12 from the stage.
    ws.state.spr_kind = 11;
    showWindow(ws.window(u"wnd_spr"));
}

void Twnd_dgv::Button30Click()
{
    ws.state.spr_kind = 12;
    showWindow(ws.window(u"wnd_spr"));
}

void Twnd_dgv::Action1Execute()
{
    if (!settleOnStage())
        return;
    ui::writeRecord(*qet, {{"OZ", !qet->value(QStringLiteral("OZ")).toBool()}}, true);
}

// Runs only when the window was opened for a request and not on the archive. It gathers the
// contract and its current stage, asks the user, then writes the request and the contract
// together.
void Twnd_dgv::Button11Click()
{
    auto& st = ws.state;
    if (!st.dgv_for_request || st.dgv_archive || !settleOnContract())
        return;
    ui::DataSource& request = ui::currentRecord(ws, QStringLiteral("wnd_z"), QStringLiteral("DataSource1"));

    contracts::PickSource c;
    c.simplified = !fullContract();
    c.code = Tdg->value(QStringLiteral("COD")).toLongLong();
    // VAL is used as a position in the currency list: "2" gives the third item, while a blank,
    // non-numeric or negative value gives the first.
    c.currency = cb1->itemText(std::max(0, fieldText(*Tdg, "VAL").toInt()));
    c.number = fieldText(*Tdg, "NDOG");
    const QDate ded = Tdg->value(QStringLiteral("DED")).toDate();
    c.date = ded.isValid() ? text::formatDate(ded) : QString();
    c.counterparty = fieldText(*Tdg, "NMPOL");
    c.inn = fieldText(*Tdg, "R1");
    c.works = fieldText(*Tdg, "TIPD");
    c.dop1 = fieldText(*Tdg, "DOP1");
    // Tests whether a value is present, not its size, so a stored ceiling of 0 still counts as
    // one.
    c.headHasCeiling = Tdg->value(QStringLiteral("SRUR")).isValid();
    // A simplified contract, or one without stages, leaves the stage fields at their defaults.
    if (!c.simplified && qet->active() && !qet->isEmpty()) {
        c.stage = int(qet->value(QStringLiteral("ET")).toLongLong());
        c.stageName = fieldText(*qet, "TIPD");
        c.stageNumber = fieldText(*qet, "NDOG");
        const QDate from = qet->value(QStringLiteral("DST")).toDate();
        c.stageFrom = from.isValid() ? text::formatDate(from) : QString();
        c.stageTo = fieldText(*qet, "R2");
        c.stageStart = fieldText(*qet, "VAL") == u"9";
        c.stageHasCeiling = qet->value(QStringLiteral("SRUR")).isValid();
    }
    // What the pick reads of the request: as shown for the refusals before the question, as stored (under the lock
    // its edit takes) for the write, since another copy may have prepared or changed it meanwhile.
    const auto requestRead = [&] {
        // Built anew on each call, so the second call sees the record as reread. The entry mode
        // and the checkbox come from the program's state and the open window both times, not from
        // the stored request.
        contracts::PickRequest r;
        r.entryMode = st.req_mode == 0;
        r.currency = fieldText(request, "VALZ");
        r.kind = fieldText(request, "ZR1");
        r.innpol = fieldText(request, "INNPOL");
        r.osn = request.value(QStringLiteral("OSN")).toString().trimmed();
        r.zr2 = fieldText(request, "ZR2");
        if (auto* box = ws.window(u"wnd_z")->findChild<QCheckBox*>(QStringLiteral("cbOsnDocs")))
            r.withDocuments = box->isChecked();
        return r;
    };
    if (const std::optional<QString> refusal = contracts::pickRefusal(c, requestRead()))
        ui::refuse(ws, *refusal);
    if (!dialogs().confirm(contracts::pickQuestion(c)))
        return;
    // The request and the contract's date of the last pick are written in one transaction. The request as stored
    // decides, under the lock its edit takes: another copy may have prepared or changed it meanwhile. What the pick
    // tells waits for the locks to go.
    ui::Dialogs& told = dialogs();
    Tdg->writeKeepingRecord([&] {
        ui::writeBooked(
            request, {},
            [&] {
                contracts::PickRequest r = requestRead();
                // A request whose KVIT is filled by now no longer counts as being entered, even if
                // req_mode is still 0.
                r.entryMode = r.entryMode && fieldText(request, "KVIT").isEmpty();
                if (const std::optional<QString> refusal = contracts::pickRefusal(c, r))
                    ui::refuseAfterLocks(told, *refusal);
                const contracts::PickResult p = contracts::pickIntoRequest(c, r, st.dorn_mode);
                request.setValue(QStringLiteral("KDG"), p.kdg);
                request.setValue(QStringLiteral("EDG"), p.edg);
                request.setValue(QStringLiteral("VDG"), p.vdg);
                // The recipient's name and INN go together: innpol is dereferenced on the strength
                // of nmpol alone, so pickIntoRequest must set both or neither.
                if (p.nmpol) {
                    request.setValue(QStringLiteral("NMPOL"), *p.nmpol);
                    request.setValue(QStringLiteral("INNPOL"), *p.innpol);
                }
                request.setValue(QStringLiteral("KKDG"), p.kkdg);
                if (p.osn)
                    request.setValue(QStringLiteral("OSN"), *p.osn);
                if (!p.nmpol && !st.right_simple_control)
                    dbf::Transaction::whenDone([&told] {
                        told.message(QStringLiteral("Реквизиты получателя средств не "
                                                    "изменились - они были указаны ранее "));
                    });
                // The warning is captured by value because p is gone by the time the message is
                // shown, after the transaction.
                if (!p.overflowWarning.isEmpty())
                    dbf::Transaction::whenDone(
                        [&told, warning = p.overflowWarning] { told.message(warning, ui::MessageKind::Warning); });
            },
            [&](const ui::StoredFields&) {
                ui::writeRecord(*Tdg, {{"DOP2", text::formatDate(text::today())}}, true);
            });
    });
    // Reached only after the write has gone through; declining the question leaves the window open
    // for another choice.
    hide();
}
