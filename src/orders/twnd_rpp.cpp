// The rouble payment-order window: its widgets, their layout and the handlers they run.
#include "orders/twnd_rpp.h"

#include "ui/data_source.h"
#include "ui/field_link.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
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

// The list's columns in the order of the table's fields; the hidden ones are kept for the searches.
struct ListColumn {
    const char* field;
    const char* caption;
    bool visible;
};
const ListColumn kListColumns[] = {
    {"KVIT", "-", true},          {"D1", "Заявка", true},        {"N", "№ заявки", true},
    {"NP", "№ п.п.", true},       {"SUM", "Сумма п.п.", true},   {"VAL", "VAL", false},
    {"VPL", "Вид", true},         {"OPL", "Оч.", true},          {"D4", "Дата п.п.", true},
    {"FIOZ", "Заказчик", true},   {"NBAL", "Статья", true},      {"NMBAL", "Бюджет", false},
    {"SUMPR", "SUMPR", false},    {"OSN", "OSN", false},         {"GROUND", "Назначение", true},
    {"NMPL", "Плательщик", true}, {"INNPL", "ИНН плат.", false}, {"BNKPL", "Банк плательщика", true},
    {"BICBPL", "БИК", false},     {"KABPL", "К/с", false},       {"NMPOL", "Получатель", true},
    {"INNPOL", "ИНН", false},     {"ACCPOL", "Сч получ", true},  {"BNKPOL", "Банк получателя", false},
    {"BICBPOL", "БИК б.получ.", true}, {"KABP", "К/с получ.", false}, {"r1", "Оформление п.п.", true},
    {"R2", "R2", false},          {"R3", "R3", false},           {"KL", "KL", false},
    {"FIOKV", "Готовил", true},   {"ACCPL", "Счет плат", true},  {"D2", "D2", false},
    {"D3", "D3", false},          {"PRINT", "PRINT", false},     {"Z", "Z", false},
    {"SUMPP", "SUMPP", false},    {"SUMZ", "Сумма заявки", true}, {"VALZ", "Вал.з", true},
    {"P101", "Статус", true},     {"KPPP", "КПП", true},         {"KPPL", "КПП", true},
    {"KBK", "КБК", true},         {"OKATO", "ОКТМО", true},      {"P106", "Oснование плат.", true},
    {"P1071", "Налог.пер.", true}, {"P1072", "Налог.пер.", true}, {"P1073", "Налог.пер.", true},
    {"P108", "Налог.номер", true}, {"P109", "Налог.дт.", true},  {"P110", "Налог.тип", true},
    {"R10", "R10", true},         {"SNDS", "НДС", true},         {"ZR1", "Реестр", true},
    {"ID", "Блок", true},         {"KV", "KV", true},            {"R20", "Код (УИН) - 25!", true},
    {"NOMDOC", "ОРГ", true},      {"FPROG", "Приоритет", true},
};

QPushButton* newButton(ui::Window* w, const char* name, const QString& caption)
{
    return w->make<QPushButton>(QString::fromLatin1(name), caption);
}

QComboBox* newBox(ui::Window* w, const char* name, const QStringList& items, bool editable)
{
    auto* box = w->make<QComboBox>(QString::fromLatin1(name));
    box->setEditable(editable);
    box->addItems(items);
    box->setCurrentIndex(-1);
    return box;
}

QFrame* newPanel(QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::StyledPanel);
    return panel;
}

} // namespace

Twnd_rpp::Twnd_rpp(ui::Workstation& ws)
    : Window(ws, QStringLiteral("wnd_rpp"), QStringLiteral("Оформление руб.пп"))
{
    Tabp = new ui::DataSource(this);
    Tabp->setObjectName(QStringLiteral("Tabp"));
    auto* root = new QVBoxLayout(this);
    buildTop(root);
    auto* body = new QHBoxLayout;
    body->addWidget(buildLeftPanel());
    PageControl1 = make<QTabWidget>(QStringLiteral("PageControl1"));
    TabSheet1 = buildListPage();
    TabSheet2 = buildOrderPage();
    PageControl1->addTab(TabSheet1, QStringLiteral("Список"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Пл.поручение"));
    body->addWidget(PageControl1, 1);
    root->addLayout(body, 1);
    setupGrids();
    connectHandlers();
    setWindowState(Qt::WindowMaximized);
    resize(1300, 800);
}

Twnd_rpp::~Twnd_rpp()
{
    closeOrders();
}

void Twnd_rpp::buildTop(QVBoxLayout* root)
{
    Panel1 = make<QLabel>(QStringLiteral("Panel1"), QStringLiteral("Оформление рублевых п.п."));
    QFont bold = Panel1->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    Panel1->setFont(bold);
    Panel1->installEventFilter(this);
    Label1 = make<QLabel>(QStringLiteral("Label1"));
    Memo1 = make<QPlainTextEdit>(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setMaximumHeight(48);
    Button23 = newButton(this, "Button23", QStringLiteral("инн"));
    Button23->hide();
    auto* heading = new QHBoxLayout;
    heading->addWidget(Panel1);
    heading->addWidget(Label1);
    heading->addWidget(Button23);
    heading->addWidget(Memo1, 1);
    root->addLayout(heading);

    BitBtn5 = newButton(this, "BitBtn5", QStringLiteral("Отправить (Выгрузить в Кл-Банк)"));
    BitBtn6 = newButton(this, "BitBtn6", QStringLiteral("Пометить для печати"));
    BitBtn7 = newButton(this, "BitBtn7", QStringLiteral("Печать"));
    ccb2 = make<QCheckBox>(QStringLiteral("ccb2"), QStringLiteral("3"));
    cyin = make<QCheckBox>(QStringLiteral("cyin"), QStringLiteral("Код"));
    cyin->setEnabled(false);
    BitBtn13 = newButton(this, "BitBtn13", QStringLiteral("Реестры П.П."));
    Button25 = newButton(this, "Button25", QStringLiteral("Реестр Ормида"));
    Button24 = newButton(this, "Button24", QStringLiteral(" Банки"));
    Button27 = newButton(this, "Button27", QStringLiteral("Оборот"));
    Button1 = newButton(this, "Button1", QStringLiteral("Выход"));
    auto* row = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn5, BitBtn6, BitBtn7, ccb2, cyin, BitBtn13, Button25,
                                                     Button24, Button27})
        row->addWidget(w);
    row->addStretch();
    row->addWidget(Button1);
    root->addLayout(row);
}

QWidget* Twnd_rpp::buildLeftPanel()
{
    auto* panel = new QWidget(this);
    panel->setFixedWidth(230);
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QStringLiteral("Фильтр"),
                               QStringList{QStringLiteral("все"), QStringLiteral("новые"), QStringLiteral("к печати"),
                                           QStringLiteral("отправленные")});
    rg14 = make<ui::RadioGroup>(QStringLiteral("rg14"), QStringLiteral("организация"),
                                QStringList{QStringLiteral("ВСЕ"), QStringLiteral("ДОРН"), QStringLiteral("ЛЮМА")});
    rg2 = make<ui::RadioGroup>(QStringLiteral("rg2"), QStringLiteral("Поиск"),
                               QStringList{QStringLiteral("Номер заявки"), QStringLiteral("Номер П.П."),
                                           QStringLiteral("Сумма П.П."), QStringLiteral("Стр.назн.")});
    rg2->setItemIndex(0);
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    Button8 = newButton(this, "Button8", QStringLiteral("Поиск"));
    BitBtn16 = newButton(this, "BitBtn16", QStringLiteral("Заблокировать"));
    Button19 = newButton(this, "Button19", QStringLiteral("Разблокировать"));
    BitBtn15 = newButton(this, "BitBtn15", QStringLiteral("Отменить отправку"));
    BitBtn14 = newButton(this, "BitBtn14", QStringLiteral("Отменить печать"));
    DBGrid2 = make<ui::Grid>(QStringLiteral("DBGrid2"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{rg1, rg14, rg2, Edit1, Button8, BitBtn16, Button19, BitBtn15,
                                                     BitBtn14})
        layout->addWidget(w);
    layout->addWidget(DBGrid2, 1);
    return panel;
}

QWidget* Twnd_rpp::buildListPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet1"));
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    cbf = newBox(this, "cbf", {QStringLiteral("№ заявки"), QStringLiteral("№ п.п.")}, false);
    cbf->setCurrentIndex(0);
    eEf = make<QLineEdit>(QStringLiteral("eEf"));
    Button26 = newButton(this, "Button26", QStringLiteral("Поиск"));
    Button18 = newButton(this, "Button18", QStringLiteral("Блокировка п.п."));
    BitBtn12 = newButton(this, "BitBtn12", QStringLiteral("Отменить отправку"));
    BitBtn11 = newButton(this, "BitBtn11", QStringLiteral("Отменить печать"));
    Button15 = newButton(this, "Button15", QStringLiteral("Налоги"));
    Button28 = newButton(this, "Button28", QStringLiteral("Шрифт"));
    BitBtn3 = newButton(this, "BitBtn3", QStringLiteral("Удалить"));
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    auto* tools = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{DBNavigator1, cbf, eEf, Button26, Button18, BitBtn12, BitBtn11,
                                                     Button15, Button28, BitBtn3})
        tools->addWidget(w);
    tools->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(tools);
    layout->addWidget(DBGrid1, 1);
    return page;
}

QWidget* Twnd_rpp::buildOrderPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(buildNumberPanel());
    auto* details = new QHBoxLayout;
    details->addWidget(buildPartiesPanel(), 1);
    details->addWidget(buildTaxPanel(), 1);
    layout->addLayout(details, 1);
    return page;
}

namespace {

// A caption and its bound edit in a grid line; the edit is named after its field.
QLineEdit* addField(ui::Window* w, ui::DataSource* source, QGridLayout* grid, int row, int column,
                    const QString& caption, const char* field, const QString& format = {})
{
    auto* edit = w->make<QLineEdit>(QStringLiteral("DBEdit_") + QString::fromLatin1(field));
    auto* label = new QLabel(caption, edit->parentWidget());
    label->setBuddy(edit);
    grid->addWidget(label, row, column);
    grid->addWidget(edit, row, column + 1);
    ui::bind(edit, *source, QString::fromLatin1(field), format);
    return edit;
}

} // namespace

QWidget* Twnd_rpp::buildNumberPanel()
{
    numberPanel = newPanel(this);
    numberPanel->setObjectName(QStringLiteral("numberPanel"));
    auto* grid = new QGridLayout(numberPanel);
    addField(this, Tabp, grid, 0, 0, QStringLiteral("№ п.п."), "NP");
    addField(this, Tabp, grid, 0, 2, QStringLiteral("Дата п.п."), "D4");
    sumEdit = make<QLineEdit>(QStringLiteral("DBEdit_SUM"));
    Label5 = make<QLabel>(QStringLiteral("Label5"), QStringLiteral("Сумма"));
    Label5->setBuddy(sumEdit);
    Label5->installEventFilter(this);
    ui::bind(sumEdit, *Tabp, QStringLiteral("SUM"), QStringLiteral("#.00"));
    sumEdit->setReadOnly(true);
    grid->addWidget(Label5, 0, 4);
    grid->addWidget(sumEdit, 0, 5);
    cb1 = newBox(this, "cb1", {QStringLiteral("ЭЛЕКТРОННО"), QStringLiteral("ПОЧТОЙ"), QStringLiteral("ТЕЛЕГРАФОМ")},
                 false);
    grid->addWidget(new QLabel(QStringLiteral("Вид "), numberPanel), 0, 6);
    grid->addWidget(cb1, 0, 7);
    addField(this, Tabp, grid, 0, 8, QStringLiteral("Вид"), "VPL");
    addField(this, Tabp, grid, 0, 10, QStringLiteral("Оч."), "OPL");
    Button2 = newButton(this, "Button2", QStringLiteral("Сумма пр."));
    grid->addWidget(Button2, 0, 12);
    addField(this, Tabp, grid, 1, 0, QStringLiteral("№ заявки"), "N")->setReadOnly(true);
    addField(this, Tabp, grid, 1, 2, QStringLiteral("Заявка"), "D1")->setReadOnly(true);
    addField(this, Tabp, grid, 1, 4, QStringLiteral("Готовил"), "FIOKV")->setReadOnly(true);
    addField(this, Tabp, grid, 1, 6, QStringLiteral("Оформление п.п."), "r1")->setReadOnly(true);
    addField(this, Tabp, grid, 1, 8, QStringLiteral("НДС"), "SNDS", QStringLiteral("#,#.00"));
    addField(this, Tabp, grid, 1, 10, QStringLiteral("Сумма цифрами"), "SUMPP")->setReadOnly(true);
    auto* words = addField(this, Tabp, grid, 2, 0, QStringLiteral("Сумма прописью"), "SUMPR");
    words->setReadOnly(true);
    grid->addWidget(words, 2, 1, 1, 12);
    return numberPanel;
}

QWidget* Twnd_rpp::buildPartiesPanel()
{
    partiesPanel = newPanel(this);
    partiesPanel->setObjectName(QStringLiteral("partiesPanel"));
    auto* grid = new QGridLayout(partiesPanel);
    Button3 = newButton(this, "Button3", QStringLiteral("Плательщик"));
    Button7 = newButton(this, "Button7", QStringLiteral("По умолчанию"));
    auto* payerRow = new QHBoxLayout;
    payerRow->addWidget(Button3);
    payerRow->addWidget(Button7);
    payerRow->addStretch();
    grid->addLayout(payerRow, 0, 0, 1, 4);
    addField(this, Tabp, grid, 1, 0, QStringLiteral("Плательщик"), "NMPL");
    addField(this, Tabp, grid, 1, 2, QStringLiteral("ИНН"), "INNPL");
    addField(this, Tabp, grid, 2, 0, QStringLiteral("Счет плат"), "ACCPL");
    addField(this, Tabp, grid, 2, 2, QStringLiteral("КПП"), "KPPP");
    addField(this, Tabp, grid, 3, 0, QStringLiteral("Банк плательщика"), "BNKPL");
    addField(this, Tabp, grid, 3, 2, QStringLiteral("БИК"), "BICBPL");
    addField(this, Tabp, grid, 4, 2, QStringLiteral("К/с"), "KABPL");

    Button4 = newButton(this, "Button4", QStringLiteral("Получатель"));
    BitBtn8 = newButton(this, "BitBtn8", QStringLiteral("Спр. корреспондентов"));
    BitBtn9 = newButton(this, "BitBtn9", QStringLiteral("Спр.банков"));
    Button20 = newButton(this, "Button20", QStringLiteral("Р.сч"));
    Button21 = newButton(this, "Button21", QStringLiteral("БИК"));
    auto* payeeRow = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Button4, BitBtn8, BitBtn9, Button20, Button21})
        payeeRow->addWidget(w);
    payeeRow->addStretch();
    grid->addLayout(payeeRow, 5, 0, 1, 4);
    addField(this, Tabp, grid, 6, 0, QStringLiteral("Получатель"), "NMPOL");
    addField(this, Tabp, grid, 6, 2, QStringLiteral("ИНН получ."), "INNPOL");
    addField(this, Tabp, grid, 7, 0, QStringLiteral("Сч получ"), "ACCPOL");
    addField(this, Tabp, grid, 7, 2, QStringLiteral("КПП получ."), "KPPL");
    addField(this, Tabp, grid, 8, 0, QStringLiteral("Банк получателя"), "BNKPOL");
    addField(this, Tabp, grid, 8, 2, QStringLiteral("БИК б.получ."), "BICBPOL");
    addField(this, Tabp, grid, 9, 2, QStringLiteral("К/с получ."), "KABP");
    rv = make<ui::RadioGroup>(QStringLiteral("rv"), QString(), QStringList{QStringLiteral("свой"), QStringLiteral("чужой")});
    rv->setItemIndex(1);
    Button14 = newButton(this, "Button14", QStringLiteral("Вексель"));
    auto* billRow = new QHBoxLayout;
    billRow->addWidget(Button14);
    billRow->addWidget(rv);
    billRow->addStretch();
    grid->addLayout(billRow, 10, 0, 1, 4);
    grid->setRowStretch(11, 1);
    grid->setColumnStretch(1, 1);
    return partiesPanel;
}

QWidget* Twnd_rpp::buildTaxPanel()
{
    taxPanel = newPanel(this);
    taxPanel->setObjectName(QStringLiteral("taxPanel"));
    auto* grid = new QGridLayout(taxPanel);
    cbst = newBox(this, "cbst", {"01", "02", "06", "08"}, false);
    cb106 = newBox(this, "cb106", {"0", "ТП", "ЗД", "ТР", "РС", "ОТ", "РТ", "ВУ", "ПР", "АП", "АР"}, false);
    cb1071 = newBox(this, "cb1071", {"0", "Д1", "Д2", "Д3", "МС", "КВ", "ПЛ", "ГД"}, true);
    QStringList months;
    for (int m = 0; m <= 12; ++m)
        months << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    cb1072 = newBox(this, "cb1072", months, true);
    cb1073 = newBox(this, "cb1073", {"2015", "2016", "2017", "2018", "2019"}, true);
    cb110 = newBox(this, "cb110", {"0", "ПЕ", "ПЦ"}, false);
    ccb1 = newBox(this, "ccb1", {"на прибыль", "на имущество", "прочие", ""}, false);
    Button17 = newButton(this, "Button17", QStringLiteral("КБК"));
    Button22 = newButton(this, "Button22", QStringLiteral("ОКТМО"));
    Button11 = newButton(this, "Button11", QStringLiteral("Шаблоны налогов"));
    Button12 = newButton(this, "Button12", QStringLiteral("Записать в нал.шаб."));
    cnd = make<QCheckBox>(QStringLiteral("cnd"), QStringLiteral("Налог.дт."));

    grid->addWidget(new QLabel(QStringLiteral("Статус"), taxPanel), 0, 0);
    grid->addWidget(cbst, 0, 1);
    addField(this, Tabp, grid, 0, 2, QStringLiteral("Статус"), "P101");
    grid->addWidget(ccb1, 0, 4);
    grid->addWidget(Button11, 0, 5);
    grid->addWidget(Button12, 0, 6);
    grid->addWidget(Button17, 1, 0);
    addField(this, Tabp, grid, 1, 1, QStringLiteral("КБК"), "KBK")->setMaxLength(20);
    grid->addWidget(Button22, 1, 3);
    addField(this, Tabp, grid, 1, 4, QStringLiteral("ОКТМО"), "OKATO");
    grid->addWidget(new QLabel(QStringLiteral("Oснование плат."), taxPanel), 2, 0);
    grid->addWidget(cb106, 2, 1);
    addField(this, Tabp, grid, 2, 2, QStringLiteral("Осн."), "P106");
    grid->addWidget(new QLabel(QStringLiteral("Налог.пер."), taxPanel), 3, 0);
    auto* period = new QHBoxLayout;
    for (QComboBox* box : {cb1071, cb1072, cb1073})
        period->addWidget(box);
    grid->addLayout(period, 3, 1, 1, 2);
    addField(this, Tabp, grid, 3, 3, QStringLiteral("Пер."), "P1071");
    addField(this, Tabp, grid, 3, 5, QStringLiteral("Мес."), "P1072");
    addField(this, Tabp, grid, 4, 5, QStringLiteral("Год"), "P1073");
    addField(this, Tabp, grid, 4, 0, QStringLiteral("Налог.номер"), "P108");
    grid->addWidget(cnd, 4, 2);
    p109Edit = addField(this, Tabp, grid, 4, 3, QStringLiteral("дата"), "P109");
    grid->addWidget(new QLabel(QStringLiteral("Налог.тип"), taxPanel), 5, 0);
    grid->addWidget(cb110, 5, 1);
    addField(this, Tabp, grid, 5, 2, QStringLiteral("Тип"), "P110");
    auto* code = addField(this, Tabp, grid, 5, 4, QStringLiteral("Код (УИН) - 25!"), "R20");
    code->setMaxLength(25);
    Label12 = qobject_cast<QLabel*>(grid->itemAtPosition(5, 4)->widget());
    Label12->setObjectName(QStringLiteral("Label12"));
    Label12->installEventFilter(this);

    auto* ground = make<QPlainTextEdit>(QStringLiteral("DBMemo_GROUND"));
    auto* groundLabel = new QLabel(QStringLiteral("Назначение"), taxPanel);
    groundLabel->setBuddy(ground);
    ui::bind(ground, *Tabp, QStringLiteral("GROUND"));
    grid->addWidget(groundLabel, 6, 0);
    grid->addWidget(ground, 7, 0, 1, 7);
    Button10 = newButton(this, "Button10", QStringLiteral("Назначение "));
    Button5 = newButton(this, "Button5", QStringLiteral("20"));
    Button13 = newButton(this, "Button13", QStringLiteral("18"));
    Button29 = newButton(this, "Button29", QStringLiteral("10"));
    Button6 = newButton(this, "Button6", QStringLiteral("НДС не обл"));
    Button16 = newButton(this, "Button16", QStringLiteral("Без НДС"));
    BitBtn2 = newButton(this, "BitBtn2", QStringLiteral("Сохранить как шаблон"));
    BitBtn10 = newButton(this, "BitBtn10", QStringLiteral("Взять шаблон"));
    auto* phrases = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Button10, Button5, Button13, Button29, Button6, Button16,
                                                     BitBtn2, BitBtn10})
        phrases->addWidget(w);
    phrases->addStretch();
    grid->addLayout(phrases, 8, 0, 1, 7);
    grid->setRowStretch(7, 1);
    return taxPanel;
}

void Twnd_rpp::setupGrids()
{
    QList<ui::Column> columns;
    for (const ListColumn& c : kListColumns) {
        ui::Column column;
        column.field = QString::fromLatin1(c.field);
        column.caption = QString::fromUtf8(c.caption);
        column.visible = c.visible;
        if (column.field == u"SUM" || column.field == u"SUMZ")
            column.format = QStringLiteral("#,#.00");
        columns << column;
    }
    DBGrid1->setDataSource(Tabp);
    DBGrid1->setColumns(columns);
    DBGrid1->setReadOnly(true);
    QList<ui::Column> small;
    for (const auto& [field, caption] :
         {std::pair{"ID", "Блок"}, {"NP", "№ п.п."}, {"SUM", "Сумма п.п."}, {"r1", "Оформление п.п."}}) {
        ui::Column column;
        column.field = QString::fromLatin1(field);
        column.caption = QString::fromUtf8(caption);
        if (column.field == u"SUM")
            column.format = QStringLiteral("#,#.00");
        small << column;
    }
    DBGrid2->setDataSource(Tabp);
    DBGrid2->setColumns(small);
    DBGrid2->setReadOnly(true);
    DBNavigator1->setDataSource(Tabp);
    DBNavigator1->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next,
                                     ui::Navigator::Last, ui::Navigator::Refresh});
}

void Twnd_rpp::connectHandlers()
{
    const std::pair<QPushButton*, void (Twnd_rpp::*)()> buttons[] = {
        {Button1, &Twnd_rpp::Button1Click},   {Button2, &Twnd_rpp::Button2Click},
        {BitBtn3, &Twnd_rpp::BitBtn3Click},   {Button18, &Twnd_rpp::Button18Click},
        {BitBtn16, &Twnd_rpp::Button18Click}, {Button19, &Twnd_rpp::Button19Click},
        {Button8, &Twnd_rpp::Button8Click},   {Button26, &Twnd_rpp::Button26Click},
        {Button27, &Twnd_rpp::Button27Click}, {Button28, &Twnd_rpp::Button28Click},
        {Button23, &Twnd_rpp::Button23Click}, {Button24, &Twnd_rpp::Button24Click},
        {Button3, &Twnd_rpp::Button3Click},   {Button7, &Twnd_rpp::Button7Click},
        {Button4, &Twnd_rpp::Button4Click},   {BitBtn8, &Twnd_rpp::BitBtn8Click},
        {BitBtn9, &Twnd_rpp::BitBtn9Click},   {Button20, &Twnd_rpp::Button20Click},
        {Button21, &Twnd_rpp::Button21Click}, {Button17, &Twnd_rpp::Button17Click},
        {Button22, &Twnd_rpp::Button22Click}, {Button6, &Twnd_rpp::Button6Click},
        {Button16, &Twnd_rpp::Button16Click}, {Button14, &Twnd_rpp::Button14Click},
    };
    for (const auto& [button, handler] : buttons)
        on(button, &QPushButton::clicked, handler);
    on(Button5, &QPushButton::clicked, [this] { vatClick(20); });
    on(Button13, &QPushButton::clicked, [this] { vatClick(18); });
    on(Button29, &QPushButton::clicked, [this] { vatClick(10); });
    on(rg1, &ui::RadioGroup::changed, &Twnd_rpp::ff14);
    on(rg14, &ui::RadioGroup::changed, &Twnd_rpp::ff14);
    on(PageControl1, &QTabWidget::currentChanged, &Twnd_rpp::pageChanged);
    // Leaving a search button turns its caption back into "Поиск".
    Button8->installEventFilter(this);
    Button26->installEventFilter(this);
    connect(Tabp, &ui::DataSource::dataChanged, this, [this] { dispatch([this] { TabpDataChange(); }); });
    const std::pair<QComboBox*, const char*> boxes[] = {{cb1, "VPL"},     {cb106, "P106"}, {cb1071, "P1071"},
                                                        {cb1072, "P1072"}, {cb1073, "P1073"}, {cb110, "P110"}};
    for (const auto& [box, field] : boxes) {
        const QString name = QString::fromLatin1(field);
        QComboBox* b = box;
        if (b->isEditable())
            connect(b->lineEdit(), &QLineEdit::textEdited, this, [this, b, name] { dispatch([=, this] { taxBoxChosen(b, name); }); });
        connect(b, &QComboBox::textActivated, this, [this, b, name] { dispatch([=, this] { taxBoxChosen(b, name); }); });
    }
    connect(cbst, &QComboBox::textActivated, this, [this] { dispatch([this] { cbstChosen(); }); });
    on(cnd, &QCheckBox::clicked, &Twnd_rpp::cndClick);
}

bool Twnd_rpp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel1 && event->type() == QEvent::MouseButtonPress) {
        dispatch([this] { Panel1Click(); });
        return true;
    }
    if (watched == Label5 && event->type() == QEvent::MouseButtonPress) {
        dispatch([this] { Label5Click(); });
        return true;
    }
    if (watched == Label12 && event->type() == QEvent::MouseButtonDblClick) {
        dispatch([this] { Label12DblClick(); });
        return true;
    }
    if (event->type() == QEvent::Leave) {
        if (watched == Button8) {
            Button8->setText(QStringLiteral("Поиск"));
            searchAgain_ = false;
        } else if (watched == Button26) {
            Button26->setText(QStringLiteral("Поиск"));
            columnSearchAgain_ = false;
        }
    }
    return Window::eventFilter(watched, event);
}
