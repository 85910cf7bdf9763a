// The tax payment templates window.
#include "orders/twnd_nal.h"

#include "orders/order_templates.h"
#include "orders/twnd_rpp.h"
#include "platform/sql/filter.h"
#include "platform/sql/quote.h"
#include "platform/text/case.h"
#include "platform/text/clock.h"
#include "ui/choice_list.h"
#include "ui/data_source.h"
#include "ui/field_link.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/pick_targets.h"
#include "ui/radio_group.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Kind 1 becomes a test of tp against the quoted text 1. The number is compared as text, in the
// same form in which afterInsert stores it in TP, so the two must be changed together or new
// templates drop out of their own list.
QString kindFilter(int kind)
{
    return QStringLiteral("(tp=%1)").arg(sql::quote(QString::number(kind)));
}

// Both ends are included and short numbers are padded with zeros: numbers(1, 12, 2) gives 01, 02
// and so on up to 12. The width is a minimum, so a longer number is not cut, and from greater than
// to gives an empty list.
QStringList numbers(int from, int to, int width)
{
    QStringList items;
    for (int n = from; n <= to; ++n)
        items << QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
    return items;
}

} // namespace

Twnd_nal::Twnd_nal(ui::Workstation& ws)
    : Window(ws, QStringLiteral("wnd_nal"), QStringLiteral("Шаблон налоговых платежей (получ+назн+доп.поля)"))
{
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    Tabsb = new ui::DataSource(this);
    Tabsb->setObjectName(QStringLiteral("Tabsb"));
    storeEditsOnLeaving(*Tabsb);
    // beforeInsert refuses a new row by throwing, so by the time afterInsert fills the row rg1 has
    // a kind selected.
    Tabsb->setEvents({.beforeInsert = [this] { beforeInsert(); }, .newRecord = [this] { afterInsert(); }});
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выход"));
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Поиск"));
    Label2 = make<QLabel>(QStringLiteral("Label2"));
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QStringLiteral("Вид"), orders::kTaxKindCaptions);
    cb1 = make<QCheckBox>(QStringLiteral("cb1"), QStringLiteral("только налоговые поля п.п."));
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("КБК"));
    Button4 = make<QPushButton>(QStringLiteral("Button4"), QStringLiteral("OKTMO"));
    ComboBox1 = make<QComboBox>(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({"ТП", "ЗД", "ТР", "РС", "ОТ", "РТ", "ВУ", "ПР", "АП", "АР"});
    ComboBox2 = make<QComboBox>(QStringLiteral("ComboBox2"));
    ComboBox2->addItems({"Д1", "Д2", "Д3", "МС", "КВ", "ПЛ", "ГД"});
    ComboBox3 = make<QComboBox>(QStringLiteral("ComboBox3"));
    ComboBox3->addItems(numbers(1, 12, 2));
    // Left empty here: the years depend on the current date, so FormShow fills them.
    ComboBox4 = make<QComboBox>(QStringLiteral("ComboBox4"));
    ComboBox5 = make<QComboBox>(QStringLiteral("ComboBox5"));
    ComboBox5->addItems({"0", "ПЕ", "ПЦ"});
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));

    // The current template's fields.
    auto* fields = new QFormLayout;
    // Makes one labelled line bound to a field of the current template. chars sets only the width
    // on screen, not a limit on input: 9 makes the box as wide as 11 zeros, and 0 leaves the width
    // to the layout.
    const auto edit = [&](const char* field, const QString& caption, int chars) {
        auto* e = make<QLineEdit>(QStringLiteral("DBEdit_") + QString::fromLatin1(field));
        ui::bind(e, *Tabsb, QString::fromLatin1(field));
        if (chars)
            e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QString(chars + 2, u'0')));
        fields->addRow(caption, e);
        return e;
    };
    edit("COMMENT", QStringLiteral("Комментарий"), 0);
    edit("KPPP", QStringLiteral("КПП плательщика"), 9);
    edit("NMPOL", QStringLiteral("Получатель"), 0);
    edit("INNPOL", QStringLiteral("ИНН"), 12);
    edit("KPPL", QStringLiteral("КПП получ"), 9);
    edit("ACCPOL", QStringLiteral("Счет"), 20);
    edit("BNKPOL", QStringLiteral("Банк"), 0);
    edit("BICBPOL", QStringLiteral("Бик"), 9);
    edit("KABP", QStringLiteral("К.С."), 20);
    // KBK and OKATO share one line. Button3 takes the place of its label and Button4 stands
    // between the two boxes, so each directory button precedes the field it is captioned for.
    auto* kbkRow = new QHBoxLayout;
    auto* kbk = make<QLineEdit>(QStringLiteral("DBEdit_KBK"));
    ui::bind(kbk, *Tabsb, QStringLiteral("KBK"));
    kbkRow->addWidget(kbk);
    kbkRow->addWidget(Button4);
    auto* okato = make<QLineEdit>(QStringLiteral("DBEdit_OKATO"));
    ui::bind(okato, *Tabsb, QStringLiteral("OKATO"));
    kbkRow->addWidget(okato);
    fields->addRow(Button3, kbkRow);
    // Each of these fields gets a narrow text box with a list beside it, both tied to the same
    // field, so a value that is not in the list can still be seen and typed.
    const std::tuple<const char*, QComboBox*, const char*> lists[] = {{"P106", ComboBox1, "Р106"},
                                                                      {"P1071", ComboBox2, "Р107 (вид)"},
                                                                      {"P1072", ComboBox3, "Р107 (номер)"},
                                                                      {"P1073", ComboBox4, "Р107 (год)"},
                                                                      {"P110", ComboBox5, "Р110"}};
    for (const auto& [field, list, caption] : lists) {
        auto* row = new QHBoxLayout;
        auto* e = make<QLineEdit>(QStringLiteral("DBEdit_") + QString::fromLatin1(field));
        ui::bind(e, *Tabsb, QString::fromLatin1(field));
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000000")));
        row->addWidget(e);
        row->addWidget(list);
        row->addStretch();
        fields->addRow(QString::fromUtf8(caption), row);
        ui::bindChoice(list, *Tabsb, QString::fromLatin1(field));
    }
    edit("P108", QStringLiteral("Р108"), 18);
    edit("P109", QStringLiteral("Р109"), 10);
    auto* ground = make<QPlainTextEdit>(QStringLiteral("DBMemo_GROUND"));
    ground->setMaximumHeight(ground->fontMetrics().lineSpacing() * 4 + 12);
    ui::bind(ground, *Tabsb, QStringLiteral("GROUND"));
    fields->addRow(QStringLiteral("Назначение"), ground);

    auto* top = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{DBNavigator1, Edit1, Button2, Label2, rg1, cb1})
        top->addWidget(w);
    top->addStretch();
    top->addWidget(Button1);
    auto* body = new QHBoxLayout;
    body->addWidget(DBGrid1, 3);
    body->addLayout(fields, 2);
    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addLayout(body, 1);
    resize(1200, 650);
    setWindowState(Qt::WindowMaximized);

    QList<ui::Column> columns;
    for (const auto& [field, caption] : std::initializer_list<std::pair<const char*, const char*>>{
             {"TP", "-"},        {"COMMENT", "комментарий"}, {"KPPP", "КПП плат"}, {"NMPOL", "Получатель"},
             {"INNPOL", "ИНН"},  {"KPPL", "КПП получ"},      {"ACCPOL", "Счет"},   {"BNKPOL", "Банк"},
             {"BICBPOL", "Бик"}, {"KABP", "К.С."},           {"KBK", "KBK"},       {"OKATO", "OKATO"},
             {"P106", "P106"},   {"P1071", "P1071"},         {"P1072", "P1072"},   {"P1073", "P1073"},
             {"P110", "P110"},   {"GROUND", "Назначение"},   {"P108", "P108"},     {"P109", "P109"}}) {
        ui::Column c;
        c.field = QString::fromLatin1(field);
        c.caption = QString::fromUtf8(caption);
        columns << c;
    }
    DBGrid1->setDataSource(Tabsb);
    DBGrid1->setColumns(columns);
    DBNavigator1->setDataSource(Tabsb);
    // The set has no button for storing an edit. Pending edits are settled by the code itself,
    // before a search, before a pick and whenever the list is closed or reopened.
    DBNavigator1->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next,
                                     ui::Navigator::Last, ui::Navigator::Insert, ui::Navigator::Delete,
                                     ui::Navigator::Refresh});

    on(Button1, &QPushButton::clicked, &Twnd_nal::Button1Click);
    on(Button2, &QPushButton::clicked, &Twnd_nal::Button2Click);
    on(Button3, &QPushButton::clicked, &Twnd_nal::Button3Click);
    on(Button4, &QPushButton::clicked, &Twnd_nal::Button4Click);
    on(rg1, &ui::RadioGroup::changed, &Twnd_nal::rg1Click);
    on(DBGrid1, &QAbstractItemView::doubleClicked, &Twnd_nal::DBGrid1DblClick);
    // Needed for eventFilter to see the pointer leave the button, which is what ends a run of
    // repeated searches.
    Button2->installEventFilter(this);
}

// The table must be released in this order while both objects exist: nalog is a member and dies
// before the child objects, while the cursor inside Tabsb still refers to it.
Twnd_nal::~Twnd_nal()
{
    closeTemplates();
}

// Chooses the starting list. The payer KPP of the current order comes first, then the kind chosen
// in the order window if its index is 0 to 2, and otherwise all templates are listed.
void Twnd_nal::FormShow()
{
    closeTemplates();
    if (const QStringList years = orders::taxPeriodYears(text::today()); ComboBox4->count() != years.size()) {
        ComboBox4->clear();
        ComboBox4->addItems(years);
    }
    {
        // Without the blocker, clearing the choice would run rg1Click and open the table once
        // before the real filter is known. The braces end the blocking straight after the change.
        const QSignalBlocker quiet(rg1);
        rg1->setItemIndex(-1);
    }
    QString filter;
    Twnd_rpp* orders = ws.wnd_rpp;
    // Stays empty when there is no order window, its list is closed or has no rows, or the field
    // is blank. The tests run left to right, so the value is read only from an existing record.
    const QString kpp = orders && orders->Tabp->active() && !orders->Tabp->isEmpty()
                            ? orders->Tabp->value(QStringLiteral("KPPP")).toString().trimmed()
                            : QString();
    const int kind = orders ? orders->ccb1->currentIndex() : -1;
    // With a KPP filter rg1 stays at -1, since the list may mix kinds. Inserting is then refused
    // until the user picks a kind, which also replaces the KPP filter.
    if (!kpp.isEmpty()) {
        filter = QStringLiteral("(kppp=%1)").arg(sql::quote(kpp));
    } else if (kind >= 0 && kind <= 2) {
        const QSignalBlocker quiet(rg1);
        rg1->setItemIndex(kind);
        filter = kindFilter(kind);
    }
    openTemplates(filter);
}

void Twnd_nal::FormHide()
{
    closeTemplates();
}

// Closes the old list first, because emplace would otherwise destroy a table that the cursor in
// Tabsb still refers to. The filter is set before the cursor is created, so the cursor starts on
// the filtered table. If opening throws, nalog is empty and Tabsb is closed.
void Twnd_nal::openTemplates(const QString& filter)
{
    closeTemplates();
    nalog.emplace(dbf::Table::open(ws.state.db_path, QStringLiteral("nalog")));
    if (!filter.isEmpty())
        sql::setFilter(*nalog, filter);
    Tabsb->open(std::make_unique<ui::TableCursor>(*nalog));
}

// The order matters: settle needs the cursor, the cursor needs the table, so the table goes last.
// It is also called when nothing is open, for instance on the first FormShow, and must stay
// harmless then.
void Twnd_nal::closeTemplates()
{
    Tabsb->settle();
    Tabsb->close();
    nalog.reset();
}

void Twnd_nal::Button1Click()
{
    hide();
}

void Twnd_nal::rg1Click()
{
    ui::settleForChoice(*Tabsb, *rg1);
    // Index 2 lists the templates of kind 2; -1, no choice, gives an empty filter and so lists
    // them all.
    openTemplates(rg1->itemIndex() >= 0 ? kindFilter(rg1->itemIndex()) : QString());
}

// A template's kind comes from rg1, so with nothing selected afterInsert would store -1, a kind
// that no choice in rg1 would list. Throwing Abort after the message stops the insert.
void Twnd_nal::beforeInsert()
{
    if (rg1->itemIndex() < 0) {
        dialogs().message(QString::fromUtf16(orders::kTaxKindFirst), ui::MessageKind::Warning);
        throw ui::Abort();
    }
}

void Twnd_nal::afterInsert()
{
    // The new row gets the selected kind, so it fits the filter that rg1Click has set.
    Tabsb->setValue(QStringLiteral("TP"), QString::number(rg1->itemIndex()));
    // These eight fields start as the text 0, while the two parts of P107 set below start blank.
    for (const char* f : {"KPPL", "P106", "KBK", "OKATO", "P1071", "P108", "P109", "P110"})
        Tabsb->setValue(QString::fromLatin1(f), QStringLiteral("0"));
    Tabsb->setValue(QStringLiteral("P1072"), QString());
    Tabsb->setValue(QStringLiteral("P1073"), QString());
    Tabsb->setValue(QStringLiteral("COMMENT"), QStringLiteral("Новый"));
}

// The caption of Button2 is the only record of whether a search is being continued. Restoring it
// when the pointer leaves makes the next click start afresh; the event is still passed on to the
// base class.
bool Twnd_nal::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Button2 && event->type() == QEvent::Leave)
        Button2->setText(QStringLiteral("Поиск"));
    return Window::eventFilter(watched, event);
}

// Searches backwards in the grid's current column, or in COMMENT if there is none, for rows that
// contain the text. Both sides are put in upper case, so case does not matter.
void Twnd_nal::Button2Click()
{
    if (!Tabsb->active() || Tabsb->isEmpty())
        return;
    Tabsb->settle();
    QString column = DBGrid1->currentField();
    if (column.isEmpty())
        column = QStringLiteral("COMMENT");
    Label2->setText(column);
    const int field = Tabsb->requireField(column);
    // An empty text is contained in every value, so such a search stops at the first row it looks
    // at.
    const QString sought = text::upper(Edit1->text().trimmed());
    Edit1->setText(sought);
    const bool again = Button2->text() == u"Далее";
    // With 10 rows a new search tries rows 9 down to 0. After a hit in row 6 the next click starts
    // from row 5, so the same row is not found again. After a hit in row 0 the start is -1, the
    // loop does not run and the search ends as not found.
    for (int row = again ? Tabsb->currentRow() - 1 : Tabsb->rowCount() - 1; row >= 0; --row) {
        if (text::upper(Tabsb->value(row, field).toString()).contains(sought)) {
            Tabsb->moveTo(row);
            Button2->setText(QStringLiteral("Далее"));
            return;
        }
    }
    Tabsb->first();
    Button2->setText(QStringLiteral("Поиск"));
    dialogs().message(QStringLiteral("Не найдено"));
}

// The target is put in the shared state before the directory is shown, so it is already there when
// the directory starts up. If there is no such window, the state is left alone.
void Twnd_nal::showDirectory(int target)
{
    ui::Window* directory = ws.window(u"wnd_kbk");
    if (!directory)
        return;
    ws.state.kbk_for_request = false;
    ws.state.kbk_target = target;
    // show() does nothing to a window that is already visible, so it is hidden first to make it
    // open anew for this target.
    if (directory->isVisible())
        directory->hide();
    directory->show();
    directory->raise();
}

void Twnd_nal::Button3Click()
{
    showDirectory(1);
}

void Twnd_nal::Button4Click()
{
    showDirectory(3);
}

// Copies the current template into the current rouble order and hides the window. Nothing is
// copied unless the template record is settled and the order window has a current record.
void Twnd_nal::DBGrid1DblClick()
{
    if (!Tabsb->settleOnRecord())
        return;
    Twnd_rpp* orders = ws.wnd_rpp;
    if (!orders || !orders->Tabp->active() || orders->Tabp->isEmpty()) {
        dialogs().message(QString::fromUtf16(orders::kRoubleWindowClosed), ui::MessageKind::Warning);
        return;
    }
    ui::DataSource& order = *orders->Tabp;
    // The check box here and the one in the order window together decide which of three groups is
    // copied: payee, ground, tax fields. Each group is tested separately below.
    const orders::TaxPick pick = orders::taxPickOf(cb1->isChecked(), orders->cch1->isChecked());
    ui::writeRecord(
        order,
        [&] {
            if (pick.payee) {
                for (const QString& f : orders::kTaxTemplatePayeeFields)
                    order.setValue(f, Tabsb->value(f));
                const QString kpp = order.value(QStringLiteral("KPPP")).toString().trimmed();
                // A blank or 0 KPP in the order is replaced without asking, as the tests before
                // the question already hold. With any other KPP the user is asked: yes keeps the
                // order's own, no takes the template's.
                if (kpp.isEmpty() || kpp == u"0" ||
                    !dialogs().confirm(QString::fromUtf16(orders::kKeepPayerKppOfOrder)))
                    order.setValue(QStringLiteral("KPPP"), Tabsb->value(QStringLiteral("KPPP")));
            }
            if (cb1->isChecked())
                dialogs().message(QString::fromUtf16(orders::kOnlyTaxFields));
            if (pick.ground)
                order.setValue(QStringLiteral("GROUND"), Tabsb->value(QStringLiteral("GROUND")));
            if (pick.taxFields)
                for (const QString& f : orders::kTaxTemplateTaxFields)
                    order.setValue(f, Tabsb->value(f));
        },
        true);
    // Reached only when the write has returned, so an exception during it leaves the window open
    // with the template still current.
    hide();
}
