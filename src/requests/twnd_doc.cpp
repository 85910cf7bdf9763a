// The filter dialog of the period lists and the kind dialog of the department lists.
#include "requests/twnd_doc.h"

#include "shell/classifier_lists.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Two dialogs that ask which documents a list should cover. Twnd_doc gathers filters and answers
// through its buttons: requests or receipts, with list_receipts set alongside the modal result.
// Twnd_sel asks the same question with a radio group, which receipts() reads after the window
// closes. Both leave the filter values in their public controls for the caller. Twnd_doc adapts to
// the working mode on each showing, so its lists are filled in FormShow and not in the
// constructor.
Twnd_doc::Twnd_doc(ui::Workstation& ws) : Window(ws, QStringLiteral("wnd_doc"), QStringLiteral("Отчет по документам"))
{
    cb1 = make<QCheckBox>(QStringLiteral("cb1"), QStringLiteral("Включая счета в банках"));
    cb2 = make<QCheckBox>(QStringLiteral("cb2"), QStringLiteral("Включая статьи 7 уровня"));
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"));
    Edit2 = make<QLineEdit>(QStringLiteral("Edit2"));
    Edit3 = make<QLineEdit>(QStringLiteral("Edit3"));
    Label6 = make<QLabel>(QStringLiteral("Label6"), QStringLiteral("Заказчик (ЦФО)"));
    ccbz = make<QComboBox>(QStringLiteral("ccbz"));
    ccbz->setEditable(true);
    cdep = make<QLineEdit>(QStringLiteral("cdep"));
    // The field is created hidden and put into no layout row, so it takes no space in the form.
    cdep->hide();
    cbkv = make<QCheckBox>(QStringLiteral("cbkv"), QStringLiteral("Без учета кварталов"));
    cb3 = make<QCheckBox>(QStringLiteral("cb3"), QStringLiteral("Формат EXCEL"));
    cb3->setChecked(true);
    Panel4 = make<QFrame>(QStringLiteral("Panel4"));
    ccb1 = make<QComboBox>(QStringLiteral("ccb1"));
    ccb2 = make<QComboBox>(QStringLiteral("ccb2"));
    ccb3 = make<QComboBox>(QStringLiteral("ccb3"));
    cbc = make<QCheckBox>(QStringLiteral("cbc"), QStringLiteral("Счет и проект"));
    Label8 = make<QLabel>(QStringLiteral("Label8"), QStringLiteral("Приоритет"));
    cpri = make<QComboBox>(QStringLiteral("cpri"));
    // Here too the index equals the priority, with 0 for "ВСЕ", and FormShow returns to 0 each
    // time.
    cpri->addItems({QStringLiteral("ВСЕ"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QString(), QStringList{});
    rg1->hide();
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Заявки"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Поступления"));
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Отмена"));

    auto* form = new QFormLayout;
    form->addRow(cb1);
    form->addRow(cb2);
    form->addRow(QStringLiteral("Выбор статьи по части номера"), Edit1);
    form->addRow(QStringLiteral("Выбор получателя по ИНН"), Edit2);
    form->addRow(QStringLiteral("Основание платежного документа"), Edit3);
    form->addRow(Label6, ccbz);
    form->addRow(cbkv);
    form->addRow(cb3);
    // Panel4 has its own form layout, so hiding the panel in FormShow removes its three lists and
    // cbc in one step. The customer and priority controls lie outside it and have to be hidden one
    // by one.
    auto* panel = new QFormLayout(Panel4);
    panel->addRow(QStringLiteral("ЦФО"), ccb1);
    panel->addRow(QStringLiteral("Проект"), ccb2);
    panel->addRow(QStringLiteral("Вид Дт"), ccb3);
    panel->addRow(cbc);
    auto* priority = new QHBoxLayout;
    priority->addWidget(Label8);
    priority->addWidget(cpri);
    priority->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {Button1, Button2, Button3})
        buttons->addWidget(b);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(Panel4);
    main->addLayout(priority);
    main->addLayout(buttons);
    setCloseOnEscape(true);
    on(Button1, &QPushButton::clicked, &Twnd_doc::Button1Click);
    on(Button2, &QPushButton::clicked, &Twnd_doc::Button2Click);
    on(Button3, &QPushButton::clicked, &Twnd_doc::Button3Click);
}

void Twnd_doc::FormShow()
{
    const bool dorn = ws.state.dorn_mode;
    for (QWidget* w : std::initializer_list<QWidget*>{Panel4, ccbz, Label6, Label8, cpri})
        w->setVisible(dorn);
    rg1->hide();
    cpri->setCurrentIndex(0);
    if (!dorn)
        Label6->setText(QStringLiteral("Код (номер) ЦФО"));
    // Cleared in both modes, so items from an earlier showing cannot stay behind when the lists
    // are not filled again.
    for (QComboBox* box : {ccb1, ccb2, ccb3, ccbz})
        box->clear();
    // The lists exist in the central company mode only, where the year's dictionaries are kept.
    if (dorn)
        shell::fillClassifierLists(ws, 9);
    // Filling an empty combo box selects its first item and copies it into the edit line. Blanking
    // the text keeps the customer filter empty until the user types or picks something.
    ccbz->setEditText(QString());
}

void Twnd_doc::Button1Click()
{
    // The flag is written just by the two list buttons. Cancel leaves the value of the previous
    // run, so the modal result must be examined before list_receipts.
    list_receipts = false;
    setModalResult(ui::ModalResult::Yes);
    hide();
}

void Twnd_doc::Button2Click()
{
    list_receipts = true;
    // No is a real choice here, the receipts list, and must not be handled as a refusal;
    // cancelling has its own result.
    setModalResult(ui::ModalResult::No);
    hide();
}

void Twnd_doc::Button3Click()
{
    setModalResult(ui::ModalResult::Cancel);
    hide();
}

// Builds the kind dialog with payments preselected. Its results read differently from those of
// Twnd_doc: Yes confirms whatever kind is selected, and No means the user cancelled.
Twnd_sel::Twnd_sel(ui::Workstation& ws)
    : Window(ws, QStringLiteral("wnd_sel"), QStringLiteral("Укажите вид документов"))
{
    Memo1 = make<QPlainTextEdit>(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QString(),
                               QStringList{QStringLiteral("заявки"), QStringLiteral("поступления")});
    rg1->setItemIndex(0);
    cb1 = make<QCheckBox>(QStringLiteral("cb1"), QStringLiteral("Без итогов по статьям"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выбрать"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отменить"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* main = new QVBoxLayout(this);
    main->addWidget(Memo1);
    main->addWidget(rg1);
    main->addWidget(cb1);
    main->addLayout(buttons);
    resize(420, 260);
    setCloseOnEscape(true);
    on(Button1, &QPushButton::clicked, &Twnd_sel::Button1Click);
    on(Button2, &QPushButton::clicked, &Twnd_sel::Button2Click);
}

bool Twnd_sel::receipts() const
{
    // Index 1 is the second caption, "поступления"; any other index, including none selected,
    // counts as payments.
    return rg1->itemIndex() == 1;
}
