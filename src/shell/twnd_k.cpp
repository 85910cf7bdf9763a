// The counterparty book: layout, showing and hiding, the search box, the views and the pick.
#include "shell/twnd_k.h"
#include "platform/text/clock.h"

#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "shell/account_key.h"
#include "shell/reference_picks.h"
#include "tables/layouts.h"
#include "ui/field_link.h"
#include "ui/flow_layout.h"
#include "ui/grid.h"
#include "ui/pick_targets.h"
#include "ui/radio_group.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Runs the counterparty book over one table at a time, kl or the archive kla, chosen by
// cpty_archive_view. `shown` holds the table and Tabk feeds the controls through a cursor made
// from it, so openShown and closeShown set up and drop the two together. Order, filter and search
// act on `shown` directly, and Tabk is refreshed afterwards so that the grid follows. A double
// click stamps the day of use on the row and hands its details to shell::pickCounterparty, whose
// answer decides whether the book hides.
struct KColumnSpec {
    const char* field;
    const char* caption;
};

// Display order of the grid. buildLayout decodes the fields as Latin-1 and the captions as UTF-8,
// so only captions may hold Cyrillic. FormShow hides R3 by its name, which has to stay the same in
// both places.
constexpr KColumnSpec kKColumns[] = {
    {"COMMENT", "Комментарий"}, {"INNPOL", "ИНН"},    {"NMPOL", "Название"},        {"ACCPOL", "Счет"},
    {"BNKPOL", "Банк"},         {"BICBPOL", "БИК"},   {"KABP", "Корсчет банка"},    {"R2", "КПП"},
    {"N", "Состояние"},         {"R1", "Дата использования"}, {"R3", "Контр.сумма"},
};

// A QLabel has no click signal, so a panel made here does nothing until buildLayout installs the
// window as its event filter; eventFilter then tells the panels apart by pointer.
QLabel* switchPanel(ui::Window& w, const char* name, const QString& tip)
{
    auto* panel = w.make<QLabel>(QString::fromLatin1(name), QStringLiteral("  "));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setFixedWidth(16);
    panel->setToolTip(tip);
    return panel;
}

} // namespace

TWnd_k::TWnd_k(ui::Workstation& ws) : Window(ws, QStringLiteral("Wnd_k"), QStringLiteral("Справочник контрагентов"))
{
    Tabk = new ui::DataSource(this);
    Tabk->setObjectName(QStringLiteral("Tabk"));
    // A new counterparty has no bank yet.
    Tabk->setEvents({.newRecord = [this] { Tabk->setValue(QStringLiteral("BICBPOL"), QString::fromUtf16(shell::kNoBic)); }});
    storeEditsOnLeaving(*Tabk);
    // Tabk has to exist by now, because the layout attaches the grid, DBEdit1 and the
    // row-following connections to it.
    buildLayout();
    resize(1200, 700);   // the size it takes where no window manager maximises it
    setWindowState(Qt::WindowMaximized);
}

TWnd_k::~TWnd_k()
{
    // `shown` is destroyed right after this body, while Tabk, a child object, lives on until the
    // base class destructor. Closing here keeps its cursor from outliving the table.
    Tabk->close();
}

void TWnd_k::buildLayout()
{
    Panel1 = make<QLabel>(QStringLiteral("Panel1"));
    QFont heading = Panel1->font();
    heading.setBold(true);
    Panel1->setFont(heading);
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    RadioGroup1 = make<ui::RadioGroup>(QStringLiteral("RadioGroup1"), QStringLiteral("Поиск"),
                                       QStringList{QStringLiteral("по инн"), QStringLiteral("по коммент")});
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Поиск"));
    RadioGroup2 = make<ui::RadioGroup>(QStringLiteral("RadioGroup2"), QStringLiteral("Вид контрагента"),
                                       QStringList{QStringLiteral("все"), QStringLiteral("заблокировано")});
    RadioGroup3 = make<ui::RadioGroup>(QStringLiteral("RadioGroup3"), QString(),
                                       QStringList{QStringLiteral("действующий"), QStringLiteral("заблокированный")});
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("БД Архив"));
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("В Архив"));
    Button4 = make<QPushButton>(QStringLiteral("Button4"), QStringLiteral("Копия"));
    Panel2 = switchPanel(*this, "Panel2", QStringLiteral("Комментарии"));
    Button5 = make<QPushButton>(QStringLiteral("Button5"), QStringLiteral("КОММЕНТАРИЙ"));
    Button6 = make<QPushButton>(QStringLiteral("Button6"), QStringLiteral("Проверка ИНН"));
    Button7 = make<QPushButton>(QStringLiteral("Button7"), QStringLiteral("ИНН по списку"));
    Panel3 = switchPanel(*this, "Panel3", QStringLiteral("Копия в архив"));
    Button8 = make<QPushButton>(QStringLiteral("Button8"), QStringLiteral("БД"));
    Button9 = make<QPushButton>(QStringLiteral("Button9"), QStringLiteral("Контрольная сумма"));
    DBEdit1 = make<QLineEdit>(QStringLiteral("DBEdit1"));
    Panel4 = switchPanel(*this, "Panel4", QStringLiteral("Неиспользуемые"));
    Button10 = make<QPushButton>(QStringLiteral("Button10"), QStringLiteral("Поиск неиспользуемых"));
    DateTimePicker1 = make<QDateEdit>(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    CheckBox1 = make<QCheckBox>(QStringLiteral("CheckBox1"), QStringLiteral("Сброс в архив"));
    Button11 = make<QPushButton>(QStringLiteral("Button11"), QStringLiteral("Новый"));
    Button12 = make<QPushButton>(QStringLiteral("Button12"), QStringLiteral("Удалить"));
    Button13 = make<QPushButton>(QStringLiteral("Button13"), QStringLiteral("Выход"));
    Button14 = make<QPushButton>(QStringLiteral("Button14"), QStringLiteral("Спр.банков"));
    // Hidden until the matching panel is clicked. Nothing in this class hides them again, so once
    // revealed they stay for later showings too.
    for (QWidget* hidden : std::initializer_list<QWidget*>{Button5, Button8, Button10, DateTimePicker1, CheckBox1})
        hidden->hide();
    for (QLabel* panel : {Panel2, Panel3, Panel4})
        panel->installEventFilter(this);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Поиск:"), this));
    search->addWidget(Edit1, 1);
    search->addWidget(Button1);
    search->addWidget(RadioGroup1);
    search->addWidget(RadioGroup2);
    search->addWidget(RadioGroup3);
    // The tool row wraps on a narrow screen rather than pushing "Выход" past its edge.
    auto* toolPanel = new QWidget(this);
    auto* tools = new ui::FlowLayout(toolPanel, 6);
    tools->setContentsMargins(0, 0, 0, 0);
    // Panel2, Panel3 and Panel4 each stand directly before the tools they reveal, so a button
    // appears beside the spot that was clicked.
    for (QWidget* w : std::initializer_list<QWidget*>{Button11, Button12, Button4, Button14, Button2, Button3, Button6,
                                                      Button7, Button9, DBEdit1, Panel2, Button5, Panel3, Button8,
                                                      Panel4, Button10, DateTimePicker1, CheckBox1, Button13})
        tools->addWidget(w);
    // Maximum lets the boxes shrink but not grow past their size hint, which leaves the spare
    // width of the search row to Edit1.
    for (auto* box : {RadioGroup1, RadioGroup2, RadioGroup3})
        box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    auto* main = new QVBoxLayout(this);
    main->addWidget(Panel1);
    main->addLayout(search);
    main->addWidget(DBGrid1, 1);
    main->addWidget(toolPanel);

    QList<ui::Column> columns;
    for (const KColumnSpec& spec : kKColumns) {
        ui::Column c;
        c.field = QString::fromLatin1(spec.field);
        c.caption = QString::fromUtf8(spec.caption);
        columns << c;
    }
    DBGrid1->setDataSource(Tabk);
    DBGrid1->setColumns(columns);
    ui::bind(DBEdit1, *Tabk, QStringLiteral("R3"));

    on(DBGrid1, &QTableView::doubleClicked, &TWnd_k::DBGrid1DblClick);
    // textEdited comes only from typing, so the setText calls in FormShow and Button1Click do not
    // start a search through Edit1KeyUp.
    on(Edit1, &QLineEdit::textEdited, &TWnd_k::Edit1KeyUp);
    on(RadioGroup1, &ui::RadioGroup::changed, &TWnd_k::RadioGroup1Click);
    on(RadioGroup2, &ui::RadioGroup::changed, &TWnd_k::RadioGroup2Click);
    on(RadioGroup3, &ui::RadioGroup::changed, &TWnd_k::RadioGroup3Click);
    const std::pair<QPushButton*, void (TWnd_k::*)()> buttons[] = {
        {Button1, &TWnd_k::Button1Click},   {Button2, &TWnd_k::Button2Click},   {Button3, &TWnd_k::Button3Click},
        {Button4, &TWnd_k::Button4Click},   {Button5, &TWnd_k::Button5Click},   {Button6, &TWnd_k::Button6Click},
        {Button7, &TWnd_k::Button7Click},   {Button8, &TWnd_k::Button8Click},   {Button9, &TWnd_k::Button9Click},
        {Button10, &TWnd_k::Button10Click}, {Button11, &TWnd_k::Button11Click}, {Button12, &TWnd_k::Button12Click},
        {Button13, &TWnd_k::Button13Click}, {Button14, &TWnd_k::Button14Click},
    };
    for (const auto& [button, handler] : buttons)
        on(button, &QPushButton::clicked, handler);
    // The state box follows the row.
    connect(Tabk, &ui::DataSource::dataChanged, this, [this] {
        // Without the blocker, following the row could emit changed and run RadioGroup3Click,
        // which writes N and posts: merely moving through the grid would then edit records.
        const QSignalBlocker quiet(RadioGroup3);
        // Anything but "1" in N, a blank included, shows as item 0, and so does a closed source.
        RadioGroup3->setItemIndex(Tabk->active() && currentField("N") == u"1" ? 1 : 0);
    });
    connect(Tabk, &ui::DataSource::rowsReset, this, [this] { updateHeading(); });
}

// The view is a parameter because the tools also need the table not on show: Button3Click passes
// the negated flag to get the one to move into.
QString TWnd_k::tableName(bool archive) const
{
    return archive ? QStringLiteral("kla") : QStringLiteral("kl");
}

void TWnd_k::openShown()
{
    closeShown();
    shown.emplace(dbf::Table::open(ws.state.db_path, tableName(cpty_archive_view)));
    // Order and filter go onto the table before Tabk opens it, so the grid's first fill already
    // has them. Both are taken from the radio groups, which is how the chosen kind carries over
    // between kl and kla.
    applyOrder();
    applyKindFilter();
    Tabk->open(std::make_unique<ui::TableCursor>(*shown));
    updateHeading();
}

void TWnd_k::closeShown()
{
    // The source goes first: its cursor was made from `shown` and must not be in use once the
    // table is gone.
    Tabk->close();
    shown.reset();
}

void TWnd_k::applyOrder()
{
    if (!shown)
        return;
    // The order also decides what typing in Edit1 searches, since findNearest looks along the
    // current order: comments for item 1, taxpayer numbers otherwise.
    if (RadioGroup1->itemIndex() == 1)
        shown->setOrder({{QStringLiteral("COMMENT")}, true});
    else
        shown->setOrder({{QStringLiteral("INNPOL")}});
}

void TWnd_k::applyKindFilter()
{
    if (!shown)
        return;
    const int n = shown->fieldIndex(u"N");
    // A negative index means the table has no N; the filter is then left off even if
    // "заблокировано" is chosen. The index is captured by value because the filter is still used
    // after this function returns.
    if (RadioGroup2->itemIndex() == 1 && n >= 0)
        shown->setFilter([n](const dbf::RecordView& r) { return r.trimmed(n) == "1"; });
    else
        shown->clearFilter();
}

void TWnd_k::updateHeading()
{
    const int count = Tabk->active() ? Tabk->rowCount() : 0;
    Panel1->setText((cpty_archive_view ? QStringLiteral("Справочник архива контрагентов (%1шт.)")
                                       : QStringLiteral("Справочник контрагентов (%1шт.)"))
                        .arg(count));
}

void TWnd_k::showArchiveView()
{
    Button2->setText(cpty_archive_view ? QStringLiteral("БД Действ.") : QStringLiteral("БД Архив"));
    Button3->setText(cpty_archive_view ? QStringLiteral("Восстановить") : QStringLiteral("В Архив"));
    // DBEdit1 has a second condition. In the working view with dorn_mode on, the test is false for
    // DBEdit1 alone and the other four are shown; with dorn_mode off all five are shown; in the
    // archive view none is.
    for (QWidget* w : std::initializer_list<QWidget*>{Button11, Button4, Button14, RadioGroup3, DBEdit1})
        w->setVisible(!cpty_archive_view && (w != DBEdit1 || !ws.state.dorn_mode));
    // One grid and one source serve both tables, so the flags must be set on each switch, also to
    // clear them on the way back to kl.
    DBGrid1->setReadOnly(cpty_archive_view);
    Tabk->setReadOnly(cpty_archive_view);
    updateHeading();
}

QString TWnd_k::currentField(const char* field) const
{
    return Tabk->value(QString::fromLatin1(field)).toString().trimmed();
}

shell::Counterparty TWnd_k::current() const
{
    const auto f = [this](const char* name) { return Tabk->value(QString::fromLatin1(name)).toString(); };
    // Filled by position: the order must match the members of shell::Counterparty, and two swapped
    // strings would still compile. The values are not trimmed, unlike those of currentField.
    return {f("INNPOL"), f("NMPOL"), f("ACCPOL"), f("BNKPOL"), f("BICBPOL"), f("KABP"), f("R2")};
}

void TWnd_k::findNearest(const QString& text)
{
    if (!shown)
        return;
    // Settled before the table moves, as the current row may hold an unfinished edit.
    Tabk->settle();
    shown->findNearest({text.trimmed()});
    // A key beyond the last one leaves the table at its end, with no current record. With numbers
    // 10, 20 and 30 in the book, typing 99 therefore lands on 30.
    if (shown->eof())
        shown->last();
    Tabk->refresh();
}

void TWnd_k::FormShow()
{
    auto& st = ws.state;
    RadioGroup2->setVisible(true);
    RadioGroup3->setVisible(true);
    Button9->setVisible(!st.dorn_mode);
    DBGrid1->setColumnVisible(QStringLiteral("R3"), !st.dorn_mode);
    DBGrid1->setColumnVisible(QStringLiteral("KPPP"), false);
    // Each showing starts in the working book ordered by taxpayer number, whatever view was left.
    // The flag must be reset before openShown, which picks the table by it.
    cpty_archive_view = false;
    {
        // Blocked so that RadioGroup1Click does not run here; openShown applies the order itself.
        const QSignalBlocker quiet(RadioGroup1);
        RadioGroup1->setItemIndex(0);
    }
    // Only a box with nothing chosen gets "все"; a kind chosen earlier stays in force for this
    // showing.
    if (RadioGroup2->itemIndex() < 0) {
        const QSignalBlocker quiet(RadioGroup2);
        RadioGroup2->setItemIndex(0);
    }
    if (!DateTimePicker1->isVisible())
        DateTimePicker1->setDate(text::today().addDays(-90));
    openShown();
    showArchiveView();

    // The order is by taxpayer number again, so only a numeric text is worth keeping: "7701"
    // stays, while words left from a comment search are cleared.
    if (!text::parseNumber(Edit1->text().trimmed()))
        Edit1->clear();
    cpty_search_text = Edit1->text();
    // While a request's payee is being edited, the book opens on that payee. Only Edit1 is
    // changed, so cpty_search_text keeps the earlier text; an empty number falls through to the
    // usual search.
    if (st.req_payee_edit && st.cpty_to_request) {
        const QString inn = shell::requestPayeeInn(ws);
        if (!inn.isEmpty()) {
            Edit1->setText(inn);
            findNearest(inn);
            return;
        }
    }
    Edit1->setText(cpty_search_text);
    findNearest(cpty_search_text);
}

void TWnd_k::FormHide()
{
    // Both flags hold for one showing. Left set, cpty_view_only would make double clicks pick
    // nothing the next time the book is opened.
    ws.state.cpty_to_contract = false;
    ws.state.cpty_view_only = false;
    closeShown();
}

void TWnd_k::DBGrid1DblClick()
{
    if (!Tabk->settleOnRecord())
        return;
    const QString blocked = QStringLiteral("Эти реквизиты заблокированы для выбора. Операция отменяется");
    if (cpty_archive_view || ws.state.cpty_view_only) {
        if (currentField("N") == u"1") // nothing is picked either way
            dialogs().message(blocked, ui::MessageKind::Warning);
        return;
    }
    // Blocked or not as stored, under the lock of the edit that stamps the day of use: another copy may have blocked
    // the counterparty since the book was read.
    ui::writeStored(*Tabk, [&] {
        if (currentField("N") == u"1") {
            // This relies on refuseAfterLocks not returning: otherwise the line below would stamp
            // the blocked counterparty and the pick would go on.
            ui::refuseAfterLocks(dialogs(), blocked);
        }
        // Stored as text, which unusedSince parses back when looking for counterparties not used
        // for long. A pick therefore keeps the record out of that search until the limit passes
        // this day.
        Tabk->setValue(QStringLiteral("R1"), text::formatDate(text::today()));
    });
    // The stamp is already written here, so it remains even if the pick is not made and the book
    // stays open.
    if (shell::pickCounterparty(ws, current()))
        hide();
}

void TWnd_k::Edit1KeyUp()
{
    cpty_search_text = Edit1->text();
    findNearest(Edit1->text());
}

void TWnd_k::RadioGroup1Click()
{
    // Any open edit is dealt with before the order changes, since reordering could move the row
    // being edited.
    ui::settleForChoice(*Tabk, *RadioGroup1);
    applyOrder();
    if (Tabk->active())
        Tabk->refresh();
}

void TWnd_k::RadioGroup2Click()
{
    ui::settleForChoice(*Tabk, *RadioGroup2);
    applyKindFilter();
    // The filter was changed on the table only; the grid takes up the new set of rows with this
    // refresh.
    if (Tabk->active())
        Tabk->refresh();
}

void TWnd_k::RadioGroup3Click()
{
    if (!Tabk->active() || Tabk->isEmpty() || cpty_archive_view)
        return;
    // The item index is itself the stored code: 0 for active, 1 for blocked, the value that the
    // kind filter and the pick test for. It is posted at once, so the block does not wait for the
    // user to leave the row.
    Tabk->setValue(QStringLiteral("N"), QString::number(RadioGroup3->itemIndex()));
    Tabk->post();
}

void TWnd_k::Button2Click()
{
    Tabk->settle();
    // Flipped after settling the old table and before openShown, which chooses the file by this
    // flag. showArchiveView comes last because its heading counts the rows of the newly opened
    // table.
    cpty_archive_view = !cpty_archive_view;
    openShown();
    showArchiveView();
}

void TWnd_k::Button11Click()
{
    // The newRecord handler from the constructor fills BICBPOL with shell::kNoBic.
    Tabk->insert();
}

void TWnd_k::Button12Click()
{
    if (Tabk->isEmpty() || !dialogs().confirm(QStringLiteral("Удалить контрагента ?")))
        return;
    Tabk->remove();
    updateHeading();
}

void TWnd_k::Button13Click()
{
    // FormHide leaves this flag alone, so hiding the book in another way keeps the payee edit
    // going.
    ws.state.req_payee_edit = false;
    hide();
}

// "Спр.банков": the bank book writes its pick into the counterparty on view, a new one included, which stays as it is.
void TWnd_k::Button14Click()
{
    ws.state.bank_to_cpty = true;
    if (ui::Window* banks = ws.window(u"wnd_b")) {
        // show alone would not bring forward a bank book already open behind other windows, hence
        // raise and activateWindow.
        banks->show();
        banks->raise();
        banks->activateWindow();
    }
}

bool TWnd_k::eventFilter(QObject* watched, QEvent* event)
{
    // Panel2 and Panel3 react to a released button, Panel4 only to a double click, so a single
    // click there reveals nothing. The event is still passed on to the base class.
    if (event->type() == QEvent::MouseButtonRelease && watched == Panel2)
        Button5->show();
    else if (event->type() == QEvent::MouseButtonRelease && watched == Panel3)
        Button8->show();
    else if (event->type() == QEvent::MouseButtonDblClick && watched == Panel4)
        for (QWidget* w : std::initializer_list<QWidget*>{Button10, DateTimePicker1, CheckBox1})
            w->show();
    return Window::eventFilter(watched, event);
}

QString TWnd_k::getaccount(const QString& account, const QString& bic3)
{
    return shell::getaccount(account, bic3);
}

int TWnd_k::mlrazr(QChar c, int weight)
{
    return shell::mlrazr(c, weight);
}
