// The requests window: its widgets, their layout and connections, and the table it works on.
#include "requests/twnd_z.h"

#include "platform/sql/filter.h"
#include "ui/flow_layout.h"
#include "requests/request_cursor.h"
#include "requests/tw_sr.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A framed button panel whose buttons wrap onto a second line only when the window is too narrow for one.
QFrame* panel(Twnd_z& w, const char* name, QBoxLayout* into)
{
    auto* frame = w.make<QFrame>(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* flow = new ui::FlowLayout(frame);
    flow->setContentsMargins(2, 2, 2, 2);
    into->addWidget(frame);
    return frame;
}

// A vertical splitter that tells the window when its height changed, once its own sizes are laid out.
class ResizeAwareSplitter : public QSplitter {
public:
    ResizeAwareSplitter(QWidget* parent, std::function<void()> resized)
        : QSplitter(Qt::Vertical, parent), resized_(std::move(resized))
    {
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QSplitter::resizeEvent(event);
        resized_();
    }

private:
    std::function<void()> resized_;
};

} // namespace

Twnd_z::Twnd_z(ui::Workstation& ws) : ui::Window(ws, QStringLiteral("wnd_z"), QStringLiteral("Заявки"))
{
    DataSource1 = new ui::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setEvents({.afterEdit = [this] { refuseEditingElsewhereChanged(); }});
    storeEditsOnLeaving(*DataSource1);
    buildLayout();
    buildDetail();
    buildShortcuts();
    connectReferenceBooks();
    connectEntry();
    connectAcceptance();
    connectParts();
    connectRegisters();
    connectBudgetPicker();
    w_sr_ = std::make_unique<Tw_sr>(ws);
    connect(DataSource1, &ui::DataSource::rowsReset, this, [this] {
        if (DataSource1->active())
            TabzAfterOpen();
    });
    connect(DataSource1, &ui::DataSource::dataChanged, this, [this] { dispatch([this] { DataSource1DataChange(); }); });
}

Twnd_z::~Twnd_z()
{
    DataSource1->close();
}

void Twnd_z::buildLayout()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    root->setSpacing(2);
    // The list, the detail panel and the tools need the whole screen; the grid takes what is left.
    setWindowState(Qt::WindowMaximized);
    // Title and selectors share the first line; the button panels of every mode share the second.
    auto* header = new QHBoxLayout;
    auto* buttonRow = new QHBoxLayout;
    root->addLayout(header);
    root->addLayout(buttonRow);

    auto button = [this](const char* name, const QString& caption, QFrame* into) {
        auto* b = make<QPushButton>(QString::fromLatin1(name), caption);
        b->setParent(into);
        into->layout()->addWidget(b);
        return b;
    };

    Panel1 = make<QFrame>(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* title = new QHBoxLayout(Panel1);
    title->setContentsMargins(2, 2, 2, 2);
    header->addWidget(Panel1, 1);
    Button46 = button("Button46", QStringLiteral("Шрифт"), Panel1);
    titleLabel = make<QLabel>(QStringLiteral("titleLabel"));
    title->addWidget(titleLabel, 1);
    Button46->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Memo1 = make<QPlainTextEdit>(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setMaximumHeight(40);
    Memo1->hide();
    cbb = make<QCheckBox>(QStringLiteral("cbb"), QStringLiteral("Откл.бюджет"));
    cbb->hide();
    Panel1->layout()->addWidget(Memo1);
    Panel1->installEventFilter(this);
    titleLabel->installEventFilter(this);

    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QStringLiteral("Заявки"), requests::listItems());
    rg14 = make<ui::RadioGroup>(QStringLiteral("rg14"), QStringLiteral("организация"), requests::organisationItems());
    // The row count closes the title panel, which takes the width the selectors leave: a count of another
    // length never moves the selectors under the user's mouse.
    Label25 = make<QLabel>(QStringLiteral("Label25"));
    Label25->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label25->setParent(Panel1);
    Panel1->layout()->addWidget(Label25);
    for (ui::RadioGroup* group : {rg1, rg14}) {
        layInOneLine(group);
        header->addWidget(group);
    }
    // The list chosen anew replaces the one shown once the request being edited there is left.
    connect(rg1, &ui::RadioGroup::changed, this, [this] { dispatch([this] {
        ui::settleForChoice(*DataSource1, *rg1);
        rg1Click();
    }); });
    connect(rg14, &ui::RadioGroup::changed, this, [this] { dispatch([this] {
        ui::settleForChoice(*DataSource1, *rg14);
        rg14Click();
    }); });

    Panel3 = panel(*this, "Panel3", buttonRow);
    BitBtn1 = button("BitBtn1", QStringLiteral("Новая"), Panel3);
    BitBtn16 = button("BitBtn16", QStringLiteral("Оформить"), Panel3);
    BitBtn17 = button("BitBtn17", QStringLiteral("Отмена"), Panel3);
    BitBtn2 = button("BitBtn2", QStringLiteral("Уд"), Panel3);
    BitBtn3 = button("BitBtn3", QStringLiteral("Сохр"), Panel3);
    Button31 = button("Button31", QStringLiteral("Копия"), Panel3);
    DBNavigator2 = make<ui::Navigator>(QStringLiteral("DBNavigator2"));
    Panel3->layout()->addWidget(DBNavigator2);

    Panel6 = panel(*this, "Panel6", buttonRow);
    BitBtn5 = button("BitBtn5", QStringLiteral("Принять"), Panel6);
    BitBtn12 = button("BitBtn12", QStringLiteral("Част"), Panel6);
    BitBtn11 = button("BitBtn11", QStringLiteral("Оплата"), Panel6);
    BitBtn6 = button("BitBtn6", QStringLiteral("Отм"), Panel6);
    Button12 = button("Button12", QStringLiteral("Свод"), Panel6);
    Button45 = button("Button45", QStringLiteral("?"), Panel6);
    markButton = button("markButton", QStringLiteral("Искл/Вкл"), Panel6);
    b1 = button("b1", QStringLiteral("Реестр"), Panel6);
    DBNavigator3 = make<ui::Navigator>(QStringLiteral("DBNavigator3"));
    Panel6->layout()->addWidget(DBNavigator3);

    Panel8 = panel(*this, "Panel8", buttonRow);
    dp1 = make<QDateEdit>(QStringLiteral("dp1"));
    dp2 = make<QDateEdit>(QStringLiteral("dp2"));
    for (QDateEdit* d : {dp1, dp2}) {
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setCalendarPopup(true);
        Panel8->layout()->addWidget(d);
    }
    Button2 = button("Button2", QStringLiteral("Просмотр"), Panel8);
    Button6 = button("Button6", QStringLiteral("Заявки"), Panel8);
    BitBtn14 = button("BitBtn14", QStringLiteral("полный"), Panel8);
    BitBtn15 = button("BitBtn15", QStringLiteral("общий"), Panel8);
    Button11 = button("Button11", QStringLiteral("Ведомость"), Panel8);
    Button25 = button("Button25", QStringLiteral("Сводная"), Panel8);
    Button42 = button("Button42", QStringLiteral("АКТ ЛЮМА"), Panel8);
    Button43 = button("Button43", QStringLiteral("Проверка"), Panel8);
    Button7 = button("Button7", QStringLiteral("Документы"), Panel8);
    Button10 = button("Button10", QStringLiteral("Журнал пп"), Panel8);
    Button5 = button("Button5", QStringLiteral("Департам"), Panel8);
    Button20 = button("Button20", QStringLiteral("Деп-EXCEL"), Panel8);
    Button36 = button("Button36", QStringLiteral("Сводка"), Panel8);
    Button26 = button("Button26", QStringLiteral("Замена"), Panel8);
    Button41 = button("Button41", QStringLiteral("Коп.в нов."), Panel8);
    Button21 = button("Button21", QStringLiteral("ФинДеп"), Panel8);
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    Panel8->layout()->addWidget(DBNavigator1);

    Panel9 = panel(*this, "Panel9", root);
    cbf = make<QComboBox>(QStringLiteral("cbf"));
    for (const requests::SearchField& f : requests::searchFields())
        cbf->addItem(f.caption, f.field);
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(Edit1->fontMetrics().averageCharWidth() * 30);
    Panel9->layout()->addWidget(cbf);
    Panel9->layout()->addWidget(Edit1);
    Button4 = button("Button4", QStringLiteral("Поиск"), Panel9);
    Button4->installEventFilter(this);
    connect(cbf, &QComboBox::activated, this, [this] { DBGrid2->setCurrentField(cbf->currentData().toString()); });
    Button16 = button("Button16", QStringLiteral("Восстановить"), Panel9);
    Button22 = button("Button22", QStringLiteral("ВИРС"), Panel9);
    Button28 = button("Button28", QStringLiteral("Оп.План."), Panel9);
    Button28->setToolTip(QStringLiteral("Загрузка заявок из системы Оп.План."));
    Button23 = button("Button23", QStringLiteral("-> ВИРС"), Panel9);
    Button19 = button("Button19", QStringLiteral("-> БУХ"), Panel9);
    Button24 = button("Button24", QStringLiteral("Возв.ВИРС"), Panel9);
    Button47 = button("Button47", QStringLiteral("Замена ВИРС"), Panel9);
    Button29 = button("Button29", QStringLiteral("В подр."), Panel9);
    Button14 = button("Button14", QStringLiteral("Расход"), Panel9);
    Button15 = button("Button15", QStringLiteral("Поступл"), Panel9);
    Button32 = button("Button32", QStringLiteral("Реестр ЗП"), Panel9);
    Button35 = button("Button35", QStringLiteral("Реестр ЕСН"), Panel9);
    Button13 = button("Button13", QStringLiteral("Курсы"), Panel9);
    accountsButton = button("accountsButton", QStringLiteral("Счета"), Panel9);
    accountsButton->setEnabled(false);   // shown in the central mode, with no operation of its own
    Button49 = button("Button49", QStringLiteral("СКАН"), Panel9);
    Button1 = button("Button1", QStringLiteral("Выход"), Panel9);

    DBNavigator4 = make<ui::Navigator>(QStringLiteral("DBNavigator4"));
    buttonRow->addWidget(DBNavigator4);
    buttonRow->addStretch();
    for (ui::Navigator* n : {DBNavigator1, DBNavigator2, DBNavigator3, DBNavigator4}) {
        n->setDataSource(DataSource1);
        n->setConfirmDelete(false);   // the before-delete rule asks its own question
    }
    DBNavigator1->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next,
                                     ui::Navigator::Last, ui::Navigator::Refresh});

    // The grid over the detail panel of its current request; the grid gets the height the panel leaves,
    // and the user may move the border between them.
    splitter_ = new ResizeAwareSplitter(this, [this] {
        if (!splitterMoved_)
            fitDetailPanel();
    });
    splitter_->setChildrenCollapsible(false);
    connect(splitter_, &QSplitter::splitterMoved, this, [this] { splitterMoved_ = true; });
    root->addWidget(splitter_, 1);
    DBGrid2 = make<ui::Grid>(QStringLiteral("DBGrid2"));
    DBGrid2->setDataSource(DataSource1);
    DBGrid2->setReadOnly(true);
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBGrid1->hide();
    for (ui::Grid* grid : {DBGrid2, DBGrid1})
        splitter_->addWidget(grid);
    splitter_->setStretchFactor(splitter_->indexOf(DBGrid2), 1);

    // Handlers of this window; the operations of the other request Parts connect theirs when they exist.
    on(Button1, &QPushButton::clicked, &Twnd_z::Button1Click);
    on(BitBtn3, &QPushButton::clicked, &Twnd_z::BitBtn3Click);
    on(Button4, &QPushButton::clicked, &Twnd_z::Button4Click);
    on(Button2, &QPushButton::clicked, &Twnd_z::Button2Click);
    on(markButton, &QPushButton::clicked, &Twnd_z::Action3Execute);
    on(Button49, &QPushButton::clicked, &Twnd_z::Button49Click);
    on(Button41, &QPushButton::clicked, &Twnd_z::Button41Click);
    on(Button28, &QPushButton::clicked, &Twnd_z::Button28Click);
    on(Button36, &QPushButton::clicked, &Twnd_z::Button36Click);
    on(Button46, &QPushButton::clicked, &Twnd_z::Button46Click);
}

void Twnd_z::showEvent(QShowEvent* event)
{
    ui::Window::showEvent(event);
    splitterMoved_ = false;
    fitDetailPanel();
}

// Each mode and working mode shows other lines of the detail panel: it gets the height they need, at most half
// of the window, and the grid the rest, until the user moves the border.
void Twnd_z::fitDetailPanel()
{
    if (!detailArea_)
        return;   // not built yet
    QList<int> sizes = splitter_->sizes();
    const int grid = splitter_->indexOf(DBGrid2), detail = splitter_->indexOf(detailArea_);
    const int height = sizes[grid] + sizes[detail];
    sizes[detail] = std::min(Panel4->sizeHint().height(), height / 2);
    sizes[grid] = height - sizes[detail];
    splitter_->setSizes(sizes);
    DBGrid2->scrollTo(DBGrid2->currentIndex());
}

// Radio groups are laid out in one line, so that a selector costs the grid a single row.
void Twnd_z::layInOneLine(ui::RadioGroup* group)
{
    if (auto* box = qobject_cast<QBoxLayout*>(group->layout())) {
        box->setDirection(QBoxLayout::LeftToRight);
        box->setContentsMargins(6, 2, 6, 2);
    }
}

dbf::Table& Twnd_z::table()
{
    if (!Tabz)
        throw ui::Abort();
    return *Tabz;
}

QString Twnd_z::userFio() const
{
    return ws.state.user_fio;
}

void Twnd_z::openTable(const QString& name, const QString& filter)
{
    closeTable();
    Tabz.emplace(dbf::Table::open(ws.state.db_path, name));
    tableName_ = name.toLower();
    filter_ = filter;
    if (!filter.trimmed().isEmpty())
        sql::setFilter(*Tabz, filter, sql::FilterOptions{true, true});
    Tabz->last();
    DataSource1->open(std::make_unique<RequestCursor>(*Tabz, *this));
    TabzAfterOpen();
}

// The request being edited is left first (ui::DataSource::settle): a refusal keeps the table open, the request in
// edit, and stops whatever was to open another.
void Twnd_z::closeTable()
{
    DataSource1->settle();
    DataSource1->close();
    Tabz.reset();
    tableName_.clear();
    filter_.clear();
    TabzAfterClose();
}

void Twnd_z::TabzAfterOpen()
{
    Label25->setText(QString::number(DataSource1->rowCount()) + QStringLiteral(" шт."));
}

void Twnd_z::TabzAfterClose()
{
    Label25->clear();
}

requests::Quarter Twnd_z::kvartal(const QDate& date)
{
    const requests::Quarter q = requests::kvartal(date);
    cur_quarter = q.cur_quarter;
    quarter_month = q.quarter_month;
    kvartal_month = q.kvartal_month;
    budget_table = q.budget_table;
    ws.state.budget_table = q.budget_table;
    return q;
}

void Twnd_z::Button1Click()
{
    hide();
}

void Twnd_z::BitBtn3Click()
{
    if (DataSource1->active())
        DataSource1->settle();
}
