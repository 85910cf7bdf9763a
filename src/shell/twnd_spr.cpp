// The department and currency book: showing either book, the pick, the rate correction and hiding.
#include "shell/twnd_spr.h"

#include "platform/files/paths.h"
#include "shell/book_tools.h"
#include "shell/currency_rates.h"
#include "shell/department_book.h"
#include "shell/spr_picks.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/pick_targets.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One grid and one navigator serve two books: FormShow copies the requested kind into kind_, opens
// Tabd or Tabv and binds both controls to it. A double click settles the edited row, builds a pick
// from the current record, hands it to the shell pick functions and hides the window if they
// accept it. FormHide turns kind_, caller_ and picked_ into the modal result and closes both
// sources, so anything read from the current row must be read before that. The corrected rate is
// not stored by this code: skurs computes it from R3 and the percent in cbk.
ui::Column field(const char* name, const QString& caption, bool visible = true)
{
    ui::Column c;
    c.field = QString::fromLatin1(name);
    c.caption = caption;
    c.visible = visible;
    return c;
}

// An invalid or null value becomes an empty string here, so the picks built from it carry empty
// text.
QString trimmed(const QVariant& v)
{
    return v.toString().trimmed();
}

} // namespace

// Both sources are created closed; the tables are opened only by openDepartments and
// openCurrencies. The window is their QObject parent and deletes them.
Twnd_spr::Twnd_spr(ui::Workstation& ws) : Window(ws, QStringLiteral("wnd_spr"), QStringLiteral("Справочник"))
{
    Tabd = new ui::DataSource(this);
    Tabd->setObjectName(QStringLiteral("Tabd"));
    Tabv = new ui::DataSource(this);
    Tabv->setObjectName(QStringLiteral("Tabv"));

    Panel1 = make<QLabel>(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    QFont bold = Panel1->font();
    bold.setBold(true);
    Panel1->setFont(bold);
    // QLabel has no double-click signal, so the heading's clicks are caught in eventFilter.
    Panel1->installEventFilter(this);

    Panel2 = make<QWidget>(QStringLiteral("Panel2"));
    Edit2 = make<QLineEdit>(QStringLiteral("Edit2"));
    cb1 = make<QComboBox>(QStringLiteral("cb1"));
    // The first entry ends in a blank, and cb1Change copies it as it stands, so text typed next in
    // Edit2 is already separated from the word.
    cb1->addItems({QStringLiteral("Департамент "), QStringLiteral("Казначейство")});
    auto* search = new QHBoxLayout(Panel2);
    search->setContentsMargins(0, 0, 0, 0);
    search->addWidget(new QLabel(QStringLiteral("Поиск :"), Panel2));
    search->addWidget(Edit2, 1);
    search->addWidget(cb1);

    Panel3 = make<QWidget>(QStringLiteral("Panel3"));
    cbk = make<QComboBox>(QStringLiteral("cbk"));
    // Entries run from 0 to 10, so an item's index equals its percent; openCurrencies relies on
    // this when it selects index 0 for no correction.
    for (int p = 0; p <= 10; ++p)
        cbk->addItem(QString::number(p));
    DBEdit1 = make<QLineEdit>(QStringLiteral("DBEdit1"));
    DBEdit1->setReadOnly(true);
    auto* rates = new QHBoxLayout(Panel3);
    rates->setContentsMargins(0, 0, 0, 0);
    rates->addWidget(new QLabel(QStringLiteral("Корректировка курса"), Panel3));
    rates->addWidget(cbk);
    rates->addWidget(new QLabel(QStringLiteral("Скорректированный курс :"), Panel3));
    rates->addWidget(DBEdit1);
    rates->addStretch();

    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    // The list has no post or cancel button; typed edits are stored through storeEditsOnLeaving
    // below.
    DBNavigator1->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next,
                                     ui::Navigator::Last, ui::Navigator::Insert, ui::Navigator::Delete,
                                     ui::Navigator::Refresh});
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выход"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("ЦФО"));
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("N орг."));
    Button4 = make<QPushButton>(QStringLiteral("Button4"), QStringLiteral("Номер"));
    Button4->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(DBNavigator1);
    for (QPushButton* b : {Button2, Button3, Button4})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(Button1);
    auto* root = new QVBoxLayout(this);
    root->addWidget(Panel1);
    root->addWidget(Panel2);
    root->addWidget(Panel3);
    root->addWidget(DBGrid1, 1);
    root->addLayout(buttons);
    resize(760, 520);

    ui::DataEvents departments;
    // On the department as stored, under the lock the deletion keeps: another copy may have given it its unit.
    departments.beforeDelete = [this] {
        ui::checkStored(*Tabd, [this] {
            if (!shell::departmentDeletable(Tabd->value(QStringLiteral("R1")).toString())) {
                ui::refuseAfterLocks(dialogs(), QString::fromUtf16(shell::kDepartmentInUse));
            }
        });
    };
    // A new department starts with an empty name and the business unit "0".
    departments.newRecord = [this] { Tabd->setValue(QStringLiteral("R1"), QStringLiteral("0")); };
    Tabd->setEvents(std::move(departments));
    shell::refuseRateNotNumber(*this, *Tabv, QStringLiteral("R3"));
    storeEditsOnLeaving(*Tabd);
    storeEditsOnLeaving(*Tabv);
    // DBEdit1 is a plain edit, not bound to a field, so it has to be recomputed whenever Tabv
    // reports a change.
    connect(Tabv, &ui::DataSource::dataChanged, this, &Twnd_spr::showCurrentRate);

    // The handlers are connected after the combo boxes are filled, because adding the first item
    // to cbk already emits currentIndexChanged.
    on(DBGrid1, &QAbstractItemView::doubleClicked, &Twnd_spr::DBGrid1DblClick);
    on(Edit2, &QLineEdit::textChanged, &Twnd_spr::Edit2Change);
    // activated comes only from a user's choice and also when the same entry is chosen again, so
    // the search word can be put back after Edit2 was typed over.
    on(cb1, &QComboBox::activated, &Twnd_spr::cb1Change);
    on(cbk, &QComboBox::currentIndexChanged, &Twnd_spr::cbkChange);
    on(Button1, &QPushButton::clicked, &Twnd_spr::Button1Click);
    on(Button2, &QPushButton::clicked, &Twnd_spr::Button2Click);
    on(Button3, &QPushButton::clicked, &Twnd_spr::Button3Click);
    on(Button4, &QPushButton::clicked, &Twnd_spr::Button4Click);
}

// The double click is not consumed here; the base class still gets the event and decides its
// result.
bool Twnd_spr::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel1 && event->type() == QEvent::MouseButtonDblClick)
        dispatch([this] { Panel1DblClick(); });
    return Window::eventFilter(watched, event);
}

// Text that is no number, including that of an empty selection, counts as 0 percent.
int Twnd_spr::correction() const
{
    return cbk->currentText().toInt();
}

// Takes the rate from the given row rather than the current record, so the calculated column can
// ask for any row. A negative row is allowed and gives an empty text.
QString Twnd_spr::skurs(int row) const
{
    if (!Tabv->active() || row < 0)
        return {};
    const int r3 = Tabv->fieldIndex(QStringLiteral("R3"));
    return shell::correctedRate(Tabv->shownValue(row, r3).toString(), correction()).value_or(QString());
}

// The kind and caller are copied, so later changes of the shared state do not affect a book
// already on show. Clearing picked_ keeps a pick of an earlier showing from producing a Yes in
// FormHide, and hiding Button4 limits its reveal to one showing.
void Twnd_spr::FormShow()
{
    const auto& st = ws.state;
    kind_ = st.spr_kind;
    caller_ = st.pick_caller;
    picked_ = false;
    Button4->hide();
    Button2->setVisible(showsDepartments() && st.dorn_mode);
    Button3->setVisible(showsDepartments());
    if (showsDepartments())
        openDepartments();
    else
        openCurrencies();
}

void Twnd_spr::openCurrencies()
{
    Panel1->setText(QStringLiteral("Справочник валют"));
    Panel2->hide();
    Panel3->show();
    {
        // Going back to 0 percent must not run cbkChange while the book is still being set up;
        // showCurrentRate at the end fills DBEdit1 instead.
        const QSignalBlocker quiet(cbk);
        cbk->setCurrentIndex(0);
    }
    Tabv->open(std::make_unique<ui::TableCursor>(dbf::Table::open(ws.state.db_path, QStringLiteral("VAL"))));
    DBGrid1->setDataSource(Tabv);
    DBNavigator1->setDataSource(Tabv);
    setCurrencyColumns();
    showCurrentRate();
}

// The contract number column ID is visible only for kind 10; the other currency kinds keep it
// hidden.
void Twnd_spr::setCurrencyColumns()
{
    // The lambda reads cbk each time it is called, so a new percent needs only a refresh of the
    // rows, not new columns.
    ui::Column rateColumn = ui::Column::calculated(QStringLiteral("Итоговый курс"),
                                                   [this](const ui::RowValues& r) { return QVariant(skurs(r.row())); });
    rateColumn.width = fontMetrics().averageCharWidth() * 16 + 12;
    DBGrid1->setColumns({
        field("VAL", QStringLiteral("Код")),
        field("NVAL", QStringLiteral("Название")),
        field("R3", QStringLiteral("Курс ЦБ")),
        field("ID", QStringLiteral("№ вал. дог."), kind_ == 10),
        rateColumn,
    });
}

// Also called by Button4Click to restore the book after renumbering, so it must work on a window
// that is already visible.
void Twnd_spr::openDepartments()
{
    const auto& st = ws.state;
    Panel1->setText(QStringLiteral("Справочник департаментов"));
    Panel3->hide();
    dbf::Table dep = dbf::Table::open(st.db_path, QStringLiteral("dep"));
    // The order is set before the table is moved into the cursor; dep must not be used after the
    // move.
    dep.setOrder(shell::departmentNameOrder());
    Tabd->open(std::make_unique<ui::TableCursor>(std::move(dep)));
    DBGrid1->setDataSource(Tabd);
    DBNavigator1->setDataSource(Tabd);
    setDepartmentColumns();
    Panel2->show();
    // A changed text fires Edit2Change, which searches Tabd, so the table has to be open by now.
    Edit2->setText(st.spr_search.isEmpty() ? QStringLiteral("Департамент ") : st.spr_search);
    Edit2->setFocus();
}

void Twnd_spr::setDepartmentColumns()
{
    const auto& st = ws.state;
    QList<ui::Column> columns{
        field("ND", QStringLiteral("№ деп.")),
        field("DEP", QStringLiteral("Департамент")),
        field("R1", QStringLiteral("№ орг"), !st.vayn_mode),
    };
    // The units table is optional: without bizp the department book still opens, just without the
    // organisation column.
    if (dbf::Table::exists(st.db_path, QStringLiteral("bizp"))) {
        auto units = std::make_shared<ui::Lookup>(
            std::make_unique<ui::TableCursor>(dbf::Table::open(st.db_path, QStringLiteral("bizp"))),
            QStringLiteral("NUM"), QStringLiteral("NAME"));
        // The column shows the NAME of the unit whose NUM equals the department's R1, so a
        // department with R1 "5" reads as unit 5. The column shares ownership of the lookup, which
        // outlives this block.
        ui::Column vayns = ui::Column::lookup(QStringLiteral("Организация"), QStringLiteral("R1"), units);
        vayns.visible = !st.vayn_mode;
        vayns.width = fontMetrics().averageCharWidth() * 30 + 12;
        columns << vayns;
    }
    columns << field("PELS", QStringLiteral("Код в системе ПЕЛС"), !st.dorn_mode)
            << field("R2", QStringLiteral("Для ЗП,ЕСН"), !st.dorn_mode);
    DBGrid1->setColumns(columns);
}

// With the book closed, row -1 makes skurs return an empty text, which clears DBEdit1.
void Twnd_spr::showCurrentRate()
{
    DBEdit1->setText(skurs(Tabv->active() ? Tabv->currentRow() : -1));
}

// Leaves the row being edited in both books: what was typed is stored, a new row nobody typed into is dropped.
void Twnd_spr::settlePending()
{
    // A showing opens just one of the two books, so the closed one has to be skipped.
    for (ui::DataSource* s : {Tabd, Tabv})
        if (s->active())
            s->settle();
}

// The values are given by position: number, name, R1, R2. Their order has to follow
// PickedDepartment.
shell::PickedDepartment Twnd_spr::currentDepartment() const
{
    return {trimmed(Tabd->value(QStringLiteral("ND"))), trimmed(Tabd->value(QStringLiteral("DEP"))),
            trimmed(Tabd->value(QStringLiteral("R1"))), trimmed(Tabd->value(QStringLiteral("R2")))};
}

// The corrected rate is passed on as an optional, so the receiver can tell a missing rate from a
// value; skurs turns the same case into empty text.
shell::PickedCurrency Twnd_spr::currentCurrency() const
{
    const QString r3 = Tabv->value(QStringLiteral("R3")).toString();
    return {trimmed(Tabv->value(QStringLiteral("VAL"))), r3, shell::correctedRate(r3, correction())};
}

void Twnd_spr::DBGrid1DblClick()
{
    // The edited row is settled before the pick is built, so the pick is read from a settled
    // record. If settling fails, the window stays open with nothing picked.
    ui::DataSource* s = showsDepartments() ? Tabd : Tabv;
    if (!s->settleOnRecord())
        return;
    const bool done = showsDepartments() ? shell::pickDepartment(ws, currentDepartment())
                                         : shell::pickCurrency(ws, currentCurrency());
    if (!done)
        return;
    // Set before hide(), because FormHide reads it; a picked currency leaves it false.
    picked_ = showsDepartments();
    hide();
}

void Twnd_spr::FormHide()
{
    const auto closeBooks = [this] {
        Tabd->close();
        Tabv->close();
    };
    // The books are closed even when taking the rates throws, and the exception then goes on to
    // the caller.
    try {
        // The payment dialog takes its rates from the currency the book stands on when it is left.
        if (kind_ == 4) {
            // For kind 4 this replaces the Cancel set by Button1Click, so leaving by the exit
            // button also counts as Ok.
            setModalResult(ui::ModalResult::Ok);
            if (Tabv->active() && !Tabv->isEmpty())
                shell::paymentDialogRates(ws, currentCurrency());
        }
    } catch (...) {
        closeBooks();
        throw;
    }
    closeBooks();
    // The reconciliation window reads the picked department only after a pick, never after "Выход".
    if (caller_ == 10 && picked_)
        setModalResult(ui::ModalResult::Yes);
}

void Twnd_spr::Edit2Change()
{
    shell::locateNearest(*Tabd, Edit2->text());
}

// Setting the text also starts the search, through the textChanged signal of Edit2.
void Twnd_spr::cb1Change()
{
    Edit2->setText(cb1->currentText());
}

void Twnd_spr::cbkChange()
{
    if (!Tabv->active())
        return;
    // The refresh makes the grid work out its calculated rates with the new percent.
    Tabv->refresh();
    showCurrentRate();
}

void Twnd_spr::Button1Click()
{
    // The result is set before hiding, so that FormHide can still replace it.
    setModalResult(ui::ModalResult::Cancel);
    hide();
}

void Twnd_spr::Button2Click()
{
    if (!dialogs().confirm(QString::fromUtf16(shell::kCentresQuestion)))
        return;
    // Settled only after the question, so a refusal leaves the typed row untouched. The import
    // writes through the database path rather than Tabd, hence the refresh after it.
    settlePending();
    const int added = shell::importCentreDepartments(files::join(ws.state.local_db_dir, QStringLiteral("budspr")),
                                                     ws.state.db_path);
    Tabd->refresh();
    dialogs().message(shell::centreImportDoneText(added));
}

// "N орг.": the shared picker writes a business unit into the department on view, a new one included.
void Twnd_spr::Button3Click()
{
    Tabd->storeTyped();
    // The mode is set in the shared state before the picker is shown.
    ws.state.ref_pick_mode = 22;
    if (ui::Window* picker = ws.window(u"s_v")) {
        picker->show();
        picker->raise();
    }
}

void Twnd_spr::Panel1DblClick()
{
    if (showsDepartments() && ws.state.right_users)
        Button4->show();
}

void Twnd_spr::Button4Click()
{
    // The right is tested again because the shared state may have changed since the button was
    // revealed.
    if (!ws.state.right_users) {
        dialogs().message(QString::fromUtf16(shell::kRenumberNotAllowed), ui::MessageKind::Warning);
        return;
    }
    if (!showsDepartments() || !dialogs().confirm(QString::fromUtf16(shell::kRenumberQuestion)))
        return;
    settlePending();
    // The table is renumbered held exclusively: this window lets it go meanwhile and opens it again after.
    Tabd->close();
    try {
        shell::renumberDepartments(ws.state.db_path);
    } catch (...) {
        // Reopened on failure too, so the window is never left on a closed book; the error is then
        // passed on.
        openDepartments();
        throw;
    }
    openDepartments();
}
