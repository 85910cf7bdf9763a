// The files a bank sends one day's statement of an account in, one writer per format the statement window reads;
// every writer lays its values out where its reader looks for them.
#include "demo_statement_files.h"

#include "platform/dbf/error.h"
#include "platform/dbf/table.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "tables/create.h"
#include "tables/field.h"
#include "utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace newdb {

namespace {

// Amounts as the banks' texts write them: a point before the kopecks.
QString amount(double v)
{
    // Two decimals and no grouping, then the decimal comma is swapped for a point: 1234.5 gives
    // 1234.50.
    return text::formatNumber(v, u"0.00").replace(text::kDecimalComma, u'.');
}

QString day(const QDate& d)
{
    // The 1C texts, the "ДОКУМЕНТ" text and the O_DATE field share this default pattern, so a
    // change here reaches all of them.
    return text::formatDate(d);
}

// Columns count from 1: the line is padded with blanks, or cut, to column - 1 characters and the
// text follows. With column 5, "ab" and "x" give "ab", two blanks and "x". Because a longer line
// is cut, nested calls must go from left to right and leave room for the earlier text.
QString at(QString line, int column, const QString& text)
{
    return line.leftJustified(column - 1, u' ', true) + text;
}

// The payer's and the payee's details of an operation, the own account on its side.
struct Sides {
    // Filled by position in sides(), so a new or moved field means changing both lists there. The
    // payer's bank is not kept; the writers that need it choose it themselves.
    QString payerAccount, payerInn, payerKpp, payer, payeeAccount, payeeInn, payeeKpp, payee, payeeBic, payeeKs,
        payeeBank;
};

Sides sides(const DayStatement& st, const BankOperation& op)
{
    // On a receipt the counterparty pays and the statement's holder is paid; on an expense the
    // roles are swapped. The own side's correspondent account stays empty.
    if (op.receipt)
        return {op.account,   op.inn,        op.kpp, op.name,   st.account, st.holderInn,
                st.holderKpp, st.holderName, st.bic, QString(), st.bank};
    return {st.account, st.holderInn, st.holderKpp, st.holderName,  op.account, op.inn,
            op.kpp,     op.name,      op.bic,       op.corrAccount, op.bank};
}

// Turnovers come from the operations themselves, so they cannot drift from the documents that
// follow. Both dates are the same because a section covers one day.
QStringList accountSection(const DayStatement& st)
{
    return {s("СекцияРасчСчет"),
            s("ДатаНачала=") + day(st.day),
            s("ДатаКонца=") + day(st.day),
            s("НачальныйОстаток=") + amount(st.incoming),
            s("РасчСчет=") + st.account,
            s("ВсегоСписано=") + amount(st.expenses()),
            s("ВсегоПоступило=") + amount(st.receipts()),
            s("КонечныйОстаток=") + amount(st.outgoing()),
            s("КонецРасчСчет")};
}

// The amount has no sign; the direction shows in the accounts and in the key of the date line near
// the end, "ДатаПоступило" for a receipt and "ДатаСписано" for an expense.
QStringList keyedDocument(const DayStatement& st, const BankOperation& op)
{
    const Sides p = sides(st, op);
    return {s("СекцияДокумент=Платежное поручение"),
            s("Номер=") + op.number,
            s("Дата=") + day(op.documentDate),
            s("Сумма=") + amount(op.amount),
            s("ПлательщикСчет=") + p.payerAccount,
            s("ПлательщикРасчСчет=") + p.payerAccount,
            s("Плательщик=") + p.payer,
            s("ПлательщикИНН=") + p.payerInn,
            s("ПлательщикКПП=") + p.payerKpp,
            s("ПолучательСчет=") + p.payeeAccount,
            s("ПолучательРасчСчет=") + p.payeeAccount,
            s("Получатель=") + p.payee,
            s("ПолучательИНН=") + p.payeeInn,
            s("ПолучательКПП=") + p.payeeKpp,
            s("ПолучательБИК=") + p.payeeBic,
            s("ПолучательКорсчет=") + p.payeeKs,
            s("ПолучательБанк1=") + p.payeeBank,
            (op.receipt ? s("ДатаПоступило=") : s("ДатаСписано=")) + day(st.day),
            s("НазначениеПлатежа=") + op.purpose,
            s("КонецДокумента")};
}

QStringList fileHeader(const DayStatement& st, const char* version)
{
    // The header declares the Windows encoding, so a text that starts with it has to be saved by
    // writeStatementText with dos set to false.
    return {s("1CClientBankExchange"),    s("ВерсияФормата=") + s(version), s("Кодировка=Windows"),
            s("Отправитель=Банк-клиент"), s("Получатель=Бухгалтерия"),      s("ДатаСоздания=") + day(st.day),
            s("ВремяСоздания=09:00:00")};
}

// The reader of code 90 takes lines 1 to 16 of a document and the date line ten lines after the KPP by their
// places; the names of the other lines are what 1C writes there.
QStringList lineOrderDocument(const DayStatement& st, const BankOperation& op)
{
    const Sides p = sides(st, op);
    // Seventeen lines, with the KPP last. Inserting, dropping or moving one shifts what the reader
    // finds at a place, even if the keys stay right. An expense is marked by a minus in the fourth
    // line, such as "Сумма=-1500.00"; a receipt has none.
    QStringList lines{s("СекцияДокумент=Платежное поручение"),
                      s("Дата=") + day(op.documentDate),
                      s("Номер=") + op.number,
                      s("Сумма=") + (op.receipt ? QString() : s("-")) + amount(op.amount),
                      s("ПлательщикСчет=") + p.payerAccount,
                      s("ПолучательСчет=") + p.payeeAccount,
                      s("ПлательщикИНН=") + p.payerInn,
                      s("Плательщик1=") + p.payer,
                      s("ПлательщикБИК=") + (op.receipt ? op.bic : st.bic),
                      s("ПлательщикБанк1=") + (op.receipt ? op.bank : st.bank),
                      s("ПолучательИНН=") + p.payeeInn,
                      s("Получатель1=") + p.payee,
                      s("ПолучательБИК=") + p.payeeBic,
                      s("ПолучательБанк1=") + p.payeeBank,
                      s("НазначениеПлатежа=") + op.purpose,
                      s("СтатусСоставителя="),
                      s("ПлательщикКПП=") + p.payerKpp};
    for (int n = 1; n <= 9; ++n)
        lines << s("Строка%1=").arg(n);
    lines << (op.receipt ? s("ДатаПоступило=") : s("ДатаСписано=")) + day(st.day) << s("КонецДокумента");
    return lines;
}

// The older reader of codes 91 and 95: an expense has eight and eleven lines between its date and the purpose,
// a receipt has the payer's name up to "ПлательщикБИК" and then six and eleven lines.
QStringList oldDocument(const DayStatement& st, const BankOperation& op)
{
    const Sides p = sides(st, op);
    QStringList lines{s("СекцияДокумент=Платежное поручение"), s("Номер=") + op.number,
                      s("Дата=") + day(op.documentDate), s("Сумма=") + amount(op.amount),
                      s("ПлательщикСчет=") + p.payerAccount};
    // The two branches differ in order as well as in content, since places are counted from
    // different lines. After the payer's BIC a receipt has six lines here, from the correspondent
    // account to the payee's name.
    if (op.receipt) {
        lines << s("ДатаПоступило=") + day(st.day) << s("Плательщик1=") + p.payer << s("ПлательщикБИК=") + op.bic
              << s("ПлательщикКорсчет=") + op.corrAccount << s("ПлательщикБанк1=") + op.bank
              << s("ПлательщикИНН=") + p.payerInn << s("ПлательщикКПП=") + p.payerKpp
              << s("ПолучательСчет=") + p.payeeAccount << s("Получатель1=") + p.payee;
    } else {
        // Eight lines follow the date here, from the payer's name to the payee's INN; the payee's
        // INN has no line in the receipt branch.
        lines << s("ДатаСписано=") + day(st.day) << s("Плательщик1=") + p.payer << s("ПлательщикИНН=") + p.payerInn
              << s("ПлательщикБИК=") + st.bic << s("ПлательщикБанк1=") + st.bank << s("ПлательщикКПП=") + p.payerKpp
              << s("ПолучательСчет=") + p.payeeAccount << s("Получатель1=") + p.payee
              << s("ПолучательИНН=") + p.payeeInn;
    }
    // Eleven lines shared by both directions come before the purpose, from the payee's BIC to
    // "Код=". The empty keys hold places and must stay, or the purpose moves.
    lines << s("ПолучательБИК=") + p.payeeBic << s("ПолучательКорсчет=") + p.payeeKs
          << s("ПолучательБанк1=") + p.payeeBank << s("ПолучательКПП=") + p.payeeKpp << s("ВидПлатежа=")
          << s("ВидОплаты=01") << s("Очередность=5") << s("СтатусСоставителя=") << s("ПоказательКБК=")
          << s("ПоказательОКАТО=") << s("Код=") << s("НазначениеПлатежа=") + op.purpose << s("КонецДокумента");
    return lines;
}

// Character fields of the banks' tables, wide enough for what the demo writes.
constexpr tables::Field statmntFields[] = {
    tables::text("NUM0", 7),       tables::real("O_INN0"),      tables::text("DETAILS0", 210),
    tables::text("O_DATE0", 12),   tables::text("OPER0", 4),    tables::text("SUM_RUR0", 20),
    tables::text("SUM_VAL0", 20),  tables::text("O_BIC0", 10),  tables::text("O_RCH0", 21),
    tables::text("O_KORR0", 21),   tables::text("O_NAME0", 60), tables::text("NAME", 60),
    tables::date("DATE"),          tables::text("RCH", 21),     tables::text("TYPE", 3),
    tables::text("B_DATE", 10),    tables::text("BC_RUR", 20),  tables::text("TC_RUR", 20),
    tables::text("STATEMENT", 20),
};
// The writer below leaves SUM_VAL0 and STATEMENT unset; they exist for the table's structure.
constexpr tables::Layout statmntLayout{"STATMNT", statmntFields};

// Balances and sums are numeric here, unlike the character fields of the table above, so its
// writer passes numbers straight through and does not format them.
constexpr tables::Field statmentFields[] = {
    tables::text("ST_UNID", 16), tables::date("DAT"),        tables::text("NAME", 100),    tables::text("INN", 12),
    tables::text("RCH", 20),     tables::text("BIK", 9),     tables::text("KORCH", 20),    tables::text("TYPE", 3),
    tables::real("BC_RUR"),      tables::real("TC_RUR"),     tables::text("DETAILS", 210), tables::text("KS", 20),
    tables::text("NUM", 10),     tables::text("O_DATE", 10), tables::text("OPER", 1),      tables::real("SUM_RUR"),
    tables::real("SUM_VAL"),
};
constexpr tables::Layout statmentLayout{"Statment", statmentFields};

QString ymd(const QDate& d)
{
    // Eight digits without separators, so these dates sort correctly as text.
    return d.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

double DayStatement::receipts() const
{
    double sum = 0;
    for (const BankOperation& op : operations)
        sum += op.receipt ? op.amount : 0;
    // Adding doubles leaves binary remainders, such as 0.1 + 0.2 missing 0.3; rounding to kopecks
    // removes them. A day without operations gives 0.
    return text::roundHalfAway(sum, 2);
}

// Mirrors receipts(): an operation counts in exactly one of the two sums, depending on its receipt
// flag.
double DayStatement::expenses() const
{
    double sum = 0;
    for (const BankOperation& op : operations)
        sum += op.receipt ? 0 : op.amount;
    return text::roundHalfAway(sum, 2);
}

// The second statement is optional and may be null. The head of the file names the account and day
// of the first one alone, while the other account appears through its own section.
QStringList statement1cKeys(const DayStatement& st, const DayStatement* other)
{
    QStringList lines = fileHeader(st, "1.02");
    lines << s("ДатаНачала=") + day(st.day) << s("ДатаКонца=") + day(st.day) << s("РасчСчет=") + st.account;
    // An account's section is followed at once by its own documents, so the two accounts'
    // operations do not mix.
    for (const DayStatement* section : {&st, other}) {
        if (!section)
            continue;
        lines << accountSection(*section);
        for (const BankOperation& op : section->operations)
            lines << keyedDocument(*section, op);
    }
    lines << s("КонецФайла");
    return lines;
}

// No balances or turnovers are written in this form: the head goes straight to the documents,
// whose signed sums carry the direction.
QStringList statement1cLines(const DayStatement& st)
{
    QStringList lines = fileHeader(st, "1.02");
    lines << s("ДатаКонца=") + day(st.day) << s("РасчСчет=") + st.account;
    for (const BankOperation& op : st.operations)
        lines << lineOrderDocument(st, op);
    lines << s("КонецФайла");
    return lines;
}

QStringList statement1cOld(const DayStatement& st)
{
    QStringList lines = fileHeader(st, "1.01");
    // The balances stand in the head with no opening section line, yet the closing "КонецРасчСчет"
    // is still written before the documents.
    lines << s("ДатаНачала=") + day(st.day) << s("ДатаКонца=") + day(st.day) << s("РасчСчет=") + st.account
          << s("НачальныйОстаток=") + amount(st.incoming) << s("ВсегоПоступило=") + amount(st.receipts())
          << s("ВсегоСписано=") + amount(st.expenses()) << s("КонечныйОстаток=") + amount(st.outgoing())
          << s("КонецРасчСчет");
    for (const BankOperation& op : st.operations)
        lines << oldDocument(st, op);
    lines << s("КонецФайла");
    return lines;
}

QStringList statementImpex(const DayStatement& st)
{
    QStringList lines;
    for (const BankOperation& op : st.operations) {
        lines << s("ДОКУМЕНТ") << s("-------") << s("Номер: ") + op.number << s("Дата докум: ") + day(st.day)
              << s("Сумма:     ") + amount(op.amount) << s("Назначение: ") + op.purpose << s("Контрагент: ") + op.name
              << s("Корр.счет:    ") + op.account << s("БИК: ") + op.bic;
        // Nine lines are filled above, and blanks for places 10 to 14 bring a document to a fixed
        // 14 lines, so the next one starts at a known offset.
        for (int n = 10; n <= 14; ++n)
            lines << QString();
    }
    return lines;
}

// The column numbers come from the layout, so one writer serves several forms. They must ascend in
// the order date, number, debit, credit, purpose, with room for the amounts, because at() cuts
// whatever reaches past the next column.
QStringList statementPositional(const DayStatement& st, const PositionalLayout& l)
{
    const QString date = text::formatDate(st.day, u"dd/mm/yy");
    // Padding on the left to 12 characters lines up the last digits; a longer amount is not
    // shortened and runs on to the right.
    const auto money = [](double v) { return text::formatNumber(v, u"# ##0,00").rightJustified(12); };
    QStringList lines{s("ВЫПИСКА ИЗ ЛИЦЕВОГО СЧЕТА"),
                      s("Счет ") + st.account,
                      at(s("Входящий остаток"), l.balanceColumn, money(st.incoming)),
                      s("Валюта: российский рубль"),
                      QString(70, u'-'),
                      date};
    for (const BankOperation& op : st.operations) {
        // Number 17 becomes a blank and 00017. An empty number stays empty, so its column is left
        // blank and not filled with zeros.
        const QString number = op.number.isEmpty() ? QString() : u' ' + op.number.rightJustified(5, u'0');
        // Built from the inside out: date, number, amount, purpose. The receipt flag alone picks
        // the credit or the debit column.
        lines << at(at(at(date, l.number, number), op.receipt ? l.credit : l.debit, money(op.amount)), l.purpose,
                    op.purpose);
    }
    // Expenses go under debit and receipts under credit, as in the operation lines above.
    lines << at(at(s("Итого обороты"), l.debit, money(st.expenses())), l.credit, money(st.receipts()))
          << at(s("Исходящий остаток"), l.balanceColumn, money(st.outgoing())) << s("Операционист");
    return lines;
}

void writeStatmntTable(const QString& path, const DayStatement& st)
{
    // The table takes its name from the path without the last suffix, not from the layout.
    const QString folder = QFileInfo(path).path(), name = QFileInfo(path).completeBaseName();
    tables::createTable(folder, name, statmntLayout);
    dbf::Table t = dbf::Table::open(folder, name);
    // Holder, account and both balances are repeated in each row, so a day without operations
    // leaves an empty table with no balances in it.
    for (const BankOperation& op : st.operations) {
        t.append();
        t.field("NUM0").set(QStringLiteral("N ") + op.number);
        // The INN is a number in this table: leading zeros are lost, and text that does not parse
        // is stored as 0.
        t.field("O_INN0").set(text::parseNumber(op.inn).value_or(0));
        t.field("DETAILS0").set(op.purpose);
        t.field("O_DATE0").set(ymd(st.day));
        t.field("OPER0").set(op.receipt ? QStringLiteral("C") : QStringLiteral("D"));
        t.field("SUM_RUR0").set(amount(op.amount));
        t.field("O_BIC0").set(op.bic);
        t.field("O_RCH0").set(op.account);
        t.field("O_KORR0").set(op.corrAccount);
        t.field("O_NAME0").set(op.name);
        t.field("NAME").set(st.holderName);
        t.field("DATE").set(st.day);
        t.field("RCH").set(st.account);
        t.field("TYPE").set(QStringLiteral("RUR"));
        // The document's own date goes here, while O_DATE0 above holds the day of the statement.
        t.field("B_DATE").set(ymd(op.documentDate));
        t.field("BC_RUR").set(amount(st.incoming));
        t.field("TC_RUR").set(amount(st.outgoing()));
        t.post();
    }
}

void writeStatmentTable(const QString& folder, const DayStatement& st)
{
    // The folder is created first if needed; writeStatmntTable does not do this and relies on its
    // folder being there.
    QDir().mkpath(folder);
    tables::createTable(folder, QStringLiteral("Statment"), statmentLayout);
    dbf::Table t = dbf::Table::open(folder, QStringLiteral("Statment"));
    int n = 0;
    for (const BankOperation& op : st.operations) {
        t.append();
        // The day plus a running number keeps rows distinct within a statement: the first row of
        // 14 March 2025 gets 202503141.
        t.field("ST_UNID").set(ymd(st.day) + QString::number(++n));
        t.field("DAT").set(st.day);
        t.field("NAME").set(st.holderName);
        t.field("INN").set(st.holderInn);
        t.field("RCH").set(st.account);
        t.field("BIK").set(st.bic);
        t.field("TYPE").set(QStringLiteral("RUR"));
        t.field("BC_RUR").set(st.incoming);
        t.field("TC_RUR").set(st.outgoing());
        t.field("DETAILS").set(op.purpose);
        t.field("KS").set(op.account);
        // Padded to five digits, so 17 is stored as 00017 and an empty number as 00000.
        t.field("NUM").set(op.number.rightJustified(5, u'0'));
        t.field("O_DATE").set(day(op.documentDate));
        t.field("OPER").set(op.receipt ? QStringLiteral("C") : QStringLiteral("D"));
        t.field("SUM_RUR").set(op.amount);
        t.field("SUM_VAL").set(op.amount);
        t.post();
    }
}

void writeStatementText(const QString& path, const QStringList& lines, bool dos)
{
    QFile f(path);
    // An existing file is emptied on opening. Failure to open raises an error with the path, so
    // the caller does not go on without the file.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw dbf::Error(QStringLiteral("не удалось записать файл"), path);
    // Lines are joined with CR LF and the last one is closed the same way. The dos flag picks code
    // page 866, otherwise 1251 is used.
    f.write(text::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                         dos ? text::CodePage::Cp866 : text::CodePage::Cp1251));
}

} // namespace newdb
