// The settings window: its layout, the date and counter buttons and the register journal of a period.
#include "shell/settings_window.h"
#include "platform/text/clock.h"

#include "platform/text/dates.h"
#include "shell/settings_record.h"
#include "ui/field_link.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Sets the calendar pop-up and the day-month-year format and hands the same pointer back, so the
// constructor can wrap a make call in it.
QDateEdit* datePicker(QDateEdit* d)
{
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return d;
}

// The rows of tabnr whose DT, read as a date, lies in [from, to].
dbf::Table journalOfPeriod(const QString& dbPath, const QDate& from, const QDate& to)
{
    dbf::Table t = dbf::Table::open(dbPath, QStringLiteral("tabnr"));
    const int dt = t.fieldIndex(u"DT");
    // The filter captures the column index and both dates by value, since it travels with the
    // returned table and runs after this call has ended.
    t.setFilter([dt, from, to](const dbf::RecordView& r) {
        const QDate d = text::parseDate(r.string(dt).trimmed());
        // Both ends count: with from and to on the same day the rows of that day pass, and with
        // from later than to no row does. A blank or unreadable DT gives an invalid date and
        // leaves the row out.
        return d.isValid() && d >= from && d <= to;
    });
    return t;
}

} // namespace

// Makes the widgets, lays them out, binds the fields and connects the buttons. No table is opened
// here: FormShow opens Tabd and Button6Click opens Qr, so the bindings are made to sources that
// are still closed.
Twnd_d::Twnd_d(ui::Workstation& ws) : Window(ws, QStringLiteral("wnd_d"), QStringLiteral("Дата"))
{
    dtp1 = datePicker(make<QDateEdit>(QStringLiteral("dtp1")));
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    // The limit also cuts text set from code, so FormShow shows at most six characters of NUM.
    // Edit2 and Edit3 get no such limit.
    Edit1->setMaxLength(6);
    Edit2 = make<QLineEdit>(QStringLiteral("Edit2"));
    Edit3 = make<QLineEdit>(QStringLiteral("Edit3"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Установить дату"));
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Текущий ном.заявки"));
    Button4 = make<QPushButton>(QStringLiteral("Button4"), QStringLiteral("Начало номеров п.п."));
    Button5 = make<QPushButton>(QStringLiteral("Button5"), QStringLiteral("Текущий номер п.п."));
    Label3 = make<QLabel>(QStringLiteral("Label3"));
    Label4 = make<QLabel>(QStringLiteral("Label4"));
    DBEdit1 = make<QLineEdit>(QStringLiteral("DBEdit1"));
    DBEdit2 = make<QLineEdit>(QStringLiteral("DBEdit2"));
    DBEdit3 = make<QLineEdit>(QStringLiteral("DBEdit3"));
    DBEdit4 = make<QLineEdit>(QStringLiteral("DBEdit4"));
    DBEdit5 = make<QLineEdit>(QStringLiteral("DBEdit5"));
    dt1 = datePicker(make<QDateEdit>(QStringLiteral("dt1")));
    dt2 = datePicker(make<QDateEdit>(QStringLiteral("dt2")));
    Button6 = make<QPushButton>(QStringLiteral("Button6"), QStringLiteral("Показать"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выход"));
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));

    auto* counters = new QGridLayout;
    counters->addWidget(new QLabel(QStringLiteral("Текущая бизнес-дата"), this), 0, 0);
    counters->addWidget(dtp1, 0, 1);
    counters->addWidget(Button2, 0, 2);
    // Each row label takes the caption of its button, so a caption is changed in one place. The
    // rows start at i + 1 because row 0 holds the business date.
    const std::pair<QLineEdit*, QPushButton*> rows[] = {{Edit1, Button3}, {Edit2, Button4}, {Edit3, Button5}};
    for (int i = 0; i < 3; ++i) {
        counters->addWidget(new QLabel(rows[i].second->text(), this), i + 1, 0);
        counters->addWidget(rows[i].first, i + 1, 1);
        counters->addWidget(rows[i].second, i + 1, 2);
    }
    auto* folders = new QFormLayout;
    folders->addRow(Label3, DBEdit1);
    folders->addRow(new QLabel(QStringLiteral("Каталог выгрузки для БУХ"), this), DBEdit3);
    folders->addRow(new QLabel(QStringLiteral("Каталог почтового модуля"), this), DBEdit4);
    folders->addRow(new QLabel(QStringLiteral("Доп.значения (Иск ст)"), this), DBEdit5);
    folders->addRow(Label4, DBEdit2);
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("Номера реестров п.п."), this));
    period->addWidget(dt1);
    period->addWidget(dt2);
    period->addWidget(Button6);
    period->addStretch();
    auto* main = new QVBoxLayout(this);
    main->addLayout(counters);
    main->addLayout(folders);
    main->addLayout(period);
    main->addWidget(DBNavigator1);
    main->addWidget(DBGrid1, 1);
    main->addWidget(Button1, 0, Qt::AlignRight);

    // The numbers of the edits do not follow the screen order: DBEdit2 (KPP) stands in the last
    // row of the form, under Label4.
    ui::bind(DBEdit1, Tabd, QStringLiteral("SIM"));
    ui::bind(DBEdit2, Tabd, QStringLiteral("KPP"));
    ui::bind(DBEdit3, Tabd, QStringLiteral("SBX"));
    ui::bind(DBEdit4, Tabd, QStringLiteral("SRN"));
    ui::bind(DBEdit5, Tabd, QStringLiteral("NRN"));
    storeEditsOnLeaving(Tabd);
    // Grid and navigator share one source, so moving with the navigator moves the current row of
    // the grid.
    DBGrid1->setDataSource(&Qr);
    DBNavigator1->setDataSource(&Qr);

    on(Button1, &QPushButton::clicked, &Twnd_d::Button1Click);
    on(Button2, &QPushButton::clicked, &Twnd_d::Button2Click);
    on(Button3, &QPushButton::clicked, &Twnd_d::Button3Click);
    on(Button4, &QPushButton::clicked, &Twnd_d::Button4Click);
    on(Button5, &QPushButton::clicked, &Twnd_d::Button5Click);
    on(Button6, &QPushButton::clicked, &Twnd_d::Button6Click);
}

// Runs at each showing and opens DATA afresh. The date and the three counters are copied into
// plain widgets rather than bound, so typing in them changes nothing in the table until their
// button is pressed.
void Twnd_d::FormShow()
{
    Tabd.open(std::make_unique<ui::TableCursor>(shell::openSettings(ws.state.db_path)));
    Tabd.first();
    // DT is stored as text. QDateEdit ignores an invalid date, so when DT cannot be parsed the
    // picker keeps the date it had.
    dtp1->setDate(text::parseDate(Tabd.value(QStringLiteral("DT")).toString().trimmed()));
    Edit1->setText(Tabd.value(QStringLiteral("NUM")).toString());
    Edit2->setText(Tabd.value(QStringLiteral("NUMPP1")).toString());
    Edit3->setText(Tabd.value(QStringLiteral("NUMPP2")).toString());
    // The period goes back to yesterday and today at each showing, whatever was chosen before.
    dt1->setDate(text::today().addDays(-1));
    dt2->setDate(text::today());
    // The captions are set here and not in the constructor, so a window built before the mode
    // changed still shows the right ones. The fields behind them stay SIM and KPP in both modes.
    const bool vayn = ws.state.vayn_mode;
    Label4->setText(vayn ? QStringLiteral("КОД ФЕЛК (ВАЙН)") : QStringLiteral("КПП плательщика ЖУВ"));
    Label3->setText(vayn ? QStringLiteral("КАТАЛОГ ОБМЕНА ФЕЛК-ВАЙН") : QStringLiteral("Каталог выгрузки для ФИН."));
}

void Twnd_d::FormHide()
{
    // The journal is closed first and without a condition, as it does not depend on DATA being
    // open. With Tabd inactive there is no record to read, and exchange_dir stays as it was.
    Qr.close();
    if (!Tabd.active())
        return;
    // Must come before the close, while the record can still be read. It brings a folder edited in
    // DBEdit1 into the shared state.
    ws.state.exchange_dir = Tabd.value(QStringLiteral("SIM")).toString();
    Tabd.close();
}

void Twnd_d::Button1Click()
{
    hide();
}

// One formatted text goes to the table, the shared state and the signal. The post comes first, so
// if it throws, work_date and the listeners keep the old date.
void Twnd_d::Button2Click()
{
    const QString date = text::formatDate(dtp1->date());
    Tabd.setValue(QStringLiteral("DT"), date);
    Tabd.post();
    ws.state.work_date = date;
    emit workDateSet(date);
}

void Twnd_d::storeCounter(QLineEdit* edit, const QString& field)
{
    // The text is parsed before the record is locked, so a refused entry never holds up another
    // copy. " 12 " is stored as 12, while "12a" shows the refusal and aborts with nothing written.
    const auto value = shell::parseCounter(edit->text());
    if (!value) {
        dialogs().message(shell::counterRefusal(edit->text()), ui::MessageKind::Warning);
        throw ui::Abort();
    }
    Tabd.edit(); // the record's lock, with the record read again under it
    // The typed number replaces the stored one outright, higher or lower, even if another copy has
    // raised the counter since this window was shown.
    Tabd.setValue(field, *value);
    Tabd.post();
}

void Twnd_d::Button3Click()
{
    storeCounter(Edit1, QStringLiteral("NUM"));
}

void Twnd_d::Button4Click()
{
    storeCounter(Edit2, QStringLiteral("NUMPP1"));
}

void Twnd_d::Button5Click()
{
    storeCounter(Edit3, QStringLiteral("NUMPP2"));
}

void Twnd_d::Button6Click()
{
    // The dates are read at the press, so changing dt1 or dt2 leaves the grid as it is until the
    // button is pressed again.
    Qr.open(std::make_unique<ui::TableCursor>(journalOfPeriod(ws.state.db_path, dt1->date(), dt2->date())));
}
