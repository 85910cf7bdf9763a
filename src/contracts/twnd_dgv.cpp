// The contracts window: its layout, showing and hiding, opening a register's
// table, the stages of the current head, the sort and the partial-key locate.
#include "contracts/twnd_dgv.h"

#include "contracts/contract_registers.h"
#include "contracts/grid_column.h"
#include "contracts/shell_link.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/text/case.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "ui/choice_list.h"
#include "ui/data_source.h"
#include "ui/display_format.h"
#include "ui/field_link.h"
#include "ui/flow_layout.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/pick_targets.h"
#include "ui/radio_group.h"
#include "ui/sizing.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using contracts::column;
using contracts::hidden;

// Shared by the grid columns and the card's bound edits, so a sum looks the same in both places.
const QString kDgvMoney = QStringLiteral("#,#.00");
// Shown for a stage whose VAL is "9", both in the stage grid's last column and on the stage card's
// mark, so the two can't drift apart.
const QString kStartStage = QStringLiteral("Стартовый этап (док.в сист.отсутствуют)");

// Sets up a picker that can look empty. QDateEdit has no null date, so the minimum date plays that
// part: the dataChanged handlers in connectHandlers set minimumDate() whenever the field holds no
// valid date, and Qt then draws the special text instead of a date.
QDateEdit* dgvDatePicker(QDateEdit* d)
{
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // The text has to be a space: Qt treats an empty special value text as none and would draw the
    // minimum date itself.
    d->setSpecialValueText(QStringLiteral(" "));   // the minimum date stands for a blank date
    return d;
}

// Double clicks on a widget run `fn` (the code and stage number edits, the
// start-stage mark).
class DoubleClicks : public QObject {
public:
    // The watched widget becomes the filter's QObject parent and deletes it, so callers create one
    // with new and keep no pointer.
    DoubleClicks(QWidget* watched, std::function<void()> fn) : QObject(watched), fn_(std::move(fn))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            fn_();
            // True swallows the double click, so the widget's own reaction, such as a line edit
            // selecting a word, doesn't follow. Other events go through untouched.
            return true;
        }
        return false;
    }

private:
    std::function<void()> fn_;
};

// The columns of the contract grid. The regime column has no field of its own; it is worked out
// from OZ in the row being drawn.
QList<ui::Column> headColumns()
{
    return {column("RNUM", "Рег.№"),
            column("COD", "Код"),
            column("ET", "№"),
            ui::Column::calculated(QStringLiteral("Режим"),
                                   [](const ui::RowValues& r) {
                                       // The same reading of OZ as in fullContract: true is the
                                       // simplified regime, false the full one with stages. Change
                                       // both together.
                                       return r[QStringLiteral("OZ")].toBool() ? QStringLiteral("Упрощенный")
                                                                               : QStringLiteral("Полный");
                                   }),
            column("NDOG", "№ договора"),
            column("NMPOL", "Контрагент"),
            column("TIPD", "Вид работ"),
            column("DST", "Нач.периода"),
            column("DED", "Дата Дог"),
            column("SPLAN", "План.сумма", kDgvMoney),
            column("SPOD", "Подготовлено", kDgvMoney),
            column("SOPL", "Оплачено", kDgvMoney),
            column("FIOZ", "Куратор"),
            hidden("VD"),
            column("VAL", "Вал"),
            column("R1", "Инн"),
            column("R2", "Окончание"),
            column("R3", "Примечание"),
            column("PELS", "код PELS"),
            column("KLT", "Создатель"),
            column("R4", "Причина закрытия"),
            column("DOP1", "Доп.1"),
            column("DOP2", "Доп.2"),
            hidden("DK"),
            column("SRUR", "Огр.руб.", kDgvMoney),
            hidden("RS1"),
            hidden("RS2"),
            hidden("SR1"),
            hidden("OZ")};
}

// The stage table uses the head's field names with other meanings: here NDOG is captioned as the
// stage, TIPD as the stage's name, and VAL carries the start mark "9" instead of a currency
// position.
QList<ui::Column> stageColumns()
{
    return {ui::Column::calculated(QStringLiteral("-"),
                                   [](const ui::RowValues& r) {
                                       return r[QStringLiteral("OZ")].toBool() ? QStringLiteral("V") : QString();
                                   }),
            column("ET", "№"),
            column("NDOG", "Этап"),
            column("TIPD", "Наим.этапа"),
            column("DST", "Начало"),
            column("R2", "Окончание"),
            column("SPLAN", "План", kDgvMoney),
            column("SPOD", "Подг.", kDgvMoney),
            column("SOPL", "Опл.", kDgvMoney),
            column("NMPOL", "Контрагент"),
            column("R1", "Инн"),
            column("R3", "Примечание"),
            column("KLT", "Создатель"),
            column("SRUR", "Огр.руб.", kDgvMoney),
            hidden("RNUM"),
            hidden("COD"),
            hidden("OZ"),
            hidden("DED"),
            hidden("FIOZ"),
            hidden("VD"),
            hidden("VAL"),
            hidden("PELS"),
            hidden("R4"),
            hidden("DOP1"),
            hidden("DOP2"),
            hidden("DK"),
            hidden("RS1"),
            hidden("RS2"),
            hidden("SR1"),
            ui::Column::calculated(QStringLiteral("Старт"), [](const ui::RowValues& r) {
                // Trimmed because a character field may come padded with blanks; connectHandlers
                // and toggleStartStage test the mark the same way.
                return r[QStringLiteral("VAL")].toString().trimmed() == u"9" ? kStartStage : QString();
            })};
}

} // namespace

// The order matters: the sources must exist before buildLayout binds edits and grids to them, and
// connectHandlers takes the widgets that buildLayout has created.
Twnd_dgv::Twnd_dgv(ui::Workstation& ws) : Window(ws, QStringLiteral("wnd_dgv"), QStringLiteral("Договора"))
{
    Tdg = new ui::DataSource(this);
    Tdg->setObjectName(QStringLiteral("Tdg"));
    qet = new ui::DataSource(this);
    qet->setObjectName(QStringLiteral("qet"));
    Tl = new ui::DataSource(this);
    Tl->setObjectName(QStringLiteral("Tl"));
    storeEditsOnLeaving(*Tdg);
    storeEditsOnLeaving(*qet);
    // The contract code and the stage number as the grids and the cards show them.
    for (ui::DataSource* contracts : {Tdg, qet}) {
        ui::setFieldFormat(*contracts, QStringLiteral("COD"), {QStringLiteral("00000"), {}, {}});
        ui::setFieldFormat(*contracts, QStringLiteral("ET"), {QStringLiteral("00"), {}, {}});
    }
    buildLayout();
    connectHandlers();
    setCloseOnEscape(true);
}

// The body runs before the members are destroyed, so the sources are closed while the tables their
// cursors were opened on still exist.
Twnd_dgv::~Twnd_dgv()
{
    Tdg->close();
    qet->close();
    Tl->close();
}

// Null is accepted and disables the three buttons that depend on the collection; a later call with
// a link enables them again.
void Twnd_dgv::setPeriodCollection(contracts::PeriodCollection* link)
{
    collection_ = link;
    for (QPushButton* b : {Button25, Button26, Button24})
        b->setEnabled(link != nullptr);
}

// May be null: FormShow and FormHide test the link before they use it.
void Twnd_dgv::setShellLink(contracts::ShellLink* link)
{
    shell_ = link;
}

// Builds the window from top to bottom: tools, cards, grids, limit line. Both cards must be built
// first, because the list of ceiling controls copies pointers that buildHeadCard and
// buildStageCard fill in.
void Twnd_dgv::buildLayout()
{
    // The contract's card and the stage's card each take the whole width, one page each: side by side they
    // need more than a 1366-pixel screen.
    cardTabs = make<QTabWidget>(QStringLiteral("cardTabs"));
    cardTabs->addTab(buildHeadCard(), QStringLiteral("Договор"));
    stagePanel = buildStageCard();
    cardTabs->addTab(stagePanel, QStringLiteral("Этап"));
    // These widgets are shown or hidden together by headChanged, depending on the currency of the
    // current head.
    ceilingControls_ = {DBEdit17, Button29, cb3, DBEdit29, Button30, cb4};
    // The captions of the two ceiling sums have no members of their own, so they are found by
    // their buddies. This needs both cards already inside cardTabs and both captions created with
    // DBEdit17 and DBEdit29 as buddies; otherwise a caption would stay visible beside a hidden
    // field.
    for (QLabel* label : cardTabs->findChildren<QLabel*>())
        if (label->buddy() == DBEdit17 || label->buddy() == DBEdit29)
            ceilingControls_.push_back(label);

    DBGrid1 = new ui::Grid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Both grids are read-only. Editing goes through the cards, which are bound to the same
    // sources and so follow the grid's current row.
    DBGrid1->setReadOnly(true);
    DBGrid1->setColumns(headColumns());
    DBGrid1->setDataSource(Tdg);
    DBGrid2 = new ui::Grid;
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setReadOnly(true);
    DBGrid2->setColumns(stageColumns());
    DBGrid2->setDataSource(qet);
    auto* grids = new QSplitter(Qt::Vertical, this);
    grids->addWidget(DBGrid1);
    grids->addWidget(DBGrid2);
    // Spare height is shared 3 to 2 between contracts and stages.
    grids->setStretchFactor(0, 3);
    grids->setStretchFactor(1, 2);

    limitPanel = new QWidget(this);
    Button27 = make<QPushButton>(QStringLiteral("Button27"), QStringLiteral("ЛИМИТ"));
    DBEdit30 = make<QLineEdit>(QStringLiteral("DBEdit30"));
    ui::bind(DBEdit30, *Tl, QStringLiteral("STEK"), kDgvMoney);
    // The remaining limit is displayed here, not edited.
    Tl->setReadOnly(true);
    Button28 = make<QPushButton>(QStringLiteral("Button28"), QStringLiteral("?"));
    auto* limit = new QHBoxLayout(limitPanel);
    limit->setContentsMargins(0, 0, 0, 0);
    limit->addWidget(Button27);
    limit->addWidget(new QLabel(QStringLiteral("Остаток лимита"), limitPanel));
    limit->addWidget(DBEdit30);
    limit->addWidget(Button28);
    limit->addStretch();

    // The tools wrap onto more lines on a narrow screen; the two cards scroll sideways when they need more than
    // the width; the grids take the rest.
    auto* upper = new QWidget(this);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->addWidget(cardTabs);
    QScrollArea* cards = ui::scrollingPanel(upper, this);
    cards->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With vertical scrolling off, the area must have room for the full card and for the
    // horizontal bar as well; otherwise the bar would cover the card's last row as soon as the
    // window became too narrow.
    cards->setMinimumHeight(upper->sizeHint().height() + cards->horizontalScrollBar()->sizeHint().height());

    auto* main = new QVBoxLayout(this);
    main->addWidget(buildTools());
    main->addWidget(cards);
    main->addWidget(grids, 1);
    main->addWidget(limitPanel);
    setWindowState(Qt::WindowMaximized);
}

// Builds the contract's card on Tdg. Most rows go through the local helper `line`; wide fields are
// placed by it first and then widened by a second addWidget.
QWidget* Twnd_dgv::buildHeadCard()
{
    auto* card = new QWidget(this);
    // Creates a named edit and ties it to a field of Tdg. buildStageCard has a twin of this helper
    // that binds to qet, so an edit moved between the cards must change helper too.
    const auto edit = [this](const char* name, const char* field, const QString& format = {}) {
        QLineEdit* e = make<QLineEdit>(QString::fromLatin1(name));
        ui::bind(e, *Tdg, QString::fromLatin1(field), format);
        return e;
    };
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Нов."));
    Button31 = make<QPushButton>(QStringLiteral("Button31"), QStringLiteral("Копия"));
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(Tdg);
    DBNavigator1->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next,
                                     ui::Navigator::Last, ui::Navigator::Delete, ui::Navigator::Cancel,
                                     ui::Navigator::Refresh});
    DBEdit1 = edit("DBEdit1", "COD");
    // Locked at first; a double click on the edit unlocks it through toggleEditable.
    DBEdit1->setReadOnly(true);
    DBEdit2 = edit("DBEdit2", "KLT");
    DBEdit2->setReadOnly(true);
    DBEdit3 = edit("DBEdit3", "RNUM");
    DBEdit4 = edit("DBEdit4", "NDOG");
    dtp1 = dgvDatePicker(make<QDateEdit>(QStringLiteral("dtp1")));
    cb1 = make<QComboBox>(QStringLiteral("cb1"));
    DBEdit5 = edit("DBEdit5", "SPLAN", kDgvMoney);
    DBEdit6 = edit("DBEdit6", "SPOD", kDgvMoney);
    Button25 = make<QPushButton>(QStringLiteral("Button25"), QStringLiteral("?"));
    DBEdit7 = edit("DBEdit7", "SOPL", kDgvMoney);
    Button5 = make<QPushButton>(QStringLiteral("Button5"), QStringLiteral("Полный"));
    DBEdit8 = edit("DBEdit8", "DOP1");
    DBEdit8->setMaxLength(60);
    DBEdit9 = edit("DBEdit9", "DOP2");
    dtp2 = dgvDatePicker(make<QDateEdit>(QStringLiteral("dtp2")));
    Button6 = make<QPushButton>(QStringLiteral("Button6"), QStringLiteral("По"));
    DBEdit10 = edit("DBEdit10", "R2");
    // Writes the same field R2 as the edit DBEdit10 next to it. The field is read as text, so the
    // Tdg dataChanged handler parses it to set this picker.
    dtp3 = dgvDatePicker(make<QDateEdit>(QStringLiteral("dtp3")));
    Button7 = make<QPushButton>(QStringLiteral("Button7"), QStringLiteral("Контрагент"));
    DBEdit11 = edit("DBEdit11", "R1");
    DBEdit12 = edit("DBEdit12", "NMPOL");
    Button12 = make<QPushButton>(QStringLiteral("Button12"), QStringLiteral("Вид работ"));
    DBEdit13 = edit("DBEdit13", "TIPD");
    DBEdit13->setMaxLength(100);
    Button13 = make<QPushButton>(QStringLiteral("Button13"), QStringLiteral("Куратор"));
    DBEdit14 = edit("DBEdit14", "FIOZ");
    DBEdit15 = edit("DBEdit15", "R3");
    DBEdit15->setMaxLength(80);
    DBEdit16 = edit("DBEdit16", "R4");
    DBEdit16->setMaxLength(40);
    DBEdit17 = edit("DBEdit17", "SRUR", kDgvMoney);
    Button29 = make<QPushButton>(QStringLiteral("Button29"), QStringLiteral("Огр.руб.сум."));
    cb3 = make<QCheckBox>(QStringLiteral("cb3"), QStringLiteral("Рассчитать сумму руб.покр.дог."));

    auto* g = new QGridLayout(card);
    int row = 0;
    // Lays one row from left to right. A captioned cell takes two columns, one with a null caption
    // takes one: three captioned fields fill columns 0 to 5, while Button7, DBEdit11 and DBEdit12
    // land in 0, 1 and 2. It ends by advancing `row`, so code that adjusts the row just laid must
    // use row - 1.
    const auto line = [&](std::initializer_list<std::pair<const char*, QWidget*>> cells) {
        int col = 0;
        for (const auto& [caption, w] : cells) {
            if (caption) {
                auto* label = new QLabel(QString::fromUtf8(caption), card);
                label->setBuddy(w);
                g->addWidget(label, row, col++);
            }
            g->addWidget(w, row, col++);
        }
        ++row;
    };
    auto* buttons = new QWidget(card);
    auto* bl = new QHBoxLayout(buttons);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(Button2);
    bl->addWidget(Button31);
    bl->addWidget(DBNavigator1);
    bl->addStretch();
    g->addWidget(buttons, row++, 0, 1, 6);
    // Three fields a line, so the card fits the width of a small screen.
    auto* prepared = new QWidget(card);
    auto* pl = new QHBoxLayout(prepared);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(DBEdit6, 1);
    pl->addWidget(Button25);
    line({{"Код", DBEdit1}, {"Создатель", DBEdit2}, {"Рег №", DBEdit3}});
    line({{"№ договора", DBEdit4}, {"Дата дог", dtp1}, {"Вал", cb1}});
    line({{"План", DBEdit5}, {"Подг.", prepared}, {"Опл.", DBEdit7}});
    // `line` made the container `prepared` the caption's buddy; this points the caption at the
    // edit inside it. Column 2 is where the second caption falls after the first caption and its
    // field, so reordering the cells above would make the cast hit another widget.
    static_cast<QLabel*>(g->itemAtPosition(row - 1, 2)->widget())->setBuddy(DBEdit6);
    line({{"Режим учета", Button5}, {"Доп", DBEdit8}, {"Исп", DBEdit9}});
    line({{"Период с", dtp2}, {nullptr, Button6}, {nullptr, DBEdit10}, {nullptr, dtp3}});
    line({{nullptr, Button7}, {nullptr, DBEdit11}, {nullptr, DBEdit12}});
    // Qt moves a widget that is already in the layout, so this second call replaces the single
    // cell with a span over columns 2 to 5. The similar calls below do the same from column 1.
    g->addWidget(DBEdit12, row - 1, 2, 1, 4);
    line({{nullptr, Button12}, {nullptr, DBEdit13}});
    g->addWidget(DBEdit13, row - 1, 1, 1, 5);
    curatorLabel = new QLabel(card);
    line({{nullptr, Button13}, {nullptr, DBEdit14}});
    g->addWidget(DBEdit14, row - 1, 1, 1, 5);
    line({{"Примечание", DBEdit15}});
    g->addWidget(DBEdit15, row - 1, 1, 1, 5);
    line({{"Причина закрытия", DBEdit16}, {"Огр.руб.", DBEdit17}, {nullptr, Button29}});
    g->addWidget(cb3, row++, 1, 1, 5);
    return card;
}

// Builds the stage's card on qet, with fixed grid positions instead of the row helper of the
// head's card, since several fields here span rows of different shape.
QWidget* Twnd_dgv::buildStageCard()
{
    auto* card = new QWidget(this);
    const auto edit = [this](const char* name, const char* field, const QString& format = {}) {
        QLineEdit* e = make<QLineEdit>(QString::fromLatin1(name));
        ui::bind(e, *qet, QString::fromLatin1(field), format);
        return e;
    };
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Нов.этап"));
    DBNavigator2 = make<ui::Navigator>(QStringLiteral("DBNavigator2"));
    DBNavigator2->setDataSource(qet);
    DBNavigator2->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next,
                                     ui::Navigator::Last, ui::Navigator::Delete, ui::Navigator::Cancel,
                                     ui::Navigator::Refresh});
    DBEdit20 = edit("DBEdit20", "ET");
    // Locked until a double click on it, like the contract code on the head's card.
    DBEdit20->setReadOnly(true);
    Button14 = make<QPushButton>(QStringLiteral("Button14"), QStringLiteral("Этап"));
    DBEdit21 = edit("DBEdit21", "TIPD");
    DBEdit21->setMaxLength(40);
    DBEdit22 = edit("DBEdit22", "NDOG");
    dtp4 = dgvDatePicker(make<QDateEdit>(QStringLiteral("dtp4")));
    dtp5 = dgvDatePicker(make<QDateEdit>(QStringLiteral("dtp5")));
    DBEdit23 = edit("DBEdit23", "R2");
    DBEdit24 = edit("DBEdit24", "SPLAN", kDgvMoney);
    DBEdit25 = edit("DBEdit25", "SPOD", kDgvMoney);
    Button26 = make<QPushButton>(QStringLiteral("Button26"), QStringLiteral("?"));
    DBEdit26 = edit("DBEdit26", "SOPL", kDgvMoney);
    DBEdit27 = edit("DBEdit27", "NMPOL");
    // A plain label without a field binding: the qet dataChanged handler sets its text from VAL,
    // and a double click runs toggleStartStage.
    startMark = make<QLabel>(QStringLiteral("startMark"));
    startMark->setFrameShape(QFrame::Panel);
    startMark->setToolTip(QStringLiteral("Двойной щелчок: стартовый этап"));
    DBEdit28 = edit("DBEdit28", "KLT");
    DBEdit28->setReadOnly(true);
    DBEdit29 = edit("DBEdit29", "SRUR", kDgvMoney);
    Button30 = make<QPushButton>(QStringLiteral("Button30"), QStringLiteral("Огр.руб.сум."));
    cb4 = make<QCheckBox>(QStringLiteral("cb4"), QStringLiteral("Рассчитать сумму руб.покр.эт. "));

    auto* g = new QGridLayout(card);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button3);
    buttons->addWidget(DBNavigator2);
    buttons->addStretch();
    g->addLayout(buttons, 0, 0, 1, 6);
    const auto label = [card](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(text), card);
        l->setBuddy(buddy);
        return l;
    };
    g->addWidget(label("№", DBEdit20), 1, 0);
    g->addWidget(DBEdit20, 1, 1);
    g->addWidget(Button14, 1, 2);
    g->addWidget(DBEdit21, 1, 3, 1, 3);
    g->addWidget(label("№ дог.", DBEdit22), 2, 0);
    g->addWidget(DBEdit22, 2, 1, 1, 2);
    g->addWidget(label("С", dtp4), 2, 3);
    g->addWidget(dtp4, 2, 4);
    g->addWidget(label("По", dtp5), 3, 3);
    g->addWidget(dtp5, 3, 4);
    g->addWidget(DBEdit23, 3, 5);
    g->addWidget(label("План", DBEdit24), 3, 0);
    g->addWidget(DBEdit24, 3, 1, 1, 2);
    g->addWidget(label("Подг.", DBEdit25), 4, 0);
    g->addWidget(DBEdit25, 4, 1, 1, 2);
    g->addWidget(Button26, 4, 3);
    g->addWidget(label("Опл.", DBEdit26), 5, 0);
    g->addWidget(DBEdit26, 5, 1, 1, 2);
    g->addWidget(label("Создатель", DBEdit28), 5, 3);
    g->addWidget(DBEdit28, 5, 4, 1, 2);
    g->addWidget(label("Контрагент", DBEdit27), 6, 0);
    g->addWidget(DBEdit27, 6, 1, 1, 5);
    g->addWidget(startMark, 7, 0, 1, 6);
    // The buddy is what buildLayout uses to find this caption and hide it together with DBEdit29.
    g->addWidget(label("Огр.руб.", DBEdit29), 8, 0);
    g->addWidget(DBEdit29, 8, 1, 1, 2);
    g->addWidget(Button30, 8, 3);
    g->addWidget(cb4, 8, 4, 1, 2);
    // An empty last row takes the spare height, so the fields stay together at the top when the
    // tab is taller than this card needs.
    g->setRowStretch(9, 1);
    return card;
}

QWidget* Twnd_dgv::buildTools()
{
    auto* tools = new QWidget(this);
    cr1 = make<QComboBox>(QStringLiteral("cr1"));
    cr1->setMinimumContentsLength(20);
    Button15 = make<QPushButton>(QStringLiteral("Button15"), QStringLiteral("Список"));
    Button16 = make<QPushButton>(QStringLiteral("Button16"), QStringLiteral("Текущ"));
    Button17 = make<QPushButton>(QStringLiteral("Button17"), QStringLiteral("Местонахождение"));
    // The order of these items is part of the logic: sortKey casts the chosen index straight to
    // contracts::SortKey, so items and enumerators must stay in step.
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QStringLiteral("Сортировка"),
                               QStringList{QStringLiteral("Код"), QStringLiteral("Инн"), QStringLiteral("№ дог"),
                                           QStringLiteral("Рег №"), QStringLiteral("Дт.дог")});
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Поиск"));
    // Has no caption, so the tooltip below is its only explanation on screen.
    cb2 = make<QCheckBox>(QStringLiteral("cb2"));
    cb2->setToolTip(QStringLiteral("Искать во всех регистрах"));
    Button4 = make<QPushButton>(QStringLiteral("Button4"), QStringLiteral("Фильтр"));
    Button10 = make<QPushButton>(QStringLiteral("Button10"), QStringLiteral("В архив"));
    Button9 = make<QPushButton>(QStringLiteral("Button9"), QStringLiteral("Контроль"));
    Button24 = make<QPushButton>(QStringLiteral("Button24"), QStringLiteral("Проверка по архиву"));
    Button8 = make<QPushButton>(QStringLiteral("Button8"), QStringLiteral("Справка"));
    Button18 = make<QPushButton>(QStringLiteral("Button18"), QStringLiteral("Отчет"));
    Button19 = make<QPushButton>(QStringLiteral("Button19"), QStringLiteral("По ИНН"));
    Button20 = make<QPushButton>(QStringLiteral("Button20"), QStringLiteral("Опись"));
    Button32 = make<QPushButton>(QStringLiteral("Button32"), QStringLiteral("В файл"));
    Button22 = make<QPushButton>(QStringLiteral("Button22"), QStringLiteral("Календ.отч."));
    dtp10 = dgvDatePicker(make<QDateEdit>(QStringLiteral("dtp10")));
    dtp11 = dgvDatePicker(make<QDateEdit>(QStringLiteral("dtp11")));
    Button11 = make<QPushButton>(QStringLiteral("Button11"), QStringLiteral("Указать в заявке"));
    Button21 = make<QPushButton>(QStringLiteral("Button21"), QStringLiteral("ВЫХОД"));
    ProgressBar1 = make<QProgressBar>(QStringLiteral("ProgressBar1"));
    ProgressBar1->setMaximumWidth(160);
    Label1 = make<QLabel>(QStringLiteral("Label1"));

    // As many columns as items puts the whole group on one line.
    rg1->setColumns(rg1->items().size());
    auto* firstPanel = new QWidget(tools);
    auto* first = new ui::FlowLayout(firstPanel, 6);
    first->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w :
         std::initializer_list<QWidget*>{new QLabel(QStringLiteral("Регистр"), tools), cr1, Button15, Button16,
                                         Button17, rg1, Edit1, Button1, cb2, Button4, Button10, Button11, Button21})
        first->addWidget(w);
    auto* secondPanel = new QWidget(tools);
    auto* second = new ui::FlowLayout(secondPanel, 6);
    second->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{Button9, Button24, Button8, Button18, Button19, Button20,
                                                      Button32, Button22, new QLabel(QStringLiteral("Период"), tools),
                                                      dtp10, dtp11, ProgressBar1, Label1})
        second->addWidget(w);
    auto* v = new QVBoxLayout(tools);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(firstPanel);
    v->addWidget(secondPanel);
    return tools;
}

// Connects three flows: buttons to their handlers, the sources' signals to the widgets that mirror
// the current records, and the pickers and choices back to the records. The mirroring handlers
// block the pickers' signals so that the last two flows don't feed each other.
void Twnd_dgv::connectHandlers()
{
    on(Button1, &QPushButton::clicked, &Twnd_dgv::Button1Click);
    on(Button2, &QPushButton::clicked, &Twnd_dgv::Button2Click);
    on(Button3, &QPushButton::clicked, &Twnd_dgv::Button3Click);
    on(Button4, &QPushButton::clicked, &Twnd_dgv::Button4Click);
    on(Button5, &QPushButton::clicked, &Twnd_dgv::Button5Click);
    on(Button6, &QPushButton::clicked, &Twnd_dgv::Button6Click);
    on(Button7, &QPushButton::clicked, &Twnd_dgv::Button7Click);
    on(Button9, &QPushButton::clicked, &Twnd_dgv::Button9Click);
    on(Button10, &QPushButton::clicked, &Twnd_dgv::Button10Click);
    on(Button11, &QPushButton::clicked, &Twnd_dgv::Button11Click);
    on(Button12, &QPushButton::clicked, &Twnd_dgv::Button12Click);
    on(Button13, &QPushButton::clicked, &Twnd_dgv::Button13Click);
    on(Button14, &QPushButton::clicked, &Twnd_dgv::Button14Click);
    on(Button15, &QPushButton::clicked, &Twnd_dgv::Button15Click);
    on(Button16, &QPushButton::clicked, &Twnd_dgv::Button16Click);
    on(Button17, &QPushButton::clicked, &Twnd_dgv::Button17Click);
    on(Button24, &QPushButton::clicked, &Twnd_dgv::Button24Click);
    on(Button25, &QPushButton::clicked, &Twnd_dgv::Button25Click);
    on(Button26, &QPushButton::clicked, &Twnd_dgv::Button26Click);
    on(Button27, &QPushButton::clicked, &Twnd_dgv::Button27Click);
    on(Button28, &QPushButton::clicked, &Twnd_dgv::Button28Click);
    on(Button29, &QPushButton::clicked, &Twnd_dgv::Button29Click);
    on(Button30, &QPushButton::clicked, &Twnd_dgv::Button30Click);
    on(Button31, &QPushButton::clicked, &Twnd_dgv::Button31Click);
    on(Button32, &QPushButton::clicked, &Twnd_dgv::Button32Click);
    on(Button8, &QPushButton::clicked, &Twnd_dgv::Button8Click);
    on(Button18, &QPushButton::clicked, &Twnd_dgv::Button18Click);
    on(Button19, &QPushButton::clicked, &Twnd_dgv::Button19Click);
    on(Button20, &QPushButton::clicked, &Twnd_dgv::Button20Click);
    on(Button22, &QPushButton::clicked, &Twnd_dgv::Button22Click);
    // Leaves the window hidden, not destroyed, so its widgets and connections serve the next
    // showing.
    on(Button21, &QPushButton::clicked, [this] { hide(); });
    auto* action1 = new QAction(this);
    action1->setObjectName(QStringLiteral("Action1"));
    action1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    action1->setShortcutContext(Qt::WindowShortcut);
    addAction(action1);
    on(action1, &QAction::triggered, &Twnd_dgv::Action1Execute);

    // While getbd swaps tables the signal is ignored: the sources pass through half-open states,
    // and getbd calls headChanged itself once everything is in place.
    connect(Tdg, &ui::DataSource::currentRowChanged, this, [this] {
        if (!loading_)
            dispatch([this] { headChanged(); });
    });
    // Needed beside currentRowChanged: after the rows are read anew, the same row number may hold
    // a different contract.
    connect(Tdg, &ui::DataSource::rowsReset, this, [this] {
        if (!loading_)
            dispatch([this] { headChanged(); });
    });
    // Mirrors the current stage in the widgets that are not bound to fields: the start mark and
    // the two date pickers. An inactive source clears all three.
    connect(qet, &ui::DataSource::dataChanged, this, [this] {
        startMark->setText(qet->active() && qet->value(QStringLiteral("VAL")).toString().trimmed() == u"9" ? kStartStage
                                                                                                           : QString());
        const QDate from = qet->active() ? qet->value(QStringLiteral("DST")).toDate() : QDate();
        // Without the blockers setDate would emit dateChanged, and writeDate would write to the
        // stage merely by showing it; a blank date would even be stored as the picker's minimum
        // date.
        const QSignalBlocker b4(dtp4), b5(dtp5);
        dtp4->setDate(from.isValid() ? from : dtp4->minimumDate());
        // DST is read as a date but R2 as text, hence the parsing. Blank or unreadable text gives
        // an invalid date, and the picker then shows blank.
        const QDate to = text::parseDate(qet->active() ? qet->value(QStringLiteral("R2")).toString() : QString());
        dtp5->setDate(to.isValid() ? to : dtp5->minimumDate());
    });
    // The same mirroring for the head: DED, DST and R2 go to dtp1, dtp2 and dtp3, with the minimum
    // date for a missing one.
    connect(Tdg, &ui::DataSource::dataChanged, this, [this] {
        const QDate ded = Tdg->active() ? Tdg->value(QStringLiteral("DED")).toDate() : QDate();
        const QDate dst = Tdg->active() ? Tdg->value(QStringLiteral("DST")).toDate() : QDate();
        const QDate end = text::parseDate(Tdg->active() ? Tdg->value(QStringLiteral("R2")).toString() : QString());
        // Keeps moving from contract to contract from writing dates back through writeDate.
        const QSignalBlocker b1(dtp1), b2(dtp2), b3(dtp3);
        dtp1->setDate(ded.isValid() ? ded : dtp1->minimumDate());
        dtp2->setDate(dst.isValid() ? dst : dtp2->minimumDate());
        dtp3->setDate(end.isValid() ? end : dtp3->minimumDate());
    });
    qet->setEvents({.beforeInsert = [this] { refuseStageInsert(); }});
    new DoubleClicks(DBEdit1, [this] { toggleEditable(DBEdit1); });
    new DoubleClicks(DBEdit20, [this] { toggleEditable(DBEdit20); });
    // Guarded, unlike the two above, because this one writes to the table and can fail; they
    // merely flip a widget's flag.
    new DoubleClicks(startMark, [this] { ui::runGuarded(startMark, [this] { toggleStartStage(); }); });

    // Date pickers write "dd.mm.yyyy" (a date into date fields) and post at once.
    on(dtp1, &QDateEdit::dateChanged, [this] { writeDate(Tdg, "DED", dtp1->date()); });
    on(dtp2, &QDateEdit::dateChanged, [this] { writeDate(Tdg, "DST", dtp2->date()); });
    on(dtp3, &QDateEdit::dateChanged, [this] { writeDate(Tdg, "R2", dtp3->date()); });
    on(dtp4, &QDateEdit::dateChanged, [this] { writeDate(qet, "DST", dtp4->date()); });
    // Each picker must write the field its dataChanged handler reads: on both cards DST is the
    // start and R2 the end.
    on(dtp5, &QDateEdit::dateChanged, [this] { writeDate(qet, "R2", dtp5->date()); });
    // The head's currency is its position in the list; a blank one is the first.
    ui::bindChoice(cb1, *Tdg, QStringLiteral("VAL"), {ui::ItemValue::Position, 0});
    // Qt emits activated for a user's choice, not for setCurrentIndex, so FormShow can set the
    // register without loading its table twice.
    on(cr1, &QComboBox::activated, [this] { getbd(); });
    connect(rg1, &ui::RadioGroup::changed, this, [this] { dispatch([this] { applySort(); }); });
    // textChanged also fires when code sets the text. FormShow relies on this: putting the last
    // code into the edit moves the grid to that contract.
    on(Edit1, &QLineEdit::textChanged, [this] { locate(); });
}

// Stores a picker's date in the current record. Nothing is written while getbd is loading or when
// there is no record to take the date.
void Twnd_dgv::writeDate(ui::DataSource* source, const char* field, const QDate& date)
{
    if (loading_ || !source->active() || source->isEmpty())
        return;
    const QString name = QString::fromLatin1(field);
    const int index = source->fieldIndex(name);
    // A date field takes the QDate as it is; a field of another type, or one not found, gets the
    // date as text, in a form meant for text::parseDate to read back when the record is shown.
    const bool isDate = index >= 0 && source->fields()[index].type == 'D';
    ui::writeRecord(*source, {{field, isDate ? QVariant(date) : QVariant(text::formatDate(date))}}, true);
}

// Works as a switch: the first double click opens the locked edit for typing, the next one locks
// it again.
void Twnd_dgv::toggleEditable(QLineEdit* edit)
{
    edit->setReadOnly(!edit->isReadOnly());
}

// Flips the start mark of the current stage: "9" becomes "0", and whatever else VAL holds,
// including blank, becomes "9". The stage's VAL is free for this, as the currency is kept in the
// head's VAL.
void Twnd_dgv::toggleStartStage()
{
    if (!settleOnStage())
        return;
    const bool start = qet->value(QStringLiteral("VAL")).toString().trimmed() == u"9";
    ui::writeRecord(*qet, {{"VAL", start ? QStringLiteral("0") : QStringLiteral("9")}}, true);
}

void Twnd_dgv::refuseStageInsert()
{
    ui::refuse(ws, QStringLiteral("Сначала создайте новый этап договора"));
}

QString Twnd_dgv::dataFolder() const
{
    return ws.state.db_path;
}

// The codes in list order, so an index into the result equals the position that a head keeps in
// VAL: VAL "2" is the third code.
QStringList Twnd_dgv::currencyCodes() const
{
    QStringList codes;
    for (int i = 0; i < cb1->count(); ++i)
        codes << cb1->itemText(i);
    return codes;
}

// Fills the currency list so that an item's position equals the currency's ID, since cb1 is bound
// to VAL by position. The clear comes first, so without the table the list is left empty and not
// stale.
void Twnd_dgv::fillCurrencies()
{
    cb1->clear();
    if (!dbf::Table::exists(dataFolder(), QStringLiteral("VAL")))
        return;
    QList<std::pair<int, QString>> all;
    dbf::Scan scan(dataFolder(), QStringLiteral("VAL"));
    const int val = scan.fieldIndex(u"VAL"), id = scan.fieldIndex(u"ID");
    scan.forEach([&](const dbf::RecordView& r) {
        // A record without a number gets -1, which the loop below can't match, so it stays out of
        // the list.
        all.append({int(r.number(id).value_or(-1)), text::upper(r.string(val).trimmed())});
    });
    // Puts the codes in the order of their IDs, whatever order the table has: IDs 2, 0, 1 are
    // added as 0, 1, 2. Positions match IDs as long as the IDs run from 0 without gaps or repeats.
    for (int k = 0; k < all.size(); ++k)
        for (const auto& [number, code] : all)
            if (number == k)
                cb1->addItem(code);
}

// registers_ and the items of cr1 are filled in the same order and must stay so: currentRegister
// and getbd use the combo's index to look into registers_.
void Twnd_dgv::fillRegisters()
{
    registers_ = contracts::readRegisters(dataFolder());
    cr1->clear();
    for (const contracts::RegisterEntry& e : registers_)
        cr1->addItem(e.name);
}

// The number of the chosen register, which is not its place in the list. With nothing chosen, or
// an index beyond the list, it is 0.
int Twnd_dgv::currentRegister() const
{
    const int i = cr1->currentIndex();
    return i >= 0 && i < registers_.size() ? registers_[i].number : 0;
}

// Prepares the window for a new showing. The steps depend on each other: the registers must be
// listed before one is chosen, the choice must be made before setArchiveShown loads its table, and
// the table must be open before the sort and the search.
void Twnd_dgv::FormShow()
{
    auto& st = ws.state;
    Button32->setVisible(!st.dorn_mode);
    fillCurrencies();
    if (shell_)
        shell_->logsin(5);
    limitPanel->setVisible(st.dorn_mode);
    Button22->setVisible(st.dorn_mode);
    filtered_ = false;
    fillRegisters();
    const std::optional<int> own = contracts::userRegister(registers_, st.user_fio);
    // The user's own register comes first, then the one last shown, then the first. The last index
    // is tested against the list, which may have become shorter: with 3 registers a remembered 5
    // falls back to 0.
    cr1->setCurrentIndex(own.value_or(st.dgv_last_filter < cr1->count() ? st.dgv_last_filter : 0));
    // Starts from the current contracts. It also opens the tables through getbd, using the
    // register just chosen.
    setArchiveShown(false);
    // The period defaults to 1 January of this year up to today.
    dtp10->setDate(QDate(text::today().year(), 1, 1));
    dtp11->setDate(text::today());
    {
        // Resetting the sort would otherwise send `changed` and queue a sort of its own besides
        // the direct call below.
        const QSignalBlocker block(rg1);
        rg1->setItemIndex(0);
    }
    // getbd has just ordered the table by whichever sort was left from last time; this brings it
    // to the order by code.
    applySort();
    // Goes last: the text change runs locate, which needs the open table and the sort by code. An
    // empty text leaves the grid where it is.
    Edit1->setText(st.dgv_last_code > 0 ? QString::number(st.dgv_last_code) : QString());
}

// Remembers the place for the next showing, then closes everything that FormShow opened.
void Twnd_dgv::FormHide()
{
    if (shell_)
        shell_->logsout(5);
    auto& st = ws.state;
    // Must be read before Tdg is closed. Zero stands for no contract, and FormShow then leaves the
    // search edit empty.
    st.dgv_last_code = Tdg->active() && !Tdg->isEmpty() ? Tdg->value(QStringLiteral("COD")).toLongLong() : 0;
    st.dgv_last_filter = cr1->currentIndex();
    // Sources first, tables after: each cursor was opened on one of the tables reset below.
    qet->close();
    Tdg->close();
    Tl->close();
    stages_.reset();
    heads_.reset();
    limit_.reset();
    // The request shows what a pick wrote into it.
    if (ui::Window* requests = ws.window(u"wnd_z"))
        if (auto* source = requests->findChild<ui::DataSource*>(QStringLiteral("DataSource1"));
            source && source->active())
            source->refresh();
}

void Twnd_dgv::settle()
{
    qet->settle();
    Tdg->settle();
}

// Both sources are settled, but the answer is that of the contract, the record the caller is about
// to work on. settleOnStage mirrors this for stages.
bool Twnd_dgv::settleOnContract()
{
    qet->settle();
    return Tdg->settleOnRecord();
}

bool Twnd_dgv::settleOnStage()
{
    Tdg->settle();
    return qet->settleOnRecord();
}

// Switches between current and archived contracts. The flag is stored before getbd is called,
// because getbd picks the table by it and showCounter the wording.
void Twnd_dgv::setArchiveShown(bool archive)
{
    auto& st = ws.state;
    st.dgv_archive = archive;
    getbd();
    // The caption names the set now on screen.
    Button16->setText(archive ? QStringLiteral("Архив") : QStringLiteral("Текущ"));
    for (QPushButton* b : {Button2, Button3, Button10})
        b->setVisible(!archive);
    // Offered when the window serves a request, and then for current contracts only.
    Button11->setVisible(st.dgv_for_request && !archive);
    Button5->setEnabled(!archive);
}

// Reopens everything for the chosen register: heads, its limit and, through headChanged, the
// stages. Pending edits are settled first, while the old tables are still open.
void Twnd_dgv::getbd()
{
    settle();
    // Holds back headChanged and writeDate until the new head table is in place.
    loading_ = true;
    // The sources let go of their cursors before the tables behind them are destroyed.
    qet->close();
    Tdg->close();
    stages_.reset();
    heads_.reset();
    // Kept as a member because openStages derives the stage table's name from it.
    headTable_ = contracts::registerTable(currentRegister(), ws.state.dgv_archive);
    try {
        heads_ = std::make_unique<dbf::Table>(dbf::Table::open(dataFolder(), headTable_));
        filtered_ = false;
        const QString field = contracts::sortField(sortKey());
        // The order is set before the cursor is opened, so the first rows shown are already
        // sorted.
        heads_->setOrder({{field}, false});
        Tdg->open(std::make_unique<ui::TableCursor>(*heads_));
    } catch (...) {
        // On failure the flag must still be dropped, or later row changes and date edits would go
        // on being ignored. The counter then shows 0, since Tdg is closed, and the exception goes
        // on to the caller.
        loading_ = false;
        showCounter();
        throw;
    }
    loading_ = false;
    Tl->close();
    limit_.reset();
    const int i = cr1->currentIndex();
    // A limit is looked up by the register's name, in dorn_mode only. No value means no limit, and
    // the panel is hidden.
    const std::optional<QString> idl = ws.state.dorn_mode && i >= 0 && i < registers_.size()
                                           ? contracts::registerLimit(registers_[i].name)
                                           : std::nullopt;
    limitPanel->setVisible(ws.state.dorn_mode && idl.has_value());
    if (idl && dbf::Table::exists(dataFolder(), QStringLiteral("limit"))) {
        limit_ = std::make_unique<dbf::Table>(dbf::Table::open(dataFolder(), QStringLiteral("limit")));
        // Copied so that the filter can capture it by value: the filter stays in limit_ after this
        // function's locals are gone.
        const QString wanted = *idl;
        const int field = limit_->fieldIndex(u"IDL");
        limit_->setFilter([field, wanted](const dbf::RecordView& r) { return contracts::keyText(r, field) == wanted; });
        Tl->open(std::make_unique<ui::TableCursor>(*limit_));
    }
    // Called directly because the signals that normally lead here were ignored during loading.
    headChanged();
}

// The table is refreshed before the source that shows it. An active Tdg implies heads_, as getbd
// opens the one on the other.
void Twnd_dgv::refreshHeads()
{
    if (!Tdg->active())
        return;
    heads_->refresh();
    Tdg->refresh();
}

void Twnd_dgv::showCounter()
{
    const int n = Tdg->active() ? Tdg->rowCount() : 0;
    Label1->setText((ws.state.dgv_archive ? QStringLiteral("Итого АРХИВ ") : QStringLiteral("Итого ТЕКУЩ ")) +
                    QString::number(n) + QStringLiteral(" шт."));
}

// False also when there is no contract at all, so callers that must tell "simplified" from "none"
// test for a record separately, as headChanged does.
bool Twnd_dgv::fullContract() const
{
    return Tdg->active() && !Tdg->isEmpty() && !Tdg->value(QStringLiteral("OZ")).toBool();
}

// The record number of the current contract, or 0 when there is none to refer to: the source is
// closed, or the row is still being inserted.
qint64 Twnd_dgv::headRec() const
{
    if (!Tdg->active() || Tdg->state() == ui::EditState::Insert)
        return 0;
    const ui::Cursor& cursor = *Tdg->cursor();
    return cursor.recordOf(cursor.currentRow());
}

// The records of the rows as the grid shows them, read from the cursor's own list: the table behind it is not
// walked, since what reads the current record afterwards reads where the table stands.
QList<qint64> Twnd_dgv::shownRecords(ui::DataSource* source) const
{
    QList<qint64> recs;
    if (!source->active())
        return recs;
    const ui::Cursor& cursor = *source->cursor();
    for (int row = 0; row < cursor.rowCount(); ++row)
        recs.append(cursor.recordOf(row));
    return recs;
}

QList<qint64> Twnd_dgv::shownStages() const
{
    return shownRecords(qet);
}

// Brings everything that depends on the current head up to date: the counter, the ceiling
// controls, the regime's look and finally the stages.
void Twnd_dgv::headChanged()
{
    showCounter();
    const bool has = Tdg->active() && !Tdg->isEmpty();
    const QString val = has ? Tdg->value(QStringLiteral("VAL")).toString().trimmed() : QString();
    // Blank and "0" both mean the first currency of the list, matching the binding of cb1. A head
    // with VAL "2" therefore shows the ceiling controls, one with "0" or blank hides them.
    const bool currency = !val.isEmpty() && val != u"0";
    for (QWidget* w : ceilingControls_)
        w->setVisible(currency);
    // The check boxes are hidden now, so a tick left from the previous contract would stay in
    // force unseen.
    if (!currency) {
        cb3->setChecked(false);
        cb4->setChecked(false);
    }
    const bool full = has && fullContract();
    Button5->setText(has && !full ? QStringLiteral("Упрощенный") : QStringLiteral("Полный"));
    // Stages are hidden for a simplified contract. An empty register counts as full here, so the
    // window keeps its normal shape.
    cardTabs->setTabVisible(cardTabs->indexOf(stagePanel), !has || full);
    DBGrid2->setVisible(!has || full);
    Button9->setVisible(!has || full);
    // In vayn_mode the curator's button and field don't depend on the regime and are left as they
    // are.
    if (!ws.state.vayn_mode) {
        DBEdit14->setVisible(!has || full);
        Button13->setVisible(!has || full);
    }
    openStages();
}

// Opens the stages of the current head. The old ones are settled and closed first even when
// nothing follows, so a simplified contract or an empty register leaves qet closed.
void Twnd_dgv::openStages()
{
    qet->settle();
    qet->close();
    stages_.reset();
    if (!Tdg->active() || !fullContract())
        return;
    stages_ = std::make_unique<dbf::Table>(dbf::Table::open(dataFolder(), contracts::stageTableName(headTable_)));
    const QVariant code = Tdg->value(QStringLiteral("COD"));
    const double wanted = code.isValid() ? code.toDouble() : -111;
    const int field = stages_->fieldIndex(u"COD");
    stages_->setFilter([field, wanted](const dbf::RecordView& r) {
        // The blank test is needed because value_or(0) would make a stage without a code look like
        // a stage of contract 0.
        return !r.isBlank(field) && r.number(field).value_or(0) == wanted;
    });
    // Stages are listed by their start date.
    stages_->setOrder({{QStringLiteral("DST")}, false});
    qet->open(std::make_unique<ui::TableCursor>(*stages_));
}

// The radio index is the enumerator's value; with nothing selected (-1) the sort is by code.
contracts::SortKey Twnd_dgv::sortKey() const
{
    const int i = rg1->itemIndex();
    return i < 0 ? contracts::SortKey::Code : contracts::SortKey(i);
}

// Sorts anew and stays on the same contract. The row number is of no use for that, since a head in
// row 0 may end up in row 7, so its code is noted first and searched for afterwards.
void Twnd_dgv::applySort()
{
    if (!heads_)
        return;
    settle();
    // An empty table gives 0, which locateCode ignores.
    const qint64 code = Tdg->isEmpty() ? 0 : Tdg->value(QStringLiteral("COD")).toLongLong();
    heads_->setOrder({{contracts::sortField(sortKey())}, false});
    Tdg->refresh();
    locateCode(code);
}

// Moves the grid to the contract with this code. Codes of 0 and below mean "none", and a code that
// isn't among the shown rows leaves the current row alone.
void Twnd_dgv::locateCode(qint64 code)
{
    if (!heads_ || code <= 0)
        return;
    const QList<qint64> recs = shownRecords(Tdg);
    dbf::Scan scan(*heads_);
    const int cod = scan.fieldIndex(u"COD");
    // recs follows the grid's rows, so the index of the matching record is also the row to move
    // to.
    for (int i = 0; i < recs.size(); ++i)
        if (scan.record(recs[i]).number(cod).value_or(0) == double(code)) {
            Tdg->moveTo(i);
            return;
        }
}

// Runs at each change of the search text, so the grid follows the typing. It does nothing for an
// empty text or while the sort is by date.
void Twnd_dgv::locate()
{
    const QString value = Edit1->text();
    if (!heads_ || value.isEmpty() || sortKey() == contracts::SortKey::Date)
        return;
    // The first head in the sort's order whose key begins with the value.
    const int found = contracts::findForward(*heads_, shownRecords(Tdg), -1, sortKey(), value);
    // A negative result means no key begins with the text; the current row then stays.
    if (found >= 0)
        Tdg->moveTo(found);
}
