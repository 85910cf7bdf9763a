// The register split dialog: workbook and sheet choice, the list of the receipt's lines, the split.
#include "statements/tw_inrst.h"

#include "platform/dbf/table.h"
#include "platform/files/paths.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "statements/twnd_pos.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/table_cursor.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Splits one receipt by the lines of a register workbook. FormShow remembers the current receipt
// of wnd_pos in receipt_, Button2Click opens a workbook and lists its sheets, Button3Click reads
// the chosen sheet into list_, and Button4Click passes list_ with the texts of the four edits to
// splitReceipt. Button3 and Button4 appear only once the step before them has succeeded. The grid
// shows the inrst table written from the list, while the split itself works from list_ in memory.
Tw_inrst::Tw_inrst(ui::Workstation& ws)
    : Window(ws, QStringLiteral("w_inrst"), QStringLiteral("Разбивка поступления по реестру"))
{
    receiptLabel = make<QLabel>(QStringLiteral("receiptLabel"));
    receiptLabel->setWordWrap(true);
    fileLabel = make<QLabel>(QStringLiteral("fileLabel"));
    Panel3 = make<QLabel>(QStringLiteral("Panel3"));
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"), QStringLiteral("10701010000000000"));
    Edit1->setMaxLength(17);
    Edit2 = make<QLineEdit>(QStringLiteral("Edit2"), QStringLiteral("42"));
    Edit2->setMaxLength(2);
    Edit3 = make<QLineEdit>(QStringLiteral("Edit3"), QStringLiteral("14000100"));
    Edit3->setMaxLength(8);
    Edit4 = make<QLineEdit>(QStringLiteral("Edit4"));
    cb1 = make<QComboBox>(QStringLiteral("cb1"));
    DataSource1 = new ui::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1 = make<ui::Grid>(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setReadOnly(true);
    QList<ui::Column> columns = ui::fieldColumns(
        {{"R2", "Заявка по счету"}, {"CPR", "Проект"}, {"CSUM", "Сумма"}, {"R3", "-"}, {"R1", "Комментарий"}});
    // Columns are addressed by their place in the list above: 2 is CSUM and 3 is R3, so reordering
    // that list means changing these indexes too.
    columns[2].format = QStringLiteral("#,#.00");
    columns[3].chars = 60;
    DBGrid1->setColumns(columns);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выход"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Файл реестра"));
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Список док."));
    Button4 = make<QPushButton>(QStringLiteral("Button4"),
                                QStringLiteral("Сформировать разбивку поступления по реестру"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Статья"), Edit1);
    form->addRow(QStringLiteral("Вид деятельности"), Edit2);
    form->addRow(QStringLiteral("ЦФО"), Edit3);
    form->addRow(QStringLiteral("№ СЧЕТА"), Edit4);
    auto* file = new QHBoxLayout;
    file->addWidget(Button2);
    file->addWidget(fileLabel, 1);
    form->addRow(file);
    auto* sheetRow = new QHBoxLayout;
    sheetRow->addWidget(cb1, 1);
    sheetRow->addWidget(Button3);
    form->addRow(QStringLiteral("Лист файла реестра"), sheetRow);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Panel3, 1);
    bottom->addWidget(Button4);
    bottom->addWidget(Button1);
    auto* root = new QVBoxLayout(this);
    root->addWidget(receiptLabel);
    root->addLayout(form);
    root->addWidget(DBGrid1, 1);
    root->addLayout(bottom);
    resize(900, 600);
    on(Button1, &QPushButton::clicked, &Tw_inrst::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_inrst::Button2Click);
    on(Button3, &QPushButton::clicked, &Tw_inrst::Button3Click);
    on(Button4, &QPushButton::clicked, &Tw_inrst::Button4Click);
}

Tw_inrst::~Tw_inrst()
{
    // The cursor in DataSource1 is built on inrst_, a member that is destroyed before the child
    // objects of the window. Closing here ends that use while the table still exists.
    DataSource1->close();
}

void Tw_inrst::FormShow()
{
    Button3->hide();
    Button4->hide();
    cb1->clear();
    fileLabel->clear();
    Edit4->clear();
    Panel3->clear();
    list_.reset();
    workbook_.reset();
    // Zero means no receipt. It stays so when wnd_pos has no open table or no current receipt, and
    // then Button3Click and Button4Click return without doing anything.
    receipt_ = 0;
    receiptLabel->clear();
    auto* pos = qobject_cast<Twnd_pos*>(ws.window(u"wnd_pos"));
    if (pos && pos->table) {
        if (const auto rec = pos->currentReceipt()) {
            receipt_ = *rec;
            const ui::DataSource& r = *pos->Tabpos;
            receiptLabel->setText(QStringLiteral("N п.п. %1 от %2   Сумма %3\n%4")
                                      .arg(r.value(QStringLiteral("NP")).toString().trimmed(),
                                           text::formatDate(r.value(QStringLiteral("D2")).toDate()),
                                           text::formatNumber(r.value(QStringLiteral("SUMZ")).toDouble(), u"#,#.00"),
                                           r.value(QStringLiteral("GROUND")).toString().trimmed()));
        }
    }
}

void Tw_inrst::FormHide()
{
    workbook_.reset();
    // The source is closed before the table its cursor is built on is dropped.
    DataSource1->close();
    inrst_.reset();
    // Every hide in a modal run gives Yes, after "Выход" as well as after a split, so the result
    // alone does not tell that the receipt was split.
    if (inModalRun())
        setModalResult(ui::ModalResult::Yes);
}

void Tw_inrst::Button1Click()
{
    hide();
}

// "Файл реестра".
void Tw_inrst::Button2Click()
{
    const QString folder = files::join(QDir::homePath(), QStringLiteral("qel/cc"));
    const auto path = dialogs().openFile(QStringLiteral("Файл реестра"),
                                         QStringLiteral("Реестры (*.xls *.xlsx);;Все файлы (*)"), folder);
    if (!path)
        return;
    // The previous workbook and its sheet names go before the new file is opened. If opening
    // throws, there is no workbook and Button3 stays hidden.
    workbook_.reset();
    cb1->clear();
    Button3->hide();
    fileLabel->setText(*path);
    workbook_.emplace(sheet::Workbook::open(*path));
    // Sheets are numbered from 1 and the first is left out. With three sheets, items 0 and 1 of
    // cb1 stand for sheets 2 and 3, hence the + 2 in Button3Click. A workbook of one sheet leaves
    // cb1 empty, and Button3Click then stops at the index -1.
    for (int i = 2; i <= workbook_->sheetCount(); ++i)
        cb1->addItem(workbook_->sheet(i).name());
    Button3->show();
}

// "Список док.": the lines of the receipt's order number on the chosen sheet.
void Tw_inrst::Button3Click()
{
    auto* pos = qobject_cast<Twnd_pos*>(ws.window(u"wnd_pos"));
    if (!workbook_ || cb1->currentIndex() < 0 || receipt_ == 0 || !pos)
        return;
    const ui::DataSource& r = *pos->Tabpos;
    const QString np = r.value(QStringLiteral("NP")).toString().trimmed();
    const double amount = r.value(QStringLiteral("SUMZ")).toDouble();
    const statements::RegisterList list =
        statements::readRegister(workbook_->sheet(cb1->currentIndex() + 2), np, dialogs());
    // This window lets go of inrst before writeRegisterList writes the new list; openList opens
    // the table again afterwards.
    DataSource1->close();
    inrst_.reset();
    statements::writeRegisterList(ws.state.local_db_dir, list);
    list_ = list;
    openList();
    Panel3->setText(text::formatNumber(list.total, u"#.00"));
    dialogs().message(statements::registerLoadedMessage(list.total));
    Button4->show();
    // An empty text means there is no difference to report. A difference is only a warning:
    // Button4 is already visible and the split can still be asked for.
    const QString difference = statements::registerDifference(list.total, amount);
    if (!difference.isEmpty())
        dialogs().message(difference, ui::MessageKind::Warning);
}

void Tw_inrst::openList()
{
    // The table has to stay in inrst_ for as long as DataSource1 is open, because the cursor
    // refers to this very object.
    inrst_.emplace(dbf::Table::open(ws.state.local_db_dir, QStringLiteral("inrst")));
    DataSource1->open(std::make_unique<ui::TableCursor>(*inrst_));
}

// "Сформировать разбивку поступления по реестру".
void Tw_inrst::Button4Click()
{
    if (!list_ || receipt_ == 0)
        return;
    const statements::SplitClass c{Edit4->text(), Edit1->text().trimmed(), Edit2->text().trimmed(),
                                   Edit3->text().trimmed()};
    // A refused split leaves the window, the list and the edits as they are, so the values can be
    // corrected and the button pressed again.
    if (statements::splitReceipt(ws.state, dialogs(), receipt_, c, *list_))
        hide();
    else if (Edit4->text().trimmed().isEmpty()) // the invoice number asked for is typed at once into its box
        Edit4->setFocus();
}
