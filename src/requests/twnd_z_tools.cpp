// Tools of the requests window: search, archive view, marks, payment term, classification, contract check,
// control-sum remainder, scanned documents, copy of an archived document, the store and delete rules and
// the hidden switches.
#include "budget/branch_openers.h"
#include "budget/budget_picks.h"
#include "platform/dbf/field_text.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/transaction.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "requests/paydoc_states.h"
#include "requests/request_lists.h"
#include "requests/request_rules.h"
#include "requests/request_tools.h"
#include "requests/tw_sr.h"
#include "requests/twnd_z.h"
#include "tables/archive_names.h"
#include "tables/names.h"
#include "ui/font_choice.h"
#include "ui/pick_targets.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolTip>

void Twnd_z::TabzBeforePost()
{
    if (Tabz && requests::storeStampsAuthor(ws.state.req_mode))
        Tabz->field("FIOKV").set(userFio());
}

void Twnd_z::refuseEditingElsewhereChanged()
{
    if (tableName_ != u"docz")
        return;
    const std::optional<QString> listed = requests::listedState(currentList());
    if (!listed || dbf::fieldText(table(), "KVIT") == *listed)
        return;
    ui::refuseAfterLocks(dialogs(), requests::kChangedRefusal);
}

// What forbids deleting the request `request` holds: an offset whose receipts article was picked holds its amount in
// the receipts budget, which only "---" of the offsets window gives back; and a state letter where the deleting button
// takes new requests only.
std::optional<QString> Twnd_z::deleteRefusal(dbf::Table& request, const DeletionNeeds& needs) const
{
    const QString state = dbf::fieldText(request, "KVIT");
    if (tableName_ == u"doc" && state == u"X" && !dbf::fieldText(request, "KABP").isEmpty())
        return QString::fromUtf16(budget::kOffsetBookedAlready);
    if (!needs.refusalUnlessNew.isEmpty() && !state.isEmpty())
        return needs.refusalUnlessNew;
    return std::nullopt;
}

// The same on the current request as stored now, read again under its lock and let go at once (a row in the user's
// edit holds its lock already): what the window last showed may be another copy's past.
std::optional<QString> Twnd_z::storedDeleteRefusal(const DeletionNeeds& needs)
{
    dbf::Table& t = table();
    if (t.state() != dbf::State::Browse)
        return deleteRefusal(t, needs);
    t.edit();
    const std::optional<QString> refusal = deleteRefusal(t, needs);
    t.cancel();
    return refusal;
}

requests::DeletePlan Twnd_z::deletePlan(dbf::Table& request) const
{
    return requests::planDelete({req_silent_delete != 0, req_confirm_delete != 0, tableName_ == u"docdel",
                                 request.field("N").asString(), request.field("ZR3").asString(), ws.state.dorn_mode});
}

bool Twnd_z::TabzBeforeDelete(const std::function<void()>& removeRow)
{
    dbf::Table& t = table();
    if (const std::optional<QString> refusal = storedDeleteRefusal(deletionNeeds_)) {
        dialogs().message(*refusal, ui::MessageKind::Warning);
        throw ui::Abort();
    }
    // No: the row stays and the operation that asked for the deletion stops there.
    if (deletePlan(t).ask && !dialogs().confirm(requests::deleteQuestion(t.field("N").asString())))
        throw ui::Abort();
    // The question may have stood while another copy changed the request: it is locked and checked again, and the
    // lock kept until it is gone.
    dbf::Transaction tx;
    t.edit();
    t.cancel();
    if (const std::optional<QString> refusal = deleteRefusal(t, deletionNeeds_)) {
        ui::refuseAfterLocks(dialogs(), *refusal);
    }
    if (deletionNeeds_.beforeRemoval)
        deletionNeeds_.beforeRemoval();
    const bool moved = deletePlan(t).copyToDocdel;
    if (moved) {
        dbf::Table docdel = dbf::Table::open(ws.state.db_path, QStringLiteral("docdel"));
        tables::moveRecord(t, docdel, {{QStringLiteral("R1"), requests::deletedBy(userFio())}});
    } else {
        removeRow();
    }
    tx.commit();
    return !moved;
}

void Twnd_z::copyStored(const std::function<tables::FieldChanges(dbf::Table&)>& changesOf)
{
    // The record as stored, locked and read again for the copy: another copy may have changed it since it was listed.
    dbf::Transaction tx;
    dbf::Table& t = table();
    t.edit();
    t.cancel();
    dbf::Table docz = dbf::Table::open(ws.state.db_path, QStringLiteral("docz"));
    tables::copyRecord(t, docz, changesOf(t));
    tx.commit();
}

void Twnd_z::deleteWith(DeletionNeeds needs)
{
    deletionNeeds_ = std::move(needs);
    const auto forget = qScopeGuard([this] { deletionNeeds_ = {}; });
    DataSource1->remove();
}

// --- search ---

void Twnd_z::searchReset()
{
    Button4->setText(QStringLiteral("Поиск"));
}

void Twnd_z::Button4Click()
{
    if (!DataSource1->active())
        return;
    QString field = DBGrid2->currentField();
    if (field.isEmpty())
        field = cbf->currentData().toString();
    const int index = DataSource1->fieldIndex(field);
    if (index < 0)
        return;
    const ui::CursorField& f = DataSource1->fields()[index];
    const bool isFloat = f.type == 'F' || (f.type == 'N' && f.decimals > 0);
    const QString typed = Edit1->text().trimmed();
    const bool again = Button4->text() == u"Далее";
    const int from = again ? DataSource1->currentRow() - 1 : DataSource1->rowCount() - 1;

    // The grid is not repainted row by row while the search walks it.
    DBGrid2->setUpdatesEnabled(false);
    int found = -1;
    for (int row = from; row >= 0 && found < 0; --row)
        if (requests::searchMatches(DataSource1->value(row, index), isFloat, typed))
            found = row;
    DBGrid2->setUpdatesEnabled(true);
    if (found < 0) {
        searchReset();
        dialogs().message(QStringLiteral("Не найдено"));
        return;
    }
    DataSource1->moveTo(found);
    DBGrid2->setCurrentField(field);
    Button4->setText(QStringLiteral("Далее"));
}

// --- archive view ---

void Twnd_z::Button2Click()
{
    const tables::ArchiveViewEnd end = tables::archiveViewEnd(true, dp1->date(), dp2->date());
    if (end.cut) {
        dialogs().message(tables::kArchiveOneMonthMessage);
        dp2->setDate(end.end);
    }
    if (ws.state.dorn_mode)
        loadDictionaries(dp1->date().year());
    const QString base = tables::archiveTableBase(tables::ArchiveKind::Payments, dp1->date());
    requests::ensurePaymentArchive(ws.state.db_path, base);
    openTable(base, requests::archiveFilter(dp1->date(), dp2->date()));
    dialogs().message(requests::archiveDoneMessage(DataSource1->rowCount()));
}

// --- marks ---

void Twnd_z::Action3Execute()
{
    if (!DataSource1->settleOnRecord())
        return;
    // The mark as stored, under the request's lock: another copy may have set a forecast mark since the list was read.
    const bool ready = currentList() == requests::RequestList::Ready;
    ui::writeStored(*DataSource1, [&] {
        const std::optional<QString> mark = requests::toggledRegisterMark(
            DataSource1->value(QStringLiteral("PRINT")).toString(), ready, ws.state.right_forecast_requests);
        if (!mark) {
            ui::refuseAfterLocks(dialogs(), requests::forecastRefusal, ui::MessageKind::Information);
        }
        DataSource1->setValue(QStringLiteral("PRINT"), *mark);
    });
}

void Twnd_z::Pnotp()
{
    if (!ws.state.right_forecast_requests || !DataSource1->settleOnRecord())
        return;
    DataSource1->setValue(QStringLiteral("PRINT"), requests::toggledForecastMark(DataSource1->value(QStringLiteral("PRINT")).toString()));
    DataSource1->setValue(QStringLiteral("FPROG"), userFio());
    DataSource1->post();
}

void Twnd_z::Action5Execute()
{
    // Writes straight into the table: a list the user may not edit keeps its marks.
    if (!DataSource1->active() || DataSource1->readOnly())
        return;
    DataSource1->settle();
    // Every mark goes; a forecast mark only for users who may change forecasts, as with Ctrl+A.
    const bool forecastRight = ws.state.right_forecast_requests;
    const auto clears = [forecastRight](const QString& mark) {
        return !mark.isEmpty() && (mark != requests::printMark::Forecast || forecastRight);
    };
    // The marked requests of the list, found in one reading of its records; then each cleared as stored under its
    // lock, all of them or none. The list stays on the request it stands on.
    dbf::Table& t = table();
    const ui::Cursor& rows = *DataSource1->cursor();
    const dbf::Scan stored(t);
    const int print = stored.fieldIndex(u"PRINT");
    std::vector<qint64> marked;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const dbf::RecordView r = stored.record(rows.recordOf(row));
        if (!r.deleted() && clears(r.string(print).trimmed()))
            marked.push_back(r.recNo());
    }
    dbf::rewriteRecords(t, marked, [&](qint64) {
        if (clears(dbf::fieldText(t, "PRINT")))
            t.field("PRINT").setBlank();
    });
    DataSource1->refresh();
    dialogs().message(QStringLiteral("У всех заявок сняты реестровые отметки"));
}

// --- payment term ---

void Twnd_z::termPickerChange()
{
    if (!DataSource1->active() || DataSource1->currentRow() < 0 || DataSource1->readOnly())
        return;
    DataSource1->setValue(QStringLiteral("SROKZ"), text::formatDate(termPicker->date()));
}

void Twnd_z::termLabelDblClick()
{
    if (DataSource1->active() && DataSource1->currentRow() >= 0 && !DataSource1->readOnly())
        DataSource1->setValue(QStringLiteral("SROKZ"), QVariant());
}

void Twnd_z::Action4Execute()
{
    if (!DataSource1->active() || DataSource1->currentRow() < 0 || DataSource1->value(QStringLiteral("N")).toString().trimmed().isEmpty())
        return;
    const QDate term = text::parseDate(DataSource1->value(QStringLiteral("SROKZ")).toString());
    w_sr_->DateTimePicker1->setDate(term.isValid() ? term : text::today());
    if (w_sr_->showModal() != ui::ModalResult::Ok)
        return;
    DataSource1->setValue(QStringLiteral("SROKZ"), text::formatDate(w_sr_->DateTimePicker1->date(), u"dd/mm/yyyy"));
    DataSource1->post();
}

// --- classification ---

void Twnd_z::classificationFieldDblClick(const QString& field)
{
    if (!DataSource1->active() || DataSource1->currentRow() < 0 || DataSource1->readOnly() || !p1->isEnabled())
        return;
    DataSource1->setValue(field, QVariant());
    DataSource1->post();
}

// --- contract check, control sum, scan, copy ---

void Twnd_z::Button30Click()
{
    if (!DataSource1->settleOnRecord())
        return;
    const requests::ContractCheck check = requests::checkContract(
        ws.state.db_path, DataSource1->value(QStringLiteral("KDG")).toDouble(), ws.state.dorn_mode, text::today());
    if (!check.lastNumber.isEmpty())
        Edit1->setText(check.lastNumber);
    dialogs().message(check.message());
}

void Twnd_z::Button37Click()
{
    if (!DataSource1->settleOnRecord())
        return;
    const auto v = [this](const char* f) { return DataSource1->value(QString::fromLatin1(f)).toString(); };
    dialogs().message(requests::controlSumRemainder(
        ws.state.db_path, {v("KPROG"), v("OSN"), v("INNPOL"), v("ACCPOL"), v("NMPOL"), v("BICBPOL"), v("BNKPOL")}));
}

void Twnd_z::Button49Click()
{
    const bool stands = DataSource1->settleOnRecord();
    const QString number = stands ? DataSource1->value(QStringLiteral("N")).toString() : QString();
    const QDate d1 = stands ? DataSource1->value(QStringLiteral("D1")).toDate() : QDate();
    const requests::ScanFile scan = requests::scanFile(ws.workingFolder(), number, d1);
    if (!scan.refusal.isEmpty()) {
        dialogs().message(scan.refusal);
        return;
    }
    dialogs().showFile(scan.path, QStringLiteral("Не удалось открыть документ ") + scan.path);
}

void Twnd_z::Button41Click()
{
    if (!DataSource1->settleOnRecord())
        return;
    copyStored([this](dbf::Table& document) {
        return requests::archivedCopyChanges(userFio(), businessDate(), document.field("R3").asString());
    });
    dialogs().message(QStringLiteral("Копия документа создана в НОВЫХ"));
}

// "Замена": the corrections window works on the archived document the list stands on.
void Twnd_z::Button26Click()
{
    ui::Window* corrections = ws.window(u"wnd_ar");
    if (!corrections || !DataSource1->active() || DataSource1->currentRow() < 0 || ws.state.req_mode != 4) {
        dialogs().message(QStringLiteral("Предварительно выберите документ архива.Операция отменяется "),
                          ui::MessageKind::Warning);
        return;
    }
    DataSource1->settle();
    dbf::Table& t = table();
    const qint64 rec = t.recNo();
    if (ws.state.luma_mode && !ws.state.user_deps.trimmed().isEmpty() && !t.field("SEMN").isBlank()) {
        dialogs().message(QStringLiteral("Запрещено вносить изменения в документ по заявке ВИРС, номер заявки ") +
                              t.field("SEMN").asString().trimmed(),
                          ui::MessageKind::Warning);
        return;
    }
    if (!ws.state.dorn_mode && !ws.state.luma_mode)
        dialogs().message(QStringLiteral("О выполненных изменениях обязательно сообщите в техническую службу (для "
                                         "изменения данных в заявках подразделения)"));
    if (t.field("SUM").isBlank()) {
        dialogs().message(QStringLiteral("Предварительно выберите документ архива.Операция отменяется "),
                          ui::MessageKind::Warning);
        return;
    }
    corrections->setProperty("ar_from_requests", 1);
    if (dialogs().runModal(*corrections) == ui::ModalResult::Ok)
        dialogs().message(QStringLiteral("Изменения зафиксированы"));
    reopenAt(rec);
}

void Twnd_z::Button36Click()
{
    budget::openSummaryReport(ws, true, QStringLiteral("отчет по оборотам") + ws.state.budget_table,
                              QStringLiteral("период отбора документов ") + text::formatDate(dp1->date()) + u'-' +
                                  text::formatDate(dp2->date()),
                              QString());
}

// "Шрифт": the font of the list.
void Twnd_z::Button46Click()
{
    ui::chooseFontOf(*DBGrid2, dialogs());
}

// --- hidden switches and hints ---

// Unlocks the ЦФО code of the department request, for users who may edit requests in this mode at all.
void Twnd_z::labelCfoDblClick()
{
    if (!DataSource1->readOnly())
        dogfinEdit->setReadOnly(false);
}

// The show-filter switch, and "Замена" (locked in the engineering-subsidiary mode) for users who hold the
// archive correction right.
void Twnd_z::titleDblClick()
{
    showFilter_ = !showFilter_;
    if (ws.state.right_archive_replace)
        Button26->setEnabled(true);
}

void Twnd_z::hintDblClick(const QString& field, int length)
{
    QLineEdit* edit = field == u"OSN" ? osnEdit : r3Edit;
    edit->setToolTip(DataSource1->value(field).toString().left(length));
    QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), edit->toolTip(), edit);
}

bool Twnd_z::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (watched == Panel1 || watched == titleLabel) {
            dispatch([this] { titleDblClick(); });
            return true;   // a click on the title must not reach the panel under it and switch twice
        }
        else if (watched == labelCfo)
            dispatch([this] { labelCfoDblClick(); });
        else if (watched == termLabel)
            dispatch([this] { termLabelDblClick(); });
        else if (watched == osnEdit)
            dispatch([this] { hintDblClick(QStringLiteral("OSN"), 40); });
        else if (watched == r3Edit)
            dispatch([this] { hintDblClick(QStringLiteral("R3"), 50); });
        else if (clearOnDblClick_.contains(widget))
            dispatch([this, widget] { classificationFieldDblClick(clearOnDblClick_.value(widget)); });
        break;
    case QEvent::MouseButtonPress:
        if (watched == DBEdit54)
            dispatch([this] { DBEdit54Click(); });
        break;
    case QEvent::FocusIn:
        if (watched == termPicker) {
            filling_ = true;
            termPicker->setDate(businessDate());
            filling_ = false;
        }
        break;
    case QEvent::FocusOut:
        if (watched == Button4)
            searchReset();
        else if (watched == osnEdit || watched == r3Edit)
            widget->setToolTip(QString());
        break;
    default:
        break;
    }
    return ui::Window::eventFilter(watched, event);
}
