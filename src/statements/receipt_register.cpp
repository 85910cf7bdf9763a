// Reading the register of receipts and matching its entries with the receipt lines of a statement.
#include "statements/receipt_register.h"

#include "platform/files/error.h"
#include "platform/text/codepage.h"
#include "platform/text/numbers.h"
#include "statements/statement_text.h"

#include <QFile>
#include <algorithm>

namespace statements {

namespace {

// Both sides of the purpose comparison go through this, the register's on reading and the
// statement line's in registerMatches, so a purpose quoted on one side alone still agrees.
QString withoutQuotes(QString s) { return s.remove(u'\'').remove(u'"'); }

// Amounts are compared as text with two decimals, not as doubles: 1500 and 1500.001 both give
// "1500.00" and agree.
QString amountKey(double value) { return text::formatNumber(value, u"0.00"); }

} // namespace

QList<RegisterEntry> readReceiptRegister(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw files::Error(QStringLiteral("Не удалось открыть файл поступлений %1").arg(path));
    return parseReceiptRegister(f.readAll(), path);
}

QList<RegisterEntry> parseReceiptRegister(const QByteArray& bytes, const QString& file)
{
    requireEncoding(bytes, text::CodePage::Cp1251, file);
    const std::vector<std::string_view> lines = lineViews(bytes);
    QList<RegisterEntry> entries;
    for (size_t i = 1; i < lines.size(); ++i) {
        const int number = int(i) + 1;
        const QString line = text::decode(lines[i], text::CodePage::Cp1251);
        const QStringList fields = line.split(u'\t');
        // Splitting an empty line still gives one empty field, so fields[0] exists. This test
        // comes before the field count, so a blank last line is skipped instead of being refused.
        if (fields[0].trimmed().isEmpty())
            continue;
        if (fields.size() < 6)
            refuseLine(file, number, QStringLiteral("полей %1, а нужно шесть, разделенных табуляцией").arg(fields.size()));
        // The payer, the date and the purpose go into the statement line.
        for (const auto& [field, value] : {std::pair{"nmpl", &fields[1]}, {"dpp", &fields[4]}, {"OSN", &fields[5]}})
            if (const std::optional<char16_t> c = controlCharacter(*value))
                refuseLine(file, number, controlCharacterText(*c, field));
        RegisterEntry e;
        e.line = number;
        e.payer = fields[1];
        for (QChar c : {u'\'', u'"', u','})
            e.payer.replace(c, u' ');
        e.payer = e.payer.toUpper().trimmed();
        e.amount = fields[2];
        // Grouping is taken out before parsing, so "1 500.00" reads as 1500. The refusal below
        // quotes the field as it stood in the file, not this cleaned text.
        e.amount.remove(u' ').remove(text::kThousandsSeparator);
        const auto value = text::parseNumber(e.amount);
        if (!value)
            refuseLine(file, number, QStringLiteral("сумма '%1' не является числом").arg(fields[2]));
        e.value = *value;
        e.number = fields[3];
        e.date = fields[4];
        // Blanks at the end of the line are no part of the purpose: kept, the purpose would no longer be found
        // within the statement line's, nor would the line's own purpose hold them.
        e.purpose = withoutQuotes(fields[5]);
        while (e.purpose.endsWith(u' '))
            e.purpose.chop(1);
        entries.append(e);
    }
    return entries;
}

bool registerMatches(const RegisterEntry& entry, const StatementLine& line)
{
    const auto receipt = text::parseNumber(line.KRE);
    if (!receipt || amountKey(*receipt) != amountKey(entry.value))
        return false;
    const QString num = line.NUM.trimmed();
    const QString r = entry.number.trimmed();
    // Either number may contain the other: "123" agrees with "000123" both ways round. An empty
    // string is contained in every string, so an empty number is kept out of the containment tests
    // and agrees only with another empty one or, on the register's side, with "Б/Н" in the line.
    const bool numbers = (!r.isEmpty() && num.contains(r)) || num == r || (!num.isEmpty() && r.contains(num)) ||
                         (num == u"Б/Н" && r.isEmpty());
    if (!numbers)
        return false;
    const QString osn = withoutQuotes(line.OSN).toUpper();
    const QString purpose = entry.purpose.toUpper();
    // Containment works one way only: the line's purpose may be longer than the register's, not
    // shorter. An empty register purpose agrees only with an empty one.
    return (!purpose.isEmpty() && osn.contains(purpose)) || osn == purpose;
}

RegisterOutcome completeReceipts(QList<StatementLine>& lines, const QList<RegisterEntry>& entries)
{
    RegisterOutcome out;
    for (const RegisterEntry& e : entries) {
        ++out.read;
        // A completed line stays in the search, and its OSN is by then the register's purpose. A
        // repeated entry therefore finds the same line again: `loaded` grows by two, while
        // `changed` names the line once.
        const auto found = std::find_if(lines.begin(), lines.end(),
                                        [&e](const StatementLine& l) { return registerMatches(e, l); });
        if (found == lines.end()) {
            out.notFound << QStringLiteral("Документ  %1 на сумму %2  в выписке не найден").arg(e.number, e.amount);
            continue;
        }
        found->OSN = e.purpose;
        found->nmpl = e.payer;
        found->dpp = e.date;
        const int index = int(found - lines.begin());
        if (!out.changed.contains(index))
            out.changed << index;
        ++out.loaded;
    }
    return out;
}

QString RegisterOutcome::summary() const
{
    return QStringLiteral("Обработано %1 док. ЗАГРУЖЕНО %2 ").arg(read).arg(loaded);
}

} // namespace statements
