// Registers of payment orders as workbooks and printed reports.
#include "orders/register_print.h"

#include "platform/dbf/table.h"
#include "platform/files/local_folder.h"
#include "platform/files/paths.h"
#include "platform/message_error.h"
#include "platform/report/engine.h"
#include "platform/text/case.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "shell/amount_words.h"
#include "tables/layouts.h"
#include "tables/work_table.h"
#include "ui/workstation.h"

namespace orders {

namespace {

// Turns a list of payment orders into a general or a special register, as a filled workbook
// template or as a previewed report. The context and the output are prepared first, then the list
// is read into plain rows, and a write function computes the total in words and sends the rows
// down one of the two paths. Whether RegisterOutput holds a book decides the path: with one the
// sheet is filled, saved and shown, without one a layout is joined to an in-memory row source. The
// amount in words lives in the write function's own copy of the context, so it must be set there
// before a sheet or layout is built.
const QString kGeneralTemplate = QStringLiteral("reestrpp.xls");
const QString kSpecialTemplate = QStringLiteral("reestrpp1.xls");
// Both workbooks print these two lines unless the context is luma, while the general report prints
// them only for dorn. The special report has its own wording, so a change here does not reach it.
const QString kHead = QStringLiteral("Руководитель           _______________________");
const QString kAccountant = QStringLiteral("Главный бухгалтер   _______________________");

QString money(double v)
{
    return text::formatNumber(v, u"#,#.00");
}

QString wordsOf(double total)
{
    // The decimal comma is turned into a point before the conversion to words, so a total
    // formatted as 1234,50 is passed on as 1234.50.
    return shell::amountInWords(text::formatNumber(total, u"0.00").replace(u',', u'.')).words;
}

QString totalLine(const QString& lead, double total, const QString& words)
{
    return lead + money(total) + QStringLiteral(" руб. (") + words + QStringLiteral(" )");
}

// The treasury head whose name follows his signature line: the signers' row whose position names him.
QString treasurySignatory(const QString& dbPath)
{
    // A database without the signers' table gives an empty name, and the register is still
    // produced with a bare signature line.
    if (!dbf::Table::exists(dbPath, QStringLiteral("fiorst")))
        return {};
    dbf::Table signers = dbf::Table::open(dbPath, QStringLiteral("fiorst"));
    // The first matching row wins. The position only has to begin with the text, so a longer title
    // matches too, but the letter case must agree.
    for (signers.first(); !signers.eof(); signers.next())
        if (signers.field(QStringLiteral("DG")).asString().trimmed().startsWith(u"Руководитель Казначейства"))
            return signers.field(QStringLiteral("FIO")).asString().trimmed();
    return {};
}

// Three rows of one order: each column merged over them, C:D and E:F across too.
void orderRows(sheet::Sheet& s, int row, int lastColumn)
{
    // Columns 4 and 6 are skipped because the merges begun at 3 and 5 already cover them; merging
    // them again would overlap. For row 6 the third column becomes C6:D8 and the fifth E6:F8,
    // which is why the callers write to columns 3, 5 and 7 and never to 4 or 6.
    for (int col = 1; col <= lastColumn; ++col) {
        if (col == 4 || col == 6)
            continue;
        const int right = col == 3 || col == 5 ? col + 1 : col;
        s.merge({row, col, row + 2, right});
    }
    s.format(sheet::Range(row, 1, row + 2, lastColumn), [](sheet::Style& st) {
        st.wrap = true;
        st.vertical = sheet::VAlign::Top;
    });
}

// Finishes a sheet below its orders. `last` is the first row after the last order's block, not a
// row of it: two orders from row 6 give last = 12, so the borders cover rows 6 to 11, the total
// stands in row 13, the signatures in 15 and 16 and the user's line in 18.
void closing(sheet::Sheet& s, int first, int last, int lastColumn, const QString& total, const RegisterPrintContext& c)
{
    s.setBorders({first, 1, last - 1, lastColumn}, sheet::Sheet::All, sheet::BorderWeight::Thin);
    for (int r : {last + 1, last + 3, last + 4, last + 6})
        s.merge({r, 1, r, lastColumn});
    s.set(last + 1, 1, total);
    s.format(sheet::Range(last + 1, 1), [](sheet::Style& st) {
        st.bold = true;
        st.wrap = true;
    });
    // A luma register leaves both signature rows blank but keeps them merged, so the user's line
    // stays in the same place.
    s.set(last + 3, 1, c.luma ? QString() : kHead);
    s.set(last + 4, 1, c.luma ? QString() : kAccountant);
    s.set(last + 6, 1, QStringLiteral("Исполнитель ") + c.userFio);
    for (int r : {last + 3, last + 4, last + 6})
        s.format(sheet::Range(r, 1), [](sheet::Style& st) { st.fontSize = 10; });
}

void amountCell(sheet::Sheet& s, int row, int col, double sum)
{
    // A zero leaves the cell empty while the number format is still applied. The general register
    // relies on this by passing 0 for its account lines; an order whose amount is really zero
    // looks the same.
    if (sum != 0)
        s.set(row, col, sum);
    s.format(sheet::Range(row, col), [](sheet::Style& st) { st.numberFormat = sheet::fileNumberFormat("# ##0,00"); });
}

} // namespace

RegisterPrintContext registerPrintContext(const ui::WorkingState& state, const QDate& date, const QString& number)
{
    // `words` is left unset here because it depends on the total, which is known only once the
    // rows are read.
    RegisterPrintContext c;
    c.title = registerTitle(date, number.trimmed());
    c.userFio = state.user_fio;
    c.dorn = state.dorn_mode;
    c.luma = state.luma_mode;
    c.signatory = treasurySignatory(state.db_path);
    return c;
}

RegisterOutput prepareRegisterOutput(const ui::WorkingState& state, bool workbook, bool special)
{
    // The output without a book is the signal for a preview, and the write functions test exactly
    // that. No template has to exist in this case.
    if (!workbook)
        return {};
    return templateOutput(state, special ? kSpecialTemplate : kGeneralTemplate);
}

RegisterOutput templateOutput(const ui::WorkingState& state, const QString& name)
{
    RegisterOutput out;
    const QString path = files::join(state.db_path, name);
    // Either the xlsx form or the name as given is enough. The message quotes the name as given,
    // even though the xlsx form was looked for as well.
    if (!files::exists(sheet::xlsxPath(path)) && !files::exists(path))
        throw platform::MessageError(QStringLiteral("Не найден шаблон ") + path);
    out.book.emplace(sheet::Workbook::openTemplate(path));
    // The result is saved in the local folder under the template's own name, not back into the
    // database folder. A later register from the same template is therefore saved under the same
    // name again.
    out.savedAs = sheet::xlsxPath(files::join(files::makePath(files::localFolder()), name));
    return out;
}

// Works in three steps: the orders are copied out of `list`, generalRegisterRows combines them
// with the accounts of koracc, and the result is also written to the work table rst. The list is
// walked from its first record to the end, so its previous position is lost.
RegisterRows readGeneralRegister(const ui::WorkingState& state, dbf::Table& list)
{
    QList<RegisterOrder> orders;
    const auto get = [&](const char* f) { return list.field(QString::fromLatin1(f)).asString(); };
    for (list.first(); !list.eof(); list.next()) {
        // The initialiser is positional and must follow the member order of RegisterOrder; a
        // member inserted there would shift the texts without a compile error. The two empty
        // strings hold the places of values that the list does not supply directly.
        RegisterOrder o{get("R1"),     get("ACCPL"),
                        get("NP"),     QString(),
                        get("ACCPOL"), get("NMPOL"),
                        get("GROUND"), get("INNPOL"),
                        get("BNKPOL"), get("BICBPOL"),
                        get("KABP"),   QString(),
                        get("R3"),     list.field(QStringLiteral("SUM")).asDouble()};
        // D3 of the register carries D4 of the list. An empty or unreadable date becomes an empty
        // text.
        const QDate d4 = list.field(QStringLiteral("D4")).asDate();
        o.D3 = d4.isValid() ? text::formatDate(d4) : QString();
        orders << o;
    }
    QList<RegisterAccount> accounts;
    dbf::Table koracc = dbf::Table::open(state.db_path, QStringLiteral("koracc"));
    for (koracc.first(); !koracc.eof(); koracc.next())
        accounts << RegisterAccount{koracc.field(QStringLiteral("ACC")).asString(),
                                    koracc.field(QStringLiteral("NAME")).asString(),
                                    koracc.field(QStringLiteral("SUM3")).asString()};
    RegisterRows rows = generalRegisterRows(orders, accounts);
    // The table receives the same rows that are returned. The sheet and the report below are built
    // from the returned rows, so a change made only to this table would not show in them.
    dbf::Table rst = tables::makeWorkTable(tables::workTableFolder(state.local_db_dir), QStringLiteral("rst"),
                                           tables::orderRegisterRows);
    for (const RegisterOrder& o : rows.rows) {
        rst.append();
        // The pointers refer to texts inside `o`, which outlives this array, so nothing is copied
        // before the fields are set.
        const std::pair<const char*, const QString*> fields[] = {
            {"R1", &o.R1},         {"ACCPL", &o.ACCPL},     {"NP", &o.NP},         {"D3", &o.D3},
            {"ACCPOL", &o.ACCPOL}, {"NMPOL", &o.NMPOL},     {"GROUND", &o.GROUND}, {"INNPOL", &o.INNPOL},
            {"BNKPOL", &o.BNKPOL}, {"BICBPOL", &o.BICBPOL}, {"KABP", &o.KABP},     {"R2", &o.R2},
            {"R3", &o.R3}};
        for (const auto& [f, v] : fields)
            rst.field(QString::fromLatin1(f)).set(*v);
        // Rows marked "---" are account lines, not orders; SUM is not set for them, so it cannot
        // be mistaken for a payment.
        if (o.R2 != u"---")
            rst.field(QStringLiteral("SUM")).set(o.SUM);
        rst.post();
    }
    return rows;
}

void fillGeneralSheet(sheet::Sheet& s, const RegisterRows& rows, const RegisterPrintContext& c, const QDateTime& now)
{
    s.set(1, 1, text::formatDateTime(now, u"dd.mm.yyyy hh:nn:ss"));
    s.set(3, 1, c.title);
    // The first order starts in row 6 and each takes three rows, so the second starts in 9 and the
    // third in 12. The template's own headings have to end above row 6.
    int row = 6;
    for (const RegisterOrder& o : rows.rows) {
        const bool accountLine = o.R2 == u"---";
        orderRows(s, row, 8);
        s.set(row, 1, o.R2);
        s.set(row, 2, o.NP);
        s.set(row, 3, o.INNPOL.trimmed() + u' ' + o.ACCPOL.trimmed() + u' ' + o.NMPOL.trimmed());
        s.set(row, 5, o.BICBPOL.trimmed() + u' ' + o.KABP.trimmed() + u' ' + o.BNKPOL.trimmed());
        amountCell(s, row, 7, accountLine ? 0 : o.SUM);
        s.set(row, 8, o.GROUND);
        // An account line is set off by a grey cell in its second column: 8421504 is 0x808080,
        // with equal blue, green and red, so the byte order makes no difference.
        if (accountLine)
            s.format(sheet::Range(row, 2), [](sheet::Style& st) { st.fill = sheet::Color::fromBgr(8421504); });
        row += 3;
    }
    closing(s, 6, row, 8, totalLine(QStringLiteral("ИТОГО "), rows.total, c.words), c);
}

// Describes the page only; the rows come later from a source whose column names must match those
// used here. `c.words` has to hold the finished total line already, since the summary prints it
// unchanged.
report::Layout generalRegisterLayout(const RegisterPrintContext& c)
{
    using report::Text;
    report::Layout l;
    l.name = c.title;
    l.orientation = QPageLayout::Landscape;
    const report::Font small{.pointSize = 8};
    const report::Font bold{.pointSize = 11, .bold = true};
    const double widths[] = {12, 18, 85, 70, 28, 64};
    const QStringList captions{"N", "N п.п.", "Получатель", "Банк получателя", "Сумма", "Назначение платежа"};
    // Left edges are the running sum of the widths: 0, 12, 30, 115, 185, 213 and 277. The last is
    // the right edge and equals the width of the title, so widening one column means narrowing
    // another.
    double x[7] = {0};
    for (int i = 0; i < 6; ++i)
        x[i + 1] = x[i] + widths[i];
    l.pageHeader = {
        .height = 5,
        .items = {Text{
            .rect = {230, 0, 47, 5},
            .value = [](const report::Context& ctx) { return QStringLiteral("Стр. ") + QString::number(ctx.page); },
            .font = small,
            .align = Qt::AlignRight | Qt::AlignVCenter}}};
    l.title = {.height = 10,
               .items = {Text{
                   .rect = {0, 0, 277, 8}, .value = report::literal(c.title), .font = bold, .align = Qt::AlignCenter}}};
    l.columnHeader.height = 6;
    for (int i = 0; i < 6; ++i) {
        l.columnHeader.items.push_back(report::Box{.rect = {x[i], 0, widths[i], 6}});
        l.columnHeader.items.push_back(Text{.rect = {x[i] + 0.5, 0, widths[i] - 1, 6},
                                            .value = report::literal(captions[i]),
                                            .font = small,
                                            .align = Qt::AlignCenter});
    }
    // The field list is captured by value because the returned function runs while the document is
    // being built, after this function has ended. An empty field still takes part in the join and
    // leaves two spaces in a row.
    const auto join = [](const QStringList& fields) {
        return report::Value([fields](const report::Context& ctx) {
            QStringList parts;
            for (const QString& f : fields)
                parts << ctx.row.value(f).toString().trimmed();
            return parts.join(u' ');
        });
    };
    // An account line arrives with an invalid value and prints nothing. A real zero is valid and
    // is printed, unlike in the workbook, where it leaves the cell empty.
    const report::Value amount = [](const report::Context& ctx) {
        const QVariant v = ctx.row.value(QStringLiteral("SUM"));
        return v.isValid() ? money(v.toDouble()) : QString();
    };
    // The order must match `widths` and `captions`, as all three are read with the same index;
    // index 4, the amount, is the one aligned to the right.
    const report::Value values[] = {report::fieldText(QStringLiteral("R2")),
                                    report::fieldText(QStringLiteral("NP")),
                                    join({"INNPOL", "ACCPOL", "NMPOL"}),
                                    join({"BICBPOL", "KABP", "BNKPOL"}),
                                    amount,
                                    report::fieldText(QStringLiteral("GROUND"))};
    l.detail.height = 12;
    for (int i = 0; i < 6; ++i) {
        // Each cell is a frame with its text set in by 0.5 on either side, hence the width less 1.
        // Long texts wrap inside the fixed height.
        l.detail.items.push_back(report::Box{.rect = {x[i], 0, widths[i], 12}});
        l.detail.items.push_back(Text{.rect = {x[i] + 0.5, 0.5, widths[i] - 1, 11},
                                      .value = values[i],
                                      .font = small,
                                      .align = (i == 4 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop,
                                      .fit = report::Fit::Wrap});
    }
    l.summary = {
        .height = 22,
        .items = {
            Text{.rect = {0, 2, 277, 10}, .value = report::literal(c.words), .font = bold, .fit = report::Fit::Wrap}}};
    // For dorn this line is blank and the head's and accountant's signatures appear in the page
    // footer; otherwise it is the other way round. An unknown signatory leaves the line without a
    // name.
    const QString treasury = c.dorn ? QString()
                                    : QStringLiteral("Руководитель Казначейства и управления ликвидностью "
                                                     "_______________________ ") +
                                          c.signatory;
    l.summary.items.push_back(Text{.rect = {0, 14, 277, 6}, .value = report::literal(treasury), .font = {}});
    l.pageFooter = {
        .height = 20,
        .items = {Text{.rect = {0, 0, 150, 5}, .value = report::literal(c.dorn ? kHead : QString())},
                  Text{.rect = {0, 6, 150, 5}, .value = report::literal(c.dorn ? kAccountant : QString())},
                  Text{.rect = {0, 12, 150, 5}, .value = report::literal(QStringLiteral("Исполнитель ") + c.userFio)},
                  Text{.rect = {200, 12, 77, 5},
                       .value = report::literal(text::formatDateTime(text::now(), u"dd.mm.yyyy hh:nn")),
                       .font = small,
                       .align = Qt::AlignRight | Qt::AlignVCenter}}};
    return l;
}

void writeGeneralRegister(ui::Workstation& ws, RegisterOutput& output, RegisterPrintContext c, const RegisterRows& rows)
{
    c.words = wordsOf(rows.total);
    // The workbook path needs the bare words, because fillGeneralSheet builds the total line from
    // them itself. Saving comes before showing, since what is shown is the saved file.
    if (output.book) {
        fillGeneralSheet(output.book->sheet(1), rows, c, text::now());
        output.book->save(output.savedAs);
        ws.dialogs().showFile(output.savedAs);
        return;
    }
    // From here `words` changes meaning from the amount in words to the whole total line, as
    // generalRegisterLayout expects. Done before the branch above, it would put one total line
    // inside the other in the workbook.
    c.words = totalLine(QStringLiteral("ИТОГО "), rows.total, c.words);
    std::vector<QVariantList> data;
    // The values follow the column names given to the source by position, so both lists must be
    // changed together. The empty QVariant keeps the amount of an account line blank.
    for (const RegisterOrder& o : rows.rows)
        data.push_back({o.R2, o.NP, o.INNPOL, o.ACCPOL, o.NMPOL, o.BICBPOL, o.KABP, o.BNKPOL,
                        o.R2 == u"---" ? QVariant() : QVariant(o.SUM), o.GROUND});
    report::MemoryRowSource source(
        {"R2", "NP", "INNPOL", "ACCPOL", "NMPOL", "BICBPOL", "KABP", "BNKPOL", "SUM", "GROUND"}, std::move(data));
    ws.dialogs().preview(report::buildDocument(generalRegisterLayout(c), source));
}

// Copies the whole list into memory, moving its position to the end. The rows serve both outputs,
// though not every member appears in both: the workbook does not show D4 or gro1, and the report
// does not show N or GROUND.
QList<SpecialOrder> readSpecialRegister(dbf::Table& list)
{
    QList<SpecialOrder> orders;
    const auto get = [&](const char* f) { return list.field(QString::fromLatin1(f)).asString(); };
    for (list.first(); !list.eof(); list.next()) {
        SpecialOrder o;
        o.N = get("N");
        o.NP = get("NP");
        const QDate d4 = list.field(QStringLiteral("D4")).asDate();
        o.D4 = d4.isValid() ? text::formatDate(d4) : QString();
        o.INNPOL = get("INNPOL");
        o.ACCPOL = get("ACCPOL");
        o.NMPOL = get("NMPOL");
        o.BICBPOL = get("BICBPOL");
        o.KABP = get("KABP");
        o.BNKPOL = get("BNKPOL");
        o.VAL = get("VAL");
        o.GROUND = get("GROUND");
        // GROUND must be read before this call, which takes it as the last part beside the tax
        // fields. The report prints this combined text, while the workbook prints GROUND alone.
        o.gro1 = reportPurpose({get("P101"), get("KBK"), get("OKATO"), get("P106"), get("P1071"), get("P1072"),
                                get("P1073"), get("P108"), get("P109"), get("P110"), o.GROUND});
        o.ACCPL = get("ACCPL");
        o.BICBPL = get("BICBPL");
        o.KABPL = get("KABPL");
        o.BNKPL = get("BNKPL");
        o.SUM = list.field(QStringLiteral("SUM")).asDouble();
        orders << o;
    }
    return orders;
}

namespace {

// The account, like the bank in the next function, is taken from the first order only. The heading
// therefore fits a register whose orders share one payer account; a different account further down
// would not be visible in it.
QString payerLine(const SpecialRegisterHeading& h, const SpecialOrder& first)
{
    return QStringLiteral("Плательщик: ИНН ") + h.payer + QStringLiteral(" р/с ") + first.ACCPL.trimmed() + u'.';
}

QString payerBankLine(const SpecialOrder& first)
{
    return QStringLiteral("Банк плательщика: БИК ") + first.BICBPL.trimmed() + QStringLiteral(" к/с ") +
           first.KABPL.trimmed() + u' ' + first.BNKPL.trimmed() + u'.';
}

QString kindLine(const SpecialRegisterHeading& h)
{
    return QStringLiteral("Вид платежа: ") + h.kind + QStringLiteral(". Очередность: ") + h.priority;
}

double totalOf(const QList<SpecialOrder>& orders)
{
    // Adding in long double keeps the rounding error of many fractional amounts smaller on
    // platforms where it is wider than double. An empty list gives 0.
    long double total = 0;
    for (const SpecialOrder& o : orders)
        total += o.SUM;
    return double(total);
}

} // namespace

void fillSpecialSheet(sheet::Sheet& s, const QList<SpecialOrder>& orders, const SpecialRegisterHeading& h,
                      const RegisterPrintContext& c, const QDateTime& now)
{
    s.set(1, 1, text::formatDateTime(now, u"dd.mm.yyyy hh:nn:ss"));
    s.set(3, 1, c.title);
    s.set(4, 1, u'"' + h.name + u'"');
    // value(0) gives a default order for an empty list, so the payer lines are printed with blanks
    // instead of reading past the end.
    const SpecialOrder first = orders.value(0);
    s.set(6, 1, payerLine(h, first));
    s.set(7, 1, payerBankLine(first));
    s.set(8, 1, kindLine(h));
    // Orders start in row 11 and take three rows each: 11, 14, 17. `n` numbers them from 1.
    int row = 11, n = 0;
    for (const SpecialOrder& o : orders) {
        orderRows(s, row, 9);
        s.set(row, 1, ++n);
        if (h.requestNumbers) {
            // orderRows has merged column B over all three rows, so that must be undone before the
            // cell is divided. For the order in row 11, N then stands in B11 and NP in the merged
            // B12:B13; without the unmerge the new range would overlap the old one.
            s.unmerge({row, 2, row + 2, 2});
            s.set(row, 2, o.N);
            s.merge({row + 1, 2, row + 2, 2});
            s.set(row + 1, 2, o.NP);
        } else {
            s.set(row, 2, o.NP);
        }
        s.set(row, 3, o.INNPOL.trimmed() + u' ' + o.ACCPOL.trimmed() + u' ' + o.NMPOL.trimmed());
        s.set(row, 5, o.BICBPOL.trimmed() + u' ' + o.KABP.trimmed() + u' ' + o.BNKPOL.trimmed());
        amountCell(s, row, 7, o.SUM);
        s.set(row, 8, o.VAL);
        s.set(row, 9, o.GROUND);
        row += 3;
    }
    // `row` already points past the last block: two orders leave it at 17, which frames rows 11 to
    // 16 and puts the total in row 18. `c.words` must have been made from the same orders as the
    // sum printed before it.
    closing(s, 11, row, 9,
            QStringLiteral("Итого ") + QString::number(orders.size()) + QStringLiteral(" шт. на общую сумму ") +
                money(totalOf(orders)) + QStringLiteral(" руб. (") + c.words + QStringLiteral(" )"),
            c);
}

// `orders` supplies the payer lines, the count, the total and the footer height; the detail rows
// come from the row source. Both must hold the same orders, or the total will not agree with the
// rows above it.
report::Layout specialRegisterLayout(const SpecialRegisterHeading& h, const RegisterPrintContext& c,
                                     const QList<SpecialOrder>& orders)
{
    using report::Text;
    report::Layout l;
    l.name = c.title;
    l.orientation = QPageLayout::Landscape;
    const report::Font small{.pointSize = 8};
    const report::Font normal{.pointSize = 10};
    const report::Font bold{.pointSize = 11, .bold = true};
    const SpecialOrder first = orders.value(0);
    l.pageHeader = {.height = 5,
                    .items = {Text{.rect = {180, 0, 97, 5},
                                   .value =
                                       [](const report::Context& ctx) {
                                           // The time is read when the header is evaluated, not
                                           // when the layout is made, so pages built across a
                                           // change of minute can differ. The general report fixes
                                           // its time once in the layout.
                                           return QStringLiteral("Стр. ") + QString::number(ctx.page) +
                                                  QStringLiteral("   ") +
                                                  text::formatDateTime(text::now(), u"dd.mm.yyyy hh:nn");
                                       },
                                   .font = small,
                                   .align = Qt::AlignRight | Qt::AlignVCenter}}};
    l.title = {
        .height = 34,
        .items = {
            Text{.rect = {0, 0, 277, 7}, .value = report::literal(c.title), .font = bold, .align = Qt::AlignCenter},
            Text{.rect = {0, 7, 277, 6},
                 .value = report::literal(u'"' + h.name + u'"'),
                 .font = bold,
                 .align = Qt::AlignCenter},
            Text{.rect = {0, 15, 277, 5}, .value = report::literal(payerLine(h, first)), .font = normal},
            Text{.rect = {0, 21, 277, 5}, .value = report::literal(payerBankLine(first)), .font = normal},
            Text{.rect = {0, 27, 277, 5}, .value = report::literal(kindLine(h)), .font = normal}}};
    const double widths[] = {10, 22, 80, 65, 28, 10, 62};
    const QStringList captions{"N", "П.П.", "Получатель", "Банк получателя", "Сумма п.п.", "Вал", "Назначение п.п."};
    // The edges come to 0, 10, 32, 112, 177, 205, 215 and 277, again ending at the full width of
    // the title.
    double x[8] = {0};
    for (int i = 0; i < 7; ++i)
        x[i + 1] = x[i] + widths[i];
    l.columnHeader.height = 6;
    for (int i = 0; i < 7; ++i) {
        l.columnHeader.items.push_back(report::Box{.rect = {x[i], 0, widths[i], 6}});
        l.columnHeader.items.push_back(Text{.rect = {x[i] + 0.5, 0, widths[i] - 1, 6},
                                            .value = report::literal(captions[i]),
                                            .font = small,
                                            .align = Qt::AlignCenter});
    }
    // The separator is a parameter because the number and date of an order stand on two lines of
    // one cell, while the payee and bank details run on with spaces.
    const auto join = [](const QStringList& fields, const QString& separator) {
        return report::Value([fields, separator](const report::Context& ctx) {
            QStringList parts;
            for (const QString& f : fields)
                parts << ctx.row.value(f).toString().trimmed();
            return parts.join(separator);
        });
    };
    // The first column uses the report's own row number, so the source needs no column for it. The
    // other names must match the source built in writeSpecialRegister.
    const report::Value values[] = {
        [](const report::Context& ctx) { return QString::number(ctx.rowNumber); },
        join({"NP", "D4"}, QStringLiteral("\n")),
        join({"INNPOL", "ACCPOL", "NMPOL"}, QStringLiteral(" ")),
        join({"BICBPOL", "KABP", "BNKPOL"}, QStringLiteral(" ")),
        [](const report::Context& ctx) { return money(ctx.row.value(QStringLiteral("SUM")).toDouble()); },
        report::fieldText(QStringLiteral("VAL")),
        report::fieldText(QStringLiteral("gro1"))};
    l.detail.height = 14;
    for (int i = 0; i < 7; ++i) {
        l.detail.items.push_back(report::Box{.rect = {x[i], 0, widths[i], 14}});
        l.detail.items.push_back(Text{.rect = {x[i] + 0.5, 0.5, widths[i] - 1, 13},
                                      .value = values[i],
                                      .font = small,
                                      .align = (i == 4 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop,
                                      .fit = report::Fit::Wrap});
    }
    const QString total = QStringLiteral("Итого ") + QString::number(orders.size()) +
                          QStringLiteral(" шт. на общую сумму ") + money(totalOf(orders)) + QStringLiteral(" руб. (") +
                          c.words + QStringLiteral(" )");
    const bool luma = c.luma;
    // Two flags act on their own here: luma blanks the head's and accountant's lines, dorn the
    // treasury line, and the user's line stays in any case. Blank texts keep their places, so the
    // height does not depend on the flags. The signatory's name is not used in this report.
    l.summary = {
        .height = 44,
        .items = {
            Text{.rect = {0, 2, 277, 10}, .value = report::literal(total), .font = bold, .fit = report::Fit::Wrap},
            Text{.rect = {0, 14, 200, 6},
                 .value = report::literal(luma ? QString()
                                               : QStringLiteral("Руководитель                  "
                                                                "___________________________"))},
            Text{.rect = {0, 21, 200, 6},
                 .value = report::literal(luma ? QString()
                                               : QStringLiteral("Главный бухгалтер         "
                                                                "___________________________"))},
            Text{.rect = {0, 28, 200, 6},
                 .value = report::literal(c.dorn ? QString()
                                                 : QStringLiteral("Руководитель Казначейства "
                                                                  "______________________"))},
            Text{.rect = {0, 35, 200, 6}, .value = report::literal(QStringLiteral("Исполнитель ") + c.userFio)}}};
    // The page footer's signatures: none on a register of six orders, taller for seven and eight.
    const double footer = 12;
    double footerHeight = luma ? 0 : footer;
    // Six orders give 0 whatever the flags. Without luma seven give 2 * 12 plus 30 points
    // converted to millimetres, about 34.6, eight give 24 and other counts 12. With luma the
    // height stays 0 for every count, which is why the later branches test it.
    if (orders.size() == 6)
        footerHeight = 0;
    else if (!luma && orders.size() == 7)
        footerHeight = 2 * footer + 30 * 25.4 / 72;
    else if (!luma && orders.size() == 8)
        footerHeight = 2 * footer;
    l.pageFooter = {
        .height = footerHeight,
        .items = {Text{.rect = {0, 0, 150, 5},
                       .value = report::literal(QStringLiteral("Руководитель         _______________________"))},
                  Text{.rect = {0, 6, 150, 5},
                       .value = report::literal(QStringLiteral("Главный бухгалтер _______________________"))}}};
    return l;
}

void writeSpecialRegister(ui::Workstation& ws, RegisterOutput& output, RegisterPrintContext c,
                          const SpecialRegisterHeading& heading, dbf::Table& registerList)
{
    const QList<SpecialOrder> orders = readSpecialRegister(registerList);
    // Words and printed total both come from totalOf over this one list, so they cannot disagree.
    // This has to precede both branches, as the sheet and the layout each insert the words into
    // their own total line.
    c.words = wordsOf(totalOf(orders));
    if (output.book) {
        fillSpecialSheet(output.book->sheet(1), orders, heading, c, text::now());
        output.book->save(output.savedAs);
        ws.dialogs().showFile(output.savedAs);
        return;
    }
    std::vector<QVariantList> data;
    // Eleven values per order, matched by position to the eleven names below. The purpose passed
    // on is gro1, with the tax details, and D4 is already text, so the layout does no date
    // formatting.
    for (const SpecialOrder& o : orders)
        data.push_back({o.NP, o.D4, o.INNPOL, o.ACCPOL, o.NMPOL, o.BICBPOL, o.KABP, o.BNKPOL, o.SUM, o.VAL, o.gro1});
    report::MemoryRowSource source(
        {"NP", "D4", "INNPOL", "ACCPOL", "NMPOL", "BICBPOL", "KABP", "BNKPOL", "SUM", "VAL", "gro1"}, std::move(data));
    ws.dialogs().preview(report::buildDocument(specialRegisterLayout(heading, c, orders), source));
}

} // namespace orders
