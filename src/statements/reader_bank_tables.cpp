// The banks' dBase statement layouts: STATMNT (code 98) and Statment (codes 80, 81). The fields a reader binds
// to are checked, with their types, before any record is read.
#include "platform/dbf/error.h"
#include "platform/dbf/scan.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "statements/readers.h"
#include "statements/statement_text.h"

#include <QFileInfo>

namespace statements {

namespace {

// 'C' text, 'N' a number (N or F), 'D' a date.
struct Need {
    // Must match the column name in the table's header, since it is looked up there as written. It
    // is also the key that operator[] takes later.
    const char* name;
    char kind;
};

// In this layout dates and amounts are text too, so the table check can't vouch for their content;
// readStatmnt parses each of them itself and refuses a bad one.
const Need statmntFields[] = {
    {"NUM0", 'C'}, {"DETAILS0", 'C'}, {"O_DATE0", 'C'}, {"OPER0", 'C'}, {"SUM_RUR0", 'C'}, {"O_BIC0", 'C'},
    {"O_RCH0", 'C'}, {"B_DATE", 'C'}, {"BC_RUR", 'C'}, {"TC_RUR", 'C'},
};

const Need statmentFields[] = {
    {"DAT", 'D'}, {"BC_RUR", 'N'}, {"TC_RUR", 'N'}, {"DETAILS", 'C'}, {"KS", 'C'}, {"NUM", 'C'}, {"OPER", 'C'},
    {"SUM_VAL", 'N'},
};

// Instrumental case, to fit the «должно быть %3» sentence in the constructor. Any kind other than
// 'C' or 'N' reads as a date, so a new kind needs its own branch here.
QString kindName(char kind)
{
    return kind == 'C' ? QStringLiteral("текстовым") : kind == 'N' ? QStringLiteral("числовым")
                                                                   : QStringLiteral("датой");
}

bool fits(char type, char kind)
{
    // dBase stores numbers under two type letters; a numeric need takes either, while the other
    // kinds must match exactly.
    if (kind == 'N')
        return type == 'N' || type == 'F';
    return type == kind;
}

// The bank table's fields by name, each checked for its kind first.
class BankTable {
public:
    // N is deduced from the array, so a field list can grow without a separate count. The body
    // must use scan_, because the scan parameter has already been moved from.
    template <size_t N>
    BankTable(dbf::Scan&& scan, const Need (&needs)[N]) : scan_(std::move(scan))
    {
        for (const Need& n : needs) {
            const QString name = QString::fromLatin1(n.name);
            const int i = scan_.layout().indexOf(name);
            if (i < 0)
                throw StatementError(QStringLiteral("Выписка %1: в таблице банка нет поля %2").arg(scan_.path(), name));
            const char type = scan_.layout().field(i).type;
            if (!fits(type, n.kind))
                throw StatementError(QStringLiteral("Выписка %1: поле %2 должно быть %3, а в таблице банка оно типа %4")
                                         .arg(scan_.path(), name, kindName(n.kind), QString(QLatin1Char(type))));
            index_.insert(name, i);
        }
    }

    const dbf::Scan& scan() const { return scan_; }
    // Ask only for names in the list given to the constructor. For any other name QHash::value
    // returns 0, which is a valid index, so the wrong column would be read without an error.
    int operator[](const char* name) const { return index_.value(QString::fromLatin1(name)); }

    [[noreturn]] void refuse(const dbf::RecordView& r, const char* field, const QString& fault) const
    {
        throw StatementError(QStringLiteral("Выписка %1, запись %2, поле %3: %4")
                                 .arg(scan_.path()).arg(r.recNo()).arg(QLatin1String(field), fault));
    }

    // A text field's value for a line; one holding a control character is refused.
    QString text(const dbf::RecordView& r, const char* field) const
    {
        QString value = r.string((*this)[field]);
        if (const std::optional<char16_t> c = controlCharacter(value))
            refuse(r, field, controlCharacterText(*c));
        return value;
    }

    // For amounts kept in text columns: a blank one counts as 0, while anything else that doesn't
    // parse refuses the statement.
    double number(const dbf::RecordView& r, const char* field) const
    {
        const QString text = r.string((*this)[field]);
        if (text.trimmed().isEmpty())
            return 0;
        const std::optional<double> v = statementNumber(text);
        if (!v)
            refuse(r, field, QStringLiteral("«%1» не является числом").arg(text.trimmed()));
        return *v;
    }

    // Every record not deleted, in table order; a table without one is refused.
    template <class Fn>
    void forEach(Fn&& fn) const
    {
        // Set before the callback runs, so it tells whether records exist, not whether they gave
        // lines.
        bool any = false;
        scan_.forEach([&](const dbf::RecordView& r) {
            any = true;
            fn(r);
        });
        if (!any)
            throw StatementError(QStringLiteral("Выписка %1: в таблице банка нет ни одной записи").arg(scan_.path()));
    }

private:
    dbf::Scan scan_;
    QHash<QString, int> index_;
};

// Opens the bank table; engine faults (missing file, damaged header) come back as the statement's refusal.
dbf::Scan openBankTable(const QString& folder, const QString& name)
{
    try {
        return dbf::Scan(folder, name);
    } catch (const dbf::Error& e) {
        throw StatementError(QStringLiteral("Выписка не прочитана: %1").arg(e.message()));
    }
}

} // namespace

// The date and both balances come from the first record alone; O_DATE0, BC_RUR and TC_RUR of later
// records are not looked at, and every line carries that first date.
StatementRead readStatmnt(const QString& tablePath, const StatementAccount& account)
{
    const QFileInfo info(tablePath);
    const BankTable t(openBankTable(info.path(), info.fileName()), statmntFields);
    StatementRead out;
    try {
        t.forEach([&](const dbf::RecordView& r) {
            if (!out.balance) {
                const QString d = r.string(t["O_DATE0"]);
                // The century is skipped: "20240315" gives the pieces "24", "03" and "15".
                const std::optional<QString> date = joinDate(piece(d, 3, 2), piece(d, 5, 2), piece(d, 7, 2));
                if (!date)
                    t.refuse(r, "O_DATE0", QStringLiteral("неверная дата «%1»").arg(d));
                out.balance = StatementBalance{*date, t.number(r, "BC_RUR"), t.number(r, "TC_RUR")};
            }
            StatementLine line = newLine(account, out.balance->DATA);
            const QString b = r.string(t["B_DATE"]);
            // A piece that isn't a number turns into 0, and QDate has no year, month or day 0, so
            // garbage and blanks fail the isValid check along with dates such as 30 February.
            const QDate paid(piece(b, 1, 4).toInt(), piece(b, 5, 2).toInt(), piece(b, 7, 2).toInt());
            if (!paid.isValid())
                t.refuse(r, "B_DATE", QStringLiteral("неверная дата «%1»").arg(b));
            line.dpp = text::formatDate(paid, u"dd/mm/yyyy");
            QString sum = r.string(t["SUM_RUR0"]).trimmed();
            if (!statementNumber(sum))
                t.refuse(r, "SUM_RUR0", QStringLiteral("«%1» не является числом").arg(sum));
            // The sum stays the bank's own text with only its separator changed, so "1500.5" keeps
            // one decimal. This has to follow the number check, which sees the text with its dot.
            if (const qsizetype dot = sum.indexOf(u'.'); dot >= 0)
                sum[dot] = text::kDecimalComma;
            const bool expense = r.string(t["OPER0"]).startsWith(u'D');
            line.DK = expense ? QStringLiteral("-") : QStringLiteral("+");
            (expense ? line.DEB : line.KRE) = sum;
            // Keeps digits alone: "12-A/3" becomes "123". With no digits, nothing is added to NUM.
            for (const QChar c : r.string(t["NUM0"]))
                if (c.isDigit())
                    line.NUM += c;
            line.OSN = t.text(r, "DETAILS0");
            line.R2 = t.text(r, "O_RCH0");
            line.nmpl = t.text(r, "O_BIC0") + u' ' + line.R2;
            out.lines << line;
        });
    } catch (const dbf::Error& e) {
        throw StatementError(QStringLiteral("Выписка не прочитана: %1").arg(e.message()));
    }
    return out;
}

// Here the balance again comes from the first record, but each line takes its own DAT. Empty
// numbers count as 0 and an empty date is let through.
StatementRead readStatment(const QString& folder, const StatementAccount& account)
{
    const BankTable t(openBankTable(folder, QStringLiteral("Statment")), statmentFields);
    StatementRead out;
    const auto date = [](const dbf::RecordView& r, int field) {
        const std::optional<QDate> d = r.date(field);
        // 15 March 2024 gives "24-03-15"; a record without a date gives the same pattern with its
        // parts left blank.
        return d ? text::formatDate(*d, u"yy-mm-dd") : QStringLiteral("--");
    };
    try {
        t.forEach([&](const dbf::RecordView& r) {
            if (!out.balance) {
                const auto number = [&](const char* f) { return r.number(t[f]).value_or(0); };
                out.balance = StatementBalance{date(r, t["DAT"]), number("BC_RUR"), number("TC_RUR")};
            }
            StatementLine line = newLine(account, date(r, t["DAT"]));
            const QString oper = r.string(t["OPER"]);
            const bool expense = oper == u"D";
            // Always two decimals, unlike the sums of readStatmnt, which keep the bank's digits.
            const QString sum = text::formatNumber(r.number(t["SUM_VAL"]).value_or(0), u"0.00");
            line.DK = expense ? QStringLiteral("-") : QStringLiteral("+");
            (expense ? line.DEB : line.KRE) = sum;
            line.OSN = t.text(r, "DETAILS");
            const QString num = t.text(r, "NUM").trimmed();
            qsizetype zeros = 0;
            // Stops before the last character, so "00123" becomes "123" and "000" becomes "0", not
            // an empty number. For empty text the bound is -1, which works because qsizetype is
            // signed.
            while (zeros < num.size() - 1 && num[zeros] == u'0')
                ++zeros;
            line.NUM = num.isEmpty() ? QStringLiteral("Б/Н") : num.mid(zeros);
            // Any code but "D" is booked as income above, yet KS is copied only for an exact "C".
            if (oper == u"C")
                line.nmpl = t.text(r, "KS");
            out.lines << line;
        });
    } catch (const dbf::Error& e) {
        throw StatementError(QStringLiteral("Выписка не прочитана: %1").arg(e.message()));
    }
    out.closingMessage = QStringLiteral("Не забудьте вручную указать вх и исх остатки по счету");
    return out;
}

} // namespace statements
