// Parts, consolidated payments, taking back, return and restore in the requests window: "Част", "?", "Свод", "Отм",
// "Уд" and "Восстановить", and the ВИРС import. The operations themselves live in request_parts, request_return and
// virs_import.
#include "platform/sql/quote.h"
#include "requests/paydoc_states.h"
#include "requests/request_numbers.h"
#include "requests/request_parts.h"
#include "requests/request_preparation.h"
#include "requests/request_return.h"
#include "requests/tw_k_v.h"
#include "requests/twnd_ost.h"
#include "requests/twnd_otk.h"
#include "requests/twnd_z.h"
#include "requests/virs_import.h"
#include "ui/workstation.h"

#include <QPushButton>

namespace {

// Makes one bracketed comparison for a table filter. The value is trimmed and then quoted, so
// callers can join the pieces with "and" without adding brackets or quotes.
QString eq(const char* field, const QString& value)
{
    return QStringLiteral("(") + QString::fromLatin1(field) + QStringLiteral("=") + sql::quote(value.trimmed()) +
           QStringLiteral(")");
}

} // namespace

void Twnd_z::connectParts()
{
    on(BitBtn12, &QPushButton::clicked, &Twnd_z::BitBtn12Click);
    on(Button45, &QPushButton::clicked, &Twnd_z::Button45Click);
    on(Button12, &QPushButton::clicked, &Twnd_z::Button12Click);
    on(BitBtn6, &QPushButton::clicked, &Twnd_z::BitBtn6Click);
    on(BitBtn2, &QPushButton::clicked, &Twnd_z::BitBtn2Click);
    on(Button16, &QPushButton::clicked, &Twnd_z::Button16Click);
    on(Button22, &QPushButton::clicked, &Twnd_z::Button22Click);
    on(Button26, &QPushButton::clicked, &Twnd_z::Button26Click);
}

// Trimmed because table fields may carry padding; the handlers compare the result directly with
// codes such as RUR.
QString Twnd_z::currentText(const char* field) const
{
    return DataSource1->value(QString::fromLatin1(field)).toString().trimmed();
}

// The window's list again, on record `rec` of its table when it is still listed.
void Twnd_z::reopenAt(qint64 rec)
{
    const QString name = tableName_, filter = filter_;   // openTable clears both first
    openTable(name, filter);
    // The table may fail to open or have no records under the filter; there is then no row to move
    // to.
    if (!DataSource1->active() || DataSource1->isEmpty())
        return;
    // A negative row means the record is no longer in the list, for instance because its new state
    // falls outside the filter; the cursor then goes to the last row.
    if (const int row = DataSource1->cursor()->rowOfRecord(rec); row >= 0)
        DataSource1->moveTo(row);
    else
        DataSource1->last();
}

// The handlers call this before reading any field and stop when it returns false, so what follows
// can rely on a current record.
bool Twnd_z::settleCurrent()
{
    return DataSource1->settleOnRecord();
}

// Splits a part off the current request. Both refusals are checked before the dialog opens, and
// nothing is written unless it closes with Ok.
void Twnd_z::BitBtn12Click()
{
    if (!settleCurrent() || !ws.wnd_ost)
        return;
    const QString number = currentText("N");
    if (const auto refusal = requests::partRefusal(number)) {
        dialogs().message(*refusal, ui::MessageKind::Warning);
        return;
    }
    if (const auto refusal = requests::suffixRefusal(number, requests::partSuffix)) {
        dialogs().message(*refusal, ui::MessageKind::Warning);
        return;
    }
    // The row and the record number are taken before the dialog: the record says what to split,
    // the row where to put the cursor afterwards.
    const int row = DataSource1->currentRow();
    const qint64 rec = table().recNo();
    Twnd_ost& ost = *ws.wnd_ost;
    // The dialog is one shared window, so its mode, title and request are set anew before each
    // showing.
    ost.ost_full_payment = 0;
    ost.setWindowTitle(QStringLiteral("Частичная оплата"));
    ost.setRequest({number, currentText("VALZ"), currentText("KURSZ"), currentText("VAL"), currentText("TPOPL"),
                    DataSource1->value(QStringLiteral("SUMZ")).toDouble(),
                    DataSource1->value(QStringLiteral("SUM0")).toDouble()});
    if (ost.showModal() != ui::ModalResult::Ok)
        return;
    requests::splitPart(ws.state, dialogs(), rec, ost.choice());
    keepRowAfterWrite(row);
}

// Only shows the text that partsCheck() returns for the current request; the list is not reopened
// here.
void Twnd_z::Button45Click()
{
    if (!settleCurrent())
        return;
    dialogs().message(requests::partsCheck(ws.state, dialogs(),
                                           {currentText("N"), DataSource1->value(QStringLiteral("D1")).toDate(),
                                            DataSource1->value(QStringLiteral("SUMZ")).toDouble(),
                                            DataSource1->value(QStringLiteral("SUM0")).toDouble()}));
}

// Offers the requests that can be joined with the current one, which becomes the head. The general
// warning is shown each time, even if one of the checks below then refuses.
void Twnd_z::Button12Click()
{
    if (!settleCurrent() || !ws.wnd_otk)
        return;
    const QString priority = currentText("FPROG");
    dialogs().message(QStringLiteral("Внимание ! Объединять можно только простые "
                                     "РУБЛЕВЫЕ заявки с оплатой П.П.! "
                                     "Сводить частичные или мультивалютные "
                                     "заявки, зачеты или векселя НЕЛЬЗЯ !"),
                      ui::MessageKind::Warning);
    // Both kinds of partial request are refused as a head; the filter below keeps similar ones out
    // of the candidates.
    const QString kind = currentText("TPOPL");
    if (kind == requests::tpopl::Part || kind == requests::tpopl::InParts) {
        dialogs().message(QStringLiteral("Это частичная заявка, объединять с ней другие заявки запрещено"),
                          ui::MessageKind::Warning);
        return;
    }
    if (currentText("VAL") != u"RUR") {
        dialogs().message(QStringLiteral("Для объединения заявок в сводную "
                                         "предварительно укажите в заявках валюту "
                                         "оплаты РУБЛИ"),
                          ui::MessageKind::Warning);
        return;
    }
    // Candidates must agree with the head in INNPOL, ACCPOL, VALZ and NOMDOC, be paid in RUR and
    // have an empty kbk. The n<> condition keeps the head out of its own list: for a head numbered
    // 100, request 100 is not offered.
    const QString filter =
        QStringLiteral("(kvit='П')and(z='1')and") + eq("innpol", currentText("INNPOL")) + QStringLiteral("and") +
        eq("accpol", currentText("ACCPOL")) + QStringLiteral("and(n<>") + sql::quote(currentText("N")) +
        QStringLiteral(")and(kbk='')and") + eq("VALZ", currentText("VALZ")) +
        QStringLiteral("and(VAL='RUR')and(tpopl<>'Ч')and(tpopl<>'Д')and") + eq("nomdoc", currentText("NOMDOC"));
    Twnd_otk& otk = *ws.wnd_otk;
    otk.setList(QStringLiteral("docz"), filter, QStringLiteral("Объединение заявок в сводный платеж"),
                {otk.Button3, otk.Button5});
    // Tells the dialog which record is the head.
    otk.otk_head_mark = table().recNo();
    otk.otk_head_priority = priority;
    otk.showModal();
    // Runs however the dialog was closed. The record number is read back from the dialog's field,
    // so the list opens on whatever head it holds at that point.
    reopenAt(otk.otk_head_mark);
}

// cancelAction() decides from the mode, the current list and the request's fields; the switch only
// carries the decision out. Refusals and the two list dialogs return on their own, and the
// remaining actions break out to the common repositioning at the end.
void Twnd_z::BitBtn6Click()
{
    if (!settleCurrent())
        return;
    using requests::CancelAction;
    const CancelAction action = requests::cancelAction(
        ws.state.req_mode, currentList(),
        {currentText("N"), currentText("KVIT"), currentText("TPOPL"), currentText("KBK"), currentText("ID")});
    // Read before any action changes the table, as the cursor may not stay where it was.
    const int row = DataSource1->currentRow();
    const qint64 rec = table().recNo();
    switch (action) {
    case CancelAction::None:
        return;
    case CancelAction::RefuseMember:
    case CancelAction::RefusePaid:
    case CancelAction::RefuseHead:
    case CancelAction::RefusePart:
    case CancelAction::RefuseParentInParts:
    case CancelAction::RefuseBlocked:
        dialogs().message(requests::cancelRefusal(action), ui::MessageKind::Warning);
        return;
    case CancelAction::UndoPreparation:
        // Called with the request's own date before the preparation is undone, so the quarter is
        // that of the request and not of today.
        kvartal(DataSource1->value(QStringLiteral("D1")).toDate());
        requests::undoPreparation(ws.state, dialogs(), rec,
                                  {.budgetOff = cbb->isChecked(), .clearAcceptanceDate = true, .beforeStore = {}});
        break;
    case CancelAction::UndoAcceptance:
    case CancelAction::UndoPaymentChoice:
        // One function serves both cases; the last argument is true only for UndoPaymentChoice.
        requests::undoAcceptance(ws.state, dialogs(), rec, action == CancelAction::UndoPaymentChoice);
        break;
    case CancelAction::ReturnPart:
    // The braces are needed because the case declares variables, which a jump to the next label
    // may not cross.
    case CancelAction::SplitHead: {
        if (!ws.wnd_otk)
            return;
        Twnd_otk& otk = *ws.wnd_otk;
        const QString number = currentText("N");
        // A part is returned to the request whose number is its own without the last two
        // characters: a six-character N leaves the first four. The std::min keeps the count within
        // the string, so a number of one character becomes empty. For a consolidated payment the
        // list shows its members instead, whose okato holds the head's number.
        if (action == CancelAction::ReturnPart)
            otk.setList(QStringLiteral("docz"),
                        QStringLiteral("(kvit='П')and(z='1')and") +
                            eq("n", number.chopped(std::min<int>(2, number.size()))),
                        QStringLiteral("Отмена частичной оплаты"), {otk.Button2});
        else
            otk.setList(QStringLiteral("doc"),
                        QStringLiteral("(kvit='S')and(z='1')and") + eq("innpol", currentText("INNPOL")) +
                            QStringLiteral("and") + eq("accpol", currentText("ACCPOL")) + QStringLiteral("and") +
                            eq("okato", number) + QStringLiteral("and(kbk='SVV')"),
                        QStringLiteral("Отмена сводной оплаты"), {otk.Button4});
        otk.otk_head_mark = rec;
        otk.otk_head_priority = currentText("FPROG");
        otk.showModal();
        // The dialog may have changed other records too, so the list is opened again and the
        // request found by record number, not by row.
        reopenAt(rec);
        return;
    }
    case CancelAction::DocumentBack:
        requests::documentBack(ws.state, dialogs(), rec);
        break;
    }
    keepRowAfterWrite(row);
}

// Two ways out of the list: a request that goes back to its department asks for a reason and is
// returned, and any other goes to deleteWith().
void Twnd_z::BitBtn2Click()
{
    if (!settleCurrent())
        return;
    const QString zr3 = currentText("ZR3");
    // Applies to the docz list only; in other tables the same button leads to deletion whatever
    // ZR3 holds.
    if (tableName_ == u"docz" && requests::returnsToDepartment(ws.state, zr3)) {
        if (!ws.w_k_v)
            return;
        Tw_k_v& dialog = *ws.w_k_v;
        dialog.setRequest(zr3, currentText("N"), DataSource1->value(QStringLiteral("SUMZ")).toDouble(),
                          currentText("VALZ"));
        if (dialog.showModal() != ui::ModalResult::Ok)
            return;
        const int row = DataSource1->currentRow();
        requests::returnDepartmentRequest(
            ws.state, dialogs(), {table().recNo(), zr3, currentText("DOGFIN"), currentText("ZARB")}, dialog.reason());
        keepRowAfterWrite(row);
        return;
    }
    deleteWith({requests::kNotNewRefusal, {}});
}

void Twnd_z::Button16Click()
{
    // settleCurrent() stands last, so in another mode or table the button does nothing at all, not
    // even settling the current record.
    if (ws.state.req_mode != 5 || tableName_ != u"docdel" || !settleCurrent())
        return;
    const int row = DataSource1->currentRow();
    requests::restoreDeleted(ws.state, dialogs(), table().recNo());
    keepRowAfterWrite(row);
}

// "ВИРС": the requests of a ВИРС file become new requests.
void Twnd_z::Button22Click()
{
    // No current record is required here, unlike in the other handlers, so a file can be imported
    // into an empty list.
    DataSource1->settle();
    const std::optional<QString> path = dialogs().openFile(
        QStringLiteral("Файл заявок ВИРС"), QStringLiteral("*.csv (*.csv);;*.doc (*.doc)"), ws.state.virs_import_dir);
    if (!path)
        return;
    requests::VirsOptions options;
    // Without org_kind_set the options keep their default organisation. Otherwise the third item
    // of rg14 (index 2) gives 2, and any other choice gives the workstation's org_kind.
    if (ws.state.org_kind_set)
        options.organisation = rg14->itemIndex() == 2 ? 2 : ws.state.org_kind;
    // The list is refreshed only when the import reports success.
    if (requests::importVirsFile(ws.state, dialogs(), *path, options))
        keepRowAfterWrite(DataSource1->currentRow());
}
