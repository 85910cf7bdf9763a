// The indicator balances window: the register of indicators on vayn, the lists
// that write an analytic's code, and the calculation of one indicator's balance.
#include "budget_reports/tw_osvayn.h"

#include "budget_reports/indicator_balances.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/files/local_folder.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "shell/main_window.h"
#include "tables/branch_layouts.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "ui/choice_list.h"
#include "ui/data_source.h"
#include "ui/field_link.h"
#include "ui/grid.h"
#include "ui/grid_columns.h"
#include "ui/navigator.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Keeps a register of indicators in which the grid, the edits and the code lists all work on the
// current record of one data source, Tpk. FormShow refills the lists and opens the table, creating
// it if it is missing; FormHide closes it. Button2Click takes the codes and quarter balances of
// the current record, has the documents of the period collected, sums receipts and payments, and
// writes the result back into the same record.
const QString kTable = QStringLiteral("vayn");

// Field names are plain Latin and read with fromLatin1, while the labels are Cyrillic and need
// fromUtf8.
struct EditField {
    const char* field;
    const char* label;
};

// The order matters, because the constructor works by position: 1 to 5 are the fields with a list
// beside them, and 6 to 12 are amounts shown with two decimals. A row inserted in the middle
// shifts both ranges, and the grid columns follow the same order.
constexpr EditField kFields[14] = {
    {"NAME", "наименование"}, {"ZFO", "ЦФО"},     {"MVZ", "МВЗ"},       {"VIDDT", "ВИД ДТ"},   {"PROEKT", "Проект"},
    {"ACC", "Счет"},          {"O1", "Ост 1 кв"}, {"O2", "Ост 2 кв"},   {"O3", "Ост 3 кв"},    {"O4", "Ост 4 кв"},
    {"IN", "Приход"},         {"OUT", "Расход"},  {"O5", "Рассч.ост."}, {"R1", "Комментарий"},
};

// These are the fields at positions 6 to 12 of kFields. A new amount has to be added here as well,
// or it will not start at zero in a new record.
constexpr const char* kAmounts[] = {"O1", "O2", "O3", "O4", "IN", "OUT", "O5"};

QString money(double v)
{
    return text::formatNumber(v, u"0.00");
}

} // namespace

TW_osvayn::TW_osvayn(ui::Workstation& ws)
    : Window(ws, QStringLiteral("W_osvayn"), QStringLiteral("остатки по показателям"))
{
    Tpk = new ui::DataSource(this);
    Tpk->setObjectName(QStringLiteral("Tpk"));
    storeEditsOnLeaving(*Tpk);
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataSource(Tpk);
    DBNavigator1->setVisibleButtons({ui::Navigator::First, ui::Navigator::Prior, ui::Navigator::Next,
                                     ui::Navigator::Last, ui::Navigator::Insert, ui::Navigator::Delete,
                                     ui::Navigator::Refresh});
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(Tpk);
    QList<ui::Column> columns;
    for (const EditField& f : kFields) {
        ui::Column c;
        c.field = QString::fromLatin1(f.field);
        c.caption = QString::fromUtf8(f.label);
        columns.append(c);
    }
    DBGrid1->setColumns(columns);

    auto* edits = new QGridLayout;
    for (int i = 0; i < 14; ++i) {
        DBEdit[i] = make<QLineEdit>(QStringLiteral("DBEdit%1").arg(i + 1));
        const bool amount = i >= 6 && i <= 12;
        ui::bind(DBEdit[i], *Tpk, QString::fromLatin1(kFields[i].field), amount ? QStringLiteral("0.00") : QString());
        auto* label = new QLabel(QString::fromUtf8(kFields[i].label), this);
        label->setBuddy(DBEdit[i]);
        // The fields fill two blocks of seven rows, each three columns wide. Field 9 goes to row 2
        // with its label in column 3 and its edit in column 4. Column 2 is left free for the
        // lists.
        edits->addWidget(label, i % 7, (i / 7) * 3);
        edits->addWidget(DBEdit[i], i % 7, (i / 7) * 3 + 1);
    }
    // The lists stand beside the edits of the same fields.
    cb1 = make<QComboBox>(QStringLiteral("cb1"));
    cb2 = make<QComboBox>(QStringLiteral("cb2"));
    cb3 = make<QComboBox>(QStringLiteral("cb3"));
    cb4 = make<QComboBox>(QStringLiteral("cb4"));
    cba = make<QComboBox>(QStringLiteral("cba"));
    // The number is both the position in kFields and the grid row. That works because these fields
    // lie in the first block, where the two are equal.
    const std::pair<QComboBox*, int> lists[] = {{cb1, 1}, {cb2, 2}, {cb3, 3}, {cb4, 4}, {cba, 5}};
    for (const auto& [list, row] : lists) {
        list->setAccessibleName(QString::fromUtf8(kFields[row].label));
        // Long dictionary names would widen the window past a small screen; the open list shows them whole.
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(24);
        edits->addWidget(list, row, 2);
    }
    dt2 = make<QDateEdit>(QStringLiteral("dt2"));
    dt2->setCalendarPopup(true);
    dt2->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Рассчитать показатель по"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выход"));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Button2);
    bottom->addWidget(dt2);
    bottom->addStretch();
    bottom->addWidget(Button1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(DBNavigator1);
    main->addWidget(DBGrid1, 1);
    main->addLayout(edits);
    main->addLayout(bottom);
    resize(900, 600);

    on(Button1, &QPushButton::clicked, &TW_osvayn::Button1Click);
    on(Button2, &QPushButton::clicked, &TW_osvayn::Button2Click);
    // The pairs must agree with the rows given to the lists above, or a list would stand beside
    // one field and write into another. ItemValue::Code selects the code of an item as the value
    // for the field.
    const std::pair<QComboBox*, const char*> fields[] = {
        {cb1, "ZFO"}, {cb2, "MVZ"}, {cb3, "VIDDT"}, {cb4, "PROEKT"}, {cba, "ACC"}};
    for (const auto& [list, field] : fields)
        ui::bindChoice(list, *Tpk, QString::fromLatin1(field), ui::ItemValue::Code);
    // A new record gets its zero amounts through this event.
    Tpk->setEvents({.newRecord = [this] { TpkAfterInsert(); }});
}

TW_osvayn::~TW_osvayn()
{
    // Covers a window destroyed while it is still showing, when FormHide has not closed the table.
    Tpk->close();
}

void TW_osvayn::FormShow()
{
    // cba is not in this loop: it is filled below from the accounts table, after sbudp has run.
    for (QComboBox* list : {cb1, cb2, cb3, cb4})
        list->clear();
    ws.wnd_main->sbudp(7);
    dt2->setDate(text::today());
    cba->clear();
    {
        // The inner block ends the scan as soon as the list is filled. The field positions are
        // looked up once, before the loop over the records.
        const dbf::Scan accounts(ws.state.db_path, QStringLiteral("koracc"));
        const int acc = accounts.fieldIndex(u"ACC");
        const int name = accounts.fieldIndex(u"NAME");
        accounts.forEach(
            [&](const dbf::RecordView& r) { cba->addItem(r.string(acc).trimmed() + u'/' + r.string(name).trimmed()); });
    }
    // Closed first, in case the window is shown again while the table is still open.
    Tpk->close();
    if (!dbf::Table::exists(ws.state.db_path, kTable)) // folders made before it
        tables::createTable(ws.state.db_path, kTable, tables::indicatorBalances);
    dbf::Table t = dbf::Table::open(ws.state.db_path, kTable);
    t.setOrder({{QStringLiteral("NAME")}});
    // The cursor takes over the table by move, so t must not be used after this line.
    Tpk->open(std::make_unique<ui::TableCursor>(std::move(t)));
}

void TW_osvayn::FormHide()
{
    Tpk->close();
}

void TW_osvayn::Button1Click()
{
    hide();
}

void TW_osvayn::TpkAfterInsert()
{
    // Gives a new record real zeros, so its amounts are numbers from the start and not empty
    // values.
    for (const char* field : kAmounts)
        Tpk->setValue(QString::fromLatin1(field), 0.0);
}

void TW_osvayn::Button2Click()
{
    // With no record to work on, the handler ends here without a message.
    if (!Tpk->settleOnRecord())
        return;
    // Both lambdas read the record at the moment of the call, so the codes passed to indicatorSums
    // are read after the collection, not before it.
    const auto number = [&](const char* field) { return Tpk->value(QString::fromLatin1(field)).toDouble(); };
    const auto textOf = [&](const char* field) { return Tpk->value(QString::fromLatin1(field)).toString().trimmed(); };
    // The start date and opening balance are chosen from the four quarter balances by today's
    // date; dt2 sets only the end of the period.
    const budget_reports::IndicatorStart start =
        budget_reports::indicatorStart({number("O1"), number("O2"), number("O3"), number("O4")}, text::today());
    const QDate end = dt2->date();
    const QString period = text::formatDate(start.start) + QStringLiteral(" - ") + text::formatDate(end);
    // The question shows the period and opening balance before any work is done; a refusal leaves
    // the record as it was and collects nothing.
    if (!dialogs().confirm(QStringLiteral("Рассчитываем остаток показателя ") + textOf("NAME") +
                           QStringLiteral(" за период ") + period + QStringLiteral("\r\n входящий остаток ") +
                           money(start.opening) + QStringLiteral("? ")))
        return;
    ws.wnd_main->getdoc(3, start.start, end);
    const budget_reports::IndicatorSums sums =
        budget_reports::indicatorSums(files::localDbFolder(), {.zfo = textOf("ZFO"),
                                                               .mvz = textOf("MVZ"),
                                                               .viddt = textOf("VIDDT"),
                                                               .proekt = textOf("PROEKT"),
                                                               .acc = textOf("ACC")});
    // Both sums are rounded before the balance is taken, so that it agrees with the stored IN and
    // OUT. With an opening of 100, receipts of 10.006 and payments of 5.004, the fields hold 10.01
    // and 5.00 and the balance is 105.01, where the unrounded sums would give 105.00. The last
    // rounding removes binary remainders.
    const double in = text::roundHalfAway(sums.receipts, 2);
    const double out = text::roundHalfAway(sums.payments, 2);
    const double balance = text::roundHalfAway(start.opening + in - out, 2);
    Tpk->setValue(QStringLiteral("IN"), in);
    Tpk->setValue(QStringLiteral("OUT"), out);
    Tpk->setValue(QStringLiteral("O5"), balance);
    // The comment field is overwritten on each calculation. It records the period and opening
    // balance, which cannot be read from the three amounts.
    Tpk->setValue(QStringLiteral("R1"), QStringLiteral("Показатель рассч. за период ") + period +
                                            QStringLiteral(" Вх.ост.") + money(start.opening));
    // The four values are set first and posted together, so they are stored as one change of the
    // record.
    Tpk->post();
    dialogs().message(QStringLiteral("Остаток = ") + money(balance));
}
