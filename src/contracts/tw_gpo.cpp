// The schedule options dialog: default range from the month the program started in, and the check of "Отчет".
#include "contracts/tw_gpo.h"

#include "platform/text/clock.h"
#include "ui/radio_group.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Collects the range of weeks and the report options, which the caller reads from the public
// widgets once the dialog answers Yes. FormCreate notes the starting year and month, FormShow
// turns them into a default range, and Button1Click lets the dialog end with Yes only if the range
// is in order and at least one side is ticked. Button2Click answers No without any check.
Tw_gpo::Tw_gpo(ui::Workstation& ws) : Window(ws, QStringLiteral("w_gpo"), QStringLiteral("Параметры"))
{
    const auto week = [this](const char* name) {
        auto* e = make<QLineEdit>(QString::fromLatin1(name));
        e->setMaxLength(7);
        e->setPlaceholderText(QStringLiteral("ГГГГММН"));
        return e;
    };
    e1 = week("e1");
    e2 = week("e2");
    e3 = make<QLineEdit>(QStringLiteral("e3"));
    // Display only: the user cannot type here, and the calling window supplies the text.
    e3->setEnabled(false);
    const auto box = [this](const char* name, const char* caption, bool checked) {
        auto* b = make<QCheckBox>(QString::fromLatin1(name), QString::fromUtf8(caption));
        b->setChecked(checked);
        return b;
    };
    cb1 = box("cb1", "Расходы", true);
    cb2 = box("cb2", "Поступления", true);
    cb3 = box("cb3", "Общие итоги ", true);
    cb4 = box("cb4", "Убрать пустые строки", false);
    cb5 = box("cb5", "Выбранное ЦФО", false);
    cb10 = box("cb10", "Только бюджетные документы", true);
    rg1 = make<ui::RadioGroup>(QStringLiteral("rg1"), QString(),
                               QStringList{QStringLiteral("план/факт"), QStringLiteral("подгот/оплачено")});
    rg1->setItemIndex(0);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Отчет"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));

    auto* grid = new QGridLayout;
    const auto caption = [&](const char* text, QWidget* buddy, int row) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setBuddy(buddy);
        grid->addWidget(l, row, 0);
        grid->addWidget(buddy, row, 1);
    };
    caption("период с ", e1, 0);
    caption("период по", e2, 1);
    grid->addWidget(e3, 2, 0, 1, 2);
    int row = 3;
    // Rows run on from the three above: the six boxes take rows 3 to 8, and row is then 9 for the
    // radio group.
    for (QCheckBox* b : {cb1, cb2, cb3, cb4, cb5, cb10})
        grid->addWidget(b, row++, 0, 1, 2);
    grid->addWidget(rg1, row, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* page = new QVBoxLayout(this);
    page->addLayout(grid);
    page->addLayout(buttons);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    on(Button1, &QPushButton::clicked, &Tw_gpo::Button1Click);
    on(Button2, &QPushButton::clicked, &Tw_gpo::Button2Click);
}

void Tw_gpo::FormCreate()
{
    const QDate start = text::today();
    startYear_ = start.year();
    startMonth_ = start.month();
}

// Fills only fields that are empty, so a range typed earlier or preset by the caller survives the
// next showing.
void Tw_gpo::FormShow()
{
    // The month is padded to two digits and the week is always 1, which keeps the code at seven
    // characters. A start in March 2024 gives 2024021 to 2024031, and one in January 2024 gives
    // 2023121 to 2024011.
    const auto code = [](int year, int month) {
        return QString::number(year) + QString::number(month).rightJustified(2, u'0') + u'1';
    };
    // The month before January is December of the year before.
    if (e1->text().trimmed().isEmpty())
        e1->setText(startMonth_ > 1 ? code(startYear_, startMonth_ - 1) : code(startYear_ - 1, 12));
    if (e2->text().trimmed().isEmpty())
        e2->setText(code(startYear_, startMonth_));
}

void Tw_gpo::Button1Click()
{
    // Comparing as text gives the order in time only because codes have a fixed width with the
    // year first: "2023121" sorts before "2024011". Equal codes pass and mean a single week.
    if ((!cb1->isChecked() && !cb2->isChecked()) || e1->text().trimmed() > e2->text().trimmed()) {
        dialogs().message(QStringLiteral("Параметры указаны неверно"), ui::MessageKind::Warning);
        return;
    }
    setModalResult(ui::ModalResult::Yes);
}

void Tw_gpo::Button2Click()
{
    setModalResult(ui::ModalResult::No);
}
