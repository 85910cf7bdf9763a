// The tax and payroll register window: layout, showing and hiding, the loaders and the four runs.
#include "orders/twnd_n.h"

#include "budget/budget_views.h"
#include "budget/twnd_bud.h"
#include "orders/tax_registers.h"
#include "orders/twnd_rpp.h"
#include "platform/dbf/error.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "requests/kvartal.h"
#include "requests/request_numbers.h"
#include "shell/settings_record.h"
#include "tables/layouts.h"
#include "ui/data_source.h"
#include "ui/flow_layout.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The register's grid labels, in the table's order.
const std::pair<const char*, const char*> kColumns[] = {
    {"KODIMNS", "ИМНС"},        {"KPP", "КПП плат"},         {"PODR", "Подразделение"},   {"SUM", "Общая сумма"},
    {"FED", "Фед.бюджет"},      {"FEDKBK", "Фед.КБК"},       {"SUB", "Бюджет субъектов"}, {"SUBKBK", "КБК Суб"},
    {"MEST", "Местный бюджет"}, {"MESTKBK", "КБК мест"},     {"OKATO", "ОКТМО"},          {"OSNPL", "Нал.осн"},
    {"NALPER", "Нал.пер."},     {"NALMONTH", "Нал.мес."},    {"NALYEAR", "Нал.год"},      {"VIDPL", "Вид"},
    {"COMM", "Назначение"},     {"IMNS", "Налоговый орган"}, {"DATNAL", "DATNAL"},
};

} // namespace

// Builds every control once; FormShow later decides which set is seen. The buttons are made before
// buildFields runs, because that method places Button7 and Button8 inside the salary panel.
Twnd_n::Twnd_n(ui::Workstation& ws) : Window(ws, QStringLiteral("wnd_n"), QStringLiteral("Налоговые реестры"))
{
    Tab = new ui::DataSource(this);
    Tab->setObjectName(QStringLiteral("Tab"));
    auto button = [this](const char* name, const char* caption) {
        return make<QPushButton>(QString::fromLatin1(name), QString::fromUtf8(caption));
    };
    Panel1 = make<QLabel>(QStringLiteral("Panel1"), QStringLiteral("Загрузка налогового шаблона"));
    QFont bold = Panel1->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    Panel1->setFont(bold);
    // A label has no click signal, so its double click is caught in eventFilter.
    Panel1->installEventFilter(this);
    Button1 = button("Button1", "Выход");
    Button2 = button("Button2", "Файл реестра");
    Button5 = button("Button5", "Из TXT");
    Button9 = button("Button9", "Налоги ЛЮМА");
    Button11 = button("Button11", "Из EXCEL");
    Button4 = button("Button4", "Бюджет");
    Button6 = button("Button6", "Заявка №");
    Button3 = button("Button3", "Сформировать п.п. (ДОРН)");
    Button10 = button("Button10", "ПП ЛЮМА");
    Button12 = button("Button12", "Сформировать п.п. Ормида");
    Button7 = button("Button7", "Загрузить EXCEL");
    Button8 = button("Button8", "П.П.");

    auto* root = new QVBoxLayout(this);
    auto* heading = new QHBoxLayout;
    heading->addWidget(Panel1);
    heading->addStretch();
    heading->addWidget(Button1);
    root->addLayout(heading);
    auto* tools = new QWidget(this);
    auto* flow = new ui::FlowLayout(tools, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{Button2, Button5, Button9, Button11, Button4, Button6, Button3,
                                                      Button10, Button12})
        flow->addWidget(w);
    root->addWidget(tools);
    root->addWidget(buildFields());
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    root->addWidget(DBNavigator1);
    root->addWidget(DBGrid1, 1);
    for (const auto& [field, caption] : kColumns) {
        ui::Column c;
        c.field = QString::fromLatin1(field);
        c.caption = QString::fromUtf8(caption);
        // Only the four amount fields get the number format; the other columns show their values
        // as they come.
        if (c.field == u"SUM" || c.field == u"FED" || c.field == u"SUB" || c.field == u"MEST")
            c.format = QStringLiteral("#,#.00");
        // The list is kept as a member because hideColumns and relabel change it after a load and
        // hand it to the grid again.
        gridColumns_ << c;
    }
    DBGrid1->setDataSource(Tab);
    DBGrid1->setColumns(gridColumns_);
    DBNavigator1->setDataSource(Tab);
    connectHandlers();
    resize(1200, 760);
    setWindowState(Qt::WindowMaximized);
}

Twnd_n::~Twnd_n()
{
    // Tab is a child object and outlives the member reg, so its cursor must be dropped before the
    // table is destroyed.
    closeRegister();
}

QWidget* Twnd_n::buildFields()
{
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // The object name given here is also the key under which settings() passes the field's text to
    // a run, so renaming a field changes what the run receives.
    auto edit = [this](const char* name, const QString& value = {}) {
        auto* e = make<QLineEdit>(QString::fromLatin1(name), value);
        e->setMinimumWidth(60);
        return e;
    };
    // The run's request and article.
    auto* run = new QGroupBox(QStringLiteral("Платежи"), this);
    auto* form = new QFormLayout(run);
    dtp1 = make<QDateEdit>(QStringLiteral("dtp1"));
    dtp1->setCalendarPopup(true);
    dtp1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    Edit1 = edit("Edit1");
    Edit2 = edit("Edit2");
    Edit3 = edit("Edit3");
    Edit4 = edit("Edit4");
    Edit5 = edit("Edit5");
    Edit6 = edit("Edit6");
    Edit7 = edit("Edit7");
    Edit8 = edit("Edit8");
    Edit9 = edit("Edit9");
    Edit10 = edit("Edit10");
    Edit11 = edit("Edit11");
    esum = edit("esum");
    // These fields are filled by code and not typed: Edit4 by Button4Click, esum by Button11Click.
    for (QLineEdit* e : {Edit3, Edit4, Edit7, Edit8, Edit9, Edit10, Edit11, esum})
        e->setReadOnly(true);
    form->addRow(QStringLiteral("Дата п.п."), dtp1);
    form->addRow(QStringLiteral("Заявка №"), Edit1);
    form->addRow(QStringLiteral("Заказчик"), Edit2);
    auto* article = new QHBoxLayout;
    for (QLineEdit* e : {Edit3, Edit7})
        article->addWidget(e);
    form->addRow(QStringLiteral("Статья"), article);
    auto* units = new QHBoxLayout;
    for (QLineEdit* e : {Edit4, Edit5, Edit6})
        units->addWidget(e);
    form->addRow(QStringLiteral("Кв., бизнес-ед., подр."), units);
    auto* dims = new QHBoxLayout;
    for (QLineEdit* e : {Edit8, Edit9, Edit10, Edit11})
        dims->addWidget(e);
    form->addRow(QStringLiteral("ЦФО, проект, вид, тип"), dims);
    form->addRow(QStringLiteral("Сумма реестра"), esum);
    row->addWidget(run, 2);

    Panel7 = make<QGroupBox>(QStringLiteral("Panel7"), QStringLiteral("Для ЛЮМА (з.п.)"));
    auto* pay = new QFormLayout(Panel7);
    // The starting value 6 is also what Button7Click falls back on when the text is not a number.
    e1 = edit("e1", QStringLiteral("6"));
    Edit12 = edit("Edit12");
    Edit13 = edit("Edit13", QStringLiteral("3"));
    Edit14 = edit("Edit14", QStringLiteral("0"));
    // Disabled for typing, yet still in use: the salary and subsidiary loaders write their total
    // here and run() reads it back.
    Edit14->setEnabled(false);
    pay->addRow(QStringLiteral("Начало ведомости"), e1);
    pay->addRow(QStringLiteral("Базовое назначение платежа"), Edit12);
    pay->addRow(QStringLiteral("Очер.платежа"), Edit13);
    pay->addRow(QStringLiteral("Сумма"), Edit14);
    auto* payButtons = new QHBoxLayout;
    payButtons->addWidget(Button7);
    payButtons->addWidget(Button8);
    pay->addRow(payButtons);
    // The salary panel stays hidden until Panel1DblClick shows it. FormShow does not touch it, so
    // once opened it stays open on later shows.
    Panel7->hide();
    row->addWidget(Panel7, 1);

    Panel9 = make<QGroupBox>(QStringLiteral("Panel9"), QStringLiteral("ЛЮМА"));
    auto* luma = new QFormLayout(Panel9);
    Edit15 = edit("Edit15", QStringLiteral("01"));
    Edit16 = edit("Edit16", QStringLiteral("4"));
    Edit17 = edit("Edit17", QStringLiteral("КВ"));
    Edit18 = edit("Edit18", QStringLiteral("01"));
    Edit19 = edit("Edit19", QStringLiteral("2014"));
    Edit20 = edit("Edit20", QStringLiteral("0"));
    Edit21 = edit("Edit21");
    luma->addRow(QStringLiteral("P101"), Edit15);
    luma->addRow(QStringLiteral("Очередность"), Edit16);
    auto* period = new QHBoxLayout;
    for (QLineEdit* e : {Edit17, Edit18, Edit19})
        period->addWidget(e);
    luma->addRow(QStringLiteral("P107"), period);
    luma->addRow(QStringLiteral("P108"), Edit20);
    luma->addRow(QStringLiteral("P109"), Edit21);
    row->addWidget(Panel9, 1);

    Panel10 = make<QGroupBox>(QStringLiteral("Panel10"), QString());
    auto* parent = new QHBoxLayout(Panel10);
    Edit24 = edit("Edit24", QStringLiteral("02"));
    Edit22 = edit("Edit22", QStringLiteral("5"));
    Edit25 = edit("Edit25", QStringLiteral("ТП"));
    Edit23 = edit("Edit23", QStringLiteral("0"));
    Edit26 = edit("Edit26", QStringLiteral("0"));
    Edit27 = edit("Edit27", QStringLiteral("0"));
    for (QLineEdit* e : {Edit24, Edit22, Edit25, Edit23, Edit26, Edit27})
        parent->addWidget(e);
    row->addWidget(Panel10, 1);
    return box;
}

void Twnd_n::connectHandlers()
{
    // Pairs each button with its member handler. A new button needs a row here, or clicking it
    // does nothing.
    const std::pair<QPushButton*, void (Twnd_n::*)()> buttons[] = {
        {Button1, &Twnd_n::Button1Click},   {Button2, &Twnd_n::Button2Click}, {Button5, &Twnd_n::Button5Click},
        {Button7, &Twnd_n::Button7Click},   {Button9, &Twnd_n::Button9Click}, {Button11, &Twnd_n::Button11Click},
        {Button4, &Twnd_n::Button4Click},   {Button6, &Twnd_n::Button6Click}, {Button3, &Twnd_n::Button3Click},
        {Button10, &Twnd_n::Button10Click}, {Button8, &Twnd_n::Button8Click}, {Button12, &Twnd_n::Button12Click},
    };
    for (const auto& [b, handler] : buttons)
        on(b, &QPushButton::clicked, handler);
}

bool Twnd_n::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel1 && event->type() == QEvent::MouseButtonDblClick) {
        dispatch([this] { Panel1DblClick(); });
        // True ends the handling of this double click. Everything else goes on to the base window.
        return true;
    }
    return Window::eventFilter(watched, event);
}

QString Twnd_n::registerFolder() const
{
    return orders::registerFolder(ws.state.db_path);
}

void Twnd_n::FormShow()
{
    const auto& st = ws.state;
    esum->clear();
    // The payment date goes back to the working date at each show, so a date picked earlier does
    // not carry over.
    dtp1->setDate(text::parseDate(st.work_date));
    // dorn_mode splits the window in two: these controls are shown when it is set, the next group
    // when it is not. The salary panel belongs to neither group.
    for (QWidget* w : std::initializer_list<QWidget*>{Button5, Button9, Button4, Button6, Button3, Button10, Panel9})
        w->setVisible(st.dorn_mode);
    for (QWidget* w : std::initializer_list<QWidget*>{Button11, Button12, Panel10, esum})
        w->setVisible(!st.dorn_mode);
    // Choosing a register file is locked again at each show; Panel1DblClick unlocks it.
    Button2->setEnabled(false);
}

void Twnd_n::FormHide()
{
    // The register is released first, then the payment-order window, if it exists and has its
    // table open, is refreshed and moved to its last row. The cast gives null for a missing
    // window, which skips the refresh.
    closeRegister();
    auto* rpp = qobject_cast<Twnd_rpp*>(ws.window(u"wnd_rpp"));
    if (rpp && rpp->Tabp->active()) {
        rpp->ff14();
        rpp->Tabp->last();
    }
}

void Twnd_n::Panel1DblClick()
{
    Panel7->show();
    Button2->setEnabled(true);
}

void Twnd_n::Button1Click()
{
    hide();
}

void Twnd_n::closeRegister()
{
    // The grid's cursor is closed before the table it reads is destroyed. An empty registerPath
    // afterwards is how run() knows that no register is open. Calling this with nothing open is
    // part of normal use, as in the first openRegister.
    Tab->close();
    reg.reset();
    registerPath.clear();
}

void Twnd_n::openRegister(const QString& path)
{
    // This clears registerPath before path is read, so a caller must not pass registerPath itself:
    // the reference would then be empty. run() passes its own copy for that reason. If opening the
    // new file throws, the window is left with no register.
    closeRegister();
    const QFileInfo info(path);
    reg.emplace(dbf::Table::open(info.absolutePath(), info.fileName()));
    Tab->open(std::make_unique<ui::TableCursor>(*reg));
    Tab->first();
    registerPath = info.absoluteFilePath();
}

// The chosen register is opened where it lies, whatever folder it is in.
void Twnd_n::Button2Click()
{
    const std::optional<QString> path =
        dialogs().openFile(QStringLiteral("Реестр"), QStringLiteral("*.dbf (*.dbf)"), registerFolder());
    if (!path)
        return;
    // The check comes before openRegister, so an exception from it leaves the register shown so
    // far in place.
    orders::checkRegisterFile(*path);
    openRegister(*path);
    // The totals are taken from the file by its path, not from the rows in the grid.
    dialogs().message(orders::registerTotalsText(orders::registerTotals(*path)));
}

std::optional<QString> Twnd_n::chooseFile()
{
    return dialogs().openFile(QStringLiteral("Реестр"), QStringLiteral("*.txt (*.txt);;*.xls (*.xls *.xlsx)"),
                              registerFolder());
}

void Twnd_n::loadWorkTable(const orders::LoadedRegister& loaded)
{
    // The open register may be text.dbf itself from an earlier load, so it is let go before the
    // work table is written. Afterwards text.dbf becomes the current register.
    closeRegister();
    orders::writeWorkTable(ws.state.db_path, loaded);
    openRegister(QDir(registerFolder()).filePath(QStringLiteral("text.dbf")));
}

void Twnd_n::Button5Click()
{
    const std::optional<QString> path = chooseFile();
    if (!path)
        return;
    // The file is read in full before loadWorkTable closes anything, so a read that throws leaves
    // the current register open. The other loaders keep the same order.
    const orders::LoadedRegister loaded = orders::readTextRegister(*path);
    loadWorkTable(loaded);
    dialogs().message(QStringLiteral("Теперь кнопкой ФАЙЛ РЕЕСТРА выберите файл TEXT.DBF"));
    // Unlike the other loaders, this one leaves no register open: the user has to choose TEXT.DBF
    // as the message says, and until then registerPath is empty.
    closeRegister();
}

void Twnd_n::hideColumns(std::initializer_list<const char*> fields)
{
    // Matching columns are only ever switched off, so calls add up. A field name that is not in
    // the list is passed over without an error. The grid gets the whole list again, since the
    // change is made in the member copy.
    for (ui::Column& c : gridColumns_)
        for (const char* f : fields)
            if (c.field == QLatin1String(f))
                c.visible = false;
    DBGrid1->setColumns(gridColumns_);
}

void Twnd_n::relabel(const char* field, const QString& caption)
{
    // Only the caption changes. The field name stays, so the code that reads the table is not
    // affected.
    for (ui::Column& c : gridColumns_)
        if (c.field == QLatin1String(field))
            c.caption = caption;
    DBGrid1->setColumns(gridColumns_);
}

void Twnd_n::Button7Click()
{
    const std::optional<QString> path = chooseFile();
    if (!path)
        return;
    bool ok = false;
    const int first = e1->text().trimmed().toInt(&ok);
    // toInt gives 0 for text that is not a number, so the flag decides: "8" starts at row 8, while
    // an empty field or "abc" starts at row 6. A typed 0 counts as a number and is passed on as it
    // is.
    const orders::LoadedRegister loaded = orders::readSalaryWorkbook(*path, ok ? first : 6);
    loadWorkTable(loaded);
    // A salary list is kept in the tax register's layout, so fields take on other meanings: PODR
    // holds the name, COMM the personal account, FEDKBK the settlement account, SUBKBK the bank
    // code and IMNS the bank. With these columns hidden, those five and SUM remain.
    hideColumns({"KODIMNS", "KPP", "FED", "SUB", "MEST", "MESTKBK", "OKATO", "OSNPL", "NALPER", "NALMONTH", "NALYEAR",
                 "VIDPL", "DATNAL"});
    relabel("PODR", QStringLiteral("ФИО"));
    relabel("COMM", QStringLiteral("лиц.счет"));
    relabel("FEDKBK", QStringLiteral("расч.счет"));
    relabel("SUBKBK", QStringLiteral("бик"));
    relabel("IMNS", QStringLiteral("банк"));
    dialogs().message(orders::loadedText(int(loaded.rows.size()), loaded.total));
    // run() later parses this text as the loaded total, so the field is more than a display.
    Edit14->setText(text::formatNumber(loaded.total, u"0.00"));
}

void Twnd_n::Button9Click()
{
    const std::optional<QString> path = chooseFile();
    if (!path)
        return;
    // The first and last parts of P107 are read at the moment of loading. Changing them later
    // reaches the run through settings(), but not the rows already loaded.
    const orders::LoadedRegister loaded =
        orders::readSubsidiaryTaxWorkbook(*path, Edit17->text().trimmed(), Edit19->text().trimmed());
    loadWorkTable(loaded);
    dialogs().message(orders::loadedText(int(loaded.rows.size()), loaded.total));
    Edit14->setText(text::formatNumber(loaded.total, u"0.00"));
}

void Twnd_n::Button11Click()
{
    const std::optional<QString> path = chooseFile();
    if (!path)
        return;
    const orders::LoadedRegister loaded = orders::readParentTaxWorkbook(*path);
    loadWorkTable(loaded);
    // Here the amount stands in FED, so SUM is hidden and FED takes its caption.
    hideColumns({"SUM", "SUB", "SUBKBK", "MEST", "MESTKBK"});
    relabel("FED", QStringLiteral("Сумма"));
    dialogs().message(orders::loadedText(int(loaded.rows.size()), loaded.total));
    // This total goes to esum and not to Edit14, because the ParentTax run reads it from there.
    esum->setText(text::formatNumber(loaded.total, u"0.00"));
}

// The article picker of the budget window lists the postable rows of the orders' quarter; its pick fills this
// window's article fields.
void Twnd_n::Button4Click()
{
    if (!ws.wnd_bud)
        return;
    auto& st = ws.state;
    // The quarter follows the payment date, not the working date. run() derives its budget table
    // from the same date, so the date should not move to another quarter between picking an
    // article and running.
    const requests::Quarter q = requests::kvartal(dtp1->date());
    // The picking state is set in full before reopen(), so that the budget window comes up with
    // this request and not with the settings of an earlier caller.
    st.bud_pick_allowed = true;
    st.bud_pick_for_tax = true;
    st.pick_caller = 0;
    st.bud_receipts = false;
    st.bud_open_table.clear();
    st.budget_table = q.budget_table;
    Edit4->setText(q.cur_quarter);
    Twnd_bud& bud = *ws.wnd_bud;
    budget::ViewQuery list;
    // A table name cannot be a bound parameter in SQL, so the quarter's name is joined into the
    // text.
    list.text =
        QStringLiteral("select * from ") + q.budget_table + QStringLiteral(" where ((t=0)or(t=9)) order by tpb");
    bud.setListQuery(bud.Qvmo1, list);
    st.bud_mode = 0;
    bud.reopen();
}

// The request number is the counter as it stood; the counter is raised under its record's lock, so two copies
// never hand out one number.
void Twnd_n::Button6Click()
{
    dbf::Table data = shell::openSettings(ws.state.db_path);
    // The number is taken at the click, whether or not a run follows, so a second click takes
    // another one.
    const qint64 number = shell::takeCounter(data, QStringLiteral("NUM"), [](qint64 counter) { return counter; });
    // The number is built with the working date, even when dtp1 shows another payment date.
    Edit1->setText(requests::requestNumber(int(number), text::parseDate(ws.state.work_date)));
}

orders::RunSettings Twnd_n::settings() const
{
    orders::RunSettings s;
    s.date = dtp1->date();
    // The search goes through all nested children, so fields in hidden panels are passed on too,
    // with their starting values if nobody changed them. Fields without an object name have no key
    // and are left out.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (!e->objectName().isEmpty())
            s.edits.insert(e->objectName(), e->text());
    s.userFio = ws.state.user_fio;
    s.lumaMode = ws.state.luma_mode;
    s.orgKindSet = ws.state.org_kind_set;
    s.orgKind = ws.state.org_kind;
    return s;
}

void Twnd_n::run(orders::RegisterRun kind)
{
    // A row still being edited is stored first; otherwise the run would work on the file without
    // it.
    if (Tab->active())
        Tab->settle();
    orders::RunRequest request;
    request.run = kind;
    request.registerPath = registerPath;
    request.settings = settings();
    // Each total is read from the field its loader filled: esum for ParentTax, Edit14 for the
    // other kinds. Empty or unreadable text counts as 0.
    const QString loaded = kind == orders::RegisterRun::ParentTax ? esum->text() : Edit14->text();
    request.loadedTotal = text::parseNumber(loaded.trimmed()).value_or(0);
    request.budgetTable = requests::kvartal(dtp1->date()).budget_table;
    // The register is written by the run; the grid lets go of it meanwhile.
    const QString path = registerPath;
    // Only the cursor and the table are dropped here, and closeRegister is not used. With no
    // register open the run still starts, with an empty path in the request.
    if (!path.isEmpty()) {
        Tab->close();
        reg.reset();
    }
    std::optional<orders::RunResult> result;
    try {
        result = orders::runRegister(ws.state, dialogs(), request);
    } catch (...) {
        // The register comes back into the grid after a failed run as well, and then the same
        // exception goes on to the caller. If reopening itself throws, that new exception takes
        // its place.
        if (!path.isEmpty())
            openRegister(path);
        throw;
    }
    // Reopening before the message lets the user see the rows as the run left them while reading
    // the totals. An empty result shows no totals.
    if (!path.isEmpty())
        openRegister(path);
    if (result)
        dialogs().message(orders::runTotalsText(kind, *result));
}

void Twnd_n::Button3Click()
{
    // The four run buttons differ only in the kind they pass; closing, reopening and reporting are
    // shared in run().
    run(orders::RegisterRun::Central);
}

void Twnd_n::Button10Click()
{
    run(orders::RegisterRun::SubsidiaryTax);
}

void Twnd_n::Button8Click()
{
    run(orders::RegisterRun::Salary);
}

void Twnd_n::Button12Click()
{
    run(orders::RegisterRun::ParentTax);
}
