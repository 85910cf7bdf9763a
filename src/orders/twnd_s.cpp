// The order templates window.
#include "orders/twnd_s.h"

#include "orders/order_templates.h"
#include "orders/twnd_rpp.h"
#include "platform/text/case.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "shell/startup.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/pick_targets.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The order here is the order of the grid's columns. An empty caption, as for SUM and NP, keeps
// the field among the columns but hides it.
const std::pair<const char*, const char*> kCaptions[] = {
    {"COMMENT", "Комментарий"},
    {"SUM", ""},
    {"GROUND", "Назначение"},
    {"OPL", "Очер."},
    {"VPL", "Вид"},
    {"NMPL", "Плательщик"},
    {"INNPL", "Инн плат"},
    {"ACCPL", "Счет плат"},
    {"BNKPL", "Банк плат."},
    {"BICBPL", "БИК б.пл."},
    {"KABPL", "Корсч.б.пл"},
    {"NMPOL", "Получатель"},
    {"INNPOL", "Инн получ"},
    {"ACCPOL", "Счет получ."},
    {"BNKPOL", "Банк получ."},
    {"BICBPOL", "БИК б.пол."},
    {"KABP", "Корсч.б.пол."},
    {"NP", ""},
    {"NBAL", "Статья бюдж"},
    {"NMBAL", "Бюджет"},
    {"FIOZ", "Заказчик"},
    {"R2", "Код КЛ-Б"},
    {"P101", "P101"},
    {"KPPP", "KPPP"},
    {"KPPL", "KPPL"},
    {"KBK", "KBK"},
    {"OKATO", "OKATO"},
    {"P106", "P106"},
    {"P1071", "P1071"},
    {"P1072", "P1072"},
    {"P1073", "P1073"},
    {"P108", "P108"},
    {"P109", "P109"},
    {"P110", "P110"},
    {"D5", "D5"},
};

// Builds the columns for either mode. The purpose view keeps only the fields named in
// orders::kTemplatePurposeView, still in the order of the table above.
QList<ui::Column> viewColumns(bool purpose)
{
    QList<ui::Column> columns;
    for (const auto& [field, caption] : kCaptions) {
        const QString name = QString::fromLatin1(field);
        if (purpose && !orders::kTemplatePurposeView.contains(name))
            continue;
        ui::Column c;
        c.field = name;
        c.caption = QString::fromUtf8(caption);
        c.visible = !c.caption.isEmpty();
        columns << c;
    }
    return columns;
}

} // namespace

Twnd_s::Twnd_s(ui::Workstation& ws) : Window(ws, QStringLiteral("wnd_s"), QStringLiteral("Шаблоны"))
{
    // Only a title is asked for, without a close button; the window is left by Button1 or by a
    // completed pick.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Two sources serve the two modes: Tabs when a template fills a whole new order, Tabs1 when it
    // fills only the purpose of the current one. FormShow opens just the one view() selects.
    Tabs = new ui::DataSource(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    Tabs1 = new ui::DataSource(this);
    Tabs1->setObjectName(QStringLiteral("Tabs1"));
    storeEditsOnLeaving(*Tabs);
    storeEditsOnLeaving(*Tabs1);
    Panel1 = make<QLabel>(QStringLiteral("Panel1"),
                          QStringLiteral("Шаблоны рублевых п.п. (внимание - можно испортить Заявку)"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выход"));
    BitBtn1 = make<QPushButton>(QStringLiteral("BitBtn1"), QStringLiteral("+"));
    BitBtn1->setToolTip(QStringLiteral("Добавить шаблон"));
    BitBtn2 = make<QPushButton>(QStringLiteral("BitBtn2"), QStringLiteral("-"));
    BitBtn2->setToolTip(QStringLiteral("Удалить шаблон"));
    Label1 = make<QLabel>(QStringLiteral("Label1"), QStringLiteral("Выберите столбец"));
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Поиск"));
    dtp1 = make<QDateEdit>(QStringLiteral("dtp1"));
    dtp1->setCalendarPopup(true);
    dtp1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Поиск неиспользуемых"));
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));

    auto* top = new QHBoxLayout;
    top->addWidget(Panel1, 1);
    top->addWidget(Button1);
    auto* tools = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn1, BitBtn2, Label1, Edit1, Button2, dtp1, Button3})
        tools->addWidget(w);
    tools->addStretch();
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addLayout(tools);
    root->addWidget(DBGrid1, 1);
    // This is the size the window returns to when it is no longer maximized.
    resize(1100, 600);
    setWindowState(Qt::WindowMaximized);

    on(Button1, &QPushButton::clicked, &Twnd_s::Button1Click);
    on(BitBtn1, &QPushButton::clicked, &Twnd_s::BitBtn1Click);
    on(BitBtn2, &QPushButton::clicked, &Twnd_s::BitBtn2Click);
    on(Button2, &QPushButton::clicked, &Twnd_s::Button2Click);
    on(Button3, &QPushButton::clicked, &Twnd_s::Button3Click);
    on(DBGrid1, &QAbstractItemView::doubleClicked, &Twnd_s::DBGrid1DblClick);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { dispatch([=, this] { titleClick(section); }); });
    // The filter watches for the pointer leaving the button, which ends a running search.
    Button2->installEventFilter(this);
}

Twnd_s::~Twnd_s()
{
    // The sources are children of the window and are deleted only after its own members. Closing
    // them here lets go of their cursors while the table in sablon still exists.
    closeViews();
}

bool Twnd_s::purposeMode() const
{
    // The mode lives in the order window, where showTemplates sets it before showing this one.
    // Without an order window the whole-order mode applies.
    return ws.wnd_rpp && ws.wnd_rpp->tpl_purpose_mode;
}

ui::DataSource& Twnd_s::view() const
{
    return purposeMode() ? *Tabs1 : *Tabs;
}

// Every showing closes the old views and opens the table again. That is why showTemplates hides a
// visible window before showing it: the mode may have changed, and the grid must move to the other
// source.
void Twnd_s::FormShow()
{
    closeViews();
    const bool purpose = purposeMode();
    ui::DataSource& source = view();
    // The table must be in place before the source is opened, because the cursor is built on it.
    sablon.emplace(dbf::Table::open(ws.state.db_path, QStringLiteral("sablon")));
    DBGrid1->setDataSource(&source);
    DBGrid1->setColumns(viewColumns(purpose));
    source.open(std::make_unique<ui::TableCursor>(*sablon));
    // The search for unused templates works on Tabs, which stays closed in the purpose mode.
    Button3->setEnabled(!purpose);
    // January 1, 2000 is the date a new QDateEdit starts with, so it counts as not chosen yet. A
    // date the user picked is kept between showings.
    if (!dtp1->date().isValid() || dtp1->date() == QDate(2000, 1, 1))
        dtp1->setDate(text::today());
}

void Twnd_s::FormHide()
{
    closeViews();
}

void Twnd_s::closeViews()
{
    // Both sources are closed, whatever the mode is now, since it may have changed after the
    // opening. Edits are settled while the table is still open, and the table goes last.
    for (ui::DataSource* source : {Tabs, Tabs1}) {
        source->settle();
        source->close();
    }
    sablon.reset();
}

void Twnd_s::Button1Click()
{
    hide();
}

void Twnd_s::BitBtn1Click()
{
    if (view().active())
        view().insert();
}

void Twnd_s::BitBtn2Click()
{
    if (view().active() && !view().isEmpty())
        view().remove();
}

void Twnd_s::titleClick(int section)
{
    // A section with no column behind it leaves the earlier choice as it was.
    const ui::Column* column = DBGrid1->gridModel()->columnAt(section);
    if (!column)
        return;
    Label1->setText(column->caption.isEmpty() ? column->field : column->caption);
    // Button2Click searches in this field.
    tpl_search_field = column->field;
}

// The button's caption holds the state of the search. "Поиск" starts from row 0; after a hit it
// reads "Далее" and the search goes on below the current row. With a hit in row 4, the next click
// starts at row 5.
void Twnd_s::Button2Click()
{
    ui::DataSource& source = view();
    if (!source.active() || source.isEmpty())
        return;
    if (tpl_search_field.isEmpty() || source.fieldIndex(tpl_search_field) < 0) {
        dialogs().message(QString::fromUtf16(orders::kChooseColumn), ui::MessageKind::Warning);
        return;
    }
    source.settle();
    const bool again = Button2->text() == u"Далее";
    const int field = source.requireField(tpl_search_field);
    // Both the sought text and the values are put in upper case, so case does not matter, and a
    // match anywhere in the value counts.
    const QString sought = text::upper(Edit1->text());
    Edit1->setText(sought);
    for (int row = again ? source.currentRow() + 1 : 0; row < source.rowCount(); ++row) {
        // An empty text matches nothing, so the search ends on the last row with the message.
        if (!sought.isEmpty() && text::upper(source.value(row, field).toString()).contains(sought)) {
            source.moveTo(row);
            Button2->setText(QStringLiteral("Далее"));
            return;
        }
    }
    source.last();
    dialogs().message(QStringLiteral("Не найдено"));
}

bool Twnd_s::eventFilter(QObject* watched, QEvent* event)
{
    // Once the pointer leaves the button, the next click searches from the top again.
    if (watched == Button2 && event->type() == QEvent::Leave)
        Button2->setText(QStringLiteral("Поиск"));
    return Window::eventFilter(watched, event);
}

// Starts below the current row, so repeated clicks step from one unused template to the next. D5
// is the date pickWholeOrder stamps on a template when it is used; it is judged against the date
// in dtp1. With nothing further found, the cursor goes to the last row.
void Twnd_s::Button3Click()
{
    if (!Tabs->active() || Tabs->isEmpty())
        return;
    Tabs->settle();
    const int d5 = Tabs->requireField(QStringLiteral("D5"));
    const QDate asOf = dtp1->date();
    for (int row = Tabs->currentRow() + 1; row < Tabs->rowCount(); ++row) {
        if (orders::templateOutOfUse(Tabs->value(row, d5).toString(), asOf)) {
            Tabs->moveTo(row);
            return;
        }
    }
    Tabs->last();
}

void Twnd_s::DBGrid1DblClick()
{
    ui::DataSource& source = view();
    if (!source.active() || source.isEmpty())
        return;
    Twnd_rpp* orders = ws.wnd_rpp;
    if (!orders || !orders->Tabp->active()) {
        dialogs().message(QString::fromUtf16(orders::kRoubleWindowClosed), ui::MessageKind::Warning);
        return;
    }
    // The template's own edits are settled first, so the order is filled from a settled record.
    if (!source.settleOnRecord())
        return;
    if (purposeMode())
        pickPurpose();
    else
        pickWholeOrder();
    // Reached only when the pick succeeded: an exception from either method leaves the window
    // open.
    hide();
}

void Twnd_s::pickPurpose()
{
    ui::DataSource& order = *ws.wnd_rpp->Tabp;
    // A new order not stored yet leaves the list empty but is being edited, so it can still take a
    // purpose.
    if (order.isEmpty() && !order.editing()) {
        dialogs().message(QString::fromUtf16(orders::kRoubleWindowClosed), ui::MessageKind::Warning);
        // Returning normally would let DBGrid1DblClick hide the window as if the pick had been
        // made.
        throw ui::Abort();
    }
    ui::writeRecord(
        order,
        [&] {
            // Unlike a whole-order pick, this one does not stamp the template's D5.
            for (const QString& f : orders::kTemplatePurposeFields)
                order.setValue(f, Tabs1->value(f));
        },
        true);
}

void Twnd_s::pickWholeOrder()
{
    ui::DataSource& order = *ws.wnd_rpp->Tabp;
    try {
        order.insert(); // the order being edited is stored first
    } catch (...) {
        // An order still being edited here is one that could not be stored, so the refusal is
        // reported on it before the exception goes on.
        if (order.editing())
            ui::Window::pickRefused(order);
        throw;
    }
    try {
        const auto& st = ws.state;
        // The defaults come before the template's fields, so a template field of the same name
        // overrides them.
        order.setValue(QStringLiteral("KVIT"), QStringLiteral("O"));
        order.setValue(QStringLiteral("VAL"), QStringLiteral("RUR"));
        order.setValue(QStringLiteral("VPL"), QStringLiteral("ЭЛЕКТРОННО"));
        order.setValue(QStringLiteral("OPL"), QStringLiteral("6"));
        order.setValue(QStringLiteral("D4"), shell::businessDate(st));
        for (const QString& f : orders::kTemplateOrderFields)
            order.setValue(f, Tabs->value(f));
        // Set after the template's order fields, so the new order carries the current user.
        order.setValue(QStringLiteral("R1"), st.user_fio);
        order.setValue(QStringLiteral("FIOKV"), st.user_fio);
        for (const QString& f : orders::kTemplateOrderTaxFields)
            order.setValue(f, Tabs->value(f));
        order.post();
    } catch (...) {
        // A failure while filling or storing drops the new order instead of leaving it half
        // filled, and the template keeps its old stamp.
        order.cancel();
        throw;
    }
    // The template is stamped once its order stands.
    Tabs->edit();
    // The stamp is the calendar date, while the order's D4 takes the business date.
    Tabs->setValue(QStringLiteral("D5"), text::formatDate(text::today()));
    Tabs->post();
}
