// The department requests window: its layout, showing and hiding, the list and its filters, and the look of
// each request state.
#include "planning/tw_mz.h"

#include "planning/approval.h"

#include "platform/dbf/table.h"
#include "platform/message_error.h"
#include "platform/sql/filter.h"
#include "platform/text/clock.h"
#include "tables/archive_names.h"
#include "tables/layouts.h"
#include "tables/names.h"
#include "ui/sizing.h"
#include "ui/data_source.h"
#include "ui/field_link.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/radio_group.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QVBoxLayout>

namespace planning {

// Shows one department's payment requests as a card beside a list, and lets the state of the
// current request decide what the user may do with it. FormShow checks the department and its
// table, then a state filter is set and openList reopens the table under it, handing the cursor to
// DataSource1. Later changes in DataSource1 lead to DataSource1DataChange, which collects a
// LookInput from the current row and applies the Look that windowLook returns. The reception flag
// of the workstation changes both the filter and the offered actions. windowLook works from its
// argument alone and touches no widget.
Look windowLook(const LookInput& in)
{
    using enum Action;
    Look look;
    look.colour = QStringLiteral("lime");
    // Each case starts from these three actions and then offers or withdraws. Lime is the colour
    // that remains when a case sets none, as "В ОПЛАТЕ" does.
    look.actions = {New, Copy, Print};
    const auto offer = [&look](std::initializer_list<Action> list) { look.actions.append(list); };
    const auto withdraw = [&look](std::initializer_list<Action> list) {
        for (Action a : list)
            look.actions.removeAll(a);
    };
    const auto allOff = [&look] {
        look.editPanels = false;
        look.statePanel = false;
    };
    // A blank state and an empty list both arrive here as 0 and end in the default case, like a
    // number outside 1 to 7.
    switch (in.stat.value_or(0)) {
    case RequestState::New:
        // A comment wins over the approval mark, so a new request with both is shown as returned,
        // yet its panels stay locked because they look at the approval mark alone.
        look.label = in.comment              ? QStringLiteral("ВОЗВРАТ из Казначейства")
                     : in.sentForApproval    ? QStringLiteral("ПОЛУЧЕНА НА СОГЛАСОВАНИЕ")
                                             : QStringLiteral("НОВАЯ");
        look.colour = QStringLiteral("yellow");
        look.editPanels = !in.sentForApproval;
        look.statePanelOlive = in.sentForApproval || in.comment;
        offer({Delete});
        // Putting off is for an untouched new request: one sent for approval or returned with a
        // comment gets no Defer here.
        if (!in.sentForApproval && !in.comment)
            offer({Defer});
        if (in.reception) {
            // On the reception side a plain new request ends with Delete, Defer and Accept: Copy
            // and Print go here, and New goes after the switch because Accept is offered.
            offer({Accept});
            withdraw({Return, Copy, Print});
        } else {
            offer({Send});
        }
        break;
    case RequestState::ForApproval:
        look.label = QStringLiteral("НА СОГЛАСОВАНИЕ");
        look.colour = QStringLiteral("fuchsia");
        allOff();
        look.statePanelOlive = in.paymentOrder;
        offer({Cancel});
        break;
    case RequestState::AtTreasury:
        look.label = QStringLiteral("ПРИЕМ К ОПЛАТЕ");
        look.colour = QStringLiteral("aqua");
        look.editPanels = false;
        if (in.reception) {
            // Reception is left with Return and Accept alone, since New is withdrawn after the
            // switch; the other side keeps New, Copy and Print beside Cancel, Include and
            // Register.
            offer({Return, Accept});
            withdraw({Copy, Print});
            look.statePanel = true;   // the comment is typed here
        } else {
            offer({Cancel, Include, Register});
        }
        break;
    case RequestState::InPayment:
        look.label = QStringLiteral("В ОПЛАТЕ");
        allOff();
        offer({Include, Register});
        break;
    case RequestState::Paid:
        look.label = QStringLiteral("ОПЛАЧЕНА");
        look.colour = QStringLiteral("silver");
        allOff();
        // TotalPaid is no button: DataSource1DataChange uses it to show the paid sum and its
        // label.
        offer({TotalPaid});
        break;
    case RequestState::Refused:
        look.label = QStringLiteral("ОТКАЗ");
        look.colour = QStringLiteral("red");
        allOff();
        break;
    case RequestState::Deferred:
        look.label = QStringLiteral("ОТЛОЖЕНА");
        look.colour = QStringLiteral("purple");
        allOff();
        offer({TotalPaid, Renew});
        break;
    default:
        look.colour = QStringLiteral("red");
        allOff();
        withdraw({Copy});
        // In reception no action is left. The reception filter in FormShow lets through states 1
        // and 3 alone, so there this case means an empty list, while elsewhere it covers an empty
        // list and an unknown state alike.
        if (in.reception) {
            look.label = QStringLiteral("ЗАЯВОК НЕТ");
            withdraw({New, Print});
        } else {
            look.label = QStringLiteral("НЕИЗВЕСТНО");
        }
    }
    // "Принять" stands where "Новая" is.
    if (look.offers(Accept))
        withdraw({New});
    // Approval follows Send, so it is offered for new requests outside reception and in no other
    // state.
    if (look.offers(Send))
        offer({Approval});
    look.statePanelOlive = look.statePanelOlive || in.paidWithoutRequest;
    return look;
}

} // namespace planning

namespace {

using planning::Action;

const QString kMoney = QStringLiteral("#,#.00");

// Double-clicks and leaving of plain widgets, routed to the window's handlers.
class WidgetEvents : public QObject {
public:
    // The window is the parent, so the filter lives as long as the window and is deleted with it.
    WidgetEvents(ui::Window& w, QEvent::Type type, std::function<void()> fn)
        : QObject(&w), window_(w), type_(type), fn_(std::move(fn))
    {
    }
    // Runs the handler first and then lets the event go on, so the widget still gets its own
    // double-click or focus handling afterwards.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == type_)
            window_.dispatch(fn_);
        return QObject::eventFilter(watched, event);
    }

private:
    ui::Window& window_;
    QEvent::Type type_;
    std::function<void()> fn_;
};

void onEvent(ui::Window& w, QWidget* widget, QEvent::Type type, std::function<void()> fn)
{
    // Each call adds one more filter object, so a widget may have several, as DBEdit9 has for
    // three event types. Qt runs the last installed first.
    widget->installEventFilter(new WidgetEvents(w, type, std::move(fn)));
}

// Makes an editor bound to one field and names it "edit" plus the field, for example "editFISP".
// connectHandlers finds editors by that name, so renaming one, as is done for DBEdit2, DBEdit4 and
// DBEdit9, takes it out of that search.
QLineEdit* fieldEdit(ui::Window& w, ui::DataSource* source, const QString& field, bool readOnly,
                     const QString& format = {})
{
    auto* e = w.make<QLineEdit>(QStringLiteral("edit") + field);
    ui::bind(e, *source, field, format);
    e->setReadOnly(readOnly);
    return e;
}

QGroupBox* panel(ui::Window& w, const char* name, const char* title = "")
{
    auto* p = w.make<QGroupBox>(QString::fromLatin1(name));
    p->setTitle(QString::fromUtf8(title));
    return p;
}

// An empty name removes the style. The rule has no selector, so on a panel it reaches the children
// too; LabelState has a style of its own, which wins over the panel's.
void colour(QWidget* w, const QString& name)
{
    w->setStyleSheet(name.isEmpty() ? QString() : QStringLiteral("background-color: %1;").arg(name));
}

// Item and filter belong together by index, so both lists must keep the same order and length.
// Item 3, "на приеме", selects "stat=3"; item 0 has no condition. The number of items also sets
// the columns of rgz, which puts the choices in one row.
const QStringList kStateItems = {"все",      "новые",      "отпр.на согл", "на приеме", "в оплате",
                                 "оплаченные", "отказ", "отложены",     "ошибочные"};
// A request with a blank state is one of the wrong ones too.
const QStringList kStateFilters = {"",       "stat=1", "stat=2", "stat=3", "stat=4", "stat=5", "stat=6",
                                   "stat=7", "(stat>7)or(stat<1)or(stat is null)"};

} // namespace

Tw_mz::Tw_mz(ui::Workstation& ws) : ui::Window(ws, QStringLiteral("w_mz"), QStringLiteral("Заявки на платеж"))
{
    // Comes before buildLayout, since the editors are bound to it as they are made;
    // connectHandlers comes last because it needs the finished widgets.
    DataSource1 = new ui::DataSource(this);
    storeEditsOnLeaving(*DataSource1);
    buildLayout();
    connectHandlers();
    setWindowState(Qt::WindowMaximized);
}

void Tw_mz::buildLayout()
{
    const auto button = [this](const char* name, const char* caption) {
        return make<QPushButton>(QString::fromLatin1(name), QString::fromUtf8(caption));
    };
    ln = make<QLabel>(QStringLiteral("ln"));
    rgz = make<ui::RadioGroup>(QStringLiteral("rgz"));
    rgz->setItems(kStateItems);
    rgz->setColumns(int(kStateItems.size()));
    auto* top = new QHBoxLayout;
    top->addWidget(ln);
    top->addWidget(rgz, 1);

    Button15 = button("Button15", "Новая");
    Button6 = button("Button6", "Принять");
    Button16 = button("Button16", "Удалить");
    Button20 = button("Button20", "Отмена");
    Button18 = button("Button18", "Отправить");
    Button27 = button("Button27", "На соглас.");
    Button5 = button("Button5", "Возврат");
    Button17 = button("Button17", "Копия");
    Button4 = button("Button4", "Печать");
    auto* actions = new QHBoxLayout;
    for (QPushButton* b : {Button15, Button6, Button16, Button20, Button18, Button27, Button5, Button17, Button4})
        actions->addWidget(b);
    actions->addStretch();

    auto* left = new QWidget;
    auto* leftBox = new QVBoxLayout(left);
    leftBox->addLayout(actions);
    buildHead(left);
    buildAmounts(left);
    buildPositions(left);
    leftBox->addWidget(Panel1);
    leftBox->addWidget(Panel2);
    leftBox->addWidget(Panel3);
    auto* sr2 = fieldEdit(*this, DataSource1, QStringLiteral("SR2"), true);
    leftBox->addWidget(sr2);
    leftBox->addStretch();

    auto* split = make<QSplitter>(QStringLiteral("Splitter1"));
    // The request card scrolls on a small screen instead of pushing the window past its edges.
    split->addWidget(ui::scrollingPanel(left, this));
    split->addWidget(buildRight());
    split->setStretchFactor(1, 1);

    Button1 = button("Button1", "Выход");
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addWidget(split, 1);
    root->addWidget(Button1, 0, Qt::AlignRight);
}

void Tw_mz::buildHead(QWidget* parent)
{
    Panel1 = panel(*this, "Panel1");
    auto* g = new QGridLayout(Panel1);
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Руководитель"));
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Исполнитель"));
    // The picker is not bound to a field. DBEdit4 beside it shows the stored DS, read-only, and a
    // double-click there goes to clearOnDoubleClick.
    dtp1 = make<QDateEdit>(QStringLiteral("dtp1"));
    dtp1->setCalendarPopup(true);
    dtp1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DBEdit4 = fieldEdit(*this, DataSource1, QStringLiteral("DS"), true);
    DBEdit4->setObjectName(QStringLiteral("DBEdit4"));
    g->addWidget(new QLabel(QStringLiteral("№, дата заявки"), parent), 0, 0);
    g->addWidget(fieldEdit(*this, DataSource1, QStringLiteral("NUM"), true), 0, 1);
    g->addWidget(fieldEdit(*this, DataSource1, QStringLiteral("DZ"), true), 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Департамент"), parent), 1, 0);
    g->addWidget(fieldEdit(*this, DataSource1, QStringLiteral("FIOZ"), true), 1, 1, 1, 2);
    g->addWidget(Button2, 2, 0);
    g->addWidget(fieldEdit(*this, DataSource1, QStringLiteral("FBOS"), false), 2, 1);
    g->addWidget(fieldEdit(*this, DataSource1, QStringLiteral("SDOL"), false), 2, 2);
    g->addWidget(Button3, 3, 0);
    g->addWidget(fieldEdit(*this, DataSource1, QStringLiteral("FISP"), false), 3, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Срок опл."), parent), 4, 0);
    g->addWidget(dtp1, 4, 1);
    g->addWidget(DBEdit4, 4, 2);
    g->addWidget(new QLabel(QStringLiteral("В соответ.с "), parent), 5, 0);
    g->addWidget(fieldEdit(*this, DataSource1, QStringLiteral("SR3"), false), 5, 1, 1, 2);
}

void Tw_mz::buildAmounts(QWidget* parent)
{
    Panel2 = panel(*this, "Panel2");
    auto* g = new QGridLayout(Panel2);
    auto* tipd = make<ui::RadioGroup>(QStringLiteral("rgTIPD"), QStringLiteral("Инструмент платежа"));
    tipd->setItems({"ден.ср-ва", "вексель", "зачет"});
    // Items and stored values pair by position: "вексель" stands for "1" in TIPD.
    tipd->setValues({"0", "1", "2"});
    ui::bind(tipd, *DataSource1, QStringLiteral("TIPD"));
    DBEdit9 = fieldEdit(*this, DataSource1, QStringLiteral("SUMZ"), false, kMoney);
    DBEdit9->setObjectName(QStringLiteral("DBEdit9"));
    dbc1 = make<QComboBox>(QStringLiteral("dbc1"));
    dbc1->addItems({"RUR", "USD", "EUR", "GBP"});
    ui::bind(dbc1, *DataSource1, QStringLiteral("VALZ"));
    LabelPaid = new QLabel(QStringLiteral("Итого опл,руб"), parent);
    EditPaid = fieldEdit(*this, DataSource1, QStringLiteral("SUMO"), true, kMoney);
    Button24 = make<QPushButton>(QStringLiteral("Button24"), QStringLiteral("Инн и Получ."));
    Button25 = make<QPushButton>(QStringLiteral("Button25"), QStringLiteral("Основание"));
    Button26 = make<QPushButton>(QStringLiteral("Button26"), QStringLiteral("Договор"));
    Button13 = make<QPushButton>(QStringLiteral("Button13"), QStringLiteral("АКТ ->"));
    Button14 = make<QPushButton>(QStringLiteral("Button14"), QStringLiteral("Сч,сч-ф ->"));
    g->addWidget(tipd, 0, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("Сумма заявки"), parent), 1, 0);
    g->addWidget(DBEdit9, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Валюта, курс"), parent), 1, 2);
    auto* rate = new QHBoxLayout;
    rate->addWidget(dbc1);
    rate->addWidget(fieldEdit(*this, DataSource1, QStringLiteral("KURSZ"), false, QStringLiteral("#.0000")));
    g->addLayout(rate, 1, 3);
    g->addWidget(LabelPaid, 2, 0);
    g->addWidget(EditPaid, 2, 1);
    g->addWidget(Button24, 3, 0);
    g->addWidget(fieldEdit(*this, DataSource1, QStringLiteral("INN"), false), 3, 1);
    g->addWidget(fieldEdit(*this, DataSource1, QStringLiteral("NMPOL"), false), 3, 2, 1, 2);
    g->addWidget(Button25, 4, 0);
    g->addWidget(fieldEdit(*this, DataSource1, QStringLiteral("OSN"), false), 4, 1, 1, 3);
    g->addWidget(Button26, 5, 0);
    g->addWidget(fieldEdit(*this, DataSource1, QStringLiteral("SDOG"), false), 5, 1, 1, 3);
    g->addWidget(Button13, 6, 0);
    g->addWidget(fieldEdit(*this, DataSource1, QStringLiteral("SAKT"), false), 6, 1, 1, 3);
    g->addWidget(Button14, 7, 0);
    g->addWidget(fieldEdit(*this, DataSource1, QStringLiteral("SSHET"), false), 7, 1, 1, 3);
}

void Tw_mz::buildPositions(QWidget* parent)
{
    Panel3 = panel(*this, "Panel3", "Доп.статьи бюджета и суммы по ним");
    auto* g = new QGridLayout(Panel3);
    auto* tipp = make<ui::RadioGroup>(QStringLiteral("rgTIPP"), QStringLiteral("Приоритет"));
    tipp->setItems({"Высокий", "Средний", "Низкий"});
    tipp->setValues({"0", "1", "2"});
    ui::bind(tipp, *DataSource1, QStringLiteral("TIPP"));
    g->addWidget(tipp, 0, 0, 1, 4);
    // The object names do not run on from Button10 but continue at Button28, so they are listed
    // rather than computed. The list is in position order and needs kPositions entries.
    static const char* const names[planning::kPositions] = {"Button7",  "Button8",  "Button9",  "Button10",
                                                            "Button28", "Button29", "Button30", "Button31",
                                                            "Button32", "Button33"};
    for (int i = 1; i <= planning::kPositions; ++i) {
        const QString caption = i == 1 ? QStringLiteral("Осн.бюджет") : QStringLiteral("Бюд.%1").arg(i);
        QPushButton* b = make<QPushButton>(QString::fromLatin1(names[i - 1]), caption);
        positionButton[i - 1] = b;
        // Two positions share a row, each with four columns: button, NS, ND1 for the first
        // position alone, and SUMZ. Row 0 holds the priority, so position 5 goes to row 3, column
        // 0, and position 6 to row 3, column 4.
        const int row = (i - 1) / 2 + 1;
        const int col = ((i - 1) % 2) * 4;
        g->addWidget(b, row, col);
        // Positions 5 to 10 may also be typed.
        g->addWidget(fieldEdit(*this, DataSource1, planning::positionField("NS", i), i < 5), row, col + 1);
        if (i == 1)
            g->addWidget(fieldEdit(*this, DataSource1, QStringLiteral("ND1"), true), row, col + 2);
        g->addWidget(fieldEdit(*this, DataSource1, planning::positionField("SUMZ", i), false, kMoney), row,
                     col + 3);
    }
    (void)parent;
}

QWidget* Tw_mz::buildRight()
{
    auto* right = new QWidget;
    auto* box = new QVBoxLayout(right);
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(DataSource1);
    DBNavigator1->setVisibleButtons(
        {ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next, ui::Navigator::Last, ui::Navigator::Refresh});
    box->addWidget(DBNavigator1);

    Panel10 = panel(*this, "Panel10");
    auto* s = new QGridLayout(Panel10);
    LabelState = make<QLabel>(QStringLiteral("LabelState"));
    LabelState->setAlignment(Qt::AlignCenter);
    s->addWidget(new QLabel(QStringLiteral("СТАТУС"), right), 0, 0);
    s->addWidget(LabelState, 0, 1, 1, 3);
    const std::pair<const char*, const char*> fields[] = {{"Казначейство", "DP"}, {"Отправлена на согл.", "DO"},
                                                          {"№ п.п.", "NUMPP"},    {"Дата ", "DPP"},
                                                          {"Оплата", "DFIN"},     {"Пр.расч.док.", "SPRPP"}};
    int row = 1;
    for (const auto& [caption, field] : fields) {
        s->addWidget(new QLabel(QString::fromUtf8(caption), right), row, 0);
        QLineEdit* e = fieldEdit(*this, DataSource1, QString::fromLatin1(field), true);
        // Disabled by itself, so it stays so when Panel10 is opened for reception; SSOGL below is
        // then the field that can be typed in.
        e->setEnabled(false);
        s->addWidget(e, row++, 1, 1, 3);
    }
    s->addWidget(new QLabel(QStringLiteral("Комментарий"), right), row, 0);
    s->addWidget(fieldEdit(*this, DataSource1, QStringLiteral("SSOGL"), false), row++, 1, 1, 3);
    DBEdit2 = fieldEdit(*this, DataSource1, QStringLiteral("ORG"), true);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    // Hidden from the start, and again by FormShow each time the window is shown.
    DBEdit2->hide();
    s->addWidget(DBEdit2, row, 1, 1, 3);
    box->addWidget(Panel10);

    cbp = make<QComboBox>(QStringLiteral("cbp"));
    cbp->addItems({"Номер заявки", "Сумма заявки", "Номер п.п.", "Сумма п.п.", "Дата п.п.", "ИНН получ."});
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    Edit1->setPlaceholderText(QStringLiteral("Значение"));
    LabelField = make<QLabel>(QStringLiteral("LabelField"));
    Button23 = make<QPushButton>(QStringLiteral("Button23"), QStringLiteral("Поиск"));
    Button36 = make<QPushButton>(QStringLiteral("Button36"), QStringLiteral("Фильтр"));
    auto* search = new QHBoxLayout;
    search->addWidget(cbp);
    search->addWidget(Edit1, 1);
    search->addWidget(LabelField);
    search->addWidget(Button23);
    search->addWidget(Button36);
    box->addLayout(search);

    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    QList<ui::Column> columns;
    static const std::pair<const char*, const char*> captions[] = {
        {"P", "P"},          {"NUM", "№"},          {"DZ", "Заявка"},      {"DS", "Срок"},
        {"DO", "Согл"},      {"DP", "Казна"},       {"DPP", "Дата п.п."},  {"DFIN", "Оплата"},
        {"SUMZ", "Сумма з."}, {"VALZ", "Вал"},       {"NUMPP", "№ п.п."},   {"NSO", "Из"},
        {"NDO", "В"},        {"FIOZ", "Департамент"}, {"SDOL", "Должность"}, {"FBOS", "Рук."},
        {"FISP", "Исп."},    {"INN", "Инн"},        {"NMPOL", "Получатель"}, {"OSN", "Основание"},
        {"SDOG", "Договор"}, {"SAKT", "Акт"},       {"SSHET", "Счет"},     {"SSOGL", "Комментарий"},
        {"SUMO", "Сумма опл."}};
    // One column per field of the table's layout, in the layout's order, so a field added there
    // turns up in the grid without a change here. Captions are looked up by name, and a field
    // missing from the list keeps the column's default caption.
    for (const tables::Field& f : tables::departmentRequests.fields) {
        ui::Column c;
        c.field = QString::fromLatin1(f.name.data(), qsizetype(f.name.size()));
        for (const auto& [field, caption] : captions)
            if (c.field == QLatin1String(field))
                c.caption = QString::fromUtf8(caption);
        c.visible = !QStringList{"STAT", "ORG", "TIPD", "TIPP"}.contains(c.field);
        // Float columns get the money format, except the rate KURSZ with its four decimals, the
        // same as in its editor.
        if (f.kind == tables::Kind::Float)
            c.format = c.field == u"KURSZ" ? QStringLiteral("#.0000") : kMoney;
        columns.append(c);
    }
    DBGrid1->setColumns(columns);
    DBGrid1->setDataSource(DataSource1);
    box->addWidget(DBGrid1, 1);

    Button34 = make<QPushButton>(QStringLiteral("Button34"), QStringLiteral("Отложить"));
    Button21 = make<QPushButton>(QStringLiteral("Button21"), QStringLiteral("Вкл/Искл"));
    Button35 = make<QPushButton>(QStringLiteral("Button35"), QStringLiteral("В новые"));
    Button22 = make<QPushButton>(QStringLiteral("Button22"), QStringLiteral("Реестр"));
    Button19 = make<QPushButton>(QStringLiteral("Button19"), QStringLiteral("Бюджет"));
    Button11 = make<QPushButton>(QStringLiteral("Button11"), QStringLiteral("Акт"));
    Button12 = make<QPushButton>(QStringLiteral("Button12"), QStringLiteral("Сч,сч-ф"));
    auto* bottom = new QHBoxLayout;
    for (QPushButton* b : {Button34, Button21, Button35, Button22, Button19, Button11, Button12})
        bottom->addWidget(b);
    bottom->addStretch();
    box->addLayout(bottom);
    return right;
}

void Tw_mz::connectHandlers()
{
    setCloseOnEscape(true);
    on(Button1, &QPushButton::clicked, &Tw_mz::Button1Click);
    on(Button15, &QPushButton::clicked, &Tw_mz::Button15Click);
    on(Button16, &QPushButton::clicked, &Tw_mz::Button16Click);
    on(Button17, &QPushButton::clicked, &Tw_mz::Button17Click);
    on(Button18, &QPushButton::clicked, &Tw_mz::Button18Click);
    on(Button20, &QPushButton::clicked, &Tw_mz::Button20Click);
    on(Button34, &QPushButton::clicked, &Tw_mz::Button34Click);
    on(Button35, &QPushButton::clicked, &Tw_mz::Button35Click);
    on(Button2, &QPushButton::clicked, &Tw_mz::Button2Click);
    on(Button3, &QPushButton::clicked, &Tw_mz::Button3Click);
    on(Button24, &QPushButton::clicked, &Tw_mz::Button24Click);
    on(Button25, &QPushButton::clicked, &Tw_mz::Button25Click);
    on(Button26, &QPushButton::clicked, &Tw_mz::Button26Click);
    on(Button23, &QPushButton::clicked, &Tw_mz::Button23Click);
    on(Button36, &QPushButton::clicked, &Tw_mz::Button36Click);
    on(Button4, &QPushButton::clicked, &Tw_mz::Button4Click);
    on(Button11, &QPushButton::clicked, &Tw_mz::Button11Click);
    on(Button12, &QPushButton::clicked, &Tw_mz::Button12Click);
    on(Button13, &QPushButton::clicked, &Tw_mz::Button13Click);
    on(Button14, &QPushButton::clicked, &Tw_mz::Button14Click);
    on(Button27, &QPushButton::clicked, &Tw_mz::Button27Click);
    on(Button19, &QPushButton::clicked, &Tw_mz::Button19Click);
    on(Button6, &QPushButton::clicked, &Tw_mz::Button6Click);
    on(Button5, &QPushButton::clicked, &Tw_mz::Button5Click);
    on(Button21, &QPushButton::clicked, &Tw_mz::Button21Click);
    on(Button22, &QPushButton::clicked, &Tw_mz::Button22Click);
    onEvent(*this, ln, QEvent::MouseButtonDblClick, [this] { lnDblClick(); });
    onEvent(*this, DBEdit2, QEvent::MouseButtonDblClick, [this] { DBEdit2DblClick(); });
    for (int i = 1; i <= planning::kPositions; ++i)
        on(positionButton[i - 1], &QPushButton::clicked, [this, i] { positionClick(i); });
    on(cbp, &QComboBox::currentIndexChanged, &Tw_mz::cbpChange);
    // Runs on a choice by the user; showAll blocks this signal and calls rgzClick itself.
    on(rgz, &ui::RadioGroup::changed, [this] {
        ui::settleForChoice(*DataSource1, *rgz);
        rgzClick();
    });
    on(dtp1, &QDateEdit::dateChanged, &Tw_mz::dtp1Change);
    // activated fires on a choice by the user alone, so dbc1Change does not run when moving to
    // another record sets the currency through the binding.
    on(dbc1, &QComboBox::activated, &Tw_mz::dbc1Change);
    // Entering the amount starts an edit at once. Without a row there is nothing to edit, so an
    // empty or closed source is passed over.
    onEvent(*this, DBEdit9, QEvent::FocusIn, [this] {
        if (DataSource1->active() && !DataSource1->isEmpty())
            DataSource1->edit();
    });
    onEvent(*this, DBEdit9, QEvent::FocusOut, [this] { DBEdit9Exit(); });
    onEvent(*this, DBEdit9, QEvent::MouseButtonDblClick, [this] { DBEdit9DblClick(); });
    onEvent(*this, DBEdit4, QEvent::MouseButtonDblClick, [this] { clearOnDoubleClick(QStringLiteral("DS")); });
    // Editors that react to a double-click by clearing, found by their "edit" names; the loop adds
    // NS2 onwards. A name without an editor is passed over silently. DS is handled above because
    // its editor is now called DBEdit4.
    QStringList cleared = {"SDOL", "FISP", "FBOS", "NS1", "SUMZ1", "SUMZ2", "SUMZ3", "SUMZ4"};
    for (int i = 2; i <= planning::kPositions; ++i)
        cleared << planning::positionField("NS", i);
    for (const QString& field : cleared)
        if (auto* e = findChild<QLineEdit*>(QStringLiteral("edit") + field))
            onEvent(*this, e, QEvent::MouseButtonDblClick, [this, field] { clearOnDoubleClick(field); });
    // A column picked in the grid is the one search and "Фильтр" work on.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentColumnChanged, this, [this] {
        // While openList swaps the cursor, the grid's current column may move by itself. opening_
        // keeps such a move out of searchField_, so the user's column survives and openList can
        // set it again.
        const QString field = DBGrid1->currentField();
        if (!opening_ && !field.isEmpty())
            searchField_ = field;
        LabelField->setText(searchField_);
    });
    connect(DataSource1, &ui::DataSource::dataChanged, this, [this] { dispatch([this] { DataSource1DataChange(); }); });
    ui::DataEvents events;
    events.beforeEdit = [this] { TzdBeforeEdit(); };
    DataSource1->setEvents(events);
}

// Gives the table behind the grid. A closed source without a cursor and a cursor of another kind
// both fail the cast and throw, so callers need no check of their own.
dbf::Table& Tw_mz::table() const
{
    auto* cursor = dynamic_cast<ui::TableCursor*>(DataSource1->cursor());
    if (!cursor)
        throw std::logic_error("Таблица заявок департамента не открыта");
    return cursor->table();
}

QString Tw_mz::tableName() const
{
    return tables::departmentRequestName(mz_cur_dep_text);
}

void Tw_mz::FormShow()
{
    auto& st = ws.state;
    const QString depNo = st.mz_dep_no.trimmed();
    bool numeric = false;
    // Empty text or text such as "12a" leaves numeric false and is refused below, before any state
    // of the window has changed.
    const int dep = depNo.toInt(&numeric);
    const QString name = tables::departmentRequestName(depNo);
    if (!numeric || name.isEmpty())
        throw platform::MessageError(QStringLiteral("Номер департамента \"%1\" не число").arg(st.mz_dep_no));
    // Either table is enough: an existing one is used, and a missing one can still be made from
    // the template. Testing here gives the user a message that names the template and the folder.
    if (!dbf::Table::exists(st.inplan_dir, name) &&
        !dbf::Table::exists(st.inplan_dir, tables::departmentRequestTemplate))
        throw platform::MessageError(QStringLiteral("Нет шаблона заявок департаментов %1 в папке %2")
                                         .arg(tables::departmentRequestTemplate, st.inplan_dir));
    if (Tw_io* io = w_io()) {
        io->cb1->clear();
        io->cb1->addItems(planning::approvingDepartments(st.db_path));
        io->cb1->setCurrentIndex(-1);
    }
    tables::ensureArchiveTable(st.inplan_dir, tables::departmentRequestTemplate, name);
    // Set before the list is opened, since tableName() builds the name of the table from it.
    mz_cur_dep_text = depNo;
    mz_cur_dep = dep;
    mz_cur_dep_name = st.mz_dep_name;
    editUnlocked = false;
    DBEdit2->hide();
    {
        // The signal is blocked and cbpChange called by hand, so it runs exactly once, even when
        // item 0 was current already and no signal would have come.
        const QSignalBlocker quiet(cbp);
        cbp->setCurrentIndex(0);
    }
    cbpChange();
    {
        // The date the picker starts at writes nothing.
        const QSignalBlocker quiet(dtp1);
        // A work_date that is not in this format gives an invalid date, which QDateEdit ignores,
        // so the picker keeps its previous one.
        dtp1->setDate(QDate::fromString(st.work_date, QStringLiteral("dd.MM.yyyy")));
    }
    prefixFilters_.clear();
    Button36->setEnabled(true);
    if (st.mz_reception) {
        rgz->hide();
        // Reception sees requests at the treasury and, of the new ones, those whose SR2 fits '!*'.
        // The state choice is hidden, so it cannot replace this filter.
        stateFilter_ = QStringLiteral("(stat=3)or ((stat=1)and(sr2 = '!*'))");
        openList();
    } else {
        rgz->show();
        showAll();
    }
    addsog();
}

void Tw_mz::FormHide()
{
    DataSource1->close();
}

void Tw_mz::Button1Click()
{
    setModalResult(ui::ModalResult::Ok);
    hide();
}

void Tw_mz::showAll()
{
    // rgz stays silent to the end of the method, so the list is opened once, by the direct call,
    // and not again by the handler in connectHandlers.
    const QSignalBlocker quiet(rgz);
    rgz->setItemIndex(-1);
    rgz->setItemIndex(0);
    rgzClick();
}

void Tw_mz::rgzClick()
{
    // A new state choice drops the prefix filters added on top of the old one and makes Button36
    // available again.
    Button36->setEnabled(true);
    prefixFilters_.clear();
    const int item = rgz->itemIndex();
    // No choice (-1), "все" (0) and an index past the list all give an empty filter, which means
    // every state; 4 gives "stat=4".
    stateFilter_ = item > 0 && item < kStateFilters.size() ? kStateFilters[item] : QString();
    openList();
}

void Tw_mz::openList()
{
    // Order matters: settle() deals with the source while it is still open, so it has to run
    // before close().
    DataSource1->settle();
    DataSource1->close();
    // A fresh table is opened each time, and the filter is set on it before it is moved into the
    // cursor below; t must not be used after that move.
    dbf::Table t = dbf::Table::open(ws.state.inplan_dir, tableName());
    dbf::Predicate state = sql::compileFilter(t.layout(), stateFilter_);
    QList<std::pair<int, QString>> prefixes;
    for (const auto& [field, prefix] : prefixFilters_) {
        const int i = t.fieldIndex(field);
        prefixes.append({i, prefix});
    }
    // The conditions are captured by value because the filter lives on in the cursor after this
    // method returns. Without a state filter or prefixes no filter is set at all.
    if (state || !prefixes.isEmpty())
        t.setFilter([state, prefixes](const dbf::RecordView& r) {
            if (state && !state(r))
                return false;
            for (const auto& [i, prefix] : prefixes) {
                // A date compares as its text "dd.mm.yyyy".
                const std::optional<QDate> d = r.layout().field(i).type == 'D' ? r.date(i) : std::nullopt;
                // A prefix is compared with the start of the text: 5 March 2024 becomes
                // "05.03.2024" and fits "05.03" but not "2024". A blank date gives an empty text
                // and fails any prefix that has characters in it. Other fields lose their outer
                // blanks first.
                const QString value = r.layout().field(i).type == 'D'
                                          ? (d ? d->toString(QStringLiteral("dd.MM.yyyy")) : QString())
                                          : r.string(i).trimmed();
                if (!value.startsWith(prefix))
                    return false;
            }
            return true;
        });
    opening_ = true;
    // The flag stays set until the method ends, and the guard resets it even when open() throws.
    const auto opened = qScopeGuard([this] { opening_ = false; });
    DataSource1->open(std::make_unique<ui::TableCursor>(std::move(t)));
    ln->setText(QString::number(DataSource1->rowCount()));
    DataSource1->last();
    DBGrid1->setCurrentField(searchField_);
    // Called directly so that an empty list gets its look too.
    DataSource1DataChange();
}

// Warns when the row has no state. It neither throws nor returns anything, so it does not stop the
// edit itself.
void Tw_mz::TzdBeforeEdit()
{
    if (DataSource1->value(QStringLiteral("STAT")).isNull())
        dialogs().message(QStringLiteral("Для добавления заявки выполните операцию НОВАЯ. Эту заявку Вы сделали "
                                         "неверно и ее необходимо удалить"),
                          ui::MessageKind::Warning);
}

void Tw_mz::DataSource1DataChange()
{
    // Disabling a panel can move the focus, and leaving an editor can change data, which would
    // lead back here. inLayout_ turns such a nested call away, and the guard clears it on each way
    // out.
    if (inLayout_)
        return;
    inLayout_ = true;
    const auto done = qScopeGuard([this] { inLayout_ = false; });
    LabelField->setText(searchField_);
    planning::LookInput in;
    in.reception = ws.state.mz_reception;
    // Without a row the input keeps its defaults apart from reception, so windowLook sees no state
    // and takes its default case.
    const bool any = DataSource1->active() && !DataSource1->isEmpty();
    if (any) {
        const QVariant stat = DataSource1->value(QStringLiteral("STAT"));
        if (stat.isValid())
            in.stat = stat.toInt();
        const auto set = [this](const char* f) {
            return !DataSource1->value(QString::fromLatin1(f)).toString().trimmed().isEmpty();
        };
        in.sentForApproval = set("DO");
        in.comment = set("SSOGL");
        in.paymentOrder = set("NUMPP");
        // The whole comment must be this text, capitals included; a longer comment that contains
        // it does not count.
        in.paidWithoutRequest =
            DataSource1->value(QStringLiteral("SSOGL")).toString().trimmed() == u"ОПЛАЧЕНО БЕЗ ЭЛ.ЗАЯВКИ";
    }
    const planning::Look look = planning::windowLook(in);
    LabelState->setText(look.label);
    colour(LabelState, look.colour);
    colour(Panel10, look.statePanelOlive ? QStringLiteral("olive") : QString());
    for (QGroupBox* p : {Panel1, Panel2, Panel3})
        p->setEnabled(look.editPanels);
    Panel10->setEnabled(look.statePanel);
    // Each entry ties a widget to the action that shows it; TotalPaid has two, the label and the
    // sum. Buttons that are not in this table, such as Button1 or Button36, are not hidden by the
    // state.
    const std::pair<QWidget*, Action> buttons[] = {
        {Button15, Action::New},     {Button16, Action::Delete},   {Button18, Action::Send},
        {Button20, Action::Cancel},  {Button17, Action::Copy},     {Button4, Action::Print},
        {Button34, Action::Defer},   {Button35, Action::Renew},    {LabelPaid, Action::TotalPaid},
        {EditPaid, Action::TotalPaid}, {Button5, Action::Return},  {Button6, Action::Accept},
        {Button21, Action::Include}, {Button22, Action::Register}, {Button27, Action::Approval}};
    for (const auto& [w, action] : buttons)
        w->setVisible(look.offers(action));
}
