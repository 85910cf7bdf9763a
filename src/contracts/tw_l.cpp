// The limits window: its layout, the three tables it edits and the filter of the mask rows.
#include "contracts/tw_l.h"
#include "platform/text/clock.h"

#include "contracts/grid_column.h"
#include "platform/dbf/table.h"
#include "platform/sheet/workbook.h"
#include "ui/data_source.h"
#include "ui/field_link.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using contracts::column;
using contracts::hidden;

// Edits the limits, their mask rows and the links between investment articles, each through its
// own data source: Tl, tsl and Tlin. The constructor creates the sources, binds the widgets to
// them and connects the buttons; FormShow opens the tables and FormHide closes them. Only the mask
// rows are reopened while the window is visible, by openMasks, either for one limit or for all.
// The current record of Tl decides that limit and also supplies the code for a new mask row.
const QString kLimits = QStringLiteral("limit");
const QString kMasks = QStringLiteral("limst");
const QString kLinks = QStringLiteral("limin");
// Shared by the bound fields and the grid columns, so an amount looks the same in both places.
const QString kMoney = QStringLiteral("#,#.00");

// Returns the widget it was given, so that creation and set-up fit into one assignment.
QDateEdit* datePicker(QDateEdit* d)
{
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return d;
}

void addField(QFormLayout* form, QWidget* parent, const char* caption, QWidget* edit)
{
    // Captions are Cyrillic literals and need fromUtf8. The fromLatin1 used elsewhere suits only
    // the ASCII object and field names.
    form->addRow(new QLabel(QString::fromUtf8(caption), parent), edit);
}

} // namespace

// The three data sources must exist before buildLayout, which dereferences them when binding
// fields, and the buttons must exist before they are connected. showWorkbook starts with the
// ordinary dialog and can be replaced later, being a public member.
Tw_l::Tw_l(ui::Workstation& ws)
    : Window(ws, QStringLiteral("w_l"), QStringLiteral("Лимит")), showWorkbook([this](const QString& path) { dialogs().showFile(path); })
{
    Tl = new ui::DataSource(this);
    tsl = new ui::DataSource(this);
    Tlin = new ui::DataSource(this);
    buildLayout();
    setCloseOnEscape(true);
    on(Button1, &QPushButton::clicked, &Tw_l::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_l::Button2Click);
    on(Button3, &QPushButton::clicked, &Tw_l::Button3Click);
    on(Button4, &QPushButton::clicked, &Tw_l::Button4Click);
    on(Button5, &QPushButton::clicked, &Tw_l::Button5Click);
    // Each new mask row gets its starting values from newMaskRow, so the defaults do not depend on
    // which control inserted it.
    tsl->setEvents({.newRecord = [this] { newMaskRow(); }});
    for (ui::DataSource* source : {Tl, tsl, Tlin})
        storeEditsOnLeaving(*source);
    // Comes after buildLayout because it touches Button1 and Button2. Both start disabled until a
    // real link is handed over.
    setPeriodCollection(nullptr);
}

// Builds the limit fields and the period controls on top and three tabs below. On the first two
// tabs the grid is read-only and editing goes through the bound fields; the links tab has no such
// fields, so DBGrid3 is not set read-only.
void Tw_l::buildLayout()
{
    const auto edit = [this](const char* name, ui::DataSource* source, const char* field,
                             const QString& format = {}) {
        QLineEdit* e = make<QLineEdit>(QString::fromLatin1(name));
        ui::bind(e, *source, QString::fromLatin1(field), format);
        return e;
    };
    // All three navigators share this set of buttons, so a change here reaches limits, mask rows
    // and links alike.
    const auto navigator = [this](const char* name, ui::DataSource* source) {
        auto* n = make<ui::Navigator>(QString::fromLatin1(name));
        n->setDataSource(source);
        n->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next, ui::Navigator::Last,
                              ui::Navigator::Insert, ui::Navigator::Delete, ui::Navigator::Cancel,
                              ui::Navigator::Refresh});
        return n;
    };

    DBNavigator1 = navigator("DBNavigator1", Tl);
    DBEdit1 = edit("DBEdit1", Tl, "NML");
    DBEdit2 = edit("DBEdit2", Tl, "IDL");
    DBEdit3 = edit("DBEdit3", Tl, "STEK", kMoney);
    DBEdit4 = edit("DBEdit4", Tl, "SST", kMoney);
    DBEdit5 = edit("DBEdit5", Tl, "DTST");
    cb1 = make<QCheckBox>(QStringLiteral("cb1"), QStringLiteral("Учесть"));
    cb1->setChecked(true);
    DBEdit6 = edit("DBEdit6", Tl, "DTR");
    DBEdit7 = edit("DBEdit7", Tl, "DTP");
    DBEdit8 = edit("DBEdit8", Tl, "DOCR", kMoney);
    DBEdit9 = edit("DBEdit9", Tl, "DOCP", kMoney);
    DBEdit10 = edit("DBEdit10", Tl, "R2", kMoney);
    dtp1 = datePicker(make<QDateEdit>(QStringLiteral("dtp1")));
    dtp2 = datePicker(make<QDateEdit>(QStringLiteral("dtp2")));
    cb2 = make<QCheckBox>(QStringLiteral("cb2"), QStringLiteral("вкл.подг."));
    cb2->setChecked(true);
    cb3 = make<QCheckBox>(QStringLiteral("cb3"), QStringLiteral("отчет"));
    cb3->setChecked(true);
    cb4 = make<QCheckBox>(QStringLiteral("cb4"), QStringLiteral("детально"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Справка по лимиту"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Справка по проектам"));

    auto* limit = new QFormLayout;
    addField(limit, this, "Наименование ", DBEdit1);
    addField(limit, this, "Код", DBEdit2);
    addField(limit, this, "Текущий остаток", DBEdit3);
    addField(limit, this, "Старт. остаток", DBEdit4);
    addField(limit, this, "Дата старт.ост.", DBEdit5);
    limit->addRow(QString(), cb1);
    auto* statement = new QFormLayout;
    addField(statement, this, "Начало периода ", DBEdit6);
    addField(statement, this, "Конец периода", DBEdit7);
    addField(statement, this, "Расход(вкл подг.)", DBEdit8);
    addField(statement, this, "Приход", DBEdit9);
    addField(statement, this, "Остаток", DBEdit10);
    auto* period = new QGridLayout;
    period->addWidget(new QLabel(QStringLiteral("Период с"), this), 0, 0);
    period->addWidget(dtp1, 0, 1);
    period->addWidget(new QLabel(QStringLiteral("по"), this), 1, 0);
    period->addWidget(dtp2, 1, 1);
    period->addWidget(cb2, 2, 0, 1, 2);
    period->addWidget(cb3, 3, 0, 1, 2);
    period->addWidget(cb4, 4, 0, 1, 2);
    period->addWidget(Button1, 5, 0, 1, 2);
    period->addWidget(Button2, 6, 0, 1, 2);
    // The empty row 7 takes the spare height, which keeps the controls above it together at the
    // top.
    period->setRowStretch(7, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(limit, 2);
    top->addLayout(statement, 2);
    top->addLayout(period, 1);

    PageControl1 = make<QTabWidget>(QStringLiteral("PageControl1"));
    DBGrid1 = new ui::Grid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setColumns({column("IDL", "Код"), column("NML", "Наименование "),
                         column("STEK", "Текущий остаток", kMoney), column("SST", "Старт. остаток", kMoney),
                         column("DTST", "Дата старт.ост."), column("DTR", "Начало периода "),
                         column("DTP", "Конец периода"), column("DOCR", "Расход(вкл подг.)", kMoney),
                         column("DOCP", "Приход", kMoney), column("R2", "Остаток", kMoney), hidden("DTT"),
                         hidden("DG"), hidden("BD"), hidden("R1"), hidden("R3")});
    DBGrid1->setDataSource(Tl);
    PageControl1->addTab(DBGrid1, QStringLiteral("Список лимитов"));

    auto* masks = new QWidget;
    DBNavigator2 = navigator("DBNavigator2", tsl);
    DBEdit11 = edit("DBEdit11", tsl, "IDL");
    DBEdit12 = edit("DBEdit12", tsl, "DK");
    DBEdit13 = edit("DBEdit13", tsl, "TPB");
    DBEdit14 = edit("DBEdit14", tsl, "ZFO");
    DBEdit15 = edit("DBEdit15", tsl, "VIDDT");
    DBEdit16 = edit("DBEdit16", tsl, "PROEKT");
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Этот лимит"));
    Button4 = make<QPushButton>(QStringLiteral("Button4"), QStringLiteral("Все настройки"));
    // This grid gets no columns here, because one of them looks up limit names in an open table.
    // FormShow sets them and FormHide removes them.
    DBGrid2 = new ui::Grid;
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setReadOnly(true);
    DBGrid2->setDataSource(tsl);
    // Two rows of three, so the fields keep their widths on a small screen.
    auto* maskEdits = new QGridLayout;
    const std::pair<const char*, QLineEdit*> maskFields[] = {{"Код", DBEdit11},   {"Пр/Расх", DBEdit12},
                                                              {"Статья", DBEdit13}, {"ЦФО", DBEdit14},
                                                              {"Вид дт", DBEdit15}, {"Проект", DBEdit16}};
    // Each field takes two grid columns, label then edit, with three fields to a row. For i = 4
    // that is row 1, label in column 2 and edit in column 3. The order of maskFields thus decides
    // the position on screen.
    for (int i = 0; i < int(std::size(maskFields)); ++i) {
        const auto& [caption, e] = maskFields[i];
        auto* label = new QLabel(QString::fromUtf8(caption), masks);
        label->setBuddy(e);
        maskEdits->addWidget(label, i / 3, (i % 3) * 2);
        maskEdits->addWidget(e, i / 3, (i % 3) * 2 + 1);
    }
    auto* maskButtons = new QHBoxLayout;
    maskButtons->addWidget(DBNavigator2);
    maskButtons->addStretch();
    maskButtons->addWidget(Button3);
    maskButtons->addWidget(Button4);
    // The layout belongs to masks, so Qt makes that page the parent of the navigator, buttons,
    // fields and grid as they are added.
    auto* maskPage = new QVBoxLayout(masks);
    maskPage->addLayout(maskButtons);
    maskPage->addLayout(maskEdits);
    maskPage->addWidget(DBGrid2, 1);
    PageControl1->addTab(masks, QStringLiteral("Связь лимита и статей бюджета"));

    auto* links = new QWidget;
    DBNavigator3 = navigator("DBNavigator3", Tlin);
    DBGrid3 = new ui::Grid;
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    DBGrid3->setColumns({column("S1", "Статья в заявке"), column("Z1", "ЦФО"), column("P1", "Проект"),
                         column("V1", "Вид дт."), column("S2", "Статья в бюджете"), column("Z2", "ЦФО"),
                         column("P2", "Проект"), column("V2", "Вид дт."), column("R1", "Резерв"),
                         column("R2", "Резерв")});
    DBGrid3->setDataSource(Tlin);
    auto* linkPage = new QVBoxLayout(links);
    linkPage->addWidget(DBNavigator3);
    linkPage->addWidget(DBGrid3, 1);
    PageControl1->addTab(links, QStringLiteral("Связь статей инвестиций в бюджете"));

    Button5 = make<QPushButton>(QStringLiteral("Button5"), QStringLiteral("Выход"));
    auto* main = new QVBoxLayout(this);
    main->addWidget(DBNavigator1);
    main->addLayout(top);
    main->addWidget(PageControl1, 1);
    main->addWidget(Button5, 0, Qt::AlignRight);
    resize(1100, 700);
}

// Accepts null, which disables both statement buttons. The pointer is only stored, never deleted
// here. Call it after the buttons have been created.
void Tw_l::setPeriodCollection(contracts::PeriodCollection* link)
{
    collection_ = link;
    Button1->setEnabled(link != nullptr);
    Button2->setEnabled(link != nullptr);
}

// Opens the three tables anew, with the mask rows of all limits, and sets the period back to its
// default. A filter or period chosen at an earlier showing is not kept.
void Tw_l::FormShow()
{
    const QString& db = ws.state.db_path;
    Tl->open(std::make_unique<ui::TableCursor>(dbf::Table::open(db, kLimits)));
    openMasks(std::nullopt);
    dbf::Table links = dbf::Table::open(db, kLinks);
    // The order has to be set before the table is moved into its cursor, since links is not usable
    // afterwards.
    links.setOrder({{QStringLiteral("S2")}});
    Tlin->open(std::make_unique<ui::TableCursor>(std::move(links)));
    // The mask rows show their limit's name.
    QList<ui::Column> maskColumns = {column("IDL", "Код"),        column("DK", "Пр/Расх"),
                                     column("TPB", "Статья"),     column("ZFO", "ЦФО"),
                                     column("PROEKT", "Проект"),  column("VIDDT", "Вид дт"),
                                     hidden("R1"),                hidden("R2"),
                                     hidden("R3")};
    // The lookup opens the limit table a second time instead of using Tl, so finding a name cannot
    // move the current limit. A mask row with IDL 7 shows the NML of the limit whose IDL is 7.
    ui::Column name = ui::Column::lookup(
        QStringLiteral("Наименование "), QStringLiteral("IDL"),
        std::make_shared<ui::Lookup>(std::make_unique<ui::TableCursor>(dbf::Table::open(db, kLimits)),
                                     QStringLiteral("IDL"), QStringLiteral("NML")));
    name.chars = 40;   // NML
    maskColumns.append(name);
    DBGrid2->setColumns(maskColumns);
    // Today is read once so that both ends of the period rest on the same date. Thirty days back
    // from 31 March gives 1 March.
    const QDate end = text::today();
    dtp2->setDate(end);
    dtp1->setDate(end.addDays(-30));
}

void Tw_l::FormHide()
{
    // Closing Tl does not reach the second opening of the limit table held by the name column,
    // which is why the columns are cleared as well.
    for (ui::DataSource* source : {Tl, tsl, Tlin})
        source->close();
    DBGrid2->setColumns({});   // lets go of the limit names' table
}

// Reopens the mask rows, with a filter when a limit code is given and with all rows for nullopt.
// Changes in progress are settled before the old cursor is replaced.
void Tw_l::openMasks(std::optional<int> idl)
{
    tsl->settle();
    dbf::Table masks = dbf::Table::open(ws.state.db_path, kMasks);
    if (idl) {
        // The field index is found once instead of for each record. The filter keeps the index and
        // the code by value, because it goes on working inside the table after this method has
        // returned.
        const int field = masks.fieldIndex(u"IDL");
        // Field numbers are read as double. An int converts to double exactly, so testing for
        // equality is reliable here.
        masks.setFilter([field, n = *idl](const dbf::RecordView& r) { return r.number(field) == double(n); });
    }
    tsl->open(std::make_unique<ui::TableCursor>(std::move(masks)));
}

// A new mask row counts expenses of the current limit.
void Tw_l::newMaskRow()
{
    tsl->setValue(QStringLiteral("DK"), QStringLiteral("-"));
    // With Tl closed, or no valid code on its current record, IDL is left unset and the user fills
    // it in.
    const QVariant idl = Tl->active() ? Tl->value(QStringLiteral("IDL")) : QVariant();
    if (idl.isValid())
        tsl->setValue(QStringLiteral("IDL"), idl);
}

// Narrows the mask rows to the current limit. Tl is settled first, so the code is read from a
// settled record and not from one still being edited.
void Tw_l::Button3Click()
{
    const QVariant idl = Tl->settleOnRecord() ? Tl->value(QStringLiteral("IDL")) : QVariant();
    // Without a current limit the filter asks for code -1. Passing nullopt instead would show the
    // rows of all limits, the opposite of what this button is for.
    openMasks(idl.isValid() ? std::optional<int>(idl.toInt()) : std::optional<int>(-1));
}

// Undoes the narrowing of Button3Click by reopening the table without a filter.
void Tw_l::Button4Click()
{
    openMasks(std::nullopt);
}

void Tw_l::Button5Click()
{
    hide();
}
