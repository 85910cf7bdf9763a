// The month range dialog of the budget window's planned requests.
#include "budget/tw_pb.h"

#include "ui/workstation.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Offers two lists of months and accepts a range only when both ends are chosen and the last month
// is not before the first. The entries run from 1 to 12 in order, so a month is the list index
// plus one, and the index -1 of an empty choice becomes 0. The caller reads the range from
// firstMonth and lastMonth after an Ok result.
TW_pb::TW_pb(ui::Workstation& ws)
    : ui::Window(ws, QStringLiteral("W_pb"), QStringLiteral("Введите период отбора плановых заявок"))
{
    // With CustomizeWindowHint only the listed decorations are asked for; no close button is among
    // them, which leaves the two buttons as the way out.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QString::number(m);
    auto* form = new QFormLayout;
    cb1 = make<QComboBox>(QStringLiteral("cb1"));
    cb2 = make<QComboBox>(QStringLiteral("cb2"));
    for (QComboBox* box : {cb1, cb2}) {
        box->addItems(months);
        box->setCurrentIndex(-1);
    }
    form->addRow(QStringLiteral("С"), cb1);
    form->addRow(QStringLiteral("По"), cb2);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Выбрать"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addLayout(buttons);
    on(Button1, &QPushButton::clicked, &TW_pb::Button1Click);
    on(Button2, &QPushButton::clicked, &TW_pb::Button2Click);
}

int TW_pb::firstMonth() const
{
    return cb1->currentIndex() + 1;
}

int TW_pb::lastMonth() const
{
    return cb2->currentIndex() + 1;
}

void TW_pb::Button1Click()
{
    // Equal months pass, so 3 to 3 selects a single month, while 11 to 2 is refused: a range
    // cannot run over the year's end.
    if (firstMonth() == 0 || lastMonth() == 0 || lastMonth() < firstMonth()) {
        dialogs().message(QStringLiteral("Диапазон указан неверно"), ui::MessageKind::Warning);
        return;
    }
    setModalResult(ui::ModalResult::Ok);
}

void TW_pb::Button2Click()
{
    setModalResult(ui::ModalResult::No);
}
