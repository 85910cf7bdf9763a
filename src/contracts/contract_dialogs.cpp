// The state dialog of a contract, the dialog of heads found over every
// register and the choices of the contract list.
#include "contracts/contract_dialogs.h"

#include "platform/text/dates.h"
#include "ui/data_source.h"
#include "ui/field_link.h"
#include "ui/pick_targets.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Three modal dialogs that gather a choice and hand it back through the modal result and their
// public widgets; acting on the choice is left to the code that opens them. The state dialog has
// to go through prepare before it is shown: that ties the reason edit to the current head and
// clears the earlier choice, which then decides what is visible and what OK demands. The found
// dialog is filled by setFound, and choose keeps the row for chosen(). The list parameters need no
// filling, as their constructor sets the defaults.
Tw_mstg::Tw_mstg(ui::Workstation& ws) : Window(ws, QStringLiteral("w_mstg"), QStringLiteral("Изменение состояния"))
{
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QString(),
                               QStringList{QStringLiteral("В архив"), QStringLiteral("В др.регистр")});
    Label1 = make<QLabel>(QStringLiteral("Label1"), QStringLiteral("Причина"));
    DBEdit1 = make<QLineEdit>(QStringLiteral("DBEdit1"));
    DBEdit1->setMaxLength(40);
    Label1->setBuddy(DBEdit1);
    Label2 = make<QLabel>(QStringLiteral("Label2"), QStringLiteral("В регистр"));
    cb1 = make<QComboBox>(QStringLiteral("cb1"));
    Label2->setBuddy(cb1);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("ОК"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));
    // The form and the button row are created without a parent; addLayout below hands them over to
    // the dialog's own layout.
    auto* form = new QFormLayout;
    form->addRow(Label1, DBEdit1);
    form->addRow(Label2, cb1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(rg1);
    v->addLayout(form);
    v->addLayout(buttons);
    on(Button1, &QPushButton::clicked, &Tw_mstg::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_mstg::Button2Click);
    connect(rg1, &ui::RadioGroup::changed, this, [this] { choiceChanged(); });
    setCloseOnEscape(true);
}

void Tw_mstg::prepare(ui::DataSource& heads, const QStringList& registers)
{
    // The reason is typed straight into the head record: it stays there also when
    // the dialog is cancelled.
    const auto links = DBEdit1->findChildren<ui::FieldLink*>();
    // An earlier prepare may have left its link on the edit, so it goes before bind adds the new
    // one. findChildren returned a list of its own, so deleting children does not disturb the
    // loop.
    for (ui::FieldLink* l : links)
        delete l;
    ui::bind(DBEdit1, heads, QStringLiteral("R4"));
    cb1->clear();
    cb1->addItems(registers);
    // Filling an empty combo box makes its first item current. Without this reset the first
    // register would pass as chosen and Button1Click could not tell that nobody picked one.
    cb1->setCurrentIndex(-1);
    {
        // The signal is held back here and choiceChanged is called once by hand below, so the
        // fields are also hidden on the first opening, when the index may already be -1 and no
        // change would be reported.
        const QSignalBlocker block(rg1);
        rg1->setItemIndex(-1);
    }
    choiceChanged();
}

// Shows only the pair of widgets that the choice needs: 0 the reason, 1 the register. With -1 both
// pairs are hidden.
void Tw_mstg::choiceChanged()
{
    const int choice = rg1->itemIndex();
    Label1->setVisible(choice == 0);
    DBEdit1->setVisible(choice == 0);
    Label2->setVisible(choice == 1);
    cb1->setVisible(choice == 1);
}

void Tw_mstg::Button1Click()
{
    const int choice = rg1->itemIndex();
    // Only the field of the current choice is tested: a reason of nothing but spaces counts as
    // missing for choice 0, while for choice 1 the first register, index 0, is a valid answer.
    const bool missing =
        choice < 0 || (choice == 0 && DBEdit1->text().trimmed().isEmpty()) || (choice == 1 && cb1->currentIndex() < 0);
    if (missing)
        ui::refuse(ws, QStringLiteral("Не указаны параметры. Операция отменяется"));
    setModalResult(ui::ModalResult::Yes);
}

void Tw_mstg::Button2Click()
{
    setModalResult(ui::ModalResult::No);
}

Twnd_fdog::Twnd_fdog(ui::Workstation& ws) : Window(ws, QStringLiteral("wnd_fdog"), QStringLiteral("Найдено"))
{
    DBGrid1 = make<QTableWidget>(QStringLiteral("DBGrid1"));
    DBGrid1->setColumnCount(8);
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Код"), QStringLiteral("№ дог"), QStringLiteral("Дата дог."),
                                        QStringLiteral("Состояние"), QStringLiteral("Регистр"), QStringLiteral("Вал"),
                                        QStringLiteral("Рег.№"), QStringLiteral("Контрагент")});
    // With editing off, a double click does not open a cell editor and is left to mean the choice
    // of the row.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Отмена"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(DBGrid1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    v->addLayout(buttons);
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row) { choose(row); });
    on(Button1, &QPushButton::clicked, [this] { setModalResult(ui::ModalResult::No); });
    setCloseOnEscape(true);
    resize(900, 400);
}

// Grid row i shows found[i], and chosen() is meant as an index into found(), so the grid must not
// be sorted or filtered on its own. Resetting chosen_ keeps a row of an earlier search from
// surviving a cancel. The cells follow the order of the eight header labels.
void Twnd_fdog::setFound(const QList<contracts::FoundContract>& found)
{
    found_ = found;
    chosen_ = -1;
    DBGrid1->setRowCount(int(found.size()));
    for (int i = 0; i < found.size(); ++i) {
        const contracts::FoundContract& f = found[i];
        const QStringList cells = {QString::number(f.code), f.number,   text::formatDate(f.date),     f.state,
                                   f.registerName,          f.currency, QString::number(f.regNumber), f.counterparty};
        for (int c = 0; c < cells.size(); ++c)
            DBGrid1->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
}

void Twnd_fdog::choose(int row)
{
    // Stored before the modal result is set, so the row is already there when the dialog closes.
    chosen_ = row;
    setModalResult(ui::ModalResult::Ok);
}

Tw_vd::Tw_vd(ui::Workstation& ws) : Window(ws, QStringLiteral("w_vd"), QStringLiteral("Параметры описи"))
{
    cb1 = make<QCheckBox>(QStringLiteral("cb1"), QStringLiteral("действующие"));
    cb2 = make<QCheckBox>(QStringLiteral("cb2"), QStringLiteral("в архиве"));
    cb3 = make<QCheckBox>(QStringLiteral("cb3"), QStringLiteral("все реестры"));
    cb1->setChecked(true);
    cb2->setChecked(true);
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QStringLiteral("Сортировка"),
                               QStringList{QStringLiteral("по регистрационному №"),
                                           QStringLiteral("по дате последнего использования")});
    rg1->setItemIndex(0);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Сформировать"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));
    auto* group = new QGroupBox(QStringLiteral("Договора"), this);
    auto* boxes = new QVBoxLayout(group);
    boxes->addWidget(cb1);
    boxes->addWidget(cb2);
    boxes->addWidget(cb3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(group);
    v->addWidget(rg1);
    v->addLayout(buttons);
    // The boxes are not checked: Yes is also returned with all three cleared, and the caller has
    // to cope with that.
    on(Button1, &QPushButton::clicked, [this] { setModalResult(ui::ModalResult::Yes); });
    on(Button2, &QPushButton::clicked, [this] { setModalResult(ui::ModalResult::No); });
    setWindowFlag(Qt::WindowCloseButtonHint, false);
}
