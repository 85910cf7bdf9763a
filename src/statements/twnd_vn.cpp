// The statement window: accounts, their statement sources and the load (posting and forming by hand are in
// twnd_vn_posting.cpp).
#include "statements/twnd_vn.h"

#include "platform/files/error.h"
#include "platform/sql/filter.h"
#include "statements/account_rules.h"
#include "statements/work_tables.h"
#include "tables/names.h"
#include "ui/display_format.h"
#include "ui/field_link.h"
#include "ui/flow_layout.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Builds grid columns in the order given. Callers that set widths afterwards address the columns
// by index, so reordering a list means checking those indexes too. Captions are decoded as UTF-8
// because they hold Cyrillic.
QList<ui::Column> columnsOf(std::initializer_list<std::pair<const char*, const char*>> fields)
{
    QList<ui::Column> list;
    for (const auto& [field, caption] : fields) {
        ui::Column c;
        c.field = QString::fromLatin1(field);
        c.caption = QString::fromUtf8(caption);
        list << c;
    }
    return list;
}

// The order matters: the pending edit is settled while the table is still there, then the source
// lets go of the cursor built on the table, and the table goes last.
void closeTable(ui::DataSource* source, std::optional<dbf::Table>& table)
{
    source->settle();
    source->close();
    table.reset();
}

} // namespace

Twnd_vn::Twnd_vn(ui::Workstation& ws) : Window(ws, QStringLiteral("wnd_vn"), QStringLiteral("загрузка выписки"))
{
    // Source 1 shows the accounts, 2 the settings rows of NVIP, 3 the statement lines and 4 the
    // statement balance. The loop goes through the addresses of the members, so they are filled in
    // before anything below uses them.
    for (ui::DataSource** s : {&DataSource1, &DataSource2, &DataSource3, &DataSource4}) {
        *s = new ui::DataSource(this);
    }
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource2->setObjectName(QStringLiteral("DataSource2"));
    DataSource3->setObjectName(QStringLiteral("DataSource3"));
    DataSource4->setObjectName(QStringLiteral("DataSource4"));
    // A new line gets its starting values here, whether it comes from the Insert key or from
    // moving past the last line.
    DataSource3->setEvents({.newRecord = [this] { newLineValues(); }});
    for (ui::DataSource* s : {DataSource1, DataSource2, DataSource3, DataSource4})
        storeEditsOnLeaving(*s);
    for (const char* balance : {"SIN", "SOUT"})
        ui::setFieldFormat(*DataSource4, QString::fromLatin1(balance),
                           {QStringLiteral("#,#.00"), QStringLiteral("#.00"), {}});
    // The widgets are created in here, so the connections and the event filter below have to come
    // after it.
    buildLayout();

    connect(DataSource1, &ui::DataSource::currentRowChanged, this,
            [this] { dispatch([this] { DataSource1DataChange(); }); });
    // Qt emits editingFinished on Enter and on loss of focus, even when nothing was typed. The
    // modified mark is set by typing and cleared by showSource, so leaving the field untouched
    // stores nothing.
    connect(DBEdit18, &QLineEdit::editingFinished, this, [this] {
        if (DBEdit18->isModified())
            dispatch([this] { storeSource(); });
    });
    on(DBGrid1, &QAbstractItemView::clicked, &Twnd_vn::DBGrid1CellClick);
    on(Button1, &QPushButton::clicked, &Twnd_vn::Button1Click);
    on(Button3, &QPushButton::clicked, &Twnd_vn::Button3Click);
    on(Button4, &QPushButton::clicked, &Twnd_vn::Button4Click);
    on(BitBtn1, &QPushButton::clicked, &Twnd_vn::BitBtn1Click);
    on(BitBtn2, &QPushButton::clicked, &Twnd_vn::BitBtn2Click);
    on(BitBtn3, &QPushButton::clicked, &Twnd_vn::BitBtn3Click);
    on(BitBtn4, &QPushButton::clicked, &Twnd_vn::BitBtn4Click);
    on(BitBtn5, &QPushButton::clicked, &Twnd_vn::BitBtn5Click);
    on(BitBtn6, &QPushButton::clicked, &Twnd_vn::BitBtn6Click);
    on(BitBtn7, &QPushButton::clicked, &Twnd_vn::BitBtn7Click);
    on(Button2, &QPushButton::clicked, &Twnd_vn::Button2Click);
    for (QLineEdit* balance : {DBEdit15, DBEdit16, DBEdit17})
        on(balance, &QLineEdit::editingFinished, &Twnd_vn::balanceLeft);
    DBGrid3->installEventFilter(this);
}

// The sources are children of the window and outlive its table members, which are destroyed right
// after this body. Closing the sources here drops their cursors while the tables still exist.
Twnd_vn::~Twnd_vn()
{
    for (ui::DataSource* s : {DataSource1, DataSource2, DataSource3, DataSource4})
        s->close();
}

void Twnd_vn::buildLayout()
{
    const auto button = [this](const char* name, const char* text) {
        return make<QPushButton>(QString::fromLatin1(name), QString::fromUtf8(text));
    };
    Panel1 = make<QLabel>(QStringLiteral("Panel1"), QStringLiteral("  Выписка из банка по счету"));
    Panel1->installEventFilter(this);
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setReadOnly(true);
    QList<ui::Column> accounts = columnsOf({{"ACC", "Счет"}, {"NAME", "Банк"}, {"N", "Формат"}, {"R2", "Транз.счет"},
                                            {"VIP", "Файл выписки"}});
    // The indexes follow the list above: 0 is ACC, 1 is NAME and 4 is VIP.
    accounts[0].width = 180;
    accounts[1].width = 300;
    accounts[4].width = 420;
    DBGrid1->setColumns(accounts);
    Panel4 = make<QFrame>(QStringLiteral("Panel4"));
    DBGrid2 = make<ui::Grid>(QStringLiteral("DBGrid2"));
    DBGrid2->setDataSource(DataSource2);
    DBGrid2->setColumns(columnsOf({{"N", "N"}, {"PATH", "Файл"}, {"X0", "Вх.ост"}, {"Y0", ""}, {"X1", "Исх.ост"},
                                   {"Y1", ""}, {"D0", "Расход"}, {"K0", "Приход"}, {"KOM", "Номер"}, {"DT", "Дата"},
                                   {"LD", "Дата"}, {"STR", "Кол.м.строк"}, {"B", "Начало"}, {"E", "Конец"},
                                   {"LN", "Назн"}}));
    BitBtn1 = button("BitBtn1", "Добавить");
    BitBtn2 = button("BitBtn2", "Удалить");
    BitBtn3 = button("BitBtn3", "Сохранить настройки");
    BitBtn1->setToolTip(QStringLiteral("Добавить строку настройки для формата счета"));
    BitBtn2->setToolTip(QStringLiteral("Удалить строку настройки"));
    BitBtn3->setToolTip(QStringLiteral("Сохранить строку настройки"));
    auto* settings = new QVBoxLayout(Panel4);
    settings->setContentsMargins(0, 0, 0, 0);
    settings->addWidget(DBGrid2, 1);
    auto* settingsButtons = new QHBoxLayout;
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3})
        settingsButtons->addWidget(b);
    settingsButtons->addStretch();
    settings->addLayout(settingsButtons);
    Panel4->hide();

    // Not bound to a field like the balance edits below: its text comes from VIP or from PATH
    // depending on the account, so showSource fills it and storeSource writes it back.
    DBEdit18 = make<QLineEdit>(QStringLiteral("DBEdit18"));
    Button3 = button("Button3", "Файл");
    Button4 = button("Button4", "Параметры текст.вып.");
    cb1 = make<QCheckBox>(QStringLiteral("cb1"), QStringLiteral("Вып. 1c только по этому счету"));
    BitBtn4 = button("BitBtn4", "Загр.вып.из файла");
    BitBtn5 = button("BitBtn5", "Сформировать вручную");
    BitBtn6 = button("BitBtn6", "Открыть последнюю");
    BitBtn7 = button("BitBtn7", "Обработать");
    Button2 = button("Button2", "Поступления ЕФ");
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"), QStringLiteral("~/qel/db/111.txt"));
    Button1 = button("Button1", "Выход");

    DBGrid3 = make<ui::Grid>(QStringLiteral("DBGrid3"));
    DBGrid3->setDataSource(DataSource3);
    DBGrid3->setAppendsPastEnd(true);
    DBGrid3->setColumns(columnsOf({{"DK", "+/-"}, {"DATA", "Дата"}, {"NUM", "Номер"}, {"KRE", "Приход"},
                                   {"DEB", "Расход"}, {"OSN", "Основание"}, {"NMPL", "Отправитель"},
                                   {"DPP", "Дт.п.п"}, {"R2", "Счет плат(+)"}, {"KPP", "КПП Отпр"},
                                   {"INNPOL", "Инн пол"}, {"POL", "Получатель"}, {"PAC", "Сч пол"},
                                   {"PBN", "Банк пол"}, {"PKS", "Кс бп"}, {"PBIC", "Бик бп"},
                                   {"NAZN", "Банк плательщика"}}));
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(DataSource3);
    DBNavigator1->setVisibleButtons({ui::Navigator::First, ui::Navigator::Last, ui::Navigator::Delete});
    DBEdit15 = make<QLineEdit>(QStringLiteral("DBEdit15"));
    DBEdit16 = make<QLineEdit>(QStringLiteral("DBEdit16"));
    DBEdit17 = make<QLineEdit>(QStringLiteral("DBEdit17"));
    ui::bind(DBEdit15, *DataSource4, QStringLiteral("SIN"));
    ui::bind(DBEdit16, *DataSource4, QStringLiteral("SOUT"));
    ui::bind(DBEdit17, *DataSource4, QStringLiteral("DATA"));

    auto* source = new QHBoxLayout;
    source->addWidget(new QLabel(QStringLiteral("Файл выписки"), this));
    source->addWidget(DBEdit18, 1);
    source->addWidget(Button3);
    source->addWidget(Button4);
    // The loading row wraps on a narrow screen, so the balances and "Выход" below it stay on view.
    auto* loadPanel = new QWidget(this);
    auto* load = new ui::FlowLayout(loadPanel, 6);
    load->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn4, cb1, BitBtn5, BitBtn6, BitBtn7, Button2, Edit1})
        load->addWidget(w);
    auto* balance = new QHBoxLayout;
    balance->addWidget(DBNavigator1);
    balance->addStretch();
    // The first entry spells out std::pair; the braced entries after it take their type from that
    // one.
    for (const auto& [caption, edit] : {std::pair{"Вх.ост", DBEdit15}, {"Исх.ост", DBEdit16}, {"Дата", DBEdit17}}) {
        balance->addWidget(new QLabel(QString::fromUtf8(caption), this));
        balance->addWidget(edit);
    }
    balance->addWidget(Button1);
    auto* upper = new QWidget(this);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->addWidget(DBGrid1, 1);
    upperLayout->addWidget(Panel4, 1);
    upperLayout->addLayout(source);
    upperLayout->addWidget(loadPanel);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(upper);
    split->addWidget(DBGrid3);
    split->setStretchFactor(1, 2);
    auto* root = new QVBoxLayout(this);
    root->addWidget(Panel1);
    root->addWidget(split, 1);
    root->addLayout(balance);
    resize(1180, 760);
}

// Gives the trimmed text of a field of the current account, or an empty string when the list is
// closed or empty. The callers below therefore need no check of their own: with no account,
// account() is empty and usesVip() is false.
QString Twnd_vn::accountField(const char* field) const
{
    if (!DataSource1->active() || DataSource1->isEmpty())
        return {};
    return DataSource1->value(QString::fromLatin1(field)).toString().trimmed();
}

QString Twnd_vn::account() const { return accountField("ACC"); }
// Uses the same conversion as findSettings applies to N in the settings rows, so the two sides
// compare alike.
int Twnd_vn::accountCode() const { return statements::smallValue(accountField("N")); }
// Decides where the statement path lives: a filled VIP wins over the settings row. A VIP of spaces
// counts as empty, since accountField trims it.
bool Twnd_vn::usesVip() const { return !accountField("VIP").isEmpty(); }

// Opens the account list anew on each showing. Whatever is still open is closed first, the tables
// that depend on the current account before the account table itself.
void Twnd_vn::FormShow()
{
    const auto& st = ws.state;
    cb1->setVisible(st.dorn_mode);
    cb1->setChecked(st.dorn_mode);
    Button2->setVisible(!st.dorn_mode);
    Edit1->setVisible(!st.dorn_mode);
    closeWorkTables();
    closeSettings();
    closeTable(DataSource1, Tabacc);
    Tabacc.emplace(dbf::Table::open(st.db_path, QStringLiteral("koracc")));
    // The filter and the order are set on the table before the cursor is built on it.
    sql::setFilter(*Tabacc, QStringLiteral("r1=''"));
    // The order by NAME is left out in one case: dorn_mode on with vayn_mode off. With both on, or
    // with dorn_mode off, the list is sorted.
    if (!(st.dorn_mode && !st.vayn_mode))
        Tabacc->setOrder({{QStringLiteral("NAME")}});
    DataSource1->open(std::make_unique<ui::TableCursor>(*Tabacc));
    // Called directly as well, so the caption, settings and path are right even if opening the
    // list reports no row change.
    DataSource1DataChange();
    Button1->setFocus();
}

void Twnd_vn::FormHide()
{
    closeWorkTables();
    closeSettings();
    closeTable(DataSource1, Tabacc);
}

void Twnd_vn::Button1Click() { hide(); }

// Brings the window into line with the current account. The work tables belong to the account left
// behind, so they are closed and not opened again here. A VIP account needs no settings row; for
// the others the row is looked up by format code.
void Twnd_vn::DataSource1DataChange()
{
    Panel1->setText(QStringLiteral("  Выписка из банка по счету ") + account());
    closeWorkTables();
    if (usesVip()) {
        closeSettings();
        Panel4->hide();
    } else {
        // A failed search can leave NVIP open on the row of another code. Closing it keeps
        // showSource and storeSource from showing or overwriting that format's path.
        if (!findSettings())
            closeSettings();
        BitBtn4->setEnabled(true);
    }
    Button4->setVisible(NVIP.has_value());
    showSource();
}

// Repeats the search for the settings row on a click and, unlike a row change, tells the user when
// there is none. The work tables stay open.
void Twnd_vn::DBGrid1CellClick()
{
    if (!DataSource1->active() || DataSource1->isEmpty() || usesVip())
        return;
    if (!findSettings()) {
        closeSettings();
        dialogs().message(QString::fromUtf16(statements::kNoSettingsRow));
    }
    Button4->setVisible(NVIP.has_value());
    showSource();
}

// Makes the settings row of the account's format code current, opening NVIP if needed. The first
// matching row wins, so a second row with the same code is not reached. On false NVIP may still be
// open, and the callers close it.
bool Twnd_vn::findSettings()
{
    if (!DataSource1->active() || DataSource1->isEmpty())
        return false;
    if (!NVIP) {
        if (!dbf::Table::exists(ws.state.db_path, QStringLiteral("NVIP")))
            return false;
        NVIP.emplace(dbf::Table::open(ws.state.db_path, QStringLiteral("NVIP")));
        DataSource2->open(std::make_unique<ui::TableCursor>(*NVIP));
    }
    const int code = accountCode();
    // The field index is looked up once, ahead of the loop, and serves all rows.
    const int n = DataSource2->requireField(QStringLiteral("N"));
    for (int row = 0; row < DataSource2->rowCount(); ++row)
        if (statements::smallValue(DataSource2->value(row, n)) == code) {
            // showSource, storeSource and settings() read the current row, so finding it is not
            // enough: the source has to stand on it.
            DataSource2->moveTo(row);
            return true;
        }
    return false;
}

void Twnd_vn::closeSettings() { closeTable(DataSource2, NVIP); }

// Shows the path the current account uses: VIP if filled, otherwise PATH of the current settings
// row, otherwise nothing.
void Twnd_vn::showSource()
{
    const bool vip = usesVip();
    const bool settingsRow = NVIP && !DataSource2->isEmpty();
    DBEdit18->setText(vip ? DataSource1->value(QStringLiteral("VIP")).toString().trimmed()
                      : settingsRow ? DataSource2->value(QStringLiteral("PATH")).toString().trimmed()
                                    : QString());
    // With neither a VIP nor a settings row there is nowhere to store a path, so the field is
    // disabled.
    DBEdit18->setEnabled(vip || settingsRow);
    // Keeps the editingFinished handler from storing a path that the program, not the user, put
    // in.
    DBEdit18->setModified(false);
}

// Stores a statement source in the account's VIP or in its settings row; a path wider than the field is
// refused rather than cut, which would point at another file.
void Twnd_vn::storeSource()
{
    const QString path = DBEdit18->text().trimmed();
    const bool vip = usesVip();
    if (!vip && (!NVIP || DataSource2->isEmpty()))
        return;
    ui::DataSource* target = vip ? DataSource1 : DataSource2;
    const QString field = vip ? QStringLiteral("VIP") : QStringLiteral("PATH");
    const int width = target->fields().at(target->requireField(field)).width;
    // The limit is the field's own width in the table. With a width of 80, a path of 80 characters
    // is stored and one of 81 is refused.
    if (path.size() > width) {
        // The stored path comes back and the modified mark is cleared before the message opens, so
        // losing focus to the message does not send the refused path here again.
        showSource();
        dialogs().message(QStringLiteral("Путь длиннее %1 символов и не помещается в поле %2: %3")
                              .arg(width).arg(field, path), ui::MessageKind::Warning);
        return;
    }
    target->setValue(field, path);
    target->post();
    showSource();
}

void Twnd_vn::Button3Click()
{
    if (!DataSource1->settleOnRecord())
        return;
    // Without a VIP or an open settings table a chosen file would have no place to be stored, so
    // the dialog is not offered.
    if (!NVIP && !usesVip()) {
        dialogs().message(statements::noSettingsText(account(), accountField("NAME")));
        return;
    }
    // This path only sets where the file dialog starts; without a settings row, or with an empty
    // PATH, it starts at db_path.
    const QString path = NVIP && !DataSource2->isEmpty() ? DataSource2->value(QStringLiteral("PATH")).toString().trimmed()
                                                         : QString();
    const std::optional<QString> chosen = dialogs().openFile(QStringLiteral("Файл выписки"),
                                                             QStringLiteral("Все файлы (*)"),
                                                             path.isEmpty() ? ws.state.db_path : path);
    if (!chosen)
        return;
    DBEdit18->setText(*chosen);
    // Setting the text from code clears Qt's modified mark, so the editingFinished handler would
    // skip this path; it is stored directly.
    storeSource();
}

void Twnd_vn::Button4Click() { Panel4->setVisible(!Panel4->isVisible()); }

void Twnd_vn::BitBtn1Click()
{
    if (!DataSource1->settleOnRecord())
        return;
    // The table is closed here when the search found no row for the account's code, which is the
    // usual reason to add one.
    if (!NVIP) {
        NVIP.emplace(dbf::Table::open(ws.state.db_path, QStringLiteral("NVIP")));
        DataSource2->open(std::make_unique<ui::TableCursor>(*NVIP));
    }
    DataSource2->insert();
    // N ties the row to the account's format code; findSettings matches on it. The row is posted
    // before showSource reads it.
    DataSource2->setValue(QStringLiteral("N"), accountCode());
    DataSource2->post();
    Button4->setVisible(true);
    showSource();
}

void Twnd_vn::BitBtn2Click()
{
    if (NVIP && !DataSource2->isEmpty())
        DataSource2->remove();
    showSource();
}

void Twnd_vn::BitBtn3Click()
{
    if (NVIP)
        DataSource2->settle();
}

// Reads the current settings row into the form the statement reader takes. The result is empty
// when NVIP is closed or has no rows, as for a VIP account, whose settings are closed on the row
// change.
std::optional<statements::FormatSettings> Twnd_vn::settings() const
{
    if (!NVIP || DataSource2->isEmpty())
        return std::nullopt;
    const auto v = [this](const char* f) { return statements::smallValue(DataSource2->value(QString::fromLatin1(f))); };
    statements::FormatSettings s;
    s.path = DataSource2->value(QStringLiteral("PATH")).toString().trimmed();
    // The values are matched by place, so their order must stay that of the positions member. It
    // differs from the grid's: LN stands before STR, B and E here but comes last there.
    s.positions = {v("X0"), v("Y0"), v("X1"), v("Y1"), v("D0"), v("K0"), v("KOM"),
                   v("DT"), v("LD"), v("LN"), v("STR"), v("B"), v("E")};
    return s;
}

// Loads a statement in two stages: the file is read completely into memory, then the account's
// work tables are replaced. A failure in the first stage returns before the tables on view are
// touched.
void Twnd_vn::BitBtn4Click()
{
    if (!DataSource1->settleOnRecord())
        return;
    const auto& st = ws.state;
    // A user with user_deps may look at the lines but not change them. The flag is needed besides
    // the read-only grid because eventFilter handles Insert itself and tests linesEditable_.
    if (!st.user_deps.isEmpty()) {
        DBNavigator1->hide();
        DBGrid3->setReadOnly(true);
        linesEditable_ = false;
    }
    const int code = accountCode();
    // A reminder only; the load goes on after it. In dorn_mode with user_deps set, code 5 brings
    // it up and code 99 does not.
    if (code != 99 && code != 90 && code != 88 && !st.user_deps.isEmpty() && st.dorn_mode)
        dialogs().message(QString::fromUtf16(statements::kCheckDatesYourself));
    statements::StatementAccount a;
    a.acc = account();
    a.name = accountField("NAME");
    a.code = code;
    a.transit = accountField("R2");
    a.central = st.dorn_mode;
    a.ownOnly = cb1->isChecked();
    statements::StatementRead read;
    try {
        // The reader gets both possible sources, the VIP path and the settings, and can put
        // questions to the user through the callback.
        read = statements::readStatement(a, accountField("VIP"), settings(),
                                         [this](const QString& q) { return dialogs().confirm(q); });
        tables::statementLinesName(a.acc);   // refuses a number that is no plain file name
    } catch (const statements::StatementError& e) {
        dialogs().message(e.message(), ui::MessageKind::Warning);
        return;
    } catch (const files::Error& e) {
        dialogs().message(e.message(), ui::MessageKind::Warning);
        return;
    }
    // The window's own cursors let go of the work tables while they are replaced; they show the tables again
    // whether the new ones went in or the old ones stayed.
    closeWorkTables();
    try {
        statements::writeWorkTables(st.db_path, a.acc, read);
    } catch (const statements::StatementError& e) {
        // Reopened before the message, so the old lines are back on view while the user reads why
        // the load failed.
        openWorkTables();
        dialogs().message(e.message(), ui::MessageKind::Warning);
        return;
    }
    openWorkTables();
    // The reader's notices wait until the new tables are open, so the user sees the loaded lines
    // behind them.
    for (const QString& notice : read.notices)
        dialogs().message(notice);
    if (!read.closingMessage.isEmpty())
        dialogs().message(read.closingMessage);
}

// Opens the lines and the balance of the current account, whose number gives both table names.
// Either table may be absent, and its source then stays closed.
void Twnd_vn::openWorkTables()
{
    // Makes the call valid with tables already open: emplace would otherwise destroy a table while
    // a cursor is still built on it.
    closeWorkTables();
    const QString& db = ws.state.db_path;
    const QString lines = tables::statementLinesName(account());
    const QString balance = tables::statementBalanceName(account());
    if (dbf::Table::exists(db, lines)) {
        Tabv.emplace(dbf::Table::open(db, lines));
        DataSource3->open(std::make_unique<ui::TableCursor>(*Tabv));
    }
    if (dbf::Table::exists(db, balance)) {
        Tabost.emplace(dbf::Table::open(db, balance));
        DataSource4->open(std::make_unique<ui::TableCursor>(*Tabost));
    }
}

void Twnd_vn::closeWorkTables()
{
    closeTable(DataSource3, Tabv);
    closeTable(DataSource4, Tabost);
}

bool Twnd_vn::eventFilter(QObject* watched, QEvent* event)
{
    // The press is not consumed; it goes on to the base class below. The fixed height stays in
    // force afterwards.
    if (watched == Panel1 && event->type() == QEvent::MouseButtonPress)
        Panel4->setFixedHeight(61);
    // Insert starts a new line, as the editable grid promises (moving down past the last line appends one).
    if (watched == DBGrid3 && event->type() == QEvent::KeyPress && Tabv && Tabost && linesEditable_) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Insert with a modifier, such as Shift+Insert, is left to the grid. Qt marks the numeric
        // keypad's Insert with a modifier of its own, so that key is not taken here either.
        if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Insert) {
            dispatch([this] { DataSource3->insert(); });
            // Consumes the key, so the grid does not act on the same press as well.
            return true;
        }
    }
    return Window::eventFilter(watched, event);
}
