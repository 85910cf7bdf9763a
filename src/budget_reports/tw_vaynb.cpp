// The branch report window: its controls, presets and the runs of its two
// variants. The computing is in branch_report.cpp.
#include "budget_reports/tw_vaynb.h"

#include "budget/twnd_bud.h"
#include "budget_reports/branch_report.h"
#include "budget_reports/execution_report.h"
#include "platform/dbf/error.h"
#include "platform/dbf/table.h"
#include "platform/files/local_folder.h"
#include "platform/files/paths.h"
#include "platform/sheet/error.h"
#include "platform/sheet/workbook.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "shell/main_window.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/progress.h"
#include "ui/radio_group.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace budget_reports;

namespace {

// Turns the choices of one window into two kinds of report, the branch report run by Button1Click
// and the project or account report run by Button5Click. FormShow fills the lists from the budget
// window in a layout that depends on byProjects, and the rest of the code reads list positions, so
// fixed entries, presets and index tests must change together. Both runs go the same way: check,
// confirm, empty the work table, collect documents, compute, refill the table for the grid, then
// export through writeWorkbook. They share the table ttt, DataSource1, the log and cbt, which
// holds the items that become report columns.
const QString kCrLf = QStringLiteral("\r\n");
// This entry and the next one are recognised later by their position in the lists, not by their
// text.
const QString kAll = QStringLiteral("* все *");
const QString kSpread = QStringLiteral("~по столбцам~");
const QString kRefused = QStringLiteral("указаны не все параметры отчета");
const QString kExcelMessage = QStringLiteral("Перед формированием данного отчета закройте программу EXCEL, если она "
                                             "запущена на Вашем компьютере !");
const QString kWorkTableMessage = QStringLiteral("Ошибка создания временной таблицы отчета. Перезайдите в "
                                                 "программу и повторите операцию");

QString codeOf(const QString& item)
{
    // Takes the part before the first slash: 12/Name gives 12. An item without a slash is returned
    // whole, trimmed.
    return item.section(u'/', 0, 0).trimmed();
}

// The items of a list of the budget window, up to its first empty item, sorted.
QStringList itemsOf(const QComboBox* list)
{
    QStringList items;
    // A null list, passed when the budget window is absent, ends the loop at once and gives an
    // empty result.
    for (int i = 0; list && i < list->count(); ++i) {
        if (list->itemText(i).isEmpty())
            break;
        items << list->itemText(i);
    }
    // The order is by text, so 10 comes before 2. Presets that name a position count in this
    // order.
    items.sort();
    return items;
}

void fill(QComboBox* list, const QStringList& fixed, const QStringList& items)
{
    // The fixed entries go in first, so their indexes do not depend on how many items follow.
    list->clear();
    list->addItems(fixed);
    list->addItems(items);
}

// The items of a list from `from` on, in list order.
QStringList itemsFrom(const QComboBox* list, int from)
{
    QStringList items;
    // A start beyond the end of the list gives an empty result, which is the case for a list
    // holding fixed entries only.
    for (int i = from; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

QString date(const QDateEdit* d)
{
    return text::formatDate(d->date());
}

ProjectRow projectRow(const QString& tpb, const QString& nmb)
{
    // Only the code and the name are set here; the amounts are added later by addProjectPayments.
    ProjectRow r;
    r.tpb = tpb;
    r.nmb = nmb;
    return r;
}

} // namespace

Tw_vaynb::Tw_vaynb(ui::Workstation& ws)
    : Window(ws, QStringLiteral("w_vaynb"), QStringLiteral("отчеты ВАЙН")), showWorkbook([this](const QString& path) { dialogs().showFile(path); })
{
    Panel1 = make<QLabel>(QStringLiteral("Panel1"), QStringLiteral("ОТЧЕТЫ ВАЙН по БЮДЖЕТУ"));
    Panel8 = make<QWidget>(QStringLiteral("Panel8"));
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QStringLiteral("вид отчета"),
                               QStringList{QStringLiteral("сводный"), QStringLiteral("зак-застр"),
                                           QStringLiteral("исполнение"), QStringLiteral("отбор данных")});
    Panel9 = make<QWidget>(QStringLiteral("Panel9"));
    rg01 = make<ui::RadioGroup>(QStringLiteral("rg01"), QStringLiteral("вид отчета"),
                                QStringList{QStringLiteral("по инвестициям"), QStringLiteral("по агентск.деят."),
                                            QStringLiteral("обороты по счетам"), QStringLiteral("отбор данных")});
    e1 = make<QLineEdit>(QStringLiteral("e1"));
    // Disabled for typing: the path comes from a preset of rg1 or rg01, or from the file dialog.
    e1->setEnabled(false);
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("файл EXCEL"));
    cb30 = make<QCheckBox>(QStringLiteral("cb30"), QStringLiteral("шаблон"));
    cb30->setChecked(true);
    cb100 = make<QComboBox>(QStringLiteral("cb100"));
    // The items begin with sheet 2, so index 0 stands for sheet 2 and index 13 for sheet 15.
    // writeWorkbook turns the index back by adding 2.
    for (int n = 2; n <= 15; ++n)
        cb100->addItem(QStringLiteral("на Лист%1").arg(n));
    cb20 = make<QCheckBox>(QStringLiteral("cb20"), QStringLiteral("Без '0' сумм"));
    rg2 = make<ui::RadioGroup>(QStringLiteral("rg2"), QStringLiteral("показать"),
                               QStringList{QStringLiteral("весь бюджет"), QStringLiteral("только узлы")});
    rg2->setItemIndex(0);
    cb10 = make<QCheckBox>(QStringLiteral("cb10"), QStringLiteral("ВКЛ План"));
    cb11 = make<QCheckBox>(QStringLiteral("cb11"), QStringLiteral("ВКЛ Факт"));
    Panel4 = make<QWidget>(QStringLiteral("Panel4"));
    cb1 = make<QCheckBox>(QStringLiteral("cb1"), QStringLiteral("задолженность"));
    cb2 = make<QCheckBox>(QStringLiteral("cb2"), QStringLiteral("1 кв"));
    cb3 = make<QCheckBox>(QStringLiteral("cb3"), QStringLiteral("2 кв"));
    cb4 = make<QCheckBox>(QStringLiteral("cb4"), QStringLiteral("3 кв"));
    cb5 = make<QCheckBox>(QStringLiteral("cb5"), QStringLiteral("4 кв"));
    dp1 = make<QDateEdit>(QStringLiteral("dp1"));
    dp2 = make<QDateEdit>(QStringLiteral("dp2"));
    for (QDateEdit* d : {dp1, dp2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    ccb1 = make<QComboBox>(QStringLiteral("ccb1"));
    ccb2 = make<QComboBox>(QStringLiteral("ccb2"));
    ccb3 = make<QComboBox>(QStringLiteral("ccb3"));
    ccb4 = make<QComboBox>(QStringLiteral("ccb4"));
    cbt = make<QComboBox>(QStringLiteral("cbt"));
    // Works as a store for the column items of a report, hidden until Panel1Click shows it.
    cbt->setVisible(false);
    m1 = make<QPlainTextEdit>(QStringLiteral("m1"));
    m1->setReadOnly(true);
    pb1 = make<QProgressBar>(QStringLiteral("pb1"));
    DataSource1 = new ui::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    // The grid shows computed rows that each run writes anew, so editing is shut off in both the
    // source and the grid.
    DataSource1->setReadOnly(true);
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setReadOnly(true);
    DBGrid1->setVisible(false);
    Panel10 = make<QWidget>(QStringLiteral("Panel10"));
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"), QStringLiteral("40%"));
    Edit2 = make<QLineEdit>(QStringLiteral("Edit2"), QStringLiteral("00%"));
    Edit3 = make<QLineEdit>(QStringLiteral("Edit3"), QStringLiteral("45%"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Сформировать"));
    Button5 = make<QPushButton>(QStringLiteral("Button5"), QStringLiteral("Сформировать."));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Выход"));

    (new QVBoxLayout(Panel8))->addWidget(rg1);
    (new QVBoxLayout(Panel9))->addWidget(rg01);
    auto* plan = new QHBoxLayout(Panel4);
    for (QCheckBox* b : {cb1, cb2, cb3, cb4, cb5})
        plan->addWidget(b);
    auto* masks = new QFormLayout(Panel10);
    masks->addRow(new QLabel(QStringLiteral("Маски счетов "), Panel10));
    masks->addRow(QStringLiteral("РАСЧ"), Edit1);
    masks->addRow(QStringLiteral("КАССА"), Edit2);
    masks->addRow(QStringLiteral("Деп"), Edit3);
    auto* analytics = new QFormLayout;
    analytics->addRow(QStringLiteral("ЦФО"), ccb1);
    analytics->addRow(QStringLiteral("МВЗ"), ccb2);
    analytics->addRow(QStringLiteral("Вид дт."), ccb3);
    analytics->addRow(QStringLiteral("Проект"), ccb4);
    analytics->addRow(QString(), cbt);
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("C"), this));
    period->addWidget(dp1);
    period->addWidget(new QLabel(QStringLiteral("ПО"), this));
    period->addWidget(dp2);
    auto* file = new QHBoxLayout;
    file->addWidget(e1, 1);
    file->addWidget(Button3);
    file->addWidget(cb30);
    file->addWidget(cb100);
    auto* left = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Panel8, Panel9, Panel10})
        left->addWidget(w);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addLayout(file);
    auto* switches = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{cb10, cb11, cb20, rg2})
        switches->addWidget(w);
    right->addLayout(switches);
    right->addWidget(Panel4);
    right->addLayout(period);
    right->addLayout(analytics);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pb1, 1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button5);
    buttons->addWidget(Button2);
    auto* main = new QVBoxLayout(this);
    main->addWidget(Panel1);
    main->addLayout(top);
    main->addWidget(m1, 1);
    main->addWidget(DBGrid1, 1);
    main->addLayout(buttons);
    resize(900, 680);

    on(Button1, &QPushButton::clicked, &Tw_vaynb::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_vaynb::Button2Click);
    on(Button3, &QPushButton::clicked, &Tw_vaynb::Button3Click);
    on(Button5, &QPushButton::clicked, &Tw_vaynb::Button5Click);
    on(rg1, &ui::RadioGroup::changed, &Tw_vaynb::rg1Click);
    on(rg01, &ui::RadioGroup::changed, &Tw_vaynb::rg01Click);
    // The heading is a plain label without click signals, so its clicks arrive through
    // eventFilter.
    Panel1->installEventFilter(this);
}

Tw_vaynb::~Tw_vaynb()
{
    DataSource1->close();
}

bool Tw_vaynb::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends a double click as press, release, double click, release, so Panel1Click runs twice
    // and Panel1DblClick once. The grid is toggled three times and ends up changed, while cbt is
    // toggled twice and ends up as before. A single click toggles both.
    if (watched == Panel1 && event->type() == QEvent::MouseButtonRelease) {
        dispatch([this] { Panel1Click(); });
        return true;
    }
    if (watched == Panel1 && event->type() == QEvent::MouseButtonDblClick) {
        dispatch([this] { Panel1DblClick(); });
        return true;
    }
    return Window::eventFilter(watched, event);
}

bool Tw_vaynb::byProjects() const
{
    // An unset property converts to 0 and so selects the branch variant.
    return property("vaynb_by_projects").toInt() == 1;
}

void Tw_vaynb::FormShow()
{
    DataSource1->close();
    m1->clear();
    Panel10->setVisible(false);
    cb100->setCurrentIndex(0);
    // Signals are blocked so that clearing the two groups does not run rg1Click and rg01Click
    // while the window is being reset.
    rg1->blockSignals(true);
    rg01->blockSignals(true);
    rg1->setItemIndex(-1);
    rg01->setItemIndex(-1);
    rg1->blockSignals(false);
    rg01->blockSignals(false);
    e1->clear();
    Twnd_bud* bud = ws.wnd_bud;
    // Without the budget window the dates keep their former values and the lists get their fixed
    // entries only.
    if (bud) {
        dp1->setDate(bud->dts1->date());
        dp2->setDate(bud->dtp1->date());
    }
    const QStringList cfo = itemsOf(bud ? bud->ed10 : nullptr);
    const QStringList units = itemsOf(bud ? bud->ed12 : nullptr);
    const QStringList kinds = itemsOf(bud ? bud->ed11 : nullptr);
    const QStringList projects = itemsOf(bud ? bud->ed9 : nullptr);
    if (!byProjects()) {
        // In the branch variant each list has three fixed entries: 0 is empty, 1 means everything
        // and 2 spreads the list over columns. Real items start at 3, which Button1Click relies
        // on.
        const QStringList fixed = {QString(), kAll, kSpread};
        fill(ccb1, fixed, cfo);
        fill(ccb2, fixed, units);
        fill(ccb3, fixed, kinds);
        fill(ccb4, fixed, projects);
        cbt->clear();
    } else {
        // In the project variant the first two lists have no spread entry, so their real items
        // start at 2. Kinds of activity are always the columns here: ccb3 offers nothing else, and
        // the kinds go to cbt, where Button5Click reads them.
        const QStringList fixed = {QString(), kAll};
        fill(ccb1, fixed, cfo);
        fill(ccb2, fixed, units);
        fill(ccb3, {kSpread}, {});
        // Position 0 takes all projects, 1 those with codes starting with 2, 2 those starting with
        // 1; single projects start at 3.
        fill(ccb4, {kAll, QStringLiteral("~агентские 2*~"), QStringLiteral("~инвестиционные 1*~")}, projects);
        fill(cbt, {}, kinds);
    }
    // Where position 0 is the empty entry, the run is refused until a preset or the user chooses
    // something. In the project variant ccb3 and ccb4 already hold a usable choice there.
    for (QComboBox* list : {ccb1, ccb2, ccb3, ccb4})
        list->setCurrentIndex(0);
}

void Tw_vaynb::FormHide()
{
    DataSource1->close();
}

void Tw_vaynb::Button2Click()
{
    DataSource1->close();
    setModalResult(ui::ModalResult::Ok);
    hide();
}

void Tw_vaynb::Button3Click()
{
    // A chosen file replaces the preset's path until another report kind is picked; cancelling
    // leaves the path alone.
    if (const std::optional<QString> chosen =
            dialogs().openFile(QString(), QStringLiteral("Книги (*.xlsx *.xls)"), ws.state.db_path))
        e1->setText(*chosen);
}

void Tw_vaynb::Panel1Click()
{
    DBGrid1->setVisible(!DBGrid1->isVisible());
    cbt->setVisible(!cbt->isVisible());
}

void Tw_vaynb::Panel1DblClick()
{
    DBGrid1->setVisible(!DBGrid1->isVisible());
}

void Tw_vaynb::rg1Click()
{
    // The numbers are positions in the lists as FormShow lays them out for the branch variant, so
    // a change in the fixed entries there shifts their meaning.
    struct Preset {
        int cfo, unit, activity, project;
        const char* templ;
    };
    // In the second preset ЦФО is 0, left empty for the user, МВЗ is 1, everything, the activity
    // is 6, the fourth real item after three fixed ones, and the project is 2, spread over
    // columns.
    constexpr Preset presets[] = {
        {0, 2, 0, 0, "vaynsvod.xls"}, {0, 1, 6, 2, "zaz.xls"}, {0, 1, 2, 1, "bisp.xls"}, {0, 0, 0, 0, "otbor.xls"}};
    const int kind = rg1->itemIndex();
    if (kind < 0 || kind > 3)
        return;
    const Preset& p = presets[kind];
    ccb1->setCurrentIndex(p.cfo);
    ccb2->setCurrentIndex(p.unit);
    // Position 6 needs at least seven entries. In a shorter list the choice falls back to the
    // empty entry, and Button1Click then asks for one.
    ccb3->setCurrentIndex(p.activity < ccb3->count() ? p.activity : 0);
    ccb4->setCurrentIndex(p.project);
    e1->setText(files::join(ws.state.db_path, QString::fromLatin1(p.templ)));
}

void Tw_vaynb::rg01Click()
{
    struct Preset {
        int cfo, unit, project;
        const char* templ;
    };
    // Positions refer to the project variant: 2 in the first preset picks the projects starting
    // with 1, and 1 in the second those starting with 2. The last preset leaves ЦФО and МВЗ empty
    // for the user to choose.
    constexpr Preset presets[] = {
        {1, 1, 2, "invest.xls"}, {1, 1, 1, "agent.xls"}, {1, 1, 0, "account.xls"}, {0, 0, 0, "otbor_pr.xls"}};
    // Hidden ahead of the early return, so the account masks also disappear when no kind is
    // selected.
    Panel10->setVisible(false);
    const int kind = rg01->itemIndex();
    if (kind < 0 || kind > 3)
        return;
    const Preset& p = presets[kind];
    ccb1->setCurrentIndex(p.cfo);
    ccb2->setCurrentIndex(p.unit);
    ccb4->setCurrentIndex(p.project);
    e1->setText(files::join(ws.state.db_path, QString::fromLatin1(p.templ)));
    // Only the turnover by accounts reads the masks, so only the third kind shows them.
    Panel10->setVisible(kind == 2);
}

void Tw_vaynb::log(const QString& line)
{
    const QDateTime now = text::now();
    // Measures the time since the previous log line, because vaynb_start_time moves on at the end
    // of each call. A line therefore shows how long the step before it took, and a run must set
    // vaynb_start_time before its first line.
    const double days = double(vaynb_start_time.msecsTo(now)) / 86'400'000.0;
    m1->appendPlainText(text::formatNumber(days * 100000, u"0.00000") + line);
    vaynb_start_time = now;
}

QString Tw_vaynb::fileText() const
{
    return (cb30->isChecked() ? QStringLiteral("ШАБЛОН файла выгрузки ") : QStringLiteral("ФАЙЛ результатов ")) +
           e1->text() + u' ' + cb100->currentText();
}

bool Tw_vaynb::writeWorkbook(const std::function<void(sheet::Sheet&)>& fill)
{
    const QString source = e1->text();
    const int number = cb100->currentIndex() + 2;
    sheet::Workbook book;
    QString out;
    // With the template box checked the source stays as it is and the result goes to the excel
    // folder. Otherwise the chosen workbook is opened itself and the result is saved under its own
    // name in the form xlsxPath gives it.
    if (cb30->isChecked()) {
        const QString folder = files::join(ws.state.db_path, QStringLiteral("excel"));
        try {
            QDir().mkpath(folder);
            book = sheet::Workbook::openTemplate(source);
        } catch (const sheet::Error&) {
            dialogs().message(QStringLiteral("Ошибка создания файла EXCEL"));
            return false;
        }
        // The date is put straight before the file name: on 5 March 2007 invest.xls gives a name
        // starting with 050307invest.
        out = sheet::xlsxPath(
            files::join(folder, text::formatDate(text::today(), u"ddmmyy") + QFileInfo(source).fileName()));
    } else {
        book = sheet::Workbook::open(source);
        out = sheet::xlsxPath(source);
    }
    // Checked before fill is called, so the callback gets an existing sheet and a refused run
    // saves nothing.
    if (number > book.sheetCount()) {
        dialogs().message(QStringLiteral("В книге ") + source + QStringLiteral(" нет листа ") +
                          QString::number(number));
        return false;
    }
    fill(book.sheet(number));
    book.save(out);
    showWorkbook(out);
    return true;
}

void Tw_vaynb::Button1Click()
{
    dialogs().message(kExcelMessage);
    m1->clear();
    // The order matters: position i in this array becomes Spread(i + 1) below.
    QComboBox* lists[] = {ccb1, ccb2, ccb3, ccb4};
    for (QComboBox* list : lists)
        if (list->currentIndex() < 0 || list->currentText().isEmpty()) {
            dialogs().message(kRefused);
            return;
        }
    // At least one of plan and fact must be switched on, and a plan needs at least one quarter.
    // The debt box cb1 does not count as a quarter.
    if ((!cb10->isChecked() && !cb11->isChecked()) || rg1->itemIndex() < 0 ||
        (cb10->isChecked() && !cb2->isChecked() && !cb3->isChecked() && !cb4->isChecked() && !cb5->isChecked())) {
        dialogs().message(kRefused);
        return;
    }
    // This text serves twice: as the question to the user and, through sp.text, as the description
    // passed to the sheet.
    QString text = QStringLiteral("ОТЧЕТ по БЮДЖЕТУ с параметрами  ") + kCrLf + QStringLiteral("ЦФО ") +
                   ccb1->currentText() + kCrLf + QStringLiteral("МВЗ ") + ccb2->currentText() + kCrLf +
                   QStringLiteral("Вид дт. ") + ccb3->currentText() + kCrLf + QStringLiteral("Проект ") +
                   ccb4->currentText() + kCrLf + kCrLf;
    if (cb10->isChecked()) {
        text += QStringLiteral("Плановые данные за ");
        for (QCheckBox* b : {cb1, cb2, cb3, cb4, cb5})
            if (b->isChecked())
                text += u' ' + b->text();
    }
    text += kCrLf;
    if (cb11->isChecked())
        text += QStringLiteral("Факт за период ") + date(dp1) + QStringLiteral(" - ") + date(dp2) + kCrLf;
    text += QStringLiteral("Выходные данные в виде ") + rg2->items().value(rg2->itemIndex()).toUpper() + u' ';
    if (cb20->isChecked())
        text += QStringLiteral(" Без '0' сумм");
    text += kCrLf + fileText();
    // Only the answer No stops the run.
    if (dialogs().ask(QStringLiteral("ФОРМИРУЕМ ") + text) == ui::Answer::No)
        return;

    int spreads = 0;
    // Adds 1 for each list standing on the spread entry. Two or more are refused, since the
    // columns can come from one list only.
    for (QComboBox* list : lists)
        spreads += list->currentIndex() == 2;
    if (spreads >= 2) {
        dialogs().message(QStringLiteral("только один параметр может быть указан ~по столбцам~"));
        return;
    }
    BranchParams p;
    // cbt is refilled with the real items of the spread list. With no list spread it stays empty
    // and the report gets no analytic columns.
    cbt->clear();
    for (int i = 0; i < 4; ++i) {
        QComboBox* list = lists[i];
        if (list->currentIndex() == 2) {
            p.spread = Spread(i + 1);
            cbt->addItems(itemsFrom(list, 3));
        }
    }
    // Codes are taken in the order of cbt, the same order the column titles are taken in for the
    // sheet, so each title stays with its amounts.
    for (int i = 0; i < cbt->count(); ++i)
        p.columns << codeOf(cbt->itemText(i));
    const auto chosen = [](const QComboBox* list) {
        // Only positions from 3 up name a single item. Everything and spread both give an empty
        // code, so neither narrows the selection to one item.
        return list->currentIndex() > 2 ? codeOf(list->currentText()) : QString();
    };
    p.cfo = chosen(ccb1);
    p.unit = chosen(ccb2);
    p.activity = chosen(ccb3);
    p.project = chosen(ccb4);
    p.plan = cb10->isChecked();
    p.facts = cb11->isChecked();
    p.debt = cb1->isChecked();
    const QCheckBox* boxes[] = {cb2, cb3, cb4, cb5};
    for (int q = 0; q < 4; ++q)
        p.quarters[q] = boxes[q]->isChecked();
    // The last five characters name the period: a table b20073 gives 20073, own quarter 3, and the
    // plan tables bp20073 and b20073 read below.
    const QString period = ws.state.budget_table.trimmed().right(5);
    p.ownQuarter = period.right(1).toInt();
    p.scale = ws.state.budget_scale;

    // createtab: the work table is made empty first, so a copy holding it stops
    // the run before anything is read.
    m1->clear();
    vaynb_start_time = text::now();
    log(QStringLiteral("сек.Cоздание таблицы данных"));
    // The grid may still hold ttt open from an earlier run; it has to let go before the table is
    // written again.
    DataSource1->close();
    const QString local = files::localDbFolder();
    writeBranchTable(local, {}, int(p.columns.size()));

    BranchResult result;
    log(QStringLiteral("сек.Загружаем бюджет доходов и план "));
    addBranchPlan(readQuarterRows(ws.state.db_path, QStringLiteral("bp") + period), p, result);
    log(QStringLiteral("сек.Загружаем бюджет расходов и план "));
    addBranchPlan(readQuarterRows(ws.state.db_path, QStringLiteral("b") + period), p, result);
    log(QStringLiteral("сек.Получаем платежные документы "));
    // Documents are collected only when facts are wanted. getdoc must finish before readFacts,
    // which reads the local folder.
    if (p.facts) {
        ws.wnd_main->getdoc(3, dp1->date(), dp2->date(), {}, ui::barProgress(pb1));
        pb1->setValue(0);
        log(QStringLiteral("сек.Формируем факт.значения "));
        addBranchFacts(readFacts(local), p, result);
        log(QStringLiteral("сек.Рассчитываем итоги "));
    }
    // Totals are summed after both plan tables and the facts are in, since amounts added later
    // would be missing from them. The codes are cut only after the summing.
    sumBranchTotals(result.rows);
    log(QStringLiteral("сек.Подготавливаем данные "));
    cutTotalCodes(result.rows);
    for (const QString& note : result.notes)
        m1->appendPlainText(note);
    // The second write replaces the empty table with the finished rows, which the grid then opens.
    writeBranchTable(local, result.rows, int(p.columns.size()));
    try {
        // If the table cannot be opened the run ends here, before a workbook is touched.
        DataSource1->open(std::make_unique<ui::TableCursor>(dbf::Table::open(local, QStringLiteral("ttt"))));
    } catch (const dbf::Error&) {
        dialogs().message(kWorkTableMessage);
        return;
    }
    log(QStringLiteral("сек.Выгружаем в EXCEL "));
    BranchSheetParams sp;
    sp.text = text;
    for (int i = 0; i < cbt->count(); ++i)
        sp.columns << cbt->itemText(i);
    // Position 1 of rg2 is the nodes-only view; position 0, the default, shows the whole budget.
    sp.nodesOnly = rg2->itemIndex() == 1;
    sp.noZeros = cb20->isChecked();
    // The closing log line appears only after the workbook is saved; on false writeWorkbook has
    // already told the user why.
    if (writeWorkbook([&](sheet::Sheet& s) { writeBranchSheet(s, result.rows, sp); }))
        log(QStringLiteral("сек.Отчет сформирован !"));
}

void Tw_vaynb::Button5Click()
{
    dialogs().message(kExcelMessage);
    m1->clear();
    for (QComboBox* list : {ccb1, ccb2, ccb3, ccb4})
        if (list->currentIndex() < 0 || list->currentText().isEmpty()) {
            dialogs().message(kRefused);
            return;
        }
    // This variant is built from payments alone, so the fact box is required and the plan boxes
    // are not looked at.
    if (!cb11->isChecked() || rg01->itemIndex() < 0) {
        dialogs().message(kRefused);
        return;
    }
    const bool accounts = rg01->itemIndex() == 2;
    QString text = (accounts ? QStringLiteral("ОТЧЕТ по СЧЕТАМ с параметрами  ")
                             : QStringLiteral("ОТЧЕТ по ПРОЕКТАМ с параметрами  ")) +
                   kCrLf + QStringLiteral("ЦФО ") + ccb1->currentText() + kCrLf + QStringLiteral("МВЗ ") +
                   ccb2->currentText() + kCrLf + QStringLiteral("Вид дт. ") + ccb3->currentText() + kCrLf +
                   QStringLiteral("Проект ") + ccb4->currentText() + kCrLf + kCrLf + QStringLiteral("Факт за период ") +
                   date(dp1) + QStringLiteral(" - ") + date(dp2) + kCrLf;
    if (cb20->isChecked())
        text += QStringLiteral(" Выходные данные Без '0' сумм") + kCrLf;
    text += kCrLf + fileText();
    if (dialogs().ask(QStringLiteral("ФОРМИРУЕМ ") + text) == ui::Answer::No)
        return;

    ProjectParams p;
    p.accounts = accounts;
    // Real items start at 2 here, one position earlier than in Button1Click, because these lists
    // have no spread entry.
    p.cfo = ccb1->currentIndex() > 1 ? codeOf(ccb1->currentText()) : QString();
    p.unit = ccb2->currentIndex() > 1 ? codeOf(ccb2->currentText()) : QString();
    QStringList kindItems;
    // Titles and codes are gathered in one pass, so the column of a code and its title share an
    // index. cbt still holds the kinds FormShow put there.
    for (int i = 0; i < cbt->count(); ++i) {
        kindItems << cbt->itemText(i);
        p.kinds << codeOf(cbt->itemText(i));
    }

    // createtabpr
    m1->clear();
    vaynb_start_time = text::now();
    log(QStringLiteral("сек.Cоздание таблицы данных"));
    // Released for the same reason as in Button1Click: both variants rewrite the one table ttt.
    DataSource1->close();
    const QString local = files::localDbFolder();
    writeProjectTable(local, {}, int(p.kinds.size()));

    // getplanpr
    std::vector<ProjectRow> rows;
    if (accounts) {
        // The account report has three fixed rows whose codes are the masks typed in Panel10. The
        // chosen project appears only in the report's text.
        rows = {projectRow(Edit1->text(), QStringLiteral("Расчетный счет")),
                projectRow(Edit2->text(), QStringLiteral("Касса")),
                projectRow(Edit3->text(), QStringLiteral("Краткосрочные финансовые вложения"))};
    } else {
        const int choice = ccb4->currentIndex();
        // A group choice, 0 to 2, walks all real projects from position 3; a higher one gives a
        // list with just the selected project.
        const QStringList items = choice <= 2 ? itemsFrom(ccb4, 3) : QStringList{ccb4->currentText()};
        for (const QString& item : items) {
            if (item.isEmpty())
                break;
            // The groups are told apart by the first character of the item: 201/Name is kept for
            // choice 1 and skipped for choice 2. Choice 0 and a single project pass both tests.
            if ((choice == 1 && !item.startsWith(u'2')) || (choice == 2 && !item.startsWith(u'1')))
                continue;
            // The name is everything after the first slash, further slashes included, cut to 80
            // characters: 201/A/B gives the code 201 and the name A/B.
            rows.push_back(projectRow(codeOf(item), item.section(u'/', 1).left(80)));
        }
    }
    log(QStringLiteral("сек.Получаем платежные документы "));
    ws.wnd_main->getdoc(1, dp1->date(), dp2->date(), {}, ui::barProgress(pb1));
    pb1->setValue(0);
    log(QStringLiteral("сек.Подсчитываем итоги "));
    // Payments are added to the rows prepared above, so the rows must exist and the documents must
    // be collected before this call.
    addProjectPayments(rows, readProjectDocuments(local), p);
    writeProjectTable(local, rows, int(p.kinds.size()));
    try {
        DataSource1->open(std::make_unique<ui::TableCursor>(dbf::Table::open(local, QStringLiteral("ttt"))));
    } catch (const dbf::Error&) {
        dialogs().message(kWorkTableMessage);
        return;
    }
    log(QStringLiteral("сек.Выгружаем в EXCEL "));
    // The sheet is filled from the rows in memory, not from the table, which serves the grid.
    if (writeWorkbook([&](sheet::Sheet& s) { writeProjectSheet(s, rows, text, kindItems, cb20->isChecked()); }))
        log(QStringLiteral("сек.Отчет сформирован !"));
}
