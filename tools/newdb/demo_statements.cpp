// Bank statements of the demo folder: a 1C statement of the own account (the sent order paid, one receipt)
// and a second account whose bank sends a positional DOS text described by its NVIP row.
#include "demo.h"

#include "demo_data.h"
#include "platform/dbf/table.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace newdb {

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

void writeText(const QString& path, const QStringList& lines, text::CodePage cp)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw dbf::Error(QStringLiteral("не удалось записать файл"), path);
    f.write(text::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), cp));
}

QString amount(double v) { return text::formatNumber(v, u"0.00").replace(u',', u'.'); }

// The paid order of the demo (state 'S') as the bank reports it, and a receipt from another counterparty.
QStringList oneCStatement(const QString& acc, double incoming, dbf::Table& paid, const QDate& today)
{
    const QString day = text::formatDate(today);
    const double sum = paid.field("SUM").asDouble();
    const double receipt = 150000.00;
    const demo::Counterparty& payer = demo::counterparties[3];
    const demo::Bank& payerBank = demo::banks[payer.bank];
    const QString payerAccount = withAccountKey(s(payerBank.bic), s(payer.account));
    return {
        s("1CClientBankExchange"), s("ВерсияФормата=1.02"), s("Кодировка=Windows"), s("Отправитель=Банк-клиент"),
        s("Получатель=Бухгалтерия"), s("ДатаСоздания=") + day, s("ВремяСоздания=09:00:00"), s("ДатаНачала=") + day,
        s("ДатаКонца=") + day, s("РасчСчет=") + acc,
        s("СекцияРасчСчет"), s("ДатаНачала=") + day, s("ДатаКонца=") + day,
        s("НачальныйОстаток=") + amount(incoming), s("РасчСчет=") + acc, s("ВсегоСписано=") + amount(sum),
        s("ВсегоПоступило=") + amount(receipt), s("КонечныйОстаток=") + amount(incoming - sum + receipt),
        s("КонецРасчСчет"),
        s("СекцияДокумент=Платежное поручение"), s("Номер=") + paid.field("NP").asString(),
        s("Дата=") + text::formatDate(paid.field("D2").asDate()), s("Сумма=") + amount(sum),
        s("ПлательщикСчет=") + acc, s("ПлательщикРасчСчет=") + acc, s("Плательщик=") + s(demo::companyName),
        s("ПлательщикИНН=") + paid.field("INNPL").asString(),
        s("ПолучательСчет=") + paid.field("ACCPOL").asString(),
        s("ПолучательРасчСчет=") + paid.field("ACCPOL").asString(),
        s("Получатель=") + paid.field("NMPOL").asString(), s("ПолучательИНН=") + paid.field("INNPOL").asString(),
        s("ПолучательБИК=") + paid.field("BICBPOL").asString(),
        s("ПолучательКорсчет=") + paid.field("KABP").asString(),
        s("ПолучательБанк1=") + paid.field("BNKPOL").asString(), s("ДатаСписано=") + day,
        s("НазначениеПлатежа=") + paid.field("GROUND").asString(), s("КонецДокумента"),
        s("СекцияДокумент=Платежное поручение"), s("Номер=318"), s("Дата=") + day, s("Сумма=") + amount(receipt),
        s("ПлательщикСчет=") + payerAccount, s("ПлательщикРасчСчет=") + payerAccount,
        s("Плательщик=") + s(payer.name), s("ПлательщикИНН=") + withInnCheckDigit(s(payer.innBase)),
        s("ПлательщикКПП=") + s(payer.kpp), s("ПолучательСчет=") + acc, s("ПолучательРасчСчет=") + acc,
        s("Получатель=") + s(demo::companyName), s("ДатаПоступило=") + day,
        s("НазначениеПлатежа=Оплата за технологическое присоединение по договору 45-ТП"), s("КонецДокумента"),
        s("КонецФайла"),
    };
}

QString at(QString line, int column, const QString& text)
{
    return line.leftJustified(column - 1, u' ', true) + text;
}

// Positions of the second bank's text, as its NVIP row describes them.
struct Layout {
    int incomingLine = 3, balanceColumn = 30, debit = 20, credit = 40, number = 10, purpose = 60, header = 5;
    int dropped = 3;
};

QStringList positionalStatement(const QString& acc, const QDate& today)
{
    const Layout l;
    const QString day = text::formatDate(today, u"dd/mm/yy");
    return {
        s("ВЫПИСКА ИЗ ЛИЦЕВОГО СЧЕТА"),
        s("Счет ") + acc,
        at(s("Входящий остаток"), l.balanceColumn, s("1 000 000,00")),
        s("Валюта: российский рубль"),
        QString(70, u'-'),
        day,
        at(at(at(day, l.number, s(" 00231")), l.debit, s("  250 000,00")), l.purpose, s("Оплата по договору подряда 12/П")),
        at(at(at(day, l.number, s(" 00232")), l.credit, s("   75 300,50")), l.purpose, s("Возврат неиспользованного аванса")),
        at(at(day, l.debit, s("      1 500,00")), l.purpose, s("Комиссия банка за ведение счета")),
        at(at(s("Итого обороты"), l.debit, s("  251 500,00")), l.credit, s("   75 300,50")),
        at(s("Исходящий остаток"), l.balanceColumn, s("823 800,50")),
        s("Операционист"),
    };
}

} // namespace

void addDemoStatements(const QString& folder, const QDate& today)
{
    const QString work = QFileInfo(folder).absoluteFilePath();
    const QString db = QDir(work).filePath(QStringLiteral("db"));
    dbf::Table accounts = dbf::Table::open(db, QStringLiteral("koracc"));
    accounts.first();
    const QString acc = accounts.field("ACC").asString();
    dbf::Table doc = dbf::Table::open(db, QStringLiteral("doc"));
    for (doc.first(); !doc.eof() && doc.field("KVIT").asString() != u"S"; doc.next()) {
    }
    if (doc.eof())
        return;
    const QString oneC = QDir(work).filePath(QStringLiteral("vipiska_1c.txt"));
    writeText(oneC, oneCStatement(acc, accounts.field("SUM3").asString().toDouble(), doc, today), text::CodePage::Cp1251);
    accounts.edit();
    accounts.field("N").set(99);
    accounts.field("VIP").set(oneC);
    accounts.post();

    // The second account reads its bank's text through the settings row of its format; the path is relative to
    // the working folder, where the program runs.
    const demo::Bank& bank = demo::banks[1];
    const QString second = withAccountKey(s(bank.bic), QStringLiteral("40702810000000002002"));
    accounts.append();
    accounts.field("TP").set(s("0"));
    accounts.field("NAME").set(s(bank.name) + QLatin1Char(' ') + s(bank.place));
    accounts.field("ACC").set(second);
    accounts.field("VAL").set(s("RUR"));
    accounts.field("SUM3").set(s("1000000"));
    accounts.field("N").set(15);
    accounts.field("R4").set(0);
    accounts.field("BIC").set(s(bank.bic));
    accounts.field("KC").set(s(bank.corrAccount));
    accounts.field("INN").set(withInnCheckDigit(s(demo::companyInnBase)));
    accounts.field("NMPL").set(s(demo::companyName));
    accounts.field("KPPP").set(s(demo::companyKpp));
    accounts.post();
    const QString positional = QStringLiteral("vipiska_15.txt");
    writeText(QDir(work).filePath(positional), positionalStatement(second, today), text::CodePage::Cp866);
    const Layout l;
    dbf::Table settings = dbf::Table::open(db, QStringLiteral("NVIP"));
    settings.append();
    const std::pair<const char*, int> values[] = {
        {"N", 15}, {"X0", l.incomingLine}, {"Y0", l.balanceColumn}, {"X1", 0}, {"Y1", l.balanceColumn},
        {"D0", l.debit}, {"K0", l.credit}, {"KOM", l.number}, {"DT", 1}, {"LD", 8}, {"LN", l.purpose},
        {"STR", 1}, {"B", l.header}, {"E", l.dropped},
    };
    for (const auto& [field, value] : values)
        settings.field(field).set(value);
    settings.field("PATH").set(positional);
    settings.post();
}

} // namespace newdb
