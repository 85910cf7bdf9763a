// The 1C exchange text read by keys: account sections give the balance row, documents the lines (codes 99, 88).
#include "platform/text/numbers.h"
#include "statements/readers.h"
#include "statements/statement_text.h"

#include <optional>

namespace statements {

namespace {

const QString kEndOfFile = QStringLiteral("КонецФайла");

QString chopBlanks(QString s)
{
    while (!s.isEmpty() && s.back() == u' ')
        s.chop(1);
    return s;
}

bool sameAccount(const QString& a, const QString& b) { return !a.isEmpty() && chopBlanks(a) == chopBlanks(b); }

// The text after `key` when the line starts with it.
std::optional<QString> after(const QString& line, QStringView key)
{
    if (!line.startsWith(key))
        return std::nullopt;
    return line.mid(key.size());
}

// A value with the line it came from, for messages.
struct Value {
    QString text;
    int line = 0;
    bool present() const { return line > 0; }
};

// What one document said, before it is classified.
struct Document {
    Value payerAccount, payeeAccount, amount;
    QString payerInn, payerKpp, payer, payee, payeeInn, payeeBic, payeeKs, payeeBank, osn;
};

class KeyReader {
public:
    KeyReader(const QByteArray& bytes, const StatementAccount& account, const QString& file)
        : in_(bytes, file, 250), account_(account), sber_(account.code == 88)
    {
    }

    StatementRead read()
    {
        bool ended = false;
        while (!in_.atEnd()) {
            const QString line = in_.next();
            if (chopBlanks(line) == kEndOfFile) {
                ended = true;
                break;
            }
            if (chopBlanks(line) == u"СекцияРасчСчет")
                section(in_.number());
            else if (line.left(14) == u"СекцияДокумент" && (sber_ || own_))
                document(in_.number());
        }
        if (!ended)
            in_.refuse(QStringLiteral("нет строки КонецФайла: файл выписки обрезан"));
        if (sber_ && firstIncoming_ && out_.balance)
            out_.balance->SIN = *firstIncoming_;
        out_.closingMessage = closing();
        return std::move(out_);
    }

private:
    double balanceNumber(const Value& v)
    {
        if (!v.present() || v.text.trimmed().isEmpty())
            return 0;
        const std::optional<double> n = statementNumber(v.text);
        if (!n)
            in_.refuseAt(v.line, QStringLiteral("остаток «%1» не является числом").arg(v.text));
        return *n;
    }

    QString date(const QString& value)
    {
        const std::optional<QString> d = statementDate(value);
        if (!d)
            in_.refuse(QStringLiteral("неверная дата «%1»").arg(value));
        return *d;
    }

    void section(int start)
    {
        own_ = false;
        Value from, incoming, outgoing;
        for (;;) {
            const QString line = in_.nextOf(start);
            if (chopBlanks(line) == u"КонецРасчСчет")
                break;
            if (auto v = after(line, u"ДатаНачала="))
                from = {*v, in_.number()};
            else if (auto v = after(line, u"НачальныйОстаток="))
                incoming = {*v, in_.number()};
            else if (auto v = after(line, u"КонечныйОстаток="))
                outgoing = {*v, in_.number()};
            else if (auto v = after(line, u"РасчСчет=")) {
                const QString acc = v->left(25);
                met_ << acc;
                if (sameAccount(acc, account_.acc))
                    own_ = true;
            }
        }
        if (!own_)
            return;
        StatementBalance b;
        if (from.present()) {
            const std::optional<QString> d = statementDate(from.text);
            if (!d)
                in_.refuseAt(from.line, QStringLiteral("неверная дата «%1»").arg(from.text));
            b.DATA = *d;
        } else {
            b.DATA = QStringLiteral("--");
        }
        b.SIN = balanceNumber(incoming);
        b.SOUT = balanceNumber(outgoing);
        if (sber_ && !firstIncoming_)
            firstIncoming_ = b.SIN;
        out_.balance = b;
        statementDate_ = b.DATA;
    }

    void document(int start)
    {
        Document d;
        StatementLine line = newLine(account_, statementDate_);
        for (;;) {
            const QString text = in_.nextOf(start);
            if (text.startsWith(u"КонецДокумента"))
                break;
            const int at = in_.number();
            if (auto v = after(text, u"ПлательщикСчет=")) {
                if (sber_ || account_.central)
                    d.payerAccount = {*v, at};
            } else if (auto v = after(text, u"ПолучательСчет=")) {
                if (sber_)
                    d.payeeAccount = {*v, at};
            } else if (auto v = after(text, u"ПлательщикРасчСчет=")) {
                if (!sber_)
                    d.payerAccount = {*v, at};
            } else if (auto v = after(text, u"ПолучательРасчСчет=")) {
                if (!sber_)
                    d.payeeAccount = {*v, at};
            } else if (auto v = after(text, u"ПлательщикИНН=")) {
                d.payerInn = *v;
            } else if (auto v = after(text, u"ПлательщикКПП=")) {
                d.payerKpp = v->left(9);
            } else if (auto v = after(text, u"Плательщик=")) {
                d.payer = *v;
            } else if (text.startsWith(u"Плательщик") && numberedPart(text, 10, &d.payer)) {
            } else if (auto v = after(text, u"Получатель=")) {
                d.payee = *v;
            } else if (text.startsWith(u"Получатель") && numberedPart(text, 10, &d.payee)) {
            } else if (auto v = after(text, u"ПолучательИНН=")) {
                d.payeeInn = *v;
            } else if (auto v = after(text, u"ПолучательБИК=")) {
                d.payeeBic = *v;
            } else if (auto v = after(text, u"ПолучательКорсчет=")) {
                d.payeeKs = v->left(25);
            } else if (auto v = after(text, u"ПолучательБанк1=")) {
                d.payeeBank = *v;
            } else if (auto v = after(text, u"Дата=")) {
                line.dpp = date(*v);
            } else if (auto v = after(text, u"Номер=")) {
                line.NUM = v->left(50);
                line.DATA = statementDate_;
            } else if (auto v = after(text, u"ДатаСписано=")) {
                if (!v->trimmed().isEmpty())
                    line.DATA = date(*v);
            } else if (auto v = after(text, u"ДатаПоступило=")) {
                if (!v->trimmed().isEmpty())
                    line.DATA = date(*v);
            } else if (auto v = after(text, u"Сумма=")) {
                d.amount = {*v, at};
            } else if (auto v = after(text, u"НазначениеПлатежа=")) {
                d.osn = v->left(250);
            } else if (text.startsWith(u"НазначениеПлатежа")) {
                numberedPart(text, 17, &d.osn);
            }
        }
        if (!classify(d, line, start))
            return;
        if (sber_ && line.DATA.trimmed().isEmpty() && out_.balance)
            line.DATA = out_.balance->DATA;
        out_.lines.append(line);
    }

    // "Key1=", "Key2=", "Key3=" after a key of `keyLength` characters: appends its text to *target.
    static bool numberedPart(const QString& text, int keyLength, QString* target)
    {
        if (text.size() < keyLength + 2 || text[keyLength + 1] != u'=')
            return false;
        const QChar n = text[keyLength];
        if (n != u'1' && n != u'2' && n != u'3')
            return false;
        *target += text.mid(keyLength + 2);
        return true;
    }

    bool classify(const Document& d, StatementLine& line, int start)
    {
        const QString transit = account_.transit.trimmed().isEmpty() || sber_ ? account_.acc : account_.transit;
        const bool receipt = sameAccount(d.payeeAccount.text, account_.acc) ||
                             sameAccount(d.payeeAccount.text, transit);
        const bool expense = sameAccount(d.payerAccount.text, account_.acc);
        if (!receipt && !expense)
            return false;
        if (!d.amount.present())
            in_.refuseAt(start, QStringLiteral("в документе нет суммы (Сумма=)"));
        const std::optional<double> amount = statementNumber(d.amount.text);
        if (!amount)
            in_.refuseAt(d.amount.line, QStringLiteral("сумма «%1» не является числом").arg(d.amount.text));
        line.OSN = d.osn;
        if (receipt) {
            line.KRE = amountText(*amount);
            line.DEB = QStringLiteral("0");
            line.DK = QStringLiteral("+");
            line.R2 = d.payerAccount.text;
            line.nmpl = u'~' + d.payerInn + u' ' + d.payer;
            line.KPP = d.payerKpp;
        } else {
            line.DEB = amountText(*amount);
            line.KRE = QStringLiteral("0");
            line.DK = QStringLiteral("-");
            line.INNPOL = d.payeeInn;
            line.POL = d.payee;
            line.PBIC = d.payeeBic;
            line.PAC = d.payeeAccount.text;
            line.PKS = d.payeeKs;
            line.PBN = d.payeeBank;
        }
        return true;
    }

    QString closing() const
    {
        QString accounts;
        for (const QString& a : met_)
            accounts += u'\n' + a;
        const QString count = QString::number(out_.lines.size());
        if (!sber_)
            return QStringLiteral("По выбранному счету загружено ") + count + QStringLiteral(" документов") + u'\n' +
                   QStringLiteral("включая поступления по транзитному счету.") + QStringLiteral("\n\n") +
                   QStringLiteral("Всего в этом файле содержатся") + QStringLiteral(" документы") + u'\n' +
                   QStringLiteral("по счетам :") + u'\n' + accounts;
        const QString incoming = out_.balance ? text::formatGeneral(out_.balance->SIN) : QString();
        return QStringLiteral("По выбранному счету загружено ") + count + QStringLiteral(" документов.") +
               QStringLiteral("\n\n") + QStringLiteral("Всего в этом файле содержатся") +
               QStringLiteral(" документы") + u'\n' + QStringLiteral("по счетам :") + u'\n' + accounts + u'\n' +
               QStringLiteral("Вх.остаток (проверьте правильность) ") + incoming;
    }

    LineReader in_;
    const StatementAccount& account_;
    const bool sber_;
    StatementRead out_;
    QStringList met_;
    bool own_ = false;
    QString statementDate_;
    std::optional<double> firstIncoming_;
};

} // namespace

StatementRead read1cKeys(const QByteArray& bytes, const StatementAccount& account, const QString& file)
{
    requireEncoding(bytes, text::CodePage::Cp1251, file);
    return KeyReader(bytes, account, file).read();
}

} // namespace statements
