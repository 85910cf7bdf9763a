// The deposit deals window's buttons: new deals and copies, deletion, days and planned interest, stage steps,
// the search in the list, the archive search with the matching of an operation, the hidden switches and the
// report.
#include "securities/tw_f_d.h"
#include "platform/text/clock.h"

#include "platform/files/local_folder.h"
#include "platform/text/case.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "securities/deposit_report.h"
#include "securities/deposits.h"
#include "securities/tw_f_do.h"
#include "tables/work_table.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/radio_group.h"
#include "ui/stored_step.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>

// Carries a deal through stages 0 to 3. Dates, interest, stage steps, deletion and matching go
// through ui::stepOnStored, which takes two callbacks: one returns a refusal text for the deal as
// stored, empty meaning go on, and the other writes through DataSource1. New deals and copies go
// another way: appendDeal writes straight into Tq and then refreshes DataSource1. The archive
// search fills a second table, Ttop behind DataSource2, and a double click there carries the
// operation into the current deal. The list is opened on showing and closed on hiding.
void Tw_f_d::FormCreate()
{
    // Setting a calendar fires its change signal; listing_ keeps these defaults from being taken
    // for the user's input and written to a deal.
    listing_ = true;
    for (QDateEdit* dt : {dtp1, dtp2, dtp3, dtp4, dtp5})
        dt->setDate(text::today());
    dtp6->setDate(text::today().addDays(-7));
    listing_ = false;
    const securities::DepositLists lists = securities::readDepositLists(ws.state.db_path);
    cb3->addItems(lists.banks);
    cb2->clear();
    cb2->addItems(lists.types);
    cb4->addItems(lists.prefixes);
    if (!lists.missing.isEmpty())
        dialogs().message(lists.missing, ui::MessageKind::Error);
    applyStagePanels();
}

// On the first showing no stage is chosen, and choosing item 0 opens the list. Later the index is
// already set and gives no change, so the list closed by FormHide is reopened directly.
void Tw_f_d::FormShow()
{
    if (rg1->itemIndex() < 0)
        rg1->setItemIndex(0);   // opens the list
    else
        openList();
}

void Tw_f_d::FormHide()
{
    closeList();
    closeOperations();
}

void Tw_f_d::rg1Click()
{
    openList();
}

// A new deal has stage 0, so its list must be the one on screen. A changed index opens that list
// by itself; if the index is 0 already, openList has to be called.
void Tw_f_d::chooseNewDeals()
{
    if (rg1->itemIndex() != 0)
        rg1->setItemIndex(0);
    else
        openList();
}

void Tw_f_d::Button1Click()
{
    hide();
}

void Tw_f_d::appendDeal(const QList<std::pair<QString, QVariant>>& values)
{
    // The switch comes before the append because it reopens the list and replaces Tq; a reference
    // to the earlier table would not survive it.
    chooseNewDeals();
    if (!Tq)
        return;
    Tq->append();
    for (const auto& [field, value] : values)
        Tq->field(field).set(value);
    Tq->post();
    // The fields were set in the table itself, past DataSource1, which must read the rows again to
    // show the new deal.
    DataSource1->refresh();
}

void Tw_f_d::Button2Click()
{
    // KG is an index into the day bases of Button7Click, so the starting 1 means 365 days. With no
    // types loaded, T gets an empty text.
    appendDeal({{QStringLiteral("S"), 0},
                {QStringLiteral("T"), cb2->count() > 0 ? cb2->itemText(0) : QString()},
                {QStringLiteral("VAL"), QStringLiteral("RUR")},
                {QStringLiteral("K"), 1.0},
                {QStringLiteral("KG"), 1},
                {QStringLiteral("ST"), 0.0},
                {QStringLiteral("DT1"), text::today()}});
}

void Tw_f_d::Button4Click()
{
    if (!DataSource1->settleOnRecord())
        return;
    // The values are collected before appendDeal, which switches the list and with it the current
    // record. The copy starts at stage 0 and today's date; DT2, KD, SUM2 and the payment orders
    // are not copied.
    QList<std::pair<QString, QVariant>> values = {{QStringLiteral("S"), 0}};
    for (const char* f : {"T", "BNK", "COM", "SUM1", "VAL", "K", "KG", "ST"})
        values.append({QString::fromLatin1(f), DataSource1->value(QString::fromLatin1(f))});
    values.append({QStringLiteral("DT1"), text::today()});
    appendDeal(values);
}

void Tw_f_d::Button3Click()
{
    if (!hasDeal() || !DataSource1->settleOnRecord())
        return;
    // Deletion is open at stage 0; from stage 1 on the refusal text comes back. The field is read
    // at the moment of the call, so the second call sees the stage as it is by then.
    const auto refusal = [this] {
        return fieldText(QStringLiteral("S")).toInt() > 0 ? securities::kDepositDeleteRefusal : QString();
    };
    // Refused before the question on the deal shown, and again on the deal as stored once it is answered.
    if (const QString shown = refusal(); !shown.isEmpty()) {
        dialogs().message(shown);
        return;
    }
    if (dialogs().ask(securities::kDepositDeleteQuestion) == ui::Answer::No)
        return;
    ui::stepOnStored(dialogs(), *DataSource1, refusal, [this] { DataSource1->remove(); });
}

void Tw_f_d::typeOrBankChange()
{
    if (hasDeal())
        DataSource1->settle();
}

namespace {

const QString kDepositClosed = QStringLiteral("Сделка закрыта. Операция отменяется");
const QString kDepositTermsLocked =
    QStringLiteral("Условия сделки изменяются только в состояниях НОВАЯ и ДЕЙСТВУЮЩАЯ. Операция отменяется");

} // namespace

int Tw_f_d::storedStage() const
{
    // An empty or non-numeric text converts to 0, so such a deal counts as new.
    return fieldText(QStringLiteral("S")).toInt();
}

QString Tw_f_d::panelRefusal(int lastStage) const
{
    // With lastStage 1, stages 0 and 1 pass, stage 2 gets the text about locked terms and stage 3
    // the text about a closed deal.
    if (storedStage() <= lastStage)
        return {};
    return storedStage() >= 3 ? kDepositClosed : kDepositTermsLocked;
}

void Tw_f_d::writeOnStage(int lastStage, const std::function<void()>& write)
{
    if (!hasDeal())
        return;
    ui::stepOnStored(
        dialogs(), *DataSource1, [this, lastStage] { return panelRefusal(lastStage); }, write);
}

void Tw_f_d::dtp1Change()
{
    // The date is taken before the step reads the deal again, so the user's pick is written even
    // if the calendar is reset meanwhile.
    const QDate date = dtp1->date();
    writeOnStage(1, [this, date] { DataSource1->setValue(QStringLiteral("DT1"), date); });
}

void Tw_f_d::dtp2Change()
{
    const QDate date = dtp2->date();
    writeOnStage(1, [this, date] {
        DataSource1->setValue(QStringLiteral("DT2"), date);
        // Without a start date there is nothing to count from.
        const QDate start = DataSource1->value(QStringLiteral("DT1")).toDate();
        if (start.isValid())
            DataSource1->setValue(QStringLiteral("KD"), securities::dealDays(start, date));
    });
}

void Tw_f_d::Button7Click()
{
    if (!hasDeal())
        return;
    // Computed from the deal as stored.
    ui::stepOnStored(
        dialogs(), *DataSource1,
        [this] {
            // The stage is checked first, then completeness: an empty KG, SUM1, KD or ST is
            // refused here, as it would otherwise enter the formula as 0.
            if (const QString refusal = panelRefusal(1); !refusal.isEmpty())
                return refusal;
            for (const char* f : {"KG", "SUM1", "KD", "ST"})
                if (!DataSource1->value(QString::fromLatin1(f)).isValid())
                    return securities::kPlannedInterestIncomplete;
            // The write callback uses KG as an index into an array of three, so a stored 3 or a
            // negative number must be stopped here.
            const int basis = DataSource1->value(QStringLiteral("KG")).toInt();
            return basis >= 0 && basis <= 2 ? QString() : securities::kPlannedInterestIncomplete;
        },
        [this] {
            // The order follows the KG values: 0 gives 360, 1 gives 365, 2 gives 366.
            static constexpr int bases[] = {360, 365, 366};
            const auto number = [this](const char* f) { return DataSource1->value(QString::fromLatin1(f)); };
            DataSource1->setValue(QStringLiteral("SUM2"),
                                  securities::plannedInterest(number("ST").toDouble(), number("SUM1").toDouble(),
                                                              number("KD").toInt(), bases[number("KG").toInt()]));
        });
}

void Tw_f_d::etap()
{
    // The stage as stored decides: its data are checked and it moves on from there.
    ui::stepOnStored(
        dialogs(), *DataSource1,
        [this] { return securities::depositStageRefusal([this](const QString& f) { return fieldText(f); }); },
        [this] {
            if (storedStage() < 3)
                DataSource1->setValue(QStringLiteral("S"), storedStage() + 1);
        });
}

void Tw_f_d::Button10Click()
{
    etap();
}

void Tw_f_d::Button9Click()
{
    // Unlike etap, stepping back requires no data, so the refusal is empty. The stage drops by
    // one, also from the closed stage 3, and stops at 0.
    ui::stepOnStored(
        dialogs(), *DataSource1, [] { return QString(); },
        [this] {
            if (storedStage() > 0)
                DataSource1->setValue(QStringLiteral("S"), storedStage() - 1);
        });
}

void Tw_f_d::cb1Change()
{
    DBGrid1->setCurrentField(cb1->currentData().toString());
}

void Tw_f_d::Button5Click()
{
    if (!DataSource1->active())
        return;
    const QString wanted = text::upper(e1->text().trimmed());
    e1->setText(wanted);
    const QString field = DBGrid1->currentField();
    const int index = DataSource1->fieldIndex(field);
    const bool isFloat = index >= 0 && DataSource1->fields()[index].type == 'F';
    const bool again = Button5->text() == QStringLiteral("Далее");
    DBGrid1->hide();
    int found = -1;
    // The scan runs upwards. Among 10 rows a first search starts at row 9; a repeat from current
    // row 6 starts at 5, passing over the row already found. A repeat on row 0 or a column with
    // index -1 never enters the loop and ends as not found.
    for (int row = again ? DataSource1->currentRow() - 1 : DataSource1->rowCount() - 1; row >= 0 && index >= 0;
         --row) {
        const QVariant v = DataSource1->value(row, index);
        QString shown;
        if (isFloat)
            shown = v.isValid() ? text::formatNumber(v.toDouble(), u"0.00") : QString();
        else if (v.typeId() == QMetaType::QDate)
            shown = text::formatDate(v.toDate());
        else
            shown = text::upper(v.toString());
        // An empty search text is contained in any text, so it stops at the first row examined.
        if (shown.contains(wanted)) {
            found = row;
            break;
        }
    }
    DBGrid1->show();
    if (found < 0) {
        // The caption is the search's state: putting it back makes the next press start from the
        // bottom again.
        Button5->setText(QStringLiteral("Поиск"));
        dialogs().message(QStringLiteral("Не найдено"));
        return;
    }
    DataSource1->moveTo(found);
    Button5->setText(QStringLiteral("Далее"));
}

void Tw_f_d::Button6Click()
{
    const QDate from = dtp6->date();
    if (securities::searchTooOld(from, text::today())) {
        dialogs().message(securities::kSearchTooOld);
        return;
    }
    // The previous result is closed before the search runs, because the table "top" in the same
    // work folder is opened anew afterwards.
    closeOperations();
    securities::OperationSearch search;
    search.dbPath = ws.state.db_path;
    search.workFolder = tables::workTableFolder(ws.state.local_db_dir);
    search.from = from;
    search.today = text::today();
    for (int i = 0; i < cb4->count(); ++i)
        search.prefixes.append(cb4->itemText(i));
    const QString failure = securities::searchOperations(search);
    // The table is opened even when the search reports a failure; the message follows once the
    // rows are on screen.
    Ttop.emplace(dbf::Table::open(search.workFolder, QStringLiteral("top")));
    DataSource2->open(std::make_unique<ui::TableCursor>(*Ttop));
    DataSource2->first();
    if (!failure.isEmpty())
        dialogs().message(failure, ui::MessageKind::Error);
}

void Tw_f_d::DBGrid2DblClick()
{
    if (!hasDeal() || !DataSource2->active() || DataSource2->isEmpty() || !DBGrid2->isEnabled())
        return;
    const QString type = DataSource2->value(QStringLiteral("TP")).toString().trimmed();
    if (type.isEmpty())
        return;
    const double sum = DataSource2->value(QStringLiteral("S1")).toDouble();
    const QString order = DataSource2->value(QStringLiteral("NP")).toString().trimmed();
    const QDate date = DataSource2->value(QStringLiteral("DO")).toDate();
    // Matched with the deal as stored: a deal closed meanwhile takes nothing.
    securities::OperationMatch match;
    // The first callback works out the match and the second applies its changes, so they must run
    // in that order and before this method returns: both hold the local match by reference.
    ui::stepOnStored(
        dialogs(), *DataSource1,
        [&] {
            if (storedStage() >= 3)
                return kDepositClosed;
            // An empty amount becomes nullopt, which lets the matching tell a missing amount from
            // 0.
            const auto number = [this](const char* f) -> std::optional<double> {
                const QVariant v = DataSource1->value(QString::fromLatin1(f));
                return v.isValid() ? std::optional<double>(v.toDouble()) : std::nullopt;
            };
            match = securities::matchOperation(type, sum, order, date, number("SUM1"), number("SUM2"));
            return match.refusal;
        },
        [&] {
            for (const auto& [field, value] : match.changes)
                DataSource1->setValue(field, value);
        });
}

void Tw_f_d::Panel1DblClick()
{
    showReportFilter_ = true;
}

void Tw_f_d::Panel4DblClick()
{
    QStringList prefixes;
    for (int i = 0; i < cb4->count(); ++i)
        prefixes.append(cb4->itemText(i));
    dialogs().message(prefixes.join(u'\n'));
}

void Tw_f_d::Button8Click()
{
    if (!ws.w_f_do)
        return;
    Tw_f_do& dialog = *ws.w_f_do;
    if (dialogs().runModal(dialog) != ui::ModalResult::Ok)
        return;
    securities::DepositReportRun run;
    run.dbPath = ws.state.db_path;
    run.localFolder = files::localFolder();
    run.workFolder = tables::workTableFolder(ws.state.local_db_dir);
    run.now = text::now();
    run.choice = dialog.choice();
    if (showReportFilter_)
        dialogs().message(securities::depositReportFilter(run.choice));
    showWorkbook(securities::buildDepositReport(run));
}
