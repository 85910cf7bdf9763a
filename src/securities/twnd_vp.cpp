// The interest calculator of the paper register.
#include "securities/twnd_vp.h"

#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "securities/form_parts.h"
#include "securities/paper_register.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace {

// Calculates a paper's interest in a small dialog. The caller runs prepare first, which stores the
// nominal and rate and locks the OK button; Button1Click checks the inputs, works out days and
// interest, shows both and unlocks OK. Button2Click closes with Ok after a look at the result's
// sign, and Button3Click closes with Cancel. The result stays in Edit4 as text, which is also what
// Button2Click reads back.
QString notNumber(const QString& text)
{
    return QStringLiteral("'%1' не является числом").arg(text);
}

} // namespace

Twnd_vp::Twnd_vp(ui::Workstation& ws) : Window(ws, QStringLiteral("wnd_vp"), QStringLiteral("Расчет % по векселям"))
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setCloseOnEscape(true);
    cb1 = make<QComboBox>(QStringLiteral("cb1"));
    cb1->addItems({QStringLiteral("-1"), QStringLiteral("-2"), QString()});
    dtp1 = securities::calendar(make<QDateEdit>(QStringLiteral("dtp1")));
    Edit2 = make<QLineEdit>(QStringLiteral("Edit2"));
    // The 365 is only a starting value: prepare does not reset this field, so an edited year
    // length carries over to the next paper.
    Edit1 = make<QLineEdit>(QStringLiteral("Edit1"), QStringLiteral("365"));
    Edit3 = make<QLineEdit>(QStringLiteral("Edit3"));
    // Read-only because the calculation takes nominal_, not this text; an edit here would have no
    // effect.
    Edit3->setReadOnly(true);
    Edit4 = make<QLineEdit>(QStringLiteral("Edit4"));
    Edit5 = make<QLineEdit>(QStringLiteral("Edit5"));
    Edit5->setReadOnly(true);
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Расчет %"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("ОК"));
    Button3 = make<QPushButton>(QStringLiteral("Button3"), QStringLiteral("Отмена"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Дата начала расчета %"), dtp1);
    form->addRow(QStringLiteral("% по дату"), Edit2);
    form->addRow(QStringLiteral("Корректировка"), cb1);
    form->addRow(QStringLiteral("Дней в году"), Edit1);
    form->addRow(QStringLiteral("Номинал"), Edit3);
    form->addRow(QStringLiteral("Количество дней - "), Edit5);
    form->addRow(QStringLiteral("Результат "), Edit4);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    on(Button1, &QPushButton::clicked, &Twnd_vp::Button1Click);
    on(Button2, &QPushButton::clicked, &Twnd_vp::Button2Click);
    on(Button3, &QPushButton::clicked, &Twnd_vp::Button3Click);
}

// Brings the dialog into its state before a calculation; call it for each paper, or the values of
// the one before stay in force.
void Twnd_vp::prepare(const QString& endDate, const QDate& start, double nominal, double rate)
{
    // Index 0 is the adjustment "-1".
    cb1->setCurrentIndex(0);
    Edit2->setText(endDate);
    // An invalid start date is passed over, and the date field keeps what it showed before.
    if (start.isValid())
        dtp1->setDate(start);
    nominal_ = nominal;
    rate_ = rate;
    Edit3->setText(text::formatGeneral(nominal));
    Edit4->setText(QStringLiteral("0"));
    Edit5->setText(QStringLiteral("0"));
    // OK stays locked until Button1Click succeeds, so the zeros just written cannot be accepted as
    // a result.
    Button2->setEnabled(false);
}

// Each input is checked before a result is written, so a refused one leaves the earlier days,
// interest and state of the OK button as they were.
void Twnd_vp::Button1Click()
{
    const QDate end = text::parseDate(Edit2->text());
    if (!end.isValid()) {
        dialogs().message(QStringLiteral("'%1' не является датой").arg(Edit2->text()), ui::MessageKind::Error);
        return;
    }
    // toInt returns 0 on failure, which could pass for an adjustment of 0; only the flag tells the
    // two apart.
    bool ok = false;
    const int adjustment = cb1->currentText().trimmed().toInt(&ok);
    if (!ok) {
        dialogs().message(notNumber(cb1->currentText()), ui::MessageKind::Error);
        return;
    }
    const std::optional<double> yearDays = text::parseNumber(Edit1->text());
    if (!yearDays) {
        dialogs().message(notNumber(Edit1->text()), ui::MessageKind::Error);
        return;
    }
    const int days = securities::interestDays(dtp1->date(), end, adjustment);
    const double interest = securities::interestSum(days, nominal_, rate_, *yearDays);
    // The year length was only checked to be a number, not to differ from zero; an infinite or NaN
    // result is stopped here, before it reaches the fields.
    if (!std::isfinite(interest)) {
        dialogs().message(QStringLiteral("Деление на ноль: дней в году ") + Edit1->text(), ui::MessageKind::Error);
        return;
    }
    Edit5->setText(QString::number(days));
    // The interest is stored as formatted text with two decimals, so what is read from the field
    // later is the rounded sum.
    Edit4->setText(text::formatNumber(interest, u"0.00"));
    Button2->setEnabled(true);
}

void Twnd_vp::Button2Click()
{
    // Reads the field rather than a stored number because Edit4 can be edited, so a sum typed over
    // the calculated one counts.
    const std::optional<double> result = text::parseNumber(Edit4->text());
    // The warning does not hold the dialog open: with -12.50 the message appears and the dialog
    // still closes with Ok.
    if (result && *result < 0)
        dialogs().message(QStringLiteral("Расчет неверный - проценты отрицательные"), ui::MessageKind::Warning);
    setModalResult(ui::ModalResult::Ok);
}

void Twnd_vp::Button3Click()
{
    setModalResult(ui::ModalResult::Cancel);
}
