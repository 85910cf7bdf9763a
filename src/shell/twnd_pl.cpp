// The payers book: nearest comment while typing, a backward search inside the names, and the pick into the
// receipts window's current receipt.
#include "shell/twnd_pl.h"

#include "platform/dbf/table.h"
#include "platform/text/case.h"
#include "shell/book_tools.h"
#include "shell/pick_targets.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Shows the payers table spl in COMMENT order through Tabpl, which is open only while the window
// is shown. Typing seeks along that order, while the button scans the rows upwards for text inside
// NMPL, with its own caption recording whether the scan starts afresh or goes on. payer_search
// carries the comment of the last current row from FormHide to the next FormShow. A double click
// copies the payer into the receipt on which wnd_pos stands.
Twnd_pl::Twnd_pl(ui::Workstation& ws) : Window(ws, QStringLiteral("wnd_pl"), QStringLiteral("Справочник плательщиков"))
{
    Tabpl = new ui::DataSource(this);
    Tabpl->setObjectName(QStringLiteral("Tabpl"));
    storeEditsOnLeaving(*Tabpl);
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    Edit1->setMaxLength(100);
    auto* label = make<QLabel>(QStringLiteral("Label1"), QStringLiteral("Комментарий (поиск)"));
    label->setBuddy(Edit1);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Поиск"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Выход"));
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBNavigator1 = make<ui::Navigator>(QStringLiteral("DBNavigator1"));
    DBGrid1->setDataSource(Tabpl);
    DBGrid1->setColumns(
        ui::fieldColumns({{"COMMENT", "Комментарий"}, {"INNPL", "Инн"}, {"ACCPL", "Счет"}, {"NMPL", "Название"}}));
    DBNavigator1->setDataSource(Tabpl);

    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(Edit1, 1);
    top->addWidget(Button1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(DBNavigator1);
    bottom->addStretch();
    bottom->addWidget(Button2);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(DBGrid1, 1);
    main->addLayout(bottom);
    resize(850, 500);

    // textEdited ignores setText, so filling the box in FormShow does not search a second time.
    on(Edit1, &QLineEdit::textEdited, &Twnd_pl::Edit1Change);
    on(Button1, &QPushButton::clicked, &Twnd_pl::Button1Click);
    on(Button2, &QPushButton::clicked, &Twnd_pl::Button2Click);
    on(DBGrid1, &QAbstractItemView::doubleClicked, &Twnd_pl::DBGrid1DblClick);
}

Twnd_pl::~Twnd_pl()
{
    Tabpl->close();
}

void Twnd_pl::FormShow()
{
    dbf::Table spl = dbf::Table::open(ws.state.db_path, QStringLiteral("spl"));
    spl.setOrder({{QStringLiteral("COMMENT")}});
    // The table is moved into the cursor, so closing Tabpl is all the clean-up this window needs.
    Tabpl->open(std::make_unique<ui::TableCursor>(std::move(spl)));
    Button1->setText(QStringLiteral("Поиск"));
    Edit1->setText(payer_search);
    shell::locateNearest(*Tabpl, payer_search);
}

void Twnd_pl::FormHide()
{
    // Without a current row the earlier payer_search is kept. The cut to 100 matches the maximum
    // length of Edit1, so the box can hold the whole text again.
    if (Tabpl->active() && !Tabpl->isEmpty())
        payer_search = Tabpl->value(QStringLiteral("COMMENT")).toString().trimmed().left(100);
    Tabpl->close();
}

void Twnd_pl::Edit1Change()
{
    shell::locateNearest(*Tabpl, Edit1->text());
}

// Backwards from the last payer ("Поиск") or the one before the current ("Далее"), inside the names.
void Twnd_pl::Button1Click()
{
    const QString wanted = text::upper(Edit1->text().trimmed());
    if (!Tabpl->active())
        return;
    const bool fromNext = Button1->text() == u"Далее";
    const int name = Tabpl->requireField(QStringLiteral("NMPL"));
    // With five rows, "Поиск" starts at row 4; a match at row 3 makes the next press start at row
    // 2. From row 0, "Далее" starts at -1, so the loop is skipped and the caption returns to
    // "Поиск". An empty text is contained in every name and matches the first row tried.
    for (int row = fromNext ? Tabpl->currentRow() - 1 : Tabpl->rowCount() - 1; row >= 0; --row) {
        if (text::upper(Tabpl->value(row, name).toString()).contains(wanted)) {
            Tabpl->moveTo(row);
            Button1->setText(QStringLiteral("Далее"));
            return;
        }
    }
    Button1->setText(QStringLiteral("Поиск"));
    dialogs().message(QStringLiteral("Не найдено"));
}

void Twnd_pl::Button2Click()
{
    hide();
}

// Into the receipts window's current receipt, posted; the book then hides.
void Twnd_pl::DBGrid1DblClick()
{
    // Without a record to stand on, nothing is written and the book stays open.
    if (!Tabpl->settleOnRecord())
        return;
    const auto value = [this](const char* f) { return Tabpl->value(QString::fromLatin1(f)).toString(); };
    // The target is whichever receipt is current in wnd_pos at this moment. Only number, account
    // and name go over; the payer's COMMENT stays in the book.
    ui::DataSource& receipt = shell::currentRecord(ws, QStringLiteral("wnd_pos"), QStringLiteral("Tabpos"));
    shell::writeRecord(receipt, {{"INNPL", value("INNPL")}, {"ACCPL", value("ACCPL")}, {"NMPL", value("NMPL")}},
                       true);
    hide();
}
