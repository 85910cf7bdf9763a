// The positional statement text: an NVIP row says on which lines and in which columns the balances, the
// amounts, the number, the date and the purpose stand. The file is in code page 866.
#include "statements/readers.h"
#include "statements/statement_text.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace statements {

namespace {

using Line = std::string_view;

// Bytes of `line` from 1-based column `from`, `length` of them.
Line columns(Line line, int from, int length)
{
    const size_t start = size_t(std::max(from, 1) - 1);
    return start >= line.size() ? Line() : line.substr(start, size_t(std::max(length, 0)));
}

QString latin(Line b) { return text::decode(b, text::CodePage::Cp1251); }
QString dos(Line b) { return text::decode(b, text::CodePage::Cp866); }

void checkSettings(const PositionalSettings& s, int code, const QString& file)
{
    const struct { const char* name; int value; int least; } limits[] = {
        {"X0", s.X0, 1}, {"Y0", s.Y0, 1}, {"X1", s.X1, 0}, {"Y1", s.Y1, 1}, {"D0", s.D0, 1}, {"K0", s.K0, 1},
        {"KOM", s.KOM, 0}, {"DT", s.DT, 1}, {"LD", s.LD, 0}, {"LN", s.LN, 1}, {"STR", s.STR, 1}, {"B", s.B, 0},
        {"E", s.E, 0},
    };
    for (const auto& l : limits)
        if (l.value < l.least)
            refuseLine(file, 0, QStringLiteral("в строке настройки формата %1 (таблица NVIP) поле %2 = %3, а должно быть не "
                                               "меньше %4")
                                    .arg(code).arg(QLatin1String(l.name)).arg(l.value).arg(l.least));
}

// Whether line `n` holds an amount in column `column`.
bool holdsAmount(const LineReader& in, int n, int column)
{
    return n >= 1 && n <= in.count() && kopecks(columns(in.raw(n), column, 18)).has_value();
}

qint64 balanceAt(const LineReader& in, int count, int n, int column, const char* what)
{
    if (n < 1 || n > count)
        in.refuseAt(count, QStringLiteral("нет строки %1 с %2: файл выписки короче, чем указано в "
                                          "настройке")
                               .arg(n)
                               .arg(QString::fromUtf8(what)));
    const Line text = columns(in.raw(n), column, 18);
    const std::optional<qint64> v = kopecks(text);
    if (!v)
        in.refuseAt(n, QStringLiteral("в колонке %1 нет суммы (%2): «%3»").arg(column)
                           .arg(QString::fromUtf8(what), dos(text).trimmed()));
    return *v;
}

// Where the values of a document line other than its free text (purpose, sender) end: a line break read as a
// blank before there would move them out of their columns.
int valueColumnsEnd(const PositionalSettings& s)
{
    return std::max({s.D0 + 17, s.K0 + 17, s.KOM + 5, s.DT + s.LD - 1});
}

// A reading whose stray breaks are blanks holds only where each stands in a document line kept (from line `from`,
// every STR-th, up to line `to`) after its values, in the free text at its end.
void requireBreaksInFreeText(const LineReader& in, const PositionalSettings& s, int from, int to)
{
    if (!in.anyStrayBreak())
        return;
    const int end = valueColumnsEnd(s);
    for (int n = 1; n <= in.count(); ++n) {
        if (!in.heldStrayBreak(n))
            continue;
        if (n < from || n > to || (n - from) % s.STR != 0)
            in.refuseAt(n, QStringLiteral("перевод строки внутри строки, которая не является строкой документа"));
        if (in.strayBreakWithin(n, 0, end))
            in.refuseAt(n, brokenValueText(QStringLiteral("в колонках 1-%1").arg(end),
                                           dos(columns(in.raw(n), 1, end)).trimmed()));
    }
}

// A document line is read by its columns alone: one whose date stands moved right by blanks or a tab before it (the
// date column holds them, then the start of a date) has every value out of its column, and is refused.
void requireDateInPlace(const LineReader& in, int n, const PositionalSettings& s)
{
    const Line d = columns(in.raw(n), s.DT, s.LD);
    const size_t from = d.find_first_not_of(" \t");
    if (from == 0 || from == Line::npos)
        return;
    // "d", "dd", "dd.", "dd.m", "dd.mm", "dd.mm.", "dd.mm.y"...: digits with a dot after the second and the fifth.
    const Line start = d.substr(from);
    for (size_t k = 0; k < start.size(); ++k)
        if (k == 2 || k == 5 ? start[k] != '.' : start[k] < '0' || start[k] > '9')
            return;
    in.refuseAt(
        n, QStringLiteral("дата «%1» стоит не с колонки %2: строка документа сдвинута").arg(latin(start)).arg(s.DT));
}

QString money(qint64 v)
{
    return (v < 0 ? QStringLiteral("-") : QString()) + kopeckText(v);
}

// A reading of the file, the outgoing balance and the dropped rows counted back from line `count`, and what its
// balances say when the documents do not move the incoming one to the outgoing one (empty when they do).
struct Counted {
    StatementRead read;
    QString disagreement;
};

Counted readCounted(const LineReader& in, const StatementAccount& account, const PositionalSettings& s, int count)
{
    const bool code70 = account.code == 70;

    StatementRead out;
    StatementBalance balance;
    const qint64 incoming = balanceAt(in, count, s.X0, s.Y0, "входящим остатком");
    balance.SIN = double(incoming) / 100;
    const int dateLine = std::max(s.X0, s.B) + 1;
    if (dateLine > count)
        in.refuseAt(count, QStringLiteral("нет строки %1 с датой выписки: файл выписки короче, чем указано в "
                                          "настройке").arg(dateLine));
    QString date;
    if (code70) {
        const QString d = latin(columns(in.raw(dateLine), 1, s.LD));
        const std::optional<QString> v = d.size() == 10 ? joinDate(piece(d, 9, 2), piece(d, 4, 2), piece(d, 1, 2))
                                                        : std::nullopt;
        if (!v)
            in.refuseAt(dateLine, dateFault(d, QStringLiteral("неверная дата выписки «%1»").arg(d.trimmed())));
        date = *v;
    }
    struct Amounts {
        int line;
        Line debit, credit;
    };
    std::vector<Amounts> amounts;
    out.lines.reserve((count - dateLine) / s.STR + 1);
    for (int n = dateLine + s.STR; n <= count; n += s.STR) {
        const Line raw = in.raw(n);
        if (date.isEmpty()) {
            const QString d = latin(columns(raw, s.DT, s.LD));
            const std::optional<QString> v = joinDate(piece(d, 7, 2), piece(d, 4, 2), piece(d, 1, 2));
            if (!v)
                in.refuseAt(n, dateFault(d, QStringLiteral("неверная дата «%1» в колонке %2")
                                                .arg(d.trimmed())
                                                .arg(s.DT)));
            date = *v;
        }
        StatementLine line = newLine(account, date);
        amounts.push_back({n, columns(raw, s.D0, 18), columns(raw, s.K0, 18)});
        line.DEB.clear();
        line.KRE.clear();
        line.OSN = dos(columns(raw, s.LN, 60));
        Line number = columns(raw, s.KOM + 1, 5);
        while (!number.empty() && number.front() == ' ')
            number.remove_prefix(1);
        while (!number.empty() && number.back() == ' ')
            number.remove_suffix(1);
        const QString num = latin(number);
        line.NUM = num.isEmpty() ? QStringLiteral("Б/Н") : num;
        if (code70)
            line.nmpl = withoutEndBlanks(dos(columns(raw, 142, 80)));
        out.lines.append(std::move(line));
    }
    balance.DATA = date;
    const int outgoingLine = count - (s.X1 + 1);
    const qint64 outgoing = balanceAt(in, count, outgoingLine, s.Y1, "исходящим остатком");
    balance.SOUT = double(outgoing) / 100;
    const int keep = std::max(0, int(out.lines.size()) - s.E);
    out.lines.resize(keep);
    requireBreaksInFreeText(in, s, dateLine + s.STR, keep > 0 ? amounts[size_t(keep - 1)].line : 0);
    // A column that holds only blanks stays empty; any other text must hold the amount's digits. A line with an
    // amount in neither column, or with zero in each that holds one, is kept with the sign of an expense, as banks'
    // files have such lines (a totals line the layout does not drop); the clerk is told, since it may as well be a
    // purpose going on on a line of its own, whose words or digits stand in the columns of the values. Where that
    // line only begins because a stray break was read as a line end, this reading of the file fails.
    const auto blank = [](Line v) { return v.find_first_not_of(' ') == Line::npos; };
    static const QString expense = QStringLiteral("-"), receipt = QStringLiteral("+");
    qint64 debited = 0, credited = 0;
    for (int i = 0; i < keep; ++i) {
        StatementLine& line = out.lines[i];
        const Amounts& a = amounts[size_t(i)];
        requirePlainFields(line, in, a.line, a.line);
        dropEndBlanks(line);
        if (!code70)
            requireDateInPlace(in, a.line, s);
        bool any = false;
        for (auto [raw, text, sign, sum] : {std::tuple{a.debit, &line.DEB, &expense, &debited},
                                            std::tuple{a.credit, &line.KRE, &receipt, &credited}}) {
            if (blank(raw))
                continue;
            const std::optional<qint64> v = kopecks(raw);
            if (!v)
                in.refuseAt(a.line, QStringLiteral("в колонке суммы нет цифр: «%1»").arg(latin(raw).trimmed()));
            *text = kopeckText(*v);
            *sum += *v;
            if (*v > 0) {
                line.DK = *sign;
                any = true;
            }
        }
        if (any)
            continue;
        const QString fault = QStringLiteral("в строке документа нет суммы%1 ни в колонке расхода %2, ни в колонке "
                                             "прихода %3")
                                  .arg(blank(a.debit) && blank(a.credit) ? QString() : QStringLiteral(" больше нуля"))
                                  .arg(s.D0)
                                  .arg(s.K0);
        if (in.followsStrayBreak(a.line))
            in.refuseAt(a.line, fault);
        out.notices << QStringLiteral("Выписка %1, строка %2: %3; строка загружена как расход. Сверьте выписку с "
                                      "банком")
                           .arg(in.file())
                           .arg(in.lineInFile(a.line))
                           .arg(fault);
    }
    // The balances are read by their columns alone, so a balance cut or a line moved loads another amount without
    // a fault of its own; the documents tell it.
    QString disagreement;
    if (incoming + credited - debited != outgoing) {
        disagreement = QStringLiteral("входящий остаток %1 (строка %2) с приходом %3 и расходом %4 по строкам "
                                      "документов дает %5, а исходящий остаток %6 (строка %7)")
                           .arg(money(incoming))
                           .arg(in.lineInFile(s.X0))
                           .arg(money(credited), money(debited), money(incoming + credited - debited), money(outgoing))
                           .arg(in.lineInFile(outgoingLine));
        out.notices << QStringLiteral("Выписка %1: %2. Сверьте выписку с банком").arg(in.file(), disagreement);
    }
    // Read so only because a stray break was taken for a line end, a statement the clerk would be warned of is no
    // reading of the file.
    if (!out.notices.isEmpty() && in.firstStrayLineEnd() > 0)
        in.refuseAt(in.firstStrayLineEnd(),
                    QStringLiteral("одиночный знак конца строки, прочитанный как конец строки, дает выписку, которая "
                                   "не сходится (%1); исправьте концы строк в файле")
                        .arg(out.notices.constFirst()));
    out.balance = balance;
    return {std::move(out), disagreement};
}

// The layout counts the outgoing balance (X1) and the dropped rows (E) back from the file's last line, so that a
// layout set up for files that end in blank lines reads them as it always has. A file that ends in blank lines while
// that count puts the outgoing balance on a line with no amount (the usual settings on a file ending in blank lines
// or in a CR: a blank line, or the closing line before a single blank one) is counted from its last line that is not
// blank, as the same statement without them; for a layout counted over blank lines, only where that reading's
// balances agree: one counted over another number of blank lines than the file ends in reads another line as the
// outgoing balance and drops other rows, and the file is then refused where the layout's count landed.
StatementRead positionalRead(const LineReader& in, const StatementAccount& account, const PositionalSettings& s)
{
    const int landed = in.count() - (s.X1 + 1);
    const int filled = in.lastFilledLine();
    if (filled < in.count() && !holdsAmount(in, landed, s.Y1)) {
        std::optional<Counted> fromFilled;
        try {
            fromFilled = readCounted(in, account, s, filled);
        } catch (const StatementError&) {
            // The file is refused as the layout counts it.
        }
        // A layout that counts the balance from the very last line (X1 0) is set up for files without blank lines
        // at their end, and the file without them is what it reads, its balance notice included.
        if (fromFilled && (fromFilled->disagreement.isEmpty() || s.X1 == 0))
            return std::move(fromFilled->read);
        if (fromFilled && landed >= 1)
            in.refuseAt(landed, QStringLiteral("в колонке %1 нет суммы (исходящим остатком): «%2»; считая от "
                                               "последней непустой строки %3, выписка не сходится: %4. Проверьте X1 "
                                               "и E в строке настройки формата (таблица NVIP)")
                                    .arg(s.Y1)
                                    .arg(dos(columns(in.raw(landed), s.Y1, 18)).trimmed())
                                    .arg(in.lineInFile(filled))
                                    .arg(fromFilled->disagreement));
    }
    return readCounted(in, account, s, in.count()).read;
}

} // namespace

StatementRead readPositional(const QByteArray& bytes, const StatementAccount& account,
                             const PositionalSettings& s, const QString& file)
{
    checkSettings(s, account.code, file);
    requireStatementText(bytes, text::CodePage::Cp866, file);
    return readEitherWay(bytes, file, text::CodePage::Cp866,
                         [&](const LineReader& in) { return positionalRead(in, account, s); });
}

} // namespace statements
