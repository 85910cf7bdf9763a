// The payment dialog: its rows, the preset from the request, the rouble rows and the rate correction of a
// currency payment, the currency book for either row and the checks of OK.
#include "requests/twnd_ost.h"

#include "platform/text/numbers.h"
#include "requests/paydoc_states.h"
#include "requests/request_numbers.h"
#include "shell/currency_rates.h"
#include "shell/twnd_spr.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Takes the amount, currency and rate of a payment and checks them against the request. FormShow
// presets the fields from request_, rurz multiplies amounts by rates into the two rouble sums, and
// Edit4Exit moves the request's rate when these sums differ. The fields themselves hold the state:
// each step parses their text again, and choice() returns that text after OK. With
// ost_full_payment equal to 1 the whole sum is paid and the currency rows appear; otherwise just a
// part of the sum is entered.
const QString kRouble = QStringLiteral("RUR");

std::optional<double> valueOf(const QLineEdit* e)
{
    return text::parseNumber(e->text().trimmed());
}

QString amountText(double v)
{
    return text::formatNumber(v, u"0.00");
}

} // namespace

Twnd_ost::Twnd_ost(ui::Workstation& ws) : Window(ws, QStringLiteral("wnd_ost"), QStringLiteral("Oплата заявки"))
{
    buildLayout();
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setCloseOnEscape(true);
    on(Button1, &QPushButton::clicked, &Twnd_ost::Button1Click);
    on(Button2, &QPushButton::clicked, &Twnd_ost::Button2Click);
    on(BitBtn1, &QPushButton::clicked, &Twnd_ost::BitBtn1Click);
    on(BitBtn2, &QPushButton::clicked, &Twnd_ost::BitBtn2Click);
    on(Edit4, &QLineEdit::textEdited, &Twnd_ost::Edit4KeyUp);
    on(Edit4, &QLineEdit::editingFinished, &Twnd_ost::Edit4Exit);
}

void Twnd_ost::buildLayout()
{
    const auto edit = [this](const char* name) { return make<QLineEdit>(QString::fromLatin1(name)); };
    Edit1 = edit("Edit1");
    Edit7 = edit("Edit7");
    Edit2 = edit("Edit2");
    Edit5 = edit("Edit5");
    Edit9 = edit("Edit9");
    Edit3 = edit("Edit3");
    Edit6 = edit("Edit6");
    Edit4 = edit("Edit4");
    Edit8 = edit("Edit8");
    Edit10 = edit("Edit10");
    // Edit4 and Edit5 are missing on purpose: Edit4 stays open for typing, and FormShow locks or
    // opens Edit5 depending on the kind of payment.
    for (QLineEdit* e : {Edit1, Edit7, Edit2, Edit9, Edit3, Edit6, Edit8, Edit10})
        e->setReadOnly(true);
    cb1 = make<QComboBox>(QStringLiteral("cb1"));
    cb1->addItems({QStringLiteral("БАНК"), QStringLiteral("ВЕКСЕЛЬ")});
    BitBtn2 = make<QPushButton>(QStringLiteral("BitBtn2"), QStringLiteral("Валюта"));
    BitBtn1 = make<QPushButton>(QStringLiteral("BitBtn1"), QStringLiteral("Валюта"));
    Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("OK"));
    Button2 = make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));
    Edit1->setAccessibleName(QStringLiteral("Валюта заявки"));
    Edit7->setAccessibleName(QStringLiteral("Курс заявки"));
    Edit3->setAccessibleName(QStringLiteral("Валюта оплаты"));
    Edit6->setAccessibleName(QStringLiteral("Курс оплаты"));

    auto* grid = new QGridLayout;
    int row = 0;
    // Adds one grid row, with the caption in column 0 and the widgets from column 1 on. Rows
    // marked fullOnly are collected in fullPaymentRows_, label included, so FormShow can show or
    // hide them together.
    const auto line = [&](const char* caption, std::initializer_list<QWidget*> widgets, bool fullOnly) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        grid->addWidget(label, row, 0);
        int col = 1;
        for (QWidget* w : widgets) {
            grid->addWidget(w, row, col++);
            if (fullOnly)
                fullPaymentRows_ << w;
        }
        if (fullOnly)
            fullPaymentRows_ << label;
        if (widgets.size() > 0)
            label->setBuddy(*std::prev(widgets.end()));
        ++row;
        return label;
    };
    line("Требуемая общая сумма", {BitBtn2, Edit1, Edit7, Edit2}, false);
    line("Сумма оплаты", {Edit5}, false);
    line("Cумма заявки в рублях", {Edit9}, true);
    line("Фактическая оплата", {BitBtn1, Edit3, Edit6, Edit4}, true);
    line("Сумма в валюте заявки", {Edit8}, true);
    line("Сумма оплаты в рублях", {Edit10}, true);
    formLabel_ = line("Форма оплаты", {cb1}, false);
    // Column 4 is where the rows of four widgets end, so the single fields line up under Edit2 and
    // Edit4. The row numbers follow the order of the line calls above; a row inserted there shifts
    // them.
    grid->addWidget(Edit5, 1, 4);
    grid->addWidget(Edit9, 2, 4);
    grid->addWidget(Edit8, 4, 4);
    grid->addWidget(Edit10, 5, 4);
    grid->addWidget(cb1, 6, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* page = new QVBoxLayout(this);
    page->addLayout(grid);
    page->addLayout(buttons);
}

void Twnd_ost::FormShow()
{
    const bool full = ost_full_payment == 1;
    cb1->setVisible(!ws.state.vayn_mode);
    formLabel_->setVisible(!ws.state.vayn_mode);
    Edit5->setReadOnly(full);
    // Several fields below are filled only under a condition, so without this they could show the
    // previous request's values.
    for (QLineEdit* e : {Edit1, Edit7, Edit2, Edit5, Edit9, Edit3, Edit6, Edit4, Edit8, Edit10})
        e->clear();
    const OstRequest& r = request_;
    // A request paid in parts is measured by sum0, others by sumz. The sign is dropped: -500 asks
    // for 500.00.
    const double required = r.paymentKind == requests::tpopl::InParts ? std::abs(r.sum0) : std::abs(r.sumz);
    Edit2->setText(amountText(required));
    Edit1->setText(r.requestCurrency.trimmed());
    Edit7->setText(r.requestRate.trimmed());
    Edit3->setText(r.paymentCurrency.trimmed());
    // Between roubles the rate is 1. In other cases the payment rate stays empty until the
    // currency book supplies it, and the preset of Edit4 below is skipped.
    if (Edit1->text() == kRouble && Edit3->text() == kRouble)
        Edit6->setText(QStringLiteral("1"));
    for (QWidget* w : fullPaymentRows_)
        w->setVisible(full);
    if (full)
        Edit5->setText(Edit2->text());
    // Kept unrounded, while Edit2 and the preset of Edit5 show two decimals; the check in
    // Button1Click allows for the gap.
    ost_required = required;
    cb1->setCurrentIndex(0);
    const auto pay = valueOf(Edit5), rate = valueOf(Edit7), paymentRate = valueOf(Edit6);
    // Converts through roubles: amount times request rate, divided by payment rate. With 250.00
    // and both rates 1, Edit4 and Edit8 become 250.00. The zero test protects the division.
    if (pay && rate && paymentRate && *paymentRate != 0) {
        Edit4->setText(amountText(*pay * *rate / *paymentRate));
        Edit8->setText(Edit4->text());
    }
    BitBtn2->setEnabled(full && Edit1->text() != kRouble && Edit1->text() != Edit3->text());
    rurz();
    (full ? static_cast<QWidget*>(Edit4) : Edit5)->setFocus();
}

// Recomputes the rouble sums of a full payment: Edit9 is Edit5 times Edit7, Edit10 is Edit4 times
// Edit6. 100 at a rate of 90.5 gives 9050.00. If a factor does not parse, the result field keeps
// its former text.
void Twnd_ost::rurz()
{
    if (ost_full_payment != 1)
        return;
    const auto product = [](QLineEdit* a, QLineEdit* b, QLineEdit* out) {
        const auto x = valueOf(a), y = valueOf(b);
        if (x && y)
            out->setText(amountText(*x * *y));
    };
    product(Edit5, Edit7, Edit9);
    product(Edit4, Edit6, Edit10);
}

// Compares the rouble sum paid with the one requested when Edit4 is left, and absorbs a difference
// into the request's rate. With 100 requested at 90 (9000.00) and 9200.00 paid, the rate becomes
// 92.0000 and the requested sum follows.
void Twnd_ost::Edit4Exit()
{
    const auto paid = valueOf(Edit10), requested = valueOf(Edit9), pay = valueOf(Edit5);
    if (!paid || !requested)
        return;
    const double d = *paid - *requested;
    if (std::abs(d) < 0.0005)
        return;
    // A rouble side leaves no rate to move, so the user is told to change the request instead. The
    // typed sum stays in the field, and Button1Click refuses it again on OK.
    if (Edit1->text() == kRouble || Edit3->text() == kRouble) {
        dialogs().message(QStringLiteral("Сумму оплаты изменять нельзя . Это ошибка. Вы должны изменить сумму заявки"),
                          ui::MessageKind::Warning);
        return;
    }
    if (!pay || *pay == 0)
        return;
    const QString before = Edit7->text();
    const QString after = text::formatNumber(*paid / *pay, u"0.0000");
    Edit7->setText(after);
    dialogs().message(QStringLiteral("Разница рублевого покрытия для оплаты составляет ") + amountText(d)
                      + QStringLiteral("\r\n")
                      + QStringLiteral("Для сохранения учета по бюджету и договору курс валюты заявки изменен с ")
                      + before + QStringLiteral(" на ") + after);
    // Edit9 still holds the sum at the old rate; recomputing brings both rouble sums together, up
    // to the rounding of the rate to four decimals.
    rurz();
    Button2->setFocus();
}

// Opens the currency book for one of the two rows. The row and the kind of book travel through
// ws.state, so both must be set before showModal. The callers read the fields as soon as it
// returns; if there is no book window, they go on with the values already there.
void Twnd_ost::pickCurrency(bool paymentRow)
{
    ws.state.ost_pick_first = paymentRow;
    ws.state.spr_kind = 4;
    if (ws.wnd_spr)
        ws.wnd_spr->showModal();
}

void Twnd_ost::BitBtn1Click()
{
    if (Edit5->text().trimmed().isEmpty()) {
        dialogs().message(QStringLiteral("Укажите сумму оплаты в валюте заявки"), ui::MessageKind::Warning);
        return;
    }
    pickCurrency(true);
    // The head of a consolidated request may be paid in roubles alone. Emptying the rate is what
    // blocks the choice, since OK on a full payment refuses an empty Edit6.
    if (requests::isConsolidatedHead(request_.number) && Edit3->text().trimmed() != kRouble) {
        dialogs().message(QStringLiteral("Изменять валюту оплаты у СВОДНОЙ заявки запрещено. Операция отменяется "),
                          ui::MessageKind::Warning);
        Edit6->clear();
    }
    rurz();
    // With a foreign currency on both sides the rate can be corrected, so the focus goes to Edit4,
    // whose leaving runs the comparison in Edit4Exit.
    if (Edit1->text() != kRouble && !Edit3->text().isEmpty() && Edit3->text() != kRouble) {
        dialogs().message(QStringLiteral("Это МУЛЬТИВАЛЮТНАЯ заявка !\r\nДля корректировки курса валюты заявки (и "
                                         "бюджета)\r\nукажите (подтвердите) СУММУ ОПЛАТЫ"));
        Edit4->setFocus();
    } else {
        Button2->setFocus();
    }
}

void Twnd_ost::BitBtn2Click()
{
    pickCurrency(false);
    rurz();
    // A new request currency makes the earlier payment figures meaningless. Once they are cleared,
    // OK is refused until the payment amount and rate are given again.
    for (QLineEdit* e : {Edit4, Edit6, Edit8, Edit10})
        e->clear();
}

void Twnd_ost::Button1Click()
{
    const bool full = ost_full_payment == 1;
    // Throws after the message, so no later check runs and the window stays open. The code below
    // relies on this: amount reads its value right after the test without another branch.
    const auto refuse = [this](const QString& text) {
        dialogs().message(text, ui::MessageKind::Warning);
        throw ui::Abort();
    };
    const auto amount = [&](QLineEdit* e) {
        const auto v = valueOf(e);
        if (!v)
            refuse(QStringLiteral("Сумма '") + e->text().trimmed() + QStringLiteral("' не является числом"));
        return *v;
    };
    if (full && (Edit4->text().trimmed().isEmpty() || Edit6->text().trimmed().isEmpty()))
        refuse(QStringLiteral("Укажите сумму и валюту фактической оплаты"));
    // One rate written two ways ("1" preset, "1,0000" from the currency book) is one rate.
    const auto rateOf = [](QLineEdit* e) { return valueOf(e).value_or(std::nan("")); };
    // An unreadable rate becomes NaN, and each comparison with NaN is false. Hence the negated
    // "less than": it refuses such a rate, where a plain "greater or equal" would let it through.
    if (full && Edit1->text() == Edit3->text() && Edit7->text().trimmed() != Edit6->text().trimmed() &&
        !(std::abs(rateOf(Edit7) - rateOf(Edit6)) < 0.00005))
        refuse(QStringLiteral("Ошибка - курс заявки и курс оплаты не должны отличаться"));
    if (!full && Edit5->text().trimmed().isEmpty())
        refuse(QStringLiteral("Укажите сумму оплаты"));
    const double pay = amount(Edit5);
    // The allowance covers the rounding of the preset: a required 100.006 is offered as 100.01,
    // which is 0.004 more and must still pass.
    if (pay > ost_required + 0.005)
        refuse(QStringLiteral("Сумма оплаты превышает сумму заявки"));
    // A part that differs from the whole by a hundredth or less is no part: of 100.00, 99.99 is
    // refused and 99.98 accepted. The tiny addend keeps a difference of exactly 0.01 from slipping
    // past through floating-point error.
    if (!full && std::abs(ost_required - pay) <= 0.01 + 1e-9)
        refuse(QStringLiteral("Указана неверная сумма Частичной оплаты"));
    if (full) {
        for (QLineEdit* rate : {Edit7, Edit6})
            if (!valueOf(rate))
                refuse(shell::rateNotNumberText(rate->text().trimmed()));
        const double actual = amount(Edit4);
        // The rouble sums are computed afresh, so the comparison below does not rest on text from
        // before the last change of amount or rate.
        rurz();
        // A rouble side cannot take another rouble sum than the request's: only a currency rate can move.
        const auto paid = valueOf(Edit10), requested = valueOf(Edit9);
        if ((Edit1->text() == kRouble || Edit3->text() == kRouble) && paid && requested
            && std::abs(*paid - *requested) >= 0.0005)
            refuse(QStringLiteral("Сумму оплаты изменять нельзя . Это ошибка. Вы должны изменить сумму заявки"));
        // Writes the amount back in two-decimal form, because choice() returns the text of the
        // field and not the parsed number.
        Edit4->setText(amountText(actual));
    }
    setModalResult(ui::ModalResult::Ok);
    hide();
}

void Twnd_ost::Button2Click()
{
    setModalResult(ui::ModalResult::Cancel);
    hide();
}

requests::PaymentChoice Twnd_ost::choice() const
{
    // The values go in by position, and most are plain strings, so a swapped pair would not be
    // noticed by the compiler. isHidden is asked because it tells whether FormShow hid cb1 itself;
    // isVisible would be false for each control once the window is closed. Index 1 is "ВЕКСЕЛЬ".
    return {Edit7->text().trimmed(), Edit5->text().trimmed(), Edit3->text().trimmed(),
            Edit6->text().trimmed(), Edit4->text().trimmed(), !cb1->isHidden() && cb1->currentIndex() == 1};
}
