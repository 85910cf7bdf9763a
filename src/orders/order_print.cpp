// The print copy of payment orders and the two printed forms.
#include "orders/order_print.h"

#include "orders/order_rules.h"
#include "platform/dbf/table.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"

namespace orders {

namespace {

// Prepares payment orders for paper and describes the forms they are printed on. fillPrintTable
// copies each order into a print table and passes part of its fields through printedFields, which
// adapts them to the form. The two layout functions read no data; they place captions, rules and
// values bound by field name, so a renamed field must be changed in the layout as well.
// clearPrintMarks works separately, on the doc table, and takes the print mark off chosen orders.
const QString kPrintTwentyZeros = QStringLiteral("00000000000000000000");

} // namespace

// Takes the fields by value and returns the adapted copy, so the caller's order stays as it was.
// The steps depend on one another where R20 is concerned: its code is moved to ZR3 before R20 is
// reused for the tax period.
PrintFields printedFields(PrintFields f, bool shortNumbers)
{
    if (shortNumbers)
        f.NP = newnum(f.NP.trimmed());
    const qsizetype status = f.P101.trimmed().size();
    // Saved first because R20 is overwritten two steps further on.
    const QString code = f.R20;
    f.ZR3 = status == 2 ? code : QString();
    // Joins the three parts of the period with points: "КВ", "01" and "2020" become "КВ.01.2020".
    // Blank parts leave their points in place. With a status shorter than two characters the field
    // is emptied.
    f.R20 = status >= 2 ? f.P1071.trimmed() + u'.' + f.P1072.trimmed() + u'.' + f.P1073.trimmed() : QString();
    const QString p109 = f.P109.trimmed();
    // A value shorter than seven characters is cut to its first one, so "00" prints as "0", while
    // a full date of ten characters is kept. An empty value stays empty.
    if (p109.size() < 7)
        f.P109 = p109.left(1);
    // An account of twenty zeros means there is none, so its place on the form is left blank.
    for (QString* account : {&f.ACCPOL, &f.KABP})
        if (account->trimmed() == kPrintTwentyZeros)
            account->clear();
    if (f.KBK.trimmed() == u"SV")
        f.KBK.clear();
    // Cuts the words at the first "00", so "Сто рублей 00 копеек" becomes "Сто рублей " while "Сто
    // рублей 15 копеек" stays whole. The blank left at the end is trimmed by wordsText when the
    // form is printed.
    const qsizetype zeros = f.SUMPR.indexOf(u"00");
    if (zeros >= 0)
        f.SUMPR = f.SUMPR.left(zeros);
    return f;
}

// Adds one print row for each order and returns how many were added. Rows already in the print
// table stay, so a caller who wants only these orders has to empty it beforehand.
int fillPrintTable(dbf::Table& orders, dbf::Table& print, bool shortNumbers)
{
    int copied = 0;
    for (orders.first(); !orders.eof(); orders.next()) {
        print.append();
        // The plain copy must come before the adapted fields are set, or it would overwrite them
        // with the stored values.
        print.copyRecordByName(orders);
        const auto get = [&](const char* name) { return orders.field(QString::fromLatin1(name)).asString(); };
        // The values are matched to PrintFields by position, so this order has to follow the
        // struct's declaration; a swap between two strings would still compile.
        const PrintFields f =
            printedFields({get("NP"), get("P101"), get("R20"), get("ZR3"), get("P1071"), get("P1072"), get("P1073"),
                           get("P109"), get("ACCPOL"), get("KABP"), get("KBK"), get("SUMPR")},
                          shortNumbers);
        // These are the eight fields printedFields can change. P101 and the three period parts are
        // only read there and keep the values already copied.
        const std::pair<const char*, const QString*> changed[] = {
            {"NP", &f.NP},         {"ZR3", &f.ZR3},   {"R20", &f.R20}, {"P109", &f.P109},
            {"ACCPOL", &f.ACCPOL}, {"KABP", &f.KABP}, {"KBK", &f.KBK}, {"SUMPR", &f.SUMPR}};
        for (const auto& [name, value] : changed)
            print.field(QString::fromLatin1(name)).set(*value);
        print.post();
        ++copied;
    }
    return copied;
}

// Only builds the text; deciding when a code is too long is left to the caller.
QString longCodeWarning(const QString& code)
{
    return QStringLiteral("КОД (УИН) может не поместиться в печатную форму ") + code;
}

namespace {

using report::Fit;
using report::Text;

const report::Font kSmall{.family = report::serifFamily, .pointSize = 7};
const report::Font kValue{.family = report::serifFamily, .pointSize = 10};

// The amount in words as the form prints it: trimmed, with a capital first
// letter.
QString wordsText(const QVariant& v)
{
    QString words = v.toString().trimmed();
    // The test guards the access to the first character, which an empty string doesn't have.
    if (!words.isEmpty())
        words[0] = words[0].toUpper();
    return words;
}

// Only a real date is formatted; a value of another type, such as a date held as text, is printed
// trimmed as it stands.
QString dateText(const QVariant& v)
{
    return v.userType() == QMetaType::QDate ? text::formatDate(v.toDate()) : v.toString().trimmed();
}

// Shortens the drawing calls of the payment order. It holds a reference to the layout's item list
// and appends to it straight away, so the layout must outlive the builder.
struct FormBuilder {
    std::vector<report::Item>& items;

    void caption(QRectF rect, const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
    {
        items.push_back(Text{.rect = rect, .value = report::literal(text), .font = kSmall, .align = align});
    }
    // Binds a cell to a field by name; the value itself is filled in when the report is printed.
    // Wrapped text is set to the top left whatever align says, so passing an alignment together
    // with Fit::Wrap has no effect.
    void value(QRectF rect, const QString& field, Fit fit = Fit::Shrink, report::Font font = kValue,
               report::Format format = {}, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
    {
        // Half a unit is taken off on each side to keep the text clear of the vertical rules: a
        // cell from 8 with a width of 42 gets text from 8.5 with a width of 41.
        const QRectF inner = rect.adjusted(0.5, 0, -0.5, 0);
        items.push_back(Text{.rect = inner,
                             .value = report::fieldText(field, std::move(format)),
                             .font = font,
                             .align = fit == Fit::Wrap ? Qt::AlignLeft | Qt::AlignTop : align,
                             .fit = fit});
    }
    // The fixed coordinate comes first: here y and then the two x ends, in vline x and then the
    // two y ends.
    void hline(double y, double x1, double x2) { items.push_back(report::Line{.line = {x1, y, x2, y}}); }
    void vline(double x, double y1, double y2) { items.push_back(report::Line{.line = {x, y1, x, y2}}); }
    void box(QRectF rect) { items.push_back(report::Box{.rect = rect}); }
};

} // namespace

// Describes the form with fixed coordinates measured inside the detail band. Full-width rules run
// from 0 to 180, and the main vertical divisions stand at 100 and 115. Neighbouring rows share
// their edges, so moving one row means moving the rules, captions and values of those below it
// too.
report::Layout paymentOrderLayout()
{
    report::Layout l;
    l.name = QStringLiteral("Платежное поручение");
    l.margins = {5, 10, 20, 10};
    // Taller than half a page, so every order takes a page of its own.
    l.detail.height = 200;
    // From here on the builder's calls and the direct push_back calls add to the same list.
    FormBuilder f{l.detail.items};
    const report::Font sans{.family = report::sansFamily, .pointSize = 10};
    const report::Font sansBold{.family = report::sansFamily, .pointSize = 11, .bold = true};

    // Row 1: the bank's marks and the form's code.
    f.hline(6, 0, 35);
    f.caption({0, 6, 35, 4}, QStringLiteral("Поступ. в банк плат."));
    f.hline(6, 47.5, 82.5);
    f.caption({47.5, 6, 35, 4}, QStringLiteral("Списано со сч.плат."));
    f.box({165, 1, 15, 5});
    // Uses the same rectangle as the box before it, so the two must be moved together. It is added
    // directly because caption always uses the small font.
    l.detail.items.push_back(Text{.rect = {165, 1, 15, 5},
                                  .value = report::literal(QStringLiteral("0401060")),
                                  .font = {.family = report::sansFamily, .pointSize = 8},
                                  .align = Qt::AlignCenter});
    // Row 2: number, date, kind of payment, status.
    l.detail.items.push_back(Text{
        .rect = {0, 10, 62, 6}, .value = report::literal(QStringLiteral("ПЛАТЕЖНОЕ ПОРУЧЕНИЕ №")), .font = sansBold});
    f.value({62, 10, 28, 6}, QStringLiteral("NP"), Fit::Shrink, sansBold);
    // Needs dateText as its format so that a date value prints in the date format shared with the
    // rest of the program.
    f.value({90, 10, 35, 6}, QStringLiteral("D4"), Fit::Shrink, kValue, dateText, Qt::AlignCenter);
    f.hline(16, 92, 123);
    f.caption({90, 16, 35, 4}, QStringLiteral("Дата"), Qt::AlignCenter);
    f.value({130, 10, 35, 6}, QStringLiteral("VPL"), Fit::Shrink, kValue, {}, Qt::AlignCenter);
    f.hline(16, 132, 163);
    f.caption({130, 16, 35, 4}, QStringLiteral("Вид платежа"), Qt::AlignCenter);
    f.box({173, 11, 7, 5});
    f.value({173, 11, 7, 5}, QStringLiteral("P101"), Fit::Shrink, {.pointSize = 10, .bold = true}, {}, Qt::AlignCenter);
    // Row 3: the amount in words.
    f.caption({0, 20, 20, 5}, QStringLiteral("Сумма"));
    f.caption({0, 25, 20, 5}, QStringLiteral("прописью"));
    f.vline(20, 20, 34.5);
    // The words may take several lines, so this cell wraps instead of shrinking; wordsText trims
    // them and capitalises the first letter.
    f.value({20, 20.5, 160, 13.5}, QStringLiteral("SUMPR"), Fit::Wrap, kValue, wordsText);
    f.hline(34.5, 0, 180);
    // Row 4: the payer's INN and KPP, the amount.
    f.caption({0, 34.5, 8, 4.5}, QStringLiteral("ИНН"));
    f.value({8, 34.5, 42, 4.5}, QStringLiteral("INNPL"));
    f.vline(50, 34.5, 39);
    f.caption({50, 34.5, 8, 4.5}, QStringLiteral("КПП"));
    f.value({58, 34.5, 42, 4.5}, QStringLiteral("KPPP"));
    f.caption({100, 34.5, 15, 4.5}, QStringLiteral("Сумма"));
    f.value({115, 34.5, 65, 4.5}, QStringLiteral("SUMPP"));
    f.hline(39, 0, 180);
    // Row 5: payer.
    f.value({0, 39, 100, 20}, QStringLiteral("NMPL"), Fit::Wrap);
    f.caption({0, 59, 100, 5}, QStringLiteral("Плательщик"));
    f.caption({100, 39, 15, 5}, QStringLiteral("Сч. №"));
    f.value({115, 39, 65, 5}, QStringLiteral("ACCPL"));
    f.hline(64, 0, 180);
    // Row 6: payer's bank.
    f.value({0, 64, 100, 10}, QStringLiteral("BNKPL"), Fit::Wrap);
    f.caption({0, 74, 100, 4}, QStringLiteral("Банк плательщика"));
    f.caption({100, 64, 15, 5}, QStringLiteral("БИК"));
    f.caption({100, 69, 15, 5}, QStringLiteral("Сч. №"));
    f.value({115, 64, 65, 5}, QStringLiteral("BICBPL"));
    f.value({115, 69, 65, 5}, QStringLiteral("KABPL"));
    // Starts at 100 because it divides only the BIC from the account; the bank's name on the left
    // runs across both rows.
    f.hline(69, 100, 180);
    f.hline(78, 0, 180);
    // Row 7: payee's bank.
    f.value({0, 78, 100, 11}, QStringLiteral("BNKPOL"), Fit::Wrap);
    f.caption({0, 89, 100, 4}, QStringLiteral("Банк получателя"));
    f.caption({100, 78, 15, 5}, QStringLiteral("БИК"));
    f.caption({100, 83, 15, 5}, QStringLiteral("Сч. №"));
    f.value({115, 78, 65, 5}, QStringLiteral("BICBPOL"));
    f.value({115, 83, 65, 5}, QStringLiteral("KABP"));
    // Divides the BIC from the account on the right only, as in the payer's bank above.
    f.hline(83, 100, 180);
    f.hline(93, 0, 180);
    // Row 8: payee's INN and KPP, account.
    f.caption({0, 93, 8, 4.5}, QStringLiteral("ИНН"));
    f.value({8, 93, 42, 4.5}, QStringLiteral("INNPOL"));
    f.vline(50, 93, 97.5);
    f.caption({50, 93, 8, 4.5}, QStringLiteral("КПП"));
    f.value({58, 93, 42, 4.5}, QStringLiteral("KPPL"));
    f.caption({100, 93, 15, 4.5}, QStringLiteral("Сч. №"));
    f.value({115, 93, 65, 4.5}, QStringLiteral("ACCPOL"));
    // Closes only the left part, under the payee's INN and KPP; the right part goes on into the
    // service boxes.
    f.hline(97.5, 0, 100);
    // Row 9: payee and the service boxes.
    f.value({0, 97.5, 100, 19.5}, QStringLiteral("NMPOL"), Fit::Wrap);
    f.caption({0, 117, 100, 4.5}, QStringLiteral("Получатель"));
    // Three rows of this height start at 97.5, 105.5 and 113.5 and end at 121.5, where the closing
    // rule is drawn. A change here has to be matched by that rule and by the vertical ones.
    const double third = 8;
    const QString left[] = {QStringLiteral("Вид оп."), QStringLiteral("Наз. пл."), QStringLiteral("Код")};
    const QString right[] = {QStringLiteral("Срок плат."), QStringLiteral("Очер. плат."), QStringLiteral("Рез. поле")};
    for (int i = 0; i < 3; ++i) {
        const double top = 97.5 + i * third;
        f.caption({100, top, 15, third}, left[i]);
        f.caption({135.5, top, 19.5, third}, right[i]);
        // The first row gets no rule of its own; the other two are separated at 105.5 and 113.5.
        if (i > 0)
            f.hline(top, 100, 180);
    }
    // A fixed value in the first service row, the same for each order and not read from a field.
    l.detail.items.push_back(
        Text{.rect = {115.5, 97.5, 19, third}, .value = report::literal(QStringLiteral("01")), .font = kValue});
    // Sits in the third row, beside the caption "Код". printedFields fills ZR3 with the order's
    // code when the status has two characters and empties it otherwise.
    f.value({115, 97.5 + 2 * third, 20, third}, QStringLiteral("ZR3"));
    // The second row of the right-hand column, beside the caption "Очер. плат.".
    f.value({155, 97.5 + third, 25, third}, QStringLiteral("OPL"));
    f.vline(135, 97.5, 121.5);
    f.vline(155, 97.5, 121.5);
    f.hline(121.5, 0, 180);
    // Row 10: the tax fields 104 to 110.
    const std::pair<double, const char*> tax[] = {{0, "KBK"},    {45, "OKATO"}, {75, "P106"}, {85, "R20"},
                                                  {110, "P108"}, {145, "P109"}, {170, "P110"}};
    for (std::size_t i = 0; i < std::size(tax); ++i) {
        const double x = tax[i].first;
        // Each cell reaches to the left edge of the next one and the last to 180, so KBK takes 0
        // to 45 and P110 takes 170 to 180. Only left edges are listed, so moving one resizes both
        // neighbours. The R20 cell shows the joined tax period that printedFields made.
        const double right = i + 1 < std::size(tax) ? tax[i + 1].first : 180;
        if (i > 0)
            f.vline(x, 121.5, 126);
        f.value({x, 121.5, right - x, 4.5}, QString::fromLatin1(tax[i].second), Fit::Shrink, kValue, {},
                Qt::AlignCenter);
    }
    f.hline(126, 0, 180);
    // Row 11: purpose.
    f.value({0, 126.5, 180, 23.5}, QStringLiteral("GROUND"), Fit::Wrap);
    f.caption({0, 150, 180, 5}, QStringLiteral("Назначение платежа"));
    f.hline(155, 0, 180);
    // Row 12: signatures and the bank's marks.
    f.caption({0, 165, 60, 5}, QStringLiteral("М.П."), Qt::AlignCenter);
    f.caption({60, 155, 60, 5}, QStringLiteral("Подписи"), Qt::AlignCenter);
    f.hline(167, 65, 115);
    f.hline(177, 65, 115);
    f.caption({120, 155, 60, 5}, QStringLiteral("Отметки банка"), Qt::AlignCenter);
    // This rule and the next cross all rows from the payer's INN down to the tax fields, which is
    // why those rows don't draw them.
    f.vline(100, 34.5, 121.5);
    f.vline(115, 34.5, 121.5);
    return l;
}

// Builds the form as a plain list of text lines in a fixed-width font. The date passed in is
// printed as literal text, so a layout kept for another day would still show the old date.
report::Layout customerTransferLayout(const QDate& today)
{
    report::Layout l;
    l.name = QStringLiteral("Payments order");
    l.margins = {10, 10, 10, 10};
    const report::Font mono{.family = report::monoFamily, .pointSize = 12, .bold = true};
    // Captions take 0 to 78 and values 80 to 190, which leaves a gap of 2 between them.
    const double lineHeight = 6, valueX = 80, width = 190;
    const QString dashes(60, u'-');
    // Gives the date as six digits without separators; a value that is not a date is printed as
    // trimmed text.
    const report::Format ddmmyy = [](const QVariant& v) {
        return v.userType() == QMetaType::QDate ? text::formatDate(v.toDate(), u"ddmmyy") : v.toString().trimmed();
    };
    // A missing amount prints as nothing, while a stored zero prints as "0.00".
    const report::Format amount = [](const QVariant& v) {
        return v.isValid() ? text::formatNumber(v.toDouble(), u"0.00") : QString();
    };
    const report::Format plain = [](const QVariant& v) { return v.toString().trimmed(); };
    struct Entry {
        QString caption;
        report::Value value;
    };
    const auto lit = [](const char* s) { return report::literal(QString::fromUtf8(s)); };
    const auto field = [](const char* name, report::Format format) {
        return report::fieldText(QString::fromLatin1(name), std::move(format));
    };
    // The entries print from top to bottom in this order. Several fields carry other content than
    // in the payment order: SUMPR is printed as the intermediary bank rather than the amount in
    // words, GROUND as the account with, and KABP as the account number.
    const std::vector<Entry> entries = {
        {QStringLiteral("Отправитель"), lit(":     ЖУВ ЦЭЛ России")},
        {{}, lit(" Payments order(non bank, 98)")},
        {{}, lit("Please effect a payment on the following conditions")},
        {{}, report::literal(dashes)},
        {QStringLiteral("Date of entering"), report::literal(text::formatDate(today, u"ddmmyy"))},
        {QStringLiteral("Priority"), lit("1")},
        {QStringLiteral("Sender reference number"), field("NMPL", plain)},
        {QStringLiteral("Additional reference number"), lit("-")},
        {QStringLiteral("Additional information"), lit("-")},
        {QStringLiteral("Account number"), field("KABP", plain)},
        {QStringLiteral("Value date"), field("D5", ddmmyy)},
        {QStringLiteral("Currency"), field("VAL", plain)},
        {QStringLiteral("Amount"), field("SUM", amount)},
        {QStringLiteral("Intermediary bank"), field("SUMPR", plain)},
        {QStringLiteral("Account with"), field("GROUND", plain)},
        {QStringLiteral("Beneficiary customer"), field("NMPOL", plain)},
        {QStringLiteral("Details of payments"), field("OSN", plain)},
        {QStringLiteral("Details of charges"), lit("WCB")},
        {QStringLiteral("Deal Passport Date"), lit("-")},
        {QStringLiteral("Deal Passport Number"), lit("-")},
        {QStringLiteral("Cargo Customs Declaration"), {}},
        {QStringLiteral("Number"), lit("-")},
        {QStringLiteral("Code of Payment"), lit("8")},
        {QStringLiteral("Beneficiary Bank Country Code"), lit("643")},
        {QStringLiteral("Account for comission"), field("ACCPOL", plain)},
        {{}, report::literal(dashes)},
        {{},
         lit("При указании в поле 'Account for comission' номера валютного "
             "счета,")},
        {{},
         lit("просим Вас произвести конверсию суммы комиссии по курсу ЦБ РФ на "
             "дату")},
        {{}, lit("проведения операции")},
    };
    double top = 0;
    for (const Entry& e : entries) {
        // An entry without a caption takes the full width; this is how the headings, the dashed
        // rules and the closing note are set.
        if (e.caption.isEmpty()) {
            l.detail.items.push_back(Text{.rect = {0, top, width, lineHeight}, .value = e.value, .font = mono});
        } else {
            l.detail.items.push_back(
                Text{.rect = {0, top, valueX - 2, lineHeight}, .value = report::literal(e.caption), .font = mono});
            // A caption may stand without a value, as "Cargo Customs Declaration" does above its
            // "Number" line, and then only the caption is added.
            if (e.value)
                l.detail.items.push_back(Text{.rect = {valueX, top, width - valueX, lineHeight},
                                              .value = e.value,
                                              .font = mono,
                                              .fit = Fit::Stretch});
        }
        top += lineHeight;
    }
    // The band grows with the list and keeps one blank line at the end: 29 entries of 6 give 174,
    // and the height becomes 180.
    l.detail.height = top + lineHeight;
    return l;
}

// Takes the print mark off the listed records of doc, and only off those that still carry it. Each
// row is posted by itself and no transaction is opened here, so a failure partway leaves the
// earlier rows already cleared.
void clearPrintMarks(const QString& dbPath, const QList<qint64>& records, const std::optional<QString>& owner,
                     const QList<std::pair<QString, QString>>& alsoSet)
{
    dbf::Table orders = dbf::Table::open(dbPath, QStringLiteral("doc"));
    for (const qint64 rec : records) {
        orders.go(rec);
        // The row is put in edit before its mark and owner are tested, so the test and the change
        // belong to the same edit.
        orders.edit();
        // Rows not marked "X" are left alone. If an owner is given, rows whose R1 differs are too;
        // without one, the owner is not looked at.
        if (orders.field(QStringLiteral("PRINT")).asString().trimmed() != u"X" ||
            (owner && orders.field(QStringLiteral("R1")).asString().trimmed() != owner->trimmed())) {
            // Ends the edit of a skipped row before moving to the next record.
            orders.cancel();
            continue;
        }
        orders.field(QStringLiteral("PRINT")).set(QString());
        // The extra fields go into the same post as the cleared mark, so a row gets both or
        // neither.
        for (const auto& [field, value] : alsoSet)
            orders.field(field).set(value);
        orders.post();
    }
}

} // namespace orders
