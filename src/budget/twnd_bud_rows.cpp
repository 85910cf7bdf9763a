// The rows of the budget views as they are edited: the defaults of a new row, the checks before a row is stored,
// "SAVE" of the central view, and the structure check of the table on view.
#include "budget/budget_views.h"
#include "budget/document_booking.h"
#include "budget/structure_check.h"
#include "budget/twnd_bud.h"
#include "platform/dbf/table.h"
#include "platform/sql/query.h"
#include "ui/data_source.h"
#include "ui/query_cursor.h"
#include "ui/workstation.h"

#include <QFileInfo>
#include <QPushButton>

namespace {

void setAll(ui::DataSource& view, const QList<std::pair<QString, QVariant>>& values)
{
    for (const auto& [field, value] : values)
        view.setValue(field, value);
}

} // namespace

void Twnd_bud::connectRowEvents()
{
    const std::pair<ui::DataSource*, budget::View> views[] = {{Qve1, budget::View::Classic},
                                                              {Qv11, budget::View::Receipts},
                                                              {Qvm1, budget::View::Central},
                                                              {Qvmo1, budget::View::CentralPicker}};
    for (auto [source, view] : views) {
        ui::DataEvents events;
        events.newRecord = [source, view] {
            setAll(*source, budget::newRowDefaults(view, [source](const QString& f) {
                       return source->fieldIndex(f) < 0 ? QVariant() : source->value(f);
                   }));
        };
        if (source != Qvmo1)
            events.beforePost = [this, source] {
                // A row stored earlier without one stays editable, so that it can be given its code.
                if (source->state() == ui::EditState::Insert &&
                    source->value(QStringLiteral("TPB")).toString().trimmed().isEmpty()) {
                    source->markRefusedField(QStringLiteral("TPB"));
                    dialogs().message(QString::fromUtf16(budget::kRowWithoutArticle), ui::MessageKind::Warning);
                    throw ui::Abort();
                }
                if (source == Qve1)
                    setAll(*Qve1,
                           budget::classicBeforePost([this](const QString& f) { return Qve1->value(f); }, dialogs()));
            };
        if (source == Qv11 || source == Qvm1)
            events.beforeDelete = [this, source] { refuseDeletingBookedRow(*source); };
        source->setEvents(std::move(events));
    }
    // "SAVE" stands for what the central view holds unstored: enabled while a row is edited or begun, disabled once it
    // is stored, taken back, or dropped as a new row nobody typed into.
    connect(Qvm1, &ui::DataSource::stateChanged, this,
            [this](ui::EditState state) { Button18->setEnabled(state != ui::EditState::Browse); });
}

// A row of the receipts budget that a receipt of docp or an offset of doc is booked to by its key holds money only
// "-" or "---" on that document gives back: it is not deleted from under it (the document is named). The row is locked
// first, kept so by the delete's transaction, so that no pick books into it meanwhile. A local copy of the table (the
// roll-up's) holds no document's money.
void Twnd_bud::refuseDeletingBookedRow(ui::DataSource& view)
{
    const auto& st = ws.state;
    const auto* q = dynamic_cast<const ui::QueryCursor*>(view.cursor());
    if (!st.bud_receipts || !q || view.state() == ui::EditState::Insert)
        return;
    const QFileInfo file(q->query().table().path());
    if (QFileInfo(file.absolutePath()).canonicalFilePath() != QFileInfo(st.db_path).canonicalFilePath())
        return;
    const qint64 rec = view.cursor()->recordOf(view.currentRow());
    dbf::Table row = dbf::Table::open(file.absolutePath(), file.completeBaseName());
    row.go(rec);
    row.edit();
    row.cancel();
    const QString booked = budget::documentBookedToRow(st, file.completeBaseName(), rec);
    if (booked.isEmpty())
        return;
    dialogs().messageAfterLocks(booked, ui::MessageKind::Warning);
    throw ui::Abort();
}

// "Стр.б.": the classic view is walked as it stands (its level filter); in the central mode and for receipts the
// whole table. Neighbours are sought in the whole table.
void Twnd_bud::Button11Click()
{
    const auto& st = ws.state;
    const QList<budget::StructureRow> table = budget::structureRows(viewFolder_, st.bud_table_work);
    QList<budget::StructureRow> walk;
    if (central() || st.bud_receipts || !Qve1->active()) {
        walk = table;
    } else {
        const int code = Qve1->requireField(QStringLiteral("TPB")), type = Qve1->requireField(QStringLiteral("t")),
                  dep = Qve1->requireField(QStringLiteral("DEP"));
        for (int row = 0; row < Qve1->rowCount(); ++row)
            walk.append({Qve1->value(row, code).toString().trimmed(), Qve1->value(row, type).toInt(),
                         Qve1->value(row, dep).toString().trimmed()});
    }
    budget::checkStructure(walk, table, !central() && !st.bud_receipts, dialogs());
}
