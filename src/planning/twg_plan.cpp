// The parameters of plan input: kind, year (the years up to the next one), department.
#include "planning/twg_plan.h"

#include "platform/text/clock.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Lets the user choose a plan's kind, year and department and answers questions about them
// straight from the combo boxes, so there is no second copy of the choice to keep in step. The
// constructor leaves cb1 and cb2 without a choice and cb4 without items. FormShow then fills the
// first two, while the caller has to supply the departments. Button1Click gives Ok only when all
// three are chosen.
Twg_plan::Twg_plan(ui::Workstation& ws)
    : ui::Window(ws, QStringLiteral("wg_plan"), QStringLiteral("Укажите параметры ПЛАНА"))
{
    cb1 = make<QComboBox>(QStringLiteral("cb1"));
    cb1->addItems({QStringLiteral("расходов"), QStringLiteral("поступлений")});
    cb1->setCurrentIndex(-1);
    cb2 = make<QComboBox>(QStringLiteral("cb2"));
    const int year = text::today().year();
    // Six years in all: in 2024 the list runs from 2020 to 2025.
    for (int y = year - 4; y <= year + 1; ++y)
        cb2->addItem(QString::number(y));
    cb2->setCurrentIndex(-1);
    // Not editable: a typed department could reach another department's plan.
    cb4 = make<QComboBox>(QStringLiteral("cb4"));
    cb4->setMinimumWidth(420);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("ОК"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("План"), cb1);
    form->addRow(QStringLiteral("Год"), cb2);
    form->addRow(QStringLiteral("Подразделение"), cb4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addLayout(buttons);
    setCloseOnEscape(true);
    on(Button1, &QPushButton::clicked, &Twg_plan::Button1Click);
    on(Button2, &QPushButton::clicked, &Twg_plan::Button2Click);
}

void Twg_plan::FormShow()
{
    // Only a missing choice is filled in, so a kind or year picked at an earlier showing is kept.
    if (cb1->currentIndex() < 0)
        cb1->setCurrentIndex(0);
    if (cb2->currentIndex() < 0)
        setYear(text::today().year());
}

void Twg_plan::Button1Click()
{
    // The text of cb4 is tested besides its index, because a listed item may itself be blank.
    if (cb1->currentIndex() < 0 || cb2->currentIndex() < 0 || cb4->currentIndex() < 0 ||
        cb4->currentText().trimmed().isEmpty()) {
        dialogs().message(QStringLiteral("Указаны не все данные. Операция отменяется"), ui::MessageKind::Warning);
        setModalResult(ui::ModalResult::No);
        return;
    }
    setModalResult(ui::ModalResult::Ok);
}

void Twg_plan::Button2Click()
{
    setModalResult(ui::ModalResult::No);
}

bool Twg_plan::receipts() const
{
    // The kind is recognised by the item's text, so this literal must stay equal to the one added
    // in the constructor. Without a choice the result is false.
    return cb1->currentText() == u"поступлений";
}

QString Twg_plan::kindText() const
{
    return cb1->currentText();
}

int Twg_plan::year() const
{
    // 0 while no year is chosen, since toInt gives 0 for an empty text.
    return cb2->currentText().toInt();
}

QString Twg_plan::departmentItem() const
{
    return cb4->currentText();
}

QString Twg_plan::departmentNumber() const
{
    const QString item = cb4->currentText();
    // "12 Отдел кадров" gives "12" here and "Отдел кадров" in departmentName. An item without a
    // blank is wholly the number and has no name.
    const qsizetype blank = item.indexOf(u' ');
    return (blank < 0 ? item : item.left(blank)).trimmed();
}

QString Twg_plan::departmentName() const
{
    const QString item = cb4->currentText();
    const qsizetype blank = item.indexOf(u' ');
    return blank < 0 ? QString() : item.mid(blank).trimmed().left(200);
}

void Twg_plan::setYear(int year)
{
    const QString text = QString::number(year);
    int at = cb2->findText(text);
    if (at < 0) {
        // A year outside the list goes to its end, not into numeric order.
        cb2->addItem(text);
        at = cb2->count() - 1;
    }
    cb2->setCurrentIndex(at);
}
