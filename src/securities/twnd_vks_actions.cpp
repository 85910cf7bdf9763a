// The paper register's operations: state steps and control, the location box, new papers and copies, the search, the
// sums with the interest calculator, and the reference books that write into the current paper.
#include "securities/twnd_vks.h"

#include "budget/twnd_bud.h"
#include "platform/dbf/table.h"
#include "platform/text/case.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "requests/kvartal.h"
#include "securities/form_parts.h"
#include "securities/paper_register.h"
#include "securities/twnd_vp.h"
#include "ui/choice_list.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/query_cursor.h"
#include "ui/radio_group.h"
#include "ui/stored_step.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <stdexcept>

namespace {

// Thrown, not shown, by the steps that cannot run on a list opened read-only: archiving, control
// and copying.
const char kReadOnly[] = "Набор данных только для чтения";

QDate workDate(const ui::Workstation& ws)
{
    return text::parseDate(ws.state.work_date);
}

} // namespace

void Twnd_vks::writeAndSave(const QString& field, const QVariant& value)
{
    // With no current paper nothing is written. The check adds no refusal of its own, so the write
    // is refused only by the state test in stepRefusal.
    if (hasPaper())
        writeOnList([] { return QString(); }, [this, field, value] { Qvv->setValue(field, value); });
}

// Wraps the caller's check in stepRefusal with the shown list's state, so the check runs only once
// the stored paper is known to belong to this list.
bool Twnd_vks::writeOnList(const std::function<QString()>& check, const std::function<void()>& write,
                           ui::MessageKind kind)
{
    return ui::stepOnStored(
        dialogs(), *Qvv, [this, &check] { return stepRefusal(listState_, [&check](const auto&) { return check(); }); },
        write, kind);
}

std::function<QString(const QString&)> Twnd_vks::paper() const
{
    // Holds the window, not a snapshot: each call reads the current record of Qvv at that moment.
    // A check run after the record has been reread therefore sees the fresh values, but the
    // function must not outlive the window.
    return [this](const QString& f) { return securities::currentText(*Qvv, f); };
}

bool Twnd_vks::srokb()
{
    return securities::srokb(paper());
}

// --- state steps ---

// Each step decides on the paper as stored, under its lock: another copy may have moved it on since it was listed.
QString Twnd_vks::stepRefusal(int state, const std::function<QString(const securities::BillField&)>& rule) const
{
    // The archive keeps its papers in their last state; a paper gone from it is a deleted record.
    if (state != securities::paperListArchive && securities::paperState(paper()) != state)
        return QString::fromUtf16(securities::kPaperMovedOn);
    // Reached only when the state matches or the list is the archive, so outside the archive a
    // rule may take the paper's state for granted.
    return rule(paper());
}

// Moves a paper from state 0 to 1. The expected state is a literal, not listState_, so a press on
// a list of another state is refused instead of resetting STAT to 1.
void Twnd_vks::Button11Click()
{
    ui::stepOnStored(
        dialogs(), *Qvv, [this] { return stepRefusal(0, securities::registerRefusal); },
        [this] { Qvv->setValue(QStringLiteral("STAT"), 1); }, ui::MessageKind::Warning);
}

void Twnd_vks::Button12Click()
{
    ui::stepOnStored(
        dialogs(), *Qvv, [this] { return stepRefusal(1, securities::issueRefusal); },
        [this] { Qvv->setValue(QStringLiteral("STAT"), 2); }, ui::MessageKind::Warning);
}

void Twnd_vks::Button13Click()
{
    // An open read-only list stops here with an exception, before the step takes hold of the
    // record; a closed list goes on to the step.
    if (Qvv->active() && !Qvv->canModify())
        throw std::runtime_error(kReadOnly);
    ui::stepOnStored(
        dialogs(), *Qvv, [this] { return stepRefusal(2, securities::archiveRefusal); },
        [this] {
            // The record number has to be read while the cursor still stands on the paper, because
            // archivePaper finds it by paper type and record number, not through Qvv.
            const qint64 rec = Qvv->cursor()->recordOf(Qvv->cursor()->currentRow());
            Qvv->cursor()->cancel(); // its lock stays the step's, for the move
            securities::archivePaper(ws.state.db_path, rg1->itemIndex(), rec);
        },
        ui::MessageKind::Warning);
}

void Twnd_vks::Button14Click()
{
    // One step back from the state the paper is stored in; a paper not yet registered is deleted.
    ui::stepOnStored(
        dialogs(), *Qvv, [] { return QString(); },
        [this] {
            // Stored "2" becomes 1 and "1" becomes 0. An empty STAT counts as "0" and leads to
            // removal; the subtraction would otherwise store -1.
            const QString state = text("STAT");
            if (state.isEmpty() || state == u"0")
                Qvv->remove();
            else
                Qvv->setValue(QStringLiteral("STAT"), state.toInt() - 1);
        });
}

void Twnd_vks::Button17Click()
{
    if (!Qvv->active() || rg1->itemIndex() < 0)
        return;
    if (!Qvv->canModify())
        throw std::runtime_error(kReadOnly);
    // Control is given the database path and not Qvv, so the paper being edited has to be settled
    // first; a refusal there stops the control.
    settlePaper();
    const int errors
        = securities::runPaperControl(ws.state.db_path, rg1->itemIndex(), listState_, workDate(ws), ws.state.user_fio);
    // Whatever control wrote went past the open list, so the list is reread before the result is
    // shown.
    Qvv->refresh();
    dialogs().message(securities::controlResultText(errors));
}

// --- boxes and pickers of the card ---

void Twnd_vks::cb1Change()
{
    // The box position itself is stored, here and in SPCOM, VD and MST. Reordering or inserting
    // items in these boxes would change the meaning of papers already saved.
    writeAndSave(QStringLiteral("VID"), cb1->currentIndex());
}
void Twnd_vks::cb2Change()
{
    writeAndSave(QStringLiteral("SPCOM"), cb2->currentIndex());
}
void Twnd_vks::cb10Change()
{
    writeAndSave(QStringLiteral("VD"), cb10->currentIndex());
}

void Twnd_vks::showLocation()
{
    ui::showStored(cb3, hasPaper() ? Qvv->value(QStringLiteral("MST")) : QVariant(), ui::ItemValue::Position);
}

void Twnd_vks::cb3Change()
{
    // The position is taken once and captured by value, so the check and the write work on the
    // same choice even if the box changes meanwhile.
    const int choice = cb3->currentIndex();
    // Issue data belong to the locations a paper leaves the company's hands from.
    Panel11->setVisible(choice == 0 || choice == 3 || choice == 5 || choice == 6);
    if (!hasPaper())
        return;
    bool stored = false;
    // The box already shows the new choice while the paper may still hold the old one. Both an
    // exception and a refusal put the stored location back; the exception then travels on to the
    // caller.
    try {
        stored = ui::stepOnStored(
            dialogs(), *Qvv,
            [this, choice] {
                return stepRefusal(listState_, [this, choice](const securities::PaperField& p) {
                    return securities::locationRefusal(listState_, choice, p);
                });
            },
            [this, choice] { Qvv->setValue(QStringLiteral("MST"), choice); }, ui::MessageKind::Warning);
    } catch (...) {
        showLocation();
        throw;
    }
    if (!stored)
        showLocation();
}

void Twnd_vks::cb3Exit()
{
    // Leaving the box shows what the paper holds, not a choice that was never stored.
    showLocation();
}

void Twnd_vks::pickDate(QDateEdit* picker, const char* field)
{
    writeAndSave(QString::fromLatin1(field), picker->date());
}

// --- new papers, copies, search ---

void Twnd_vks::newButtonClick()
{
    if (!Qvv->active() || rg1->itemIndex() < 0)
        return;
    settlePaper();
    const QDate work = workDate(ws);
    // STAT 0 is the state Button11Click expects, and TP follows the type chosen in rg1. BUD gets
    // "НЕТ", which articleButtonClick reads as no article to search for.
    const std::pair<const char*, QVariant> values[] = {
        {"BUD", QStringLiteral("НЕТ")},
        {"R1", QStringLiteral("Примечание")},
        {"DT1", work},
        {"MST", 0},
        {"VD", 0},
        {"STAT", 0},
        {"TP", rg1->itemIndex()},
        {"FIO1", ws.state.user_fio},
        {"R4", text::formatDate(work, u"dd/mm/yyyy")},
    };
    // What a new paper starts with: left without anything typed, it is dropped.
    Qvv->insert([&] {
        for (const auto& [field, value] : values)
            Qvv->setValue(QString::fromLatin1(field), value);
    });
}

void Twnd_vks::copyButtonClick()
{
    if (!Qvv->settleOnRecord())
        return;
    if (!Qvv->canModify())
        throw std::runtime_error(kReadOnly);
    // The cast is unchecked: copying relies on the list being driven by a query cursor, which
    // alone can turn a list row into a record number of the table.
    const auto* cursor = static_cast<const ui::QueryCursor*>(Qvv->cursor());
    const qint64 rec = cursor->query().recNo(Qvv->currentRow());
    dbf::Table papers = dbf::Table::open(ws.state.db_path, securities::paperTableName(rg1->itemIndex()));
    papers.go(rec);
    // Source and target are the same table. The copy keeps the paper's fields except the two user
    // names, both replaced by the current user.
    tables::copyRecord(papers, papers,
                       {{QStringLiteral("FIO1"), ws.state.user_fio}, {QStringLiteral("FIO2"), ws.state.user_fio}});
    Qvv->refresh();
    Qvv->last();
}

void Twnd_vks::searchButtonClick()
{
    const QString wanted = text::upper(Edit1->text().trimmed());
    Edit1->setText(wanted);
    if (!Qvv->active() || Qvv->isEmpty())
        return;
    const int column = Qvv->fieldIndex(DBGrid1->currentField());
    if (column < 0)
        return;
    const ui::CursorField& f = Qvv->fields()[column];
    const bool isFloat = f.type == 'F' || (f.type == 'N' && f.decimals > 0);
    // The button caption is the search's only memory: "Далее" means the last search found
    // something and the next one goes on from there.
    const bool again = searchButton->text() == QStringLiteral("Далее");
    // The search runs from the bottom up. With 10 rows a new search starts at row 9; after a hit
    // at row 6 the next press starts at 5. After a hit at row 0 it starts at -1, so the loop is
    // skipped, "Не найдено" appears and the caption returns to "Поиск".
    const int from = again ? Qvv->currentRow() - 1 : Qvv->rowCount() - 1;
    DBGrid1->hide();
    int found = -1;
    for (int row = from; row >= 0 && found < 0; --row)
        if (securities::paperValueMatches(Qvv->value(row, column), isFloat, wanted))
            found = row;
    DBGrid1->show();
    if (found < 0) {
        dialogs().message(QStringLiteral("Не найдено"));
        searchButton->setText(QStringLiteral("Поиск"));
        return;
    }
    Qvv->moveTo(found);
    searchButton->setText(QStringLiteral("Далее"));
}

// --- reference books ---

void Twnd_vks::openReferencePicker(int mode, const char* field)
{
    if (!hasPaper())
        return;
    // The picker window is opened by name and takes no arguments, so the mode and the current text
    // must be in the shared state before it is brought up.
    ws.state.ref_pick_mode = mode;
    ws.state.ref_pick_text = text(field);
    ui::bringUp(ws.window(u"s_v"));
}

void Twnd_vks::printDocButtonClick()
{
    ui::bringUp(ws.window(u"wnd_kd"));
}

void Twnd_vks::issuerButtonClick()
{
    openReferencePicker(0, "EMIT");
}
void Twnd_vks::purposeButtonClick()
{
    openReferencePicker(1, "GROUND");
}
void Twnd_vks::bankButtonClick()
{
    openReferencePicker(2, "R3");
}
void Twnd_vks::depositoryButtonClick()
{
    openReferencePicker(3, "R2");
}

void Twnd_vks::departmentButtonClick()
{
    if (!hasPaper())
        return;
    auto& st = ws.state;
    st.spr_kind = 0;
    st.pick_caller = 1;
    // The paper is put into editing before the reference window comes up.
    Qvv->edit();
    const QString dep = text("DEP");
    if (!dep.isEmpty())
        st.spr_search = dep.left(150);
    ui::bringUp(ws.window(u"wnd_spr"));
}

void Twnd_vks::articleButtonClick()
{
    if (!hasPaper() || !ws.wnd_bud)
        return;
    auto& st = ws.state;
    st.pick_caller = 1;
    const QDate drawn = text::parseDate(text("DT1"));
    // The budget table is chosen by the quarter of the paper's DT1; without a valid date there,
    // the work date decides.
    st.budget_table = requests::kvartal(drawn.isValid() ? drawn : workDate(ws)).budget_table;
    Twnd_bud& bud = *ws.wnd_bud;
    budget::ViewQuery list;
    ui::DataSource* view = nullptr;
    if (cbbud->isChecked()) {
        // Replaces the first character of the table name with "bp": a name "xABC" would become
        // "bpABC".
        st.budget_table = QStringLiteral("bp") + st.budget_table.mid(1);
        st.bud_receipts = true;
        list.text = QStringLiteral("select * from ") + st.budget_table + QStringLiteral(" order by tpb");
        view = bud.qv10;
    } else {
        list.text
            = QStringLiteral("select * from ") + st.budget_table + QStringLiteral(" where ((t=0)or(t=9)) order by tpb");
        st.bud_receipts = false;
        st.bud_pick_allowed = true;
        view = bud.Qve2;
    }
    st.bud_mode = 0;
    st.bud_pick_for_tax = false;
    st.bud_open_table.clear();
    const QString article = text("BUD");
    // "НЕТ" stands for no article, so it is not passed on as search text.
    if (article != u"НЕТ")
        st.bud_search = article.left(200);
    bud.setListQuery(view, list);
    bud.reopen();
}

// --- sums ---

void Twnd_vks::interestButtonClick()
{
    if (!ws.wnd_vp || !Qvv->settleOnRecord())
        return;
    const auto number = [this](const char* f) { return Qvv->value(QString::fromLatin1(f)).toDouble(); };
    Twnd_vp& vp = *ws.wnd_vp;
    // The paper was settled above, so the calculator starts from posted values and not from a
    // half-typed edit.
    vp.prepare(text("DT3"), Qvv->value(QStringLiteral("DT1")).toDate(), number("NOMIN"), number("PRST"));
    if (dialogs().runModal(vp) != ui::ModalResult::Ok)
        return;
    // Text that is not a number ends the operation with a message and leaves SPROC as it was. A
    // good value goes through writeAndSave, which checks the paper's state again after the dialog
    // has been open.
    const std::optional<double> interest = text::parseNumber(vp.Edit4->text());
    if (!interest) {
        dialogs().message(QStringLiteral("'%1' не является числом").arg(vp.Edit4->text()), ui::MessageKind::Error);
        return;
    }
    writeAndSave(QStringLiteral("SPROC"), *interest);
}

// The sums are computed from the paper as stored.
void Twnd_vks::discountButtonClick()
{
    // The discount is worked out inside the write callback, so it uses the fields as they stand
    // during the step, not as they were at the click.
    writeOnList([] { return QString(); },
                [this] { Qvv->setValue(QStringLiteral("DELTA"), securities::paperDiscount(paper())); });
}

void Twnd_vks::saleButtonClick()
{
    writeOnList(
        [this] {
            // An empty result means no sale sum can be computed. Refusing here is what makes the
            // dereference in the write below valid, so the two calls must stay the same.
            return securities::paperSaleSum(paper()) ? QString() : QString::fromUtf16(securities::kNoSaleFormula);
        },
        [this] { Qvv->setValue(QStringLiteral("SUMPR"), *securities::paperSaleSum(paper())); },
        ui::MessageKind::Information);
}
