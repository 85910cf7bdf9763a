// The budget load window: its controls, the choice of the amounts file and the correspondence page. The load
// runs in tw_bin_load.cpp.
#include "budget_reports/tw_bin.h"

#include "budget_reports/budget_load.h"
#include "platform/dbf/table.h"
#include "platform/text/case.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/grid_columns.h"
#include "ui/navigator.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

// Builds the load window and turns the choice of an amounts file into the settings of a load. The
// constructor makes the controls, lays them out and connects the buttons. Showing the window
// resets its ticks and date and opens t_bnew for the grid; hiding it closes the table and clears
// the displayed choice. Button2Click checks the name of the chosen file against the panel's text
// and the expected format, and only then fills the load fields and the unit titles.
Tw_bin::Tw_bin(ui::Workstation& ws)
    : Window(ws, QStringLiteral("w_bin"), QStringLiteral("загрузка сумм статей бюджета из системы бюджетирования"))
{
    Panel1 = make<QLabel>(QStringLiteral("Panel1"));
    Button5 = make<QPushButton>(QStringLiteral("Button5"), QStringLiteral("Из Ех РАСХ"));
    Button6 = make<QPushButton>(QStringLiteral("Button6"), QStringLiteral("Из Ех ДОХ"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Выбор файла данных"));
    cb1 = make<QCheckBox>(QStringLiteral("cb1"), QStringLiteral("Изм.бюд."));
    cb2 = make<QCheckBox>(QStringLiteral("cb2"), QStringLiteral("Инф по своду"));
    cb4 = make<QCheckBox>(QStringLiteral("cb4"), QStringLiteral("запрос на изм."));
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("План и дофинансирование"));
    Button4 = make<QPushButton>(QStringLiteral("Button4"), QStringLiteral("Факт"));
    e1 = make<QLineEdit>(QStringLiteral("e1"));
    e2 = make<QLineEdit>(QStringLiteral("e2"));
    // Typing is barred, so folder and stem come from Button2Click, which clears them when the name
    // fails a check.
    for (QLineEdit* e : {e1, e2})
        e->setReadOnly(true);
    dt1 = make<QDateEdit>(QStringLiteral("dt1"));
    dt1->setCalendarPopup(true);
    dt1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    l1 = make<QLabel>(QStringLiteral("l1"));
    l1->setWordWrap(true);
    pb1 = make<QProgressBar>(QStringLiteral("pb1"));
    m1 = make<QPlainTextEdit>(QStringLiteral("m1"));
    m1->setReadOnly(true);
    m1->setLineWrapMode(QPlainTextEdit::NoWrap);
    DataSource1 = new ui::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    storeEditsOnLeaving(*DataSource1);
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(DataSource1);
    using N = ui::Navigator;
    DBNavigator1->setVisibleButtons(
        {N::First, N::Prior, N::Next, N::Last, N::Insert, N::Delete, N::Cancel, N::Refresh});
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource1);
    QList<ui::Column> columns = ui::fieldColumns(
        {{"T", "-"}, {"NBAL", "№ ст. Казначейства"}, {"NBALF", "№ ст. Бюджетиров."}, {"NMB", "Комментарий"}});
    // Gives 96 columns, B00 to B117. The last digit is k and the rest is u, so no two names
    // coincide; they have to match the fields of t_bnew.
    for (int u = 0; u < 12; ++u)
        for (int k = 0; k < 8; ++k)
            columns.append(ui::Column{QStringLiteral("B") + QString::number(u) + QString::number(k)});
    DBGrid1->setColumns(columns);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выход"));

    auto* top = new QHBoxLayout;
    top->addWidget(Panel1, 1);
    top->addWidget(Button5);
    top->addWidget(Button6);
    auto* choice = new QHBoxLayout;
    choice->addWidget(Button2);
    choice->addWidget(e1, 2);
    choice->addWidget(e2, 1);
    auto* run = new QHBoxLayout;
    // The element type is spelled out because the list mixes pointers to different widget classes,
    // from which none could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{cb1, cb2, cb4, Button3, Button4, dt1})
        run->addWidget(w);
    run->addStretch();
    auto* pages = new QTabWidget(this);
    pages->addTab(m1, QStringLiteral("Протокол"));
    auto* table = new QWidget;
    auto* tableLayout = new QVBoxLayout(table);
    tableLayout->addWidget(DBNavigator1);
    tableLayout->addWidget(DBGrid1, 1);
    pages->addTab(table, QStringLiteral("Таблица соответствия"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(pb1, 1);
    bottom->addWidget(Button1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(choice);
    main->addLayout(run);
    main->addWidget(l1);
    main->addWidget(pages, 1);
    main->addLayout(bottom);
    resize(900, 640);

    on(Button1, &QPushButton::clicked, &Tw_bin::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_bin::Button2Click);
    on(Button3, &QPushButton::clicked, &Tw_bin::Button3Click);
    on(Button4, &QPushButton::clicked, &Tw_bin::Button4Click);
    on(Button5, &QPushButton::clicked, &Tw_bin::Button5Click);
    on(Button6, &QPushButton::clicked, &Tw_bin::Button6Click);
}

Tw_bin::~Tw_bin()
{
    // Covers a window destroyed without being hidden. DataSource1 is a child object, deleted later
    // by the base destructor, so it is still alive here.
    DataSource1->close();
}

void Tw_bin::FormCreate()
{
    // Button2Click opens its file dialog in this folder.
    ws.state.inout_dir = QDir(ws.workingFolder()).filePath(QStringLiteral("in_out"));
}

void Tw_bin::FormShow()
{
    // The tick is removed as well as the box disabled, so a user without the right cannot keep one
    // set earlier.
    cb1->setChecked(false);
    cb2->setChecked(false);
    // Changing the budget needs the right to edit it; comparing does not.
    cb1->setEnabled(ws.state.right_edit_budget);
    dt1->setDate(text::today());
    // Needed at each showing, because FormHide closes the data source.
    openCorrespondence();
}

void Tw_bin::FormHide()
{
    DataSource1->close();
    clearChoice();
}

void Tw_bin::Button1Click()
{
    hide();
}

void Tw_bin::openCorrespondence()
{
    const QString& db = ws.state.db_path;
    if (!dbf::Table::exists(db, QStringLiteral("t_bnew"))) // folders made before the load
        tables::createTable(db, QStringLiteral("t_bnew"), tables::correspondenceTable);
    dbf::Table table = dbf::Table::open(db, QStringLiteral("t_bnew"));
    table.setOrder({{QStringLiteral("NBAL")}});
    // The cursor takes the table over, so the order has to be set before the move; `table` must
    // not be used afterwards.
    DataSource1->open(std::make_unique<ui::TableCursor>(std::move(table)));
}

void Tw_bin::clearChoice()
{
    // Only the displayed texts are emptied; load_table and the other load fields keep their
    // values.
    e1->clear();
    e2->clear();
    l1->clear();
}

void Tw_bin::Button2Click()
{
    // Done before the dialog, so the tick is gone even when the choice is cancelled.
    cb1->setChecked(false);
    const QString start = ws.state.inout_dir.isEmpty() ? ws.workingFolder() : ws.state.inout_dir;
    const std::optional<QString> chosen =
        dialogs().openFile(QStringLiteral("Выбор файла данных"), QStringLiteral("*.dbf (*.dbf);;*.xls (*.xls)"), start);
    // On cancel the file chosen earlier stays in place, with its texts and load fields.
    if (!chosen)
        return;
    const QFileInfo file(*chosen);
    // Cuts a dot and three letters: "r20063p.dbf" becomes "R20063P". The minimum keeps chopped
    // within its valid range for names shorter than four characters.
    e2->setText(text::upper(file.fileName().chopped(std::min<qsizetype>(4, file.fileName().size()))));
    e1->setText(file.absolutePath());
    const QString stem = e2->text();
    // Drops the first and last characters, so "R20063P" gives "20063"; a stem of one or two
    // characters gives an empty quarter.
    const QString quarter = stem.size() > 2 ? stem.mid(1, stem.size() - 2) : QString();
    // The search begins at index 1, so the panel's text must hold the quarter somewhere after its
    // first character.
    if (Panel1->text().indexOf(quarter, 1) < 1) {
        dialogs().message(QStringLiteral("Имя файла данных не соответствует выбранному бюджету.Операция отменяется"),
                          ui::MessageKind::Warning);
        // The edits were filled before the check, so a refusal has to empty them again.
        clearChoice();
        return;
    }
    const std::optional<budget_reports::AmountsFileName> name = budget_reports::parseAmountsFileName(stem);
    if (!name) {
        dialogs().message(QStringLiteral("Имя файла данных не соответствует формату <K><гггг><к><M> (например "
                                         "R20063P.dbf).Операция отменяется"),
                          ui::MessageKind::Warning);
        clearChoice();
        return;
    }
    // Emptied first, so that a unit no longer in bizp does not keep its title from an earlier
    // choice.
    bin_unit_titles = {};
    dbf::Table units = dbf::Table::open(ws.state.db_path, QStringLiteral("bizp"));
    for (units.first(); !units.eof(); units.next()) {
        bool ok = false;
        // Numbers are read from text, and only 0 to 20 fit the array. A row with another number or
        // none is passed over, and slots without a unit stay empty.
        const int num = units.field("NUM").asString().trimmed().toInt(&ok);
        if (ok && num >= 0 && num < int(bin_unit_titles.size()))
            bin_unit_titles[size_t(num)] = units.field("NAME").asString().trimmed();
    }
    // Reached only after both checks of the name, so a refused file never changes these three
    // fields.
    load_receipts = name->receipts;
    load_table = name->table();
    load_data_kind = name->dataKind;
    // Indexed by load_data_kind, which must therefore be 0, 1 or 2; a further kind needs its label
    // here.
    static const char* const kinds[] = {" Данные по ПЛАНУ ", " Данные по ДОФИН ", " Данные по ИСПОЛН.ФАКТУ "};
    QString about = QStringLiteral("Выбран Файл данных ") +
                    (load_receipts ? QStringLiteral("Бюджета ПОСТУПЛЕНИЙ ") : QStringLiteral("Бюджета РАСХОДОВ ")) +
                    QStringLiteral("за ") + quarter + QStringLiteral(" кв.") + QString::fromUtf8(kinds[load_data_kind]);
    // The modification time is added only when there is a file to take it from.
    if (file.exists())
        about += QStringLiteral(" от ") + text::formatDateTime(file.lastModified(), u"dd.mm.yyyy hh:nn:ss");
    l1->setText(about);
    // Clears the progress and protocol of the previous run, which belonged to another choice.
    pb1->setValue(0);
    m1->clear();
}
