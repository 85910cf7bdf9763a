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
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>

void Tw_f_d::FormCreate()
{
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
    chooseNewDeals();
    if (!Tq)
        return;
    Tq->append();
    for (const auto& [field, value] : values)
        Tq->field(field).set(value);
    Tq->post();
    DataSource1->refresh();
}

void Tw_f_d::Button2Click()
{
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
    QList<std::pair<QString, QVariant>> values = {{QStringLiteral("S"), 0}};
    for (const char* f : {"T", "BNK", "COM", "SUM1", "VAL", "K", "KG", "ST"})
        values.append({QString::fromLatin1(f), DataSource1->value(QString::fromLatin1(f))});
    values.append({QStringLiteral("DT1"), text::today()});
    appendDeal(values);
}

void Tw_f_d::Button3Click()
{
    if (!hasDeal())
        return;
    if (fieldText(QStringLiteral("S")).toInt() > 0) {
        dialogs().message(securities::kDepositDeleteRefusal);
        return;
    }
    if (dialogs().ask(securities::kDepositDeleteQuestion) == ui::Answer::No)
        return;
    DataSource1->remove();
}

void Tw_f_d::typeOrBankChange()
{
    if (hasDeal())
        DataSource1->settle();
}

void Tw_f_d::dtp1Change()
{
    writeField(QStringLiteral("DT1"), dtp1->date());
}

void Tw_f_d::dtp2Change()
{
    if (!hasDeal())
        return;
    DataSource1->setValue(QStringLiteral("DT2"), dtp2->date());
    // Without a start date there is nothing to count from.
    const QDate start = DataSource1->value(QStringLiteral("DT1")).toDate();
    if (start.isValid())
        DataSource1->setValue(QStringLiteral("KD"), securities::dealDays(start, dtp2->date()));
    DataSource1->post();
}

void Tw_f_d::Button7Click()
{
    if (!DataSource1->settleOnRecord())
        return;
    static constexpr int bases[] = {360, 365, 366};
    const int basis = drg1->itemIndex();
    const QVariant amount = DataSource1->value(QStringLiteral("SUM1"));
    const QVariant days = DataSource1->value(QStringLiteral("KD"));
    const QVariant rate = DataSource1->value(QStringLiteral("ST"));
    if (basis < 0 || !amount.isValid() || !days.isValid() || !rate.isValid()) {
        dialogs().message(securities::kPlannedInterestIncomplete);
        return;
    }
    writeField(QStringLiteral("SUM2"), securities::plannedInterest(rate.toDouble(), amount.toDouble(),
                                                                   days.toInt(), bases[basis]));
}

void Tw_f_d::etap()
{
    if (!DataSource1->settleOnRecord())
        return;
    const QString refusal = securities::depositStageRefusal([this](const QString& f) { return fieldText(f); });
    if (!refusal.isEmpty()) {
        dialogs().message(refusal);
        return;
    }
    const int stage = fieldText(QStringLiteral("S")).toInt();
    if (stage < 3)
        writeField(QStringLiteral("S"), stage + 1);
}

void Tw_f_d::Button10Click()
{
    etap();
}

void Tw_f_d::Button9Click()
{
    if (!DataSource1->settleOnRecord())
        return;
    const int stage = fieldText(QStringLiteral("S")).toInt();
    if (stage > 0)
        writeField(QStringLiteral("S"), stage - 1);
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
        if (shown.contains(wanted)) {
            found = row;
            break;
        }
    }
    DBGrid1->show();
    if (found < 0) {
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
    closeOperations();
    securities::OperationSearch search;
    search.dbPath = ws.state.db_path;
    search.workFolder = tables::workTableFolder(ws.state.local_db_dir);
    search.from = from;
    search.today = text::today();
    for (int i = 0; i < cb4->count(); ++i)
        search.prefixes.append(cb4->itemText(i));
    const QString failure = securities::searchOperations(search);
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
    const auto number = [this](const char* f) -> std::optional<double> {
        const QVariant v = DataSource1->value(QString::fromLatin1(f));
        return v.isValid() ? std::optional<double>(v.toDouble()) : std::nullopt;
    };
    const securities::OperationMatch match = securities::matchOperation(
        type, DataSource2->value(QStringLiteral("S1")).toDouble(),
        DataSource2->value(QStringLiteral("NP")).toString().trimmed(),
        DataSource2->value(QStringLiteral("DO")).toDate(), number("SUM1"), number("SUM2"));
    if (!match.refusal.isEmpty()) {
        dialogs().message(match.refusal);
        return;
    }
    for (const auto& [field, value] : match.changes)
        DataSource1->setValue(field, value);
    DataSource1->post();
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
