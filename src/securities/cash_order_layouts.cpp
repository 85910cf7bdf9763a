// The unified cash order forms of bills КО-1 (with the receipt right of the cutting line) and КО-2, as cells
// placed on one page.
#include "securities/cash_order_layouts.h"

#include "platform/report/layout.h"

namespace securities {

namespace {

using report::Text;

// A caption (literal) or a field of the row, at its place in millimetres.
struct Cell {
    // Left and top edge, then width and height. The layouts below also fill this struct by
    // position, as in {95, 45, 30, 5, QString(), false, false, true} for an empty framed box, so
    // members must not be reordered or inserted in the middle.
    double x, y, w, h;
    QString text;
    // Decides how `text` is read: true makes it the name of a field of the row, false makes it the
    // printed words themselves.
    bool field = false;
    bool bold = false;
    bool framed = false;
    double size = 8;
};

// The text is decoded as UTF-8 because the captions are Cyrillic narrow literals. A line feed in
// it breaks the caption by hand, as the narrow column headings need.
Cell caption(double x, double y, double w, double h, const char* text, double size = 8, bool bold = false)
{
    return {x, y, w, h, QString::fromUtf8(text), false, bold, false, size};
}
// Data is set at 9 points against the captions' default of 8. The name is a key for
// report::fieldText, so it must match the row's field.
Cell field(double x, double y, double w, double h, const char* name, bool framed = false)
{
    return {x, y, w, h, QString::fromLatin1(name), true, false, framed, 9};
}

// Turns each cell into one to three band items, in the order frame, underline, text. The band's
// items are only added to, so several calls on one band would add up.
void place(report::Band& band, const std::vector<Cell>& cells)
{
    for (const Cell& c : cells) {
        const QRectF rect{c.x, c.y, c.w, c.h};
        if (c.framed)
            band.items.push_back(report::Box{.rect = rect});
        // A field gets a rule along its bottom edge, like a blank line to fill in: field(0, 30,
        // 170, 5, ...) draws it from (0, 35) to (170, 35). A framed field has it on the lower side
        // of its box.
        if (c.field)
            band.items.push_back(report::Line{.line = {c.x, c.y + c.h, c.x + c.w, c.y + c.h}, .width = 0.1});
        // The text is inset by 0.5 mm on the left and right to keep it off the frame: a cell 30 mm
        // wide leaves 29 mm for words. Alignment is the same for all cells, left and vertically
        // centred, and long text wraps within the cell's width.
        band.items.push_back(Text{.rect = rect.adjusted(0.5, 0, -0.5, 0),
                                  .value = c.field ? report::fieldText(c.text) : report::literal(c.text),
                                  .font = {.family = report::serifFamily, .pointSize = c.size, .bold = c.bold},
                                  .align = Qt::AlignLeft | Qt::AlignVCenter,
                                  .fit = report::Fit::Wrap});
    }
}

// The organisation in three centred lines with "(организация)" under them.
std::vector<Cell> organisation(double x, double y, double w, const CashDeskTexts& texts)
{
    std::vector<Cell> cells;
    // The lines stand 4 mm apart at y, y + 4 and y + 8, which puts the small caption at y + 12;
    // the whole block takes 15 mm. value(i) gives an empty string for an index the list lacks, so
    // a shorter list leaves blank lines.
    for (int i = 0; i < 3; ++i)
        cells.push_back({x, y + 4.0 * i, w, 4, texts.organisation.value(i), false, false, false, 9});
    cells.push_back(caption(x, y + 12, w, 3, "(организация)", 6));
    return cells;
}

// Each row pairs a printed title with the name of the field holding the signer's name. The gap
// between the title and the name, from x + 42 to x + 67, is left for the signature by hand, with
// its caption below.
std::vector<Cell> signatures(double x, double y, std::initializer_list<std::pair<const char*, const char*>> rows)
{
    std::vector<Cell> cells;
    double top = y;
    for (const auto& [title, name] : rows) {
        cells.push_back(caption(x, top, 40, 5, title));
        cells.push_back(field(x + 70, top, 50, 5, name));
        cells.push_back(caption(x + 42, top + 5, 25, 3, "(подпись)", 6));
        cells.push_back(caption(x + 70, top + 5, 50, 3, "(расшифровка подписи)", 6));
        // The small captions end 8 mm below the row's top, so a step of 10 leaves 2 mm before the
        // next row. Three rows starting at 132 end at 160.
        top += 10;
    }
    return cells;
}

// Lays out the order on the left, 170 mm wide, the cutting line at 184 and the receipt from 187 to
// 277, which is why the page is landscape. All cells are gathered in one list first and placed in
// a single detail band, so order and receipt print from the same row.
report::Layout incoming(const CashDeskTexts& texts)
{
    report::Layout l;
    l.name = QStringLiteral("Приходный кассовый ордер");
    l.orientation = QPageLayout::Landscape;
    std::vector<Cell> c = organisation(0, 12, 170, texts);
    // The table's headings and the value cells at y 68 are tied only by equal x and width, so a
    // column must be changed in both. The widths run 22 + 22 + 22 = 66 under "Дебет", then 20, 30,
    // 30 and 24, ending at 170. The "Дебет" heading, 4 high over sub-headings of 12, matches the
    // 16 of its neighbours.
    const std::vector<Cell> order = {
        caption(120, 0, 60, 4, "Унифицированная форма № КО-1", 7),
        caption(120, 4, 60, 3, "Утверждена постановлением Госкомстата", 6),
        caption(120, 7, 60, 3, "России от 18.08.98 г. № 88", 6),
        caption(160, 12, 17, 4, "КОД", 7),
        caption(120, 16, 40, 4, "Форма по ОКУД", 7),
        caption(120, 20, 40, 4, "по ОКПО", 7),
        field(0, 30, 170, 5, "PDR"),
        caption(0, 35, 170, 3, "(структурное подразделение)", 6),
        caption(20, 42, 70, 6, "ПРИХОДНЫЙ КАССОВЫЙ ОРДЕР", 10, true),
        caption(95, 38, 30, 7, "   Номер\nдокумента", 7),
        caption(125, 38, 30, 7, "        Дата\nсоставления", 7),
        {95, 45, 30, 5, QString(), false, false, true},
        field(125, 45, 30, 5, "D1", true),
        caption(0, 52, 66, 4, "Дебет", 7),
        caption(0, 56, 22, 12, "Код струк-\nтурного\nподразде-\nления", 6),
        caption(22, 56, 22, 12, "Корреспон\nдирующий\nсчет,суб-\nсчет", 6),
        caption(44, 56, 22, 12, "Код ана-\nлитичес-\nкого учета", 6),
        caption(66, 52, 20, 16, "Кредит", 7),
        caption(86, 52, 30, 16, "Сумма по цене\nприобретения,\nруб.,коп.", 6),
        caption(116, 52, 30, 16, "Сумма по\nноминалу,\nруб.,коп.", 6),
        caption(146, 52, 24, 16, "  Код\nцелевого\nназна-\nчения", 6),
        field(0, 68, 22, 6, "KOD", true),
        {22, 68, 22, 6, QString(), false, false, true},
        {44, 68, 22, 6, QString(), false, false, true},
        {66, 68, 20, 6, QString(), false, false, true},
        field(86, 68, 30, 6, "SP", true),
        field(116, 68, 30, 6, "SN", true),
        field(146, 68, 24, 6, "R1", true),
        caption(0, 78, 25, 5, "Принято от "),
        field(25, 78, 145, 5, "ORG"),
        caption(0, 85, 25, 5, "Через т."),
        field(25, 85, 145, 5, "FIO"),
        caption(0, 92, 170, 5, "По реестру №       _______________  от  "),
        field(0, 97, 170, 5, "RST"),
        caption(0, 104, 40, 5, "Весель в количестве"),
        field(40, 104, 130, 5, "KOLPR"),
        caption(0, 111, 45, 5, "Общая сумма по номиналу"),
        field(45, 111, 40, 5, "SN"),
        field(0, 116, 170, 5, "SNPR"),
        caption(0, 123, 25, 5, "В том числе"),
        field(25, 123, 145, 5, "R3"),
    };
    c.insert(c.end(), order.begin(), order.end());
    // Starts at 132, below the last field of the order, which ends at 128; a further row there
    // means moving this block down as well.
    const std::vector<Cell> signs =
        signatures(0, 132, {{"Главный бухгалтер", "FGB"}, {"Получил кассир", "FKK"}, {"Исполнитель", "FII"}});
    c.insert(c.end(), signs.begin(), signs.end());

    // The cutting line: its letters one under another, then the receipt right of it.
    const QString cut = QStringLiteral("ЛИНИЯ ОТРЕЗА");
    // One cell per character, 6 mm apart: the 12 characters, the space included, start at y 20 and
    // the last stands at 86. They reach from x 178 to 183, just left of the dashed line.
    for (qsizetype i = 0; i < cut.size(); ++i)
        c.push_back({178, 20 + 6.0 * double(i), 5, 5, QString(cut[i]), false, false, false, 8});
    // Placed from the top edge, this block ends at y 15, above the receipt's title at 18.
    const std::vector<Cell> receipt = organisation(187, 0, 90, texts);
    c.insert(c.end(), receipt.begin(), receipt.end());
    // Repeats the order's fields ORG, FIO, RST, KOLPR, SN, SNPR and R3 by name, so a field renamed
    // in the row has to be changed in both halves. The signatures are written out because
    // signatures() sets the name 70 mm from the left edge, while here it stands at 40 to fit the
    // 90 mm width.
    const std::vector<Cell> r = {
        caption(187, 18, 90, 6, "КВИТАНЦИЯ", 10, true),
        caption(187, 25, 60, 5, "к приходному кассовому ордеру №"),
        {247, 25, 20, 5, QString(), false, false, true},
        caption(187, 31, 10, 5, "от"),
        field(197, 31, 80, 5, "d1pr"),
        caption(187, 38, 22, 5, "Принять от "),
        field(209, 38, 68, 5, "ORG"),
        caption(187, 45, 22, 5, "Через т."),
        field(209, 45, 68, 5, "FIO"),
        caption(187, 52, 25, 5, "По реестру №"),
        field(212, 52, 65, 5, "RST"),
        caption(187, 57, 10, 5, "от"),
        caption(187, 64, 40, 5, "Вексель в количестве"),
        field(227, 64, 50, 5, "KOLPR"),
        caption(187, 71, 20, 8, "Сумма по\nноминалу", 7),
        field(207, 71, 70, 5, "SN"),
        caption(207, 76, 70, 3, "(цифрами)", 6),
        field(187, 80, 90, 5, "SNPR"),
        caption(187, 85, 90, 3, "(прописью)", 6),
        caption(187, 90, 25, 5, "В том числе"),
        field(212, 90, 65, 5, "R3"),
        field(187, 97, 90, 5, "d1pr"),
        caption(187, 104, 40, 5, "М.П.(штампа) "),
        caption(187, 112, 20, 8, "Главный\nбухгалтер", 7),
        field(227, 112, 50, 5, "FGB"),
        caption(207, 117, 20, 3, "(подпись)", 6),
        caption(227, 117, 50, 3, "(расшифровка подписи)", 6),
        caption(187, 124, 20, 5, "Кассир "),
        field(227, 124, 50, 5, "FKK"),
        caption(207, 129, 20, 3, "(подпись)", 6),
        caption(227, 129, 50, 3, "(расшифровка подписи)", 6),
    };
    c.insert(c.end(), r.begin(), r.end());
    place(l.detail, c);
    // Runs in the gap between the letters, which end at 183, and the receipt, which starts at 187.
    // Its lower end equals the band height below, so the two numbers change together.
    l.detail.items.push_back(report::Line{.line = {184, 0, 184, 185}, .width = 0.2, .style = Qt::DashLine});
    l.detail.height = 185;
    return l;
}

// Uses a width of 190 mm and sets no orientation, leaving the default of report::Layout. There is
// no tear-off part: the recipient's acknowledgement stands lower on the same form.
report::Layout outgoing(const CashDeskTexts& texts)
{
    report::Layout l;
    l.name = QStringLiteral("Расходный кассовый ордер");
    // The block is 130 wide, so it ends where the form's captions begin at x 130.
    std::vector<Cell> c = organisation(0, 12, 130, texts);
    // As in the incoming order, headings and the value cells at y 68 must keep equal x and width:
    // 25 + 25 + 25 = 75 under "Дебет", then 25, 32, 32 and 26, ending at 190. KOLPR and SNPR
    // appear twice, once in the order's text and once in the lines the recipient signs for, and
    // both places read the same field.
    const std::vector<Cell> order = {
        caption(130, 0, 60, 4, "Унифицированная форма № КО-2", 7),
        caption(130, 4, 60, 3, "Утверждена постановлением Госкомстата", 6),
        caption(130, 7, 60, 3, "России от 18.08.98 г. №88", 6),
        caption(170, 12, 17, 4, "КОД", 7),
        caption(130, 16, 40, 4, "Форма по ОКУД", 7),
        caption(130, 20, 40, 4, "по ОКПО", 7),
        field(0, 30, 190, 5, "PDR"),
        caption(0, 35, 190, 3, "(структурное подразделение)", 6),
        caption(20, 42, 80, 6, "Расходный кассовый ордер", 10, true),
        caption(110, 38, 30, 7, "Номер\nдокумента", 7),
        caption(140, 38, 30, 7, "Дата\nсоставления", 7),
        {110, 45, 30, 5, QString(), false, false, true},
        field(140, 45, 30, 5, "D1", true),
        caption(0, 52, 75, 4, "Дебет", 7),
        caption(0, 56, 25, 12, "Код струк-\nтурного\nподраз-\nделения", 6),
        caption(25, 56, 25, 12, "Корреспон-\nдирующий\nсчет,\nсубсчет", 6),
        caption(50, 56, 25, 12, "Код\nаналити-\nческого\nучета", 6),
        caption(75, 52, 25, 16, "Кредит", 7),
        caption(100, 52, 32, 16, "Сумма по цене\nприобретения,\nруб.,коп.", 6),
        caption(132, 52, 32, 16, "Сумма по\nноминалу,\nруб.,коп.", 6),
        caption(164, 52, 26, 16, "Код\nцелевого\nназначения", 6),
        field(0, 68, 25, 6, "KOD", true),
        {25, 68, 25, 6, QString(), false, false, true},
        {50, 68, 25, 6, QString(), false, false, true},
        {75, 68, 25, 6, QString(), false, false, true},
        field(100, 68, 32, 6, "SP", true),
        field(132, 68, 32, 6, "SN", true),
        field(164, 68, 26, 6, "R1", true),
        caption(0, 78, 20, 5, "Выдать"),
        field(20, 78, 170, 5, "ORG"),
        caption(0, 85, 20, 5, "Через т."),
        field(20, 85, 170, 5, "FIO"),
        caption(20, 90, 170, 3, "(фамилия, имя, отчество)", 6),
        caption(0, 95, 75, 5, "по реестру №__________________________  от"),
        field(75, 95, 115, 5, "RST"),
        caption(0, 102, 40, 5, "Вексель в количестве"),
        field(40, 102, 150, 5, "KOLPR"),
        caption(0, 109, 45, 5, "Общая сумма по номиналу"),
        field(45, 109, 40, 5, "SN"),
        field(0, 115, 190, 5, "SNPR"),
        caption(0, 120, 190, 3, "(прописью)", 6),
        caption(0, 125, 25, 5, "В том числе"),
        field(25, 125, 165, 5, "R3"),
        caption(0, 133, 25, 8, "Руководитель \nорганизации", 7),
        field(25, 133, 60, 5, "RUKOV"),
        caption(25, 138, 60, 3, "(должность)", 6),
        caption(87, 138, 25, 3, "(подпись)", 6),
        field(115, 133, 75, 5, "FRK"),
        caption(115, 138, 75, 3, "(расшифровка подписи)", 6),
        caption(0, 144, 40, 5, "Главный бухгалтер"),
        field(115, 144, 75, 5, "FGB"),
        caption(87, 149, 25, 3, "(подпись)", 6),
        caption(115, 149, 75, 3, "(расшифровка подписи)", 6),
        caption(0, 155, 55, 5, "Получил вексель в количестве"),
        field(55, 155, 135, 5, "KOLPR"),
        field(0, 161, 190, 5, "SNPR"),
        field(0, 167, 90, 5, "d1pr"),
        caption(0, 174, 10, 5, "По "),
        field(10, 174, 180, 5, "PASP"),
        caption(10, 179, 180, 3, "(наименование, номер, дата и место выдачи документа) ", 6),
    };
    c.insert(c.end(), order.begin(), order.end());
    // The two rows start at 185 and 195 and end at 203, within the band height of 210; a third row
    // would need a taller band.
    const std::vector<Cell> signs = signatures(0, 185, {{"Выдал кассир", "FKK"}, {"Исполнитель", "FII"}});
    c.insert(c.end(), signs.begin(), signs.end());
    place(l.detail, c);
    l.detail.height = 210;
    return l;
}

} // namespace

// Kind 0 is the incoming order, any other number the outgoing one. The organisation's lines are
// built into the layout as literal text, so changed texts need a layout made anew, while the row's
// fields are named and filled in by the report.
report::Layout cashOrderLayout(int kind, const CashDeskTexts& texts)
{
    return kind == 0 ? incoming(texts) : outgoing(texts);
}

} // namespace securities
