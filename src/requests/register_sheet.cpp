// The spreadsheet form of the register of requests.
#include "requests/register_sheet.h"

#include "platform/sheet/workbook.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"

namespace requests {

namespace {

// Fills the opened template from top to bottom: labels in rows 2 to 6, a block of three sheet rows
// for each printed row from row 7, the total and, in luma mode, the signers. The labels come ready
// from registerLabels, while the rows and totals come from RegisterPrint. One running row variable
// carries the position through all parts, so a change in the height of one part moves everything
// after it.
const QString kMoney = QStringLiteral("# ##0,00");

// The amount arrives as text and is turned back into a number so that the sheet can calculate with
// it. Blank text leaves the cell untouched; text that does not parse is written as 0.
void setNumber(sheet::Sheet& s, int row, int column, const QString& formatted)
{
    if (formatted.trimmed().isEmpty())
        return;
    s.set(row, column, text::parseNumber(formatted).value_or(0));
    s.format(sheet::Range{{row, column}, {row, column}}, [](sheet::Style& st) { st.numberFormat = kMoney; });
}

void setMoney(sheet::Sheet& s, int row, int column, double value)
{
    s.set(row, column, value);
    s.format(sheet::Range{{row, column}, {row, column}}, [](sheet::Style& st) { st.numberFormat = kMoney; });
}

void style(sheet::Sheet& s, int row, int column, const std::function<void(sheet::Style&)>& change)
{
    s.format(sheet::Range{{row, column}, {row, column}}, change);
}

// Empty text is skipped, so the cell keeps what the template has there.
void setText(sheet::Sheet& s, int row, int column, const QString& text)
{
    if (!text.isEmpty())
        s.set(row, column, text);
}

} // namespace

void fillRegisterSheet(sheet::Workbook& book, const RegisterLabels& l, const RegisterPrint& p,
                       const RegisterOptions& o, const RegisterContext& c, const QString& userFio)
{
    sheet::Sheet& s = book.sheet(1);
    const bool special = o.kind == RegisterKind::Special;
    const bool invest42 = special && c.luma && o.activity.startsWith(u"42");
    // Both modes use column 8 and split the note, so they exclude each other, and invest42 goes
    // first.
    const bool groupNumbers = !invest42 && special && c.orgKindSet && !o.groupRegister.isEmpty();

    setText(s, 2, 2, l.title);
    setText(s, 3, 2, l.date);
    setText(s, 4, 2, l.subtitle);
    const QStringList captions{l.numberCaption, l.termCaption, QStringLiteral("Заявитель платежа "),
                               QStringLiteral("Получатель платежа"), l.amountCaption, l.remainderCaption,
                               QStringLiteral("Решен по оплате")};
    // Column 1 holds the running number, so the seven captions take columns 2 to 8. The special
    // modes then overwrite the last one.
    for (int i = 0; i < captions.size(); ++i)
        s.set(6, 2 + i, captions[i]);
    if (invest42)
        s.set(6, 8, QStringLiteral("Инвест. счет"));
    else if (groupNumbers)
        s.set(6, 8, QStringLiteral("№ груп. заявки"));

    int row = 7, number = 0;
    for (const PrintRow& r : p.rows) {
        // A row without a request number is no request: it gets the outline but no inner lines and
        // no running number.
        const bool detail = !r.n.isEmpty();
        const sheet::Range block{{row, 1}, {row + 2, 8}};
        s.setBorders(block, sheet::Sheet::Outline, sheet::BorderWeight::Thin);
        if (detail) {
            s.setBorders(block, sheet::Sheet::Right | sheet::Sheet::InsideVertical, sheet::BorderWeight::Thin);
            s.set(row, 1, ++number);
        }
        setText(s, row, 2, r.n);
        if (l.dateUnderNumber)
            setText(s, row + 1, 2, r.d2);
        // d2 is already text, while srok is a date and has to be formatted.
        setText(s, row, 3, l.termField == u"D2" ? r.d2 : text::formatDate(r.srok));
        setText(s, row, 4, r.ground.left(40));
        s.merge(sheet::Range{{row, 4}, {row + 2, 4}});
        style(s, row, 4, [](sheet::Style& st) { st.wrap = true; });
        setText(s, row, 5, r.nmpol.left(o.payeeWidth));
        setText(s, row + 1, 5, r.osn.left(o.basisWidth));
        for (int k = 0; k < 3; ++k)
            style(s, row + k, 5, [](sheet::Style& st) { st.wrap = true; });
        const QString note = r.r3.left(o.noteWidth);
        // The mark is looked for after the note is cut to noteWidth, so one beyond that width does
        // not count. In the special modes "12~text" puts "12" in column 8 and "text" in the third
        // line; without a mark the whole note stays in the third line.
        const qsizetype tilde = note.indexOf(u'~');
        if (invest42 && detail) {
            setText(s, row, 8, tilde < 0 ? QString() : note.left(tilde));
            setText(s, row + 2, 5, tilde < 0 ? note : note.mid(tilde + 1));
            style(s, row + 2, 5, [](sheet::Style& st) { st.bold = true; });
        } else if (groupNumbers && detail) {
            if (tilde >= 0)
                s.set(row, 8, o.groupRegister + u'\n' + note.left(tilde));
            setText(s, row + 2, 5, tilde < 0 ? note : note.mid(tilde + 1));
            style(s, row + 2, 5, [](sheet::Style& st) { st.bold = true; });
        } else {
            setText(s, row + 2, 5, note);
        }
        setNumber(s, row, 6, r.sumz);
        // A missing remainder leaves the cell blank, not 0.
        if (r.sum0)
            setMoney(s, row, 7, *r.sum0);
        s.merge(sheet::Range{{row, 8}, {row + 2, 8}});
        row += 3;
    }

    for (int k = 5; k <= 7; ++k)
        style(s, row, k, [](sheet::Style& st) { st.bold = true; });
    // The row variable already points below the last block, so with no printed rows the total
    // lands in row 7.
    s.set(row, 5, QStringLiteral("ИТОГО "));
    setMoney(s, row, 6, p.totalAmount);
    setMoney(s, row, 7, p.totalRemainder);
    row += 2;
    for (int k : {0, 1, 2, 4, 6, 7})
        style(s, row + k, 2, [](sheet::Style& st) { st.horizontal = sheet::HAlign::Left; });

    if (!c.luma)
        return;
    const auto small = [&](int r, int col) { style(s, r, col, [](sheet::Style& st) { st.fontSize = 8; }); };
    for (auto [r, col] : {std::pair{row, 2}, {row + 1, 2}, {row + 2, 2}, {row + 4, 2}, {row, 7}, {row + 2, 7},
                          {row + 4, 7}})
        small(r, col);
    const Signer first = splitSigner(o.signer1), second = splitSigner(o.signer2);
    setText(s, row, 2, first.position);
    setText(s, row, 7, first.name);
    setText(s, row + 1, 2, second.position.section(QStringLiteral(" # "), 0, 0));
    setText(s, row + 2, 2, second.position.section(QStringLiteral(" # "), 1));
    setText(s, row + 2, 7, second.name);
    // The first two characters of the activity decide whether the investment signers are added; an
    // empty activity adds none.
    const QString kind = o.activity.left(2);
    const bool invest = !kind.isEmpty() && ((!o.investKind.isEmpty() && kind == o.investKind) ||
                                            QStringList{"43", "51", "42", "52"}.contains(kind));
    if (invest) {
        s.set(row + 4, 2, kInvestmentHeadPosition);
        s.set(row + 4, 7, kInvestmentHeadName);
        // Moves the remaining signers down by four rows. With signers starting at row 12, the head
        // is in 16, the investor in 18, the third signer in 20 and the executor in 22; without
        // this branch the last two are in 16 and 18.
        row += 4;
        const Signer investor = splitSigner(o.investSigner);
        setText(s, row + 2, 2, investor.position);
        setText(s, row + 2, 7, investor.name);
    }
    const Signer third = splitSigner(o.signer3);
    setText(s, row + 4, 2, third.position);
    setText(s, row + 4, 7, third.name);
    // The small font set earlier covered row + 4 before the shift, so the third signer's cells
    // need it again.
    small(row + 4, 2);
    small(row + 4, 7);
    s.set(row + 6, 2, QStringLiteral("Исполнитель          ") + userFio);
}

} // namespace requests
