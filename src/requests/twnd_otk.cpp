// The consolidation and part dialog: lists what its caller chose, merges one or all candidates into the head, splits a
// member off the head, or gives a part back to its parent.
#include "requests/twnd_otk.h"

#include "platform/sql/filter.h"
#include "platform/text/numbers.h"
#include "requests/request_parts.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/grid_columns.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Lets the user pick records from a filtered table and hands them to the merge, split and return
// operations. setList only stores the table name and filter, which FormShow then uses to open the
// table and fill the grid, so it has to be called before the window is shown. otk_head_mark and
// otk_head_priority are read here but not set, so they too must be filled in first. A button
// passes the chosen record on with the head's, and finish reports the outcome; FormHide releases
// the table.
Twnd_otk::Twnd_otk(ui::Workstation& ws)
    : Window(ws, QStringLiteral("wnd_otk"), QStringLiteral("Сводные и частичные оплаты"))
{
    DataSource1 = new ui::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    Label1 = make<QLabel>(QStringLiteral("Label1"));
    Label2 = make<QLabel>(QStringLiteral("Label2"));
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    // The list is for choosing: an amount typed here would change a booked request behind its bookings.
    DBGrid1->setReadOnly(true);
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Объединить"));
    Button5 = make<QPushButton>(QStringLiteral("Button5"), QStringLiteral("Объединить все"));
    Button4 = make<QPushButton>(QStringLiteral("Button4"), QStringLiteral("Разъединить"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Вернуть часть"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Отмена"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label2);
    bottom->addStretch();
    for (QPushButton* b : {Button3, Button5, Button4, Button2, Button1})
        bottom->addWidget(b);
    auto* main = new QVBoxLayout(this);
    main->addWidget(Label1);
    main->addWidget(DBGrid1, 1);
    main->addLayout(bottom);
    resize(900, 420);
    on(Button3, &QPushButton::clicked, &Twnd_otk::Button3Click);
    on(Button5, &QPushButton::clicked, &Twnd_otk::Button5Click);
    on(Button4, &QPushButton::clicked, &Twnd_otk::Button4Click);
    on(Button2, &QPushButton::clicked, &Twnd_otk::Button2Click);
    on(Button1, &QPushButton::clicked, &Twnd_otk::Button1Click);
}

Twnd_otk::~Twnd_otk()
{
    // DataSource1 is a child object, deleted after the member Tb1 is gone, so the cursor built
    // over Tb1 is let go here.
    DataSource1->close();
}

void Twnd_otk::setList(const QString& table, const QString& filter, const QString& title,
                       std::initializer_list<QPushButton*> buttons)
{
    table_ = table;
    filter_ = filter;
    Label1->setText(title);
    setWindowTitle(title);
    // Button1 is left out of this list, so cancelling stays possible whatever the caller passes,
    // even an empty set.
    for (QPushButton* b : {Button3, Button5, Button4, Button2})
        b->hide();
    for (QPushButton* b : buttons)
        b->show();
}

void Twnd_otk::FormShow()
{
    // The previous cursor was built over the table that emplace is about to destroy, so it is
    // closed first in case the window is shown again without FormHide.
    DataSource1->close();
    Tb1.emplace(dbf::Table::open(ws.state.db_path, table_));
    sql::setFilter(*Tb1, filter_, sql::FilterOptions{true, false});
    DataSource1->open(std::make_unique<ui::TableCursor>(*Tb1));
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setColumns(ui::fieldColumns({{"N", "Номер"},
                                          {"D1", "Дата"},
                                          {"SUMZ", "Сумма"},
                                          {"VALZ", "Вал"},
                                          {"SUM0", "Остаток"},
                                          {"FPROG", "Приор."},
                                          {"NMPOL", "Получатель"},
                                          {"OSN", "Основание"}}));
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // The total covers the listed rows only: two rows of 100 and 250 give a count of 2 and a sum
    // of 350, an empty list gives zeros.
    double total = 0;
    const int sumz = DataSource1->fieldIndex(QStringLiteral("SUMZ"));
    for (int row = 0; row < DataSource1->rowCount(); ++row)
        total += DataSource1->value(row, sumz).toDouble();
    Label2->setText(QString::number(DataSource1->rowCount()) + QStringLiteral(" шт. на сумму ") +
                    text::formatNumber(total, u"0.00"));
    if (!DataSource1->isEmpty())
        DataSource1->first();
}

void Twnd_otk::FormHide()
{
    // The cursor goes before the table it reads; the reverse order would leave it over a destroyed
    // one.
    DataSource1->close();
    Tb1.reset();
}

// Returns the record number in the table, not the row number: under a filter row 0 may be record
// 57. 0 means that the source is closed or no row is current.
qint64 Twnd_otk::currentRec() const
{
    if (!DataSource1->active() || DataSource1->currentRow() < 0)
        return 0;
    return DataSource1->cursor()->recordOf(DataSource1->currentRow());
}

// A modal result matters only to a running modal loop; shown any other way, the window just hides
// and the result is dropped.
void Twnd_otk::finish(ui::ModalResult result)
{
    if (inModalRun())
        setModalResult(result);
    else
        hide();
}

// False when the user chose to leave the merge because the priorities differ.
bool Twnd_otk::samePriorityOrGoOn(const QString& memberPriority)
{
    // Both sides are trimmed, so "1 " and "1" count as equal and no question is asked.
    if (memberPriority.trimmed() == otk_head_priority.trimmed())
        return true;
    // The question offers to cancel the merge, so a yes means stop and the answer is inverted.
    return !dialogs().confirm(QStringLiteral("Приоритеты заявок различны ") + otk_head_priority.trimmed() +
                              QStringLiteral(" и ") + memberPriority.trimmed() +
                              QStringLiteral(" Отменить сведение ?"));
}

void Twnd_otk::Button3Click()
{
    const qint64 member = currentRec();
    if (member != 0 && !samePriorityOrGoOn(DataSource1->value(QStringLiteral("FPROG")).toString()))
        return;
    requests::mergeMember(ws.state, dialogs(), otk_head_mark, member);
    finish(ui::ModalResult::Ok);
}

void Twnd_otk::Button5Click()
{
    struct Candidate {
        qint64 rec;
        QString priority;
    };
    // Records and priorities are copied before the first merge, because a merge may change which
    // rows the filter accepts and row numbers would then shift under the loop.
    QList<Candidate> all;
    const int fprog = DataSource1->fieldIndex(QStringLiteral("FPROG"));
    const ui::Cursor& rows = *DataSource1->cursor();
    for (int row = 0; row < DataSource1->rowCount(); ++row)
        all.append({rows.recordOf(row), DataSource1->value(row, fprog).toString()});
    for (const Candidate& c : all) {
        if (!samePriorityOrGoOn(c.priority)) {
            // Nothing here undoes earlier merges: refusing at the third candidate leaves the first
            // two merged. The list is reread and the dialog stays open.
            DataSource1->refresh();
            return;
        }
        requests::mergeMember(ws.state, dialogs(), otk_head_mark, c.rec);
    }
    finish(ui::ModalResult::Ok);
}

void Twnd_otk::Button4Click()
{
    // On false the dialog stays open, so another member can be chosen.
    if (requests::splitMember(ws.state, dialogs(), otk_head_mark, currentRec()))
        finish(ui::ModalResult::Ok);
}

void Twnd_otk::Button2Click()
{
    // Yes instead of Ok lets the caller tell a returned part from a merge or split.
    if (requests::returnPart(ws.state, dialogs(), otk_head_mark, currentRec()))
        finish(ui::ModalResult::Yes);
}

void Twnd_otk::Button1Click()
{
    finish(ui::ModalResult::Cancel);
}
