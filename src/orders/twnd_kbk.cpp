// The KBK and OKATO directory window.
#include "orders/twnd_kbk.h"

#include "orders/kbk_directory.h"
#include "ui/data_source.h"
#include "ui/field_link.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/query_cursor.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Shows one directory list at a time through DataSource1, either kbkf or okato, as the workstation
// state says at each show. The constructor builds and wires the controls once. FormShow then sets
// the mode and opens the first list, and the radio groups and "Весь справочник" replace it through
// openList, which ends the earlier query first. A double click passes the code to the caller's
// record and hides the window, which closes the list.
Twnd_kbk::Twnd_kbk(ui::Workstation& ws) : Window(ws, QStringLiteral("wnd_kbk"), QStringLiteral("Справочник КБК"))
{
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    DataSource1 = new ui::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    storeEditsOnLeaving(*DataSource1);
    // beforeInsert can refuse a new row by throwing. afterInsert fills TP and VD, which the grid
    // keeps hidden.
    DataSource1->setEvents({.beforeInsert = [this] { beforeInsert(); }, .newRecord = [this] { afterInsert(); }});
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"), QStringLiteral("Поиск"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выход"));
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QStringLiteral("Вид"),
                               QStringList{QStringLiteral("Прибыль"), QStringLiteral("НДС"), QStringLiteral("Прочее")});
    rg2 = make<ui::RadioGroup>(QStringLiteral("rg2"), QStringLiteral("Тип"),
                               QStringList{QStringLiteral("Налог"), QStringLiteral("Пени"), QStringLiteral("Штрафы")});
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Весь справочник"));
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Контр.сумма"));
    DBComboBox1 = make<QComboBox>(QStringLiteral("DBComboBox1"));
    DBComboBox1->addItems({QStringLiteral("ЕСН"), QString()});
    re1 = make<ui::RadioGroup>(QStringLiteral("re1"), QStringLiteral("Фильтр"),
                               QStringList{QStringLiteral("ЕСН"), QStringLiteral("все")});

    requestPanel = new QWidget(this);
    auto* request = new QVBoxLayout(requestPanel);
    request->setContentsMargins(0, 0, 0, 0);
    request->addWidget(new QLabel(QStringLiteral("Изменить тип КБК "), requestPanel));
    request->addWidget(DBComboBox1);
    request->addWidget(re1);
    kbkPanel = new QWidget(this);
    auto* side = new QVBoxLayout(kbkPanel);
    side->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{rg1, rg2, Button2, Button3, requestPanel})
        side->addWidget(w);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(DBNavigator1);
    top->addWidget(Edit1);
    top->addStretch();
    top->addWidget(Button1);
    auto* body = new QHBoxLayout;
    body->addWidget(DBGrid1, 1);
    body->addWidget(kbkPanel);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addLayout(body, 1);
    resize(900, 500);

    QList<ui::Column> columns;
    for (const auto& [field, caption, visible] :
         {std::tuple{"TP", "TP", false}, {"VD", "VD", false}, {"KBK", "ЗНАЧЕНИЕ", true},
          {"KOMMENT", "Комментарий", true}, {"R1", "Контр.сумма", true}, {"T1", "ЕСН", true}}) {
        ui::Column c;
        c.field = QString::fromLatin1(field);
        c.caption = QString::fromUtf8(caption);
        c.visible = visible;
        columns << c;
    }
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setColumns(columns);
    DBNavigator1->setDataSource(DataSource1);
    DBNavigator1->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next,
                                     ui::Navigator::Last, ui::Navigator::Insert, ui::Navigator::Delete,
                                     ui::Navigator::Cancel, ui::Navigator::Refresh});
    ui::bind(DBComboBox1, *DataSource1, QStringLiteral("T1"));

    on(Button1, &QPushButton::clicked, &Twnd_kbk::Button1Click);
    on(Button2, &QPushButton::clicked, &Twnd_kbk::Button2Click);
    on(Button3, &QPushButton::clicked, &Twnd_kbk::Button3Click);
    // A list chosen anew takes the place of the one shown, once the row being edited there is left.
    for (ui::RadioGroup* choice : {rg1, rg2, re1})
        on(choice, &ui::RadioGroup::changed, [this, choice] {
            ui::settleForChoice(*DataSource1, *choice);
            // rg1 and rg2 share a handler because the list depends on both of them, while re1
            // picks a list by itself.
            choice == re1 ? re1Click() : kindOrTypeClick();
        });
    on(Edit1, &QLineEdit::textEdited, &Twnd_kbk::Edit1Change);
    on(DBGrid1, &QAbstractItemView::doubleClicked, &Twnd_kbk::DBGrid1DblClick);
}

Twnd_kbk::~Twnd_kbk()
{
    // The source is a child object and outlives the member qkbk, so it has to let go of its cursor
    // here, before the query is destroyed.
    DataSource1->close();
}

void Twnd_kbk::FormShow()
{
    const auto& st = ws.state;
    const bool requestMode = st.kbk_for_request;
    requestPanel->setVisible(requestMode);
    Button3->setVisible(requestMode);
    DBGrid1->setColumnVisible(QStringLiteral("R1"), requestMode);
    DBGrid1->setColumnVisible(QStringLiteral("T1"), requestMode);
    rg1->setVisible(!requestMode);
    rg2->setVisible(!requestMode);
    {
        // The groups are reset with signals blocked, so that their changed handlers cannot open a
        // list before the mode is settled. Index -1 means no choice, the state beforeInsert tests
        // for.
        const QSignalBlocker quiet1(rg1), quiet2(rg2), quiet3(re1);
        rg1->setItemIndex(-1);
        rg2->setItemIndex(-1);
        re1->setItemIndex(0);
    }
    // The old list is settled and closed before listsKbk_ changes, because the insert handlers
    // read that flag.
    closeList();
    // Targets 0 and 1 list kbkf. A target of 2 or more lists okato and hides the whole side panel,
    // whatever the request mode is. In the request mode the first kbkf list is the social-tax one,
    // which matches re1 standing at 0.
    listsKbk_ = st.kbk_target < 2;
    kbkPanel->setVisible(listsKbk_);
    if (!listsKbk_)
        openList(orders::okatoList());
    else if (requestMode)
        openList(orders::socialTaxKbkList());
    else
        openList(orders::allKbkList());
}

void Twnd_kbk::FormHide()
{
    closeList();
}

void Twnd_kbk::openList(const orders::KbkList& list)
{
    // The earlier cursor has to be gone before emplace puts a new query in qkbk.
    closeList();
    qkbk.emplace(ws.state.db_path, list.text, list.params);
    DataSource1->open(std::make_unique<ui::QueryCursor>(*qkbk));
}

void Twnd_kbk::closeList()
{
    // The order matters: the edited row is settled while its cursor is still open, then the source
    // lets go of the cursor, and only then is the query destroyed. This also runs with no list
    // open, as on the first show.
    DataSource1->settle();
    DataSource1->close();
    qkbk.reset();
}

void Twnd_kbk::Button1Click()
{
    hide();
}

void Twnd_kbk::kindOrTypeClick()
{
    // One group may still be unchosen: with "НДС" picked and no type, the call is kbkListOf(1,
    // -1).
    openList(orders::kbkListOf(rg1->itemIndex(), rg2->itemIndex()));
}

void Twnd_kbk::Button2Click()
{
    // Settling comes before the groups are cleared, so if it throws, the groups still match the
    // list on screen.
    DataSource1->settle();
    {
        const QSignalBlocker quiet1(rg1), quiet2(rg2);
        rg1->setItemIndex(-1);
        rg2->setItemIndex(-1);
    }
    openList(orders::allKbkList());
}

void Twnd_kbk::re1Click()
{
    openList(re1->itemIndex() == 0 ? orders::socialTaxKbkList() : orders::allKbkList());
}

void Twnd_kbk::Edit1Change()
{
    if (!DataSource1->active())
        return;
    const int kbk = DataSource1->requireField(QStringLiteral("KBK"));
    QStringList codes;
    // Codes are gathered in row order, so the index found is also the row to move to. A negative
    // index means no match and leaves the current row where it is.
    for (int row = 0; row < DataSource1->rowCount(); ++row)
        codes << DataSource1->value(row, kbk).toString();
    const int found = orders::firstCodeWithPrefix(codes, Edit1->text());
    if (found >= 0)
        DataSource1->moveTo(found);
}

void Twnd_kbk::Button3Click()
{
    if (!DataSource1->active())
        return;
    // A control value still being typed is settled first, so that the sum takes it in.
    DataSource1->settle();
    const int r1 = DataSource1->requireField(QStringLiteral("R1"));
    QStringList values;
    for (int row = 0; row < DataSource1->rowCount(); ++row)
        values << DataSource1->value(row, r1).toString();
    dialogs().message(orders::controlSumText(orders::controlSum(values)));
}

void Twnd_kbk::beforeInsert()
{
    // A kbkf row needs both kind and type, because afterInsert stores their indexes. For okato the
    // groups play no part and the check is passed over. The throw is what stops the insert; the
    // message alone would not.
    if (listsKbk_ && (rg1->itemIndex() < 0 || rg2->itemIndex() < 0)) {
        dialogs().message(QString::fromUtf16(orders::kKindAndTypeFirst), ui::MessageKind::Warning);
        throw ui::Abort();
    }
}

void Twnd_kbk::afterInsert()
{
    // The keys are the positions in the groups written as digits: "НДС" with "Штрафы" gives TP "1"
    // and VD "2". An okato row gets "-" in both.
    const QString kind = listsKbk_ ? QString::number(rg1->itemIndex()) : QStringLiteral("-");
    const QString type = listsKbk_ ? QString::number(rg2->itemIndex()) : QStringLiteral("-");
    DataSource1->setValue(QStringLiteral("TP"), kind);
    DataSource1->setValue(QStringLiteral("VD"), type);
}

void Twnd_kbk::DBGrid1DblClick()
{
    if (!DataSource1->settleOnRecord())
        return;
    // The code is read and handed over before hide(), since FormHide closes the list it comes
    // from.
    orders::pickKbk(ws, DataSource1->value(QStringLiteral("KBK")).toString().trimmed());
    hide();
}
