// The receipts window's operations: intake, the article pick and its default and reversal, the department and
// sender books, archiving, the archive view, copy, search, correction, the register split and the hidden filter.
#include "budget/document_booking.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "budget/twnd_bud.h"
#include "platform/sql/quote.h"
#include "platform/text/case.h"
#include "shell/main_window.h"
#include "shell/twnd_pl.h"
#include "statements/receipts.h"
#include "statements/twnd_pos.h"
#include "tables/archive_names.h"
#include "tables/record_move.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/pick_targets.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

void Twnd_pos::Button1Click()
{
    hide();
}

// "Новые".
void Twnd_pos::Button2Click()
{
    Tabpos->settle();
    const statements::IntakeResult r = statements::takeInReceipts(ws.state.db_path);
    openTable(statements::kReceiptsTable);
    if (!r.refused.isEmpty())
        dialogs().message(r.refused.join(u'\n'), ui::MessageKind::Warning);
    dialogs().message(statements::intakeMessage(r.added));
}

// "Статья бюджета": the receipts budget of the receipt's quarter in the budget window, for the pick.
void Twnd_pos::Button3Click()
{
    // The article's pick books the receipt's amount: it needs a stored receipt, never a new one nobody typed into.
    if (!table || !Tabpos->settleOnRecord() || !ws.wnd_bud)
        return;
    auto& st = ws.state;
    if (!text("NBAL").isEmpty()) {
        dialogs().message(QString::fromUtf16(statements::kExcludeFirst), ui::MessageKind::Warning);
        return;
    }
    const QString rate = text("KURS");
    if (text("VALZ") != u"RUR" && (rate.isEmpty() || rate == u"1")) {
        dialogs().message(QString::fromUtf16(statements::kRateFirst), ui::MessageKind::Warning);
        return;
    }
    if (st.vayn_mode && text("ZFO").isEmpty()) {
        dialogs().message(QString::fromUtf16(statements::kNoZfo), ui::MessageKind::Warning);
        return;
    }
    // The quarter table the pick books into is the one the receipt's own date and quarter name.
    const budget::Booking booking = budget::bookingOf(st, budget::BookedDocument::Receipt, [this](const char* field) {
        return Tabpos->value(QString::fromLatin1(field));
    });
    if (const QString missing = budget::quarterBudgetMissing(st.db_path, booking,
                                                             QStringLiteral("Выбор статьи бюджета отменяется"));
        !missing.isEmpty()) {
        dialogs().message(missing, ui::MessageKind::Warning);
        return;
    }
    const QString& budget = booking.table;
    st.bud_open_table = budget;
    st.budget_table = budget;
    st.bud_receipts = true;
    st.bud_pick_allowed = true;
    st.bud_pick_for_tax = false;
    Twnd_bud& bud = *ws.wnd_bud;
    budget::ViewQuery list{QStringLiteral("select * from ") + budget, {}};
    if (st.dorn_mode && st.vayn_mode) {
        list.text += QStringLiteral(" where ((t=0)or(t=9))");
        const std::pair<const char*, const char*> dims[] = {
            {"zfo", "ZFO"}, {"proekt", "PROEKT"}, {"viddt", "VIDDT"}, {"dep", "VAYN"}};
        for (const auto& [column, field] : dims) {
            const QString value = text(field);
            if (value.isEmpty())
                continue;
            const QString name = QString::fromLatin1(column);
            list.text += QStringLiteral(" and (") + name + QStringLiteral("=:") + name + u')';
            list.params.set(name, value);
        }
    }
    list.text += QStringLiteral(" order by tpb");
    if (st.dorn_mode) {
        st.bud_table_work = budget;
        bud.setListQuery(bud.Qvmo1, list);
    } else {
        bud.setListQuery(bud.qv10, list);
    }
    st.bud_mode = 0;
    st.pick_caller = 0;
    st.bud_search.clear();
    bud.reopen();
    // "Добавить статью": the article under another classification; shown after the window is opened anew, since
    // hiding it hides the button.
    bud.Button46->setVisible(st.dorn_mode);
    using N = ui::Navigator;
    bud.dbn1->setVisibleButtons({N::First, N::Prior, N::Next, N::Last, N::Refresh});
}

// "-".
void Twnd_pos::Button5Click()
{
    const auto rec = currentReceipt();
    if (!rec)
        return;
    statements::takeOutOfBudget(ws.state, dialogs(), *rec);
    reread(rec);
}

// "По умолчанию": the last pick repeated on this receipt.
void Twnd_pos::Button9Click()
{
    const auto rec = currentReceipt();
    if (!rec)
        return;
    const statements::ReceiptClass c{ee4->text(),   ee5->text(),   Edit3->text(), Edit4->text(),
                                      Edit6->text(), Edit5->text(), Edit7->text(), Edit8->text()};
    statements::classifyByDefault(ws.state, dialogs(), *rec, c);
    reread(rec);
}

// "Отправитель": the payers book writes the sender into the receipt on view, a new one included.
void Twnd_pos::Button4Click()
{
    if (!rowForPick())
        return;
    ui::bringUp(ws.wnd_pl);
}

// "Департамент": the department book writes the department into the receipt on view, a new one included.
void Twnd_pos::Button11Click()
{
    if (!rowForPick())
        return;
    auto& st = ws.state;
    st.spr_kind = 0;
    st.pick_caller = 100;
    const QString department = text("FIOZ");
    if (!department.isEmpty())
        st.spr_search = department;
    ui::bringUp(ws.window(u"wnd_spr"));
}

// "В АРХИВ".
void Twnd_pos::Button10Click()
{
    Tabpos->settle();
    Tabpos->close();
    table.reset();
    int moved = 0;
    try {
        moved = statements::archiveReceipts(ws.state);
    } catch (...) {
        openTable(statements::kReceiptsTable);
        throw;
    }
    openTable(statements::kReceiptsTable);
    dialogs().message(QStringLiteral("В архив передано ") + QString::number(moved) + QStringLiteral(" документов"));
}

// "Просмотр": one month of the archive, from the first date to the second (cut to the first date's month).
void Twnd_pos::Button6Click()
{
    Button4->hide();
    const QDate start = dtp1->date();
    const QDate end = ws.wnd_main ? ws.wnd_main->dataar(true, start, dtp2->date())
                                  : tables::archiveViewEnd(true, start, dtp2->date()).end;
    dtp2->setDate(end);
    if (ws.state.dorn_mode)
        setColumns(start.year());
    const auto kind = tables::ArchiveKind::Receipts;
    const QString name = tables::archiveTableBase(kind, start);
    tables::ensureArchiveTable(ws.state.db_path, tables::archiveTemplate(kind), name);
    openTable(name, QStringLiteral("(d1>=") + sql::quote(start) + QStringLiteral(")and(d1<=") + sql::quote(end) +
                        u')');
}

// "Копия": the receipt once more, with amount 0: the receipt as stored, locked and read again, since another copy
// may have classified or changed it since the list was read.
void Twnd_pos::Button16Click()
{
    const auto rec = currentReceipt();
    if (!rec)
        return;
    qint64 added = 0;
    Tabpos->writeKeepingRecord([&] {
        dbf::Transaction tx;
        ui::checkStored(*Tabpos, [this] {
            if (!text("NBAL").isEmpty()) {
                dialogs().messageAfterLocks(QString::fromUtf16(statements::kCopyRefused), ui::MessageKind::Warning);
                throw ui::Abort();
            }
        });
        dbf::Table target = dbf::Table::open(ws.state.db_path, tableName);
        tables::copyRecord(*table, target, {{QStringLiteral("SUMZ"), 0.0}});
        added = target.recNo();
        tx.commit();
    });
    reread(added);
}

// "Поиск" / "Далее": backwards through the selected column.
void Twnd_pos::Button8Click()
{
    if (!Tabpos->active() || Tabpos->isEmpty())
        return;
    const QString wanted = text::upper(Edit2->text().trimmed());
    const QString field = DBGrid1->currentField().isEmpty() ? QStringLiteral("NMPL") : DBGrid1->currentField();
    const bool again = Button8->text() == u"Далее";
    const int from = again ? Tabpos->currentRow() - 1 : Tabpos->rowCount() - 1;
    DBGrid1->hide();
    const int found = statements::findBackward(*Tabpos, field, from, wanted);
    DBGrid1->show();
    if (found < 0) {
        Button8->setText(QStringLiteral("Поиск"));
        dialogs().message(QString::fromUtf16(statements::kNotFound));
        return;
    }
    Tabpos->moveTo(found);
    DBGrid1->setCurrentField(field);
    Button8->setText(QStringLiteral("Далее"));
}

// "Замена": the correction of an archived receipt.
void Twnd_pos::Button15Click()
{
    if (!currentReceipt() || !Tabpos->value(QStringLiteral("SUMZ")).isValid()) {
        dialogs().message(QString::fromUtf16(statements::kPickArchived), ui::MessageKind::Warning);
        return;
    }
    ui::Window* corrections = ws.window(u"wnd_ar");
    if (!corrections) {
        dialogs().message(QStringLiteral("Исправление архивных документов в этой версии недоступно"),
                          ui::MessageKind::Warning);
        return;
    }
    corrections->setProperty("ar_from_requests", 0);
    if (dialogs().runModal(*corrections) == ui::ModalResult::Ok)
        dialogs().message(QString::fromUtf16(statements::kChangesSaved));
    reread(table->recNo());
}

// "Реестр поступлений ЛЮМА".
void Twnd_pos::Button18Click()
{
    if (!currentReceipt())
        return;
    if (!text("NBAL").isEmpty()) {
        dialogs().message(QString::fromUtf16(statements::kSplitClassified), ui::MessageKind::Warning);
        return;
    }
    if (text("FIOZ").isEmpty()) {
        dialogs().message(QString::fromUtf16(statements::kSplitNoDepartment), ui::MessageKind::Warning);
        return;
    }
    ui::Window* split = ws.window(u"w_inrst");
    if (!split)
        return;
    const qint64 rec = table->recNo();
    dialogs().runModal(*split);
    reread(rec);
}

// "Фильтр": the conditions of the four boxes added to the filter shown.
void Twnd_pos::Button19Click()
{
    if (!table)
        return;
    const int before = Tabpos->rowCount();
    const QString filter =
        statements::hiddenFilter(filter_, Edit9->text(), Edit10->text(), Edit11->text(), Edit12->text());
    dialogs().message(filter);
    openTable(tableName, filter);
    dialogs().message(QStringLiteral("Всего ") + QString::number(before) + u'\n' + QStringLiteral("по ") +
                      QString::number(Tabpos->rowCount()));
}
