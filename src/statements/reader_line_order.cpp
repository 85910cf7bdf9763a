// Statement texts whose values stand on fixed lines: the 1C text of code 90, the older 1C text of codes 91 and
// 95, and the IMPEX text in blocks of 14 lines (code 92).
#include "statements/readers.h"
#include "statements/statement_text.h"

namespace statements {

namespace {

const QString kEndOfFile = QStringLiteral("КонецФайла");

QString chopLineBlanks(QString s)
{
    while (!s.isEmpty() && s.back() == u' ')
        s.chop(1);
    return s;
}

QString convertDate(LineReader& in, const QString& value)
{
    const std::optional<QString> d = statementDate(value);
    if (!d)
        in.refuse(QStringLiteral("неверная дата «%1»").arg(value));
    return *d;
}

// Characters yy, mm, dd of `line` (1-based positions) joined as "yy-mm-dd".
QString datePieces(LineReader& in, const QString& line, int yy, int mm, int dd)
{
    const std::optional<QString> d = joinDate(piece(line, yy, 2), piece(line, mm, 2), piece(line, dd, 2));
    if (!d)
        in.refuse(QStringLiteral("неверная дата в строке «%1»").arg(line.trimmed()));
    return *d;
}

double amount(LineReader& in, const QString& value)
{
    const std::optional<double> n = statementNumber(value);
    if (!n)
        in.refuse(QStringLiteral("сумма «%1» не является числом").arg(value.trimmed()));
    return *n;
}

// --- code 90 ---

class LinesReader {
public:
    LinesReader(const QByteArray& bytes, const StatementAccount& account, const QString& file)
        : in_(bytes, file, 0, text::CodePage::Cp1251, StrayBreaks::UnlessKeyFollows), account_(account)
    {
    }

    StatementRead read()
    {
        if (in_.count() < 8)
            in_.refuseAt(in_.count(), QStringLiteral("нет строки 8 с датой выписки: файл выписки обрезан"));
        in_.skip(7, 1);
        date_ = convertDate(in_, piece(in_.next(), 11, 10));
        out_.balance = StatementBalance{date_, 0, 0};
        bool ended = false;
        int open = 0;   // the line of the document whose end line has not come yet
        while (!in_.atEnd()) {
            const QString line = in_.next();
            if (line.trimmed() == kEndOfFile) {
                ended = true;
                break;
            }
            if (line.trimmed() == u"СекцияРасчСчет") {
                section(in_.number());
            } else if (line.left(14) == u"СекцияДокумент") {
                open = in_.number();
                if (document(open))
                    open = 0;
            } else if (line.startsWith(u"КонецДокумента")) {
                open = 0;
            }
        }
        const QString note = closingNote(in_, ended, open, totals_);
        if (account_.ownOnly)
            out_.closingMessage = QStringLiteral("Загружено ") + QString::number(out_.lines.size()) +
                                  QStringLiteral(" документов");
        out_.closingMessage = withNote(withNote(out_.closingMessage, inns_.note(in_.file())), note);
        return std::move(out_);
    }

private:
    QString next(int start) { return in_.nextOf(start); }

    // An account section: the totals of the account's own sections are held against its documents.
    void section(int s)
    {
        SectionTotals::Stated incoming, received, debited, outgoing;
        bool own = false;
        for (QString line = next(s); line.trimmed() != u"КонецРасчСчет"; line = next(s)) {
            const SectionTotals::Stated v{line.section(u'=', 1), in_.number()};
            const QString key = line.section(u'=', 0, 0);
            if (key == u"РасчСчет")
                own = v.text.trimmed() == account_.acc.trimmed();
            else if (key == u"НачальныйОстаток")
                incoming = v;
            else if (key == u"ВсегоПоступило")
                received = v;
            else if (key == u"ВсегоСписано")
                debited = v;
            else if (key == u"КонечныйОстаток")
                outgoing = v;
        }
        if (own)
            totals_.section(in_, incoming, received, debited, outgoing);
    }

    // Reads the document that began at line `s`; true when its end line was read too (a document of another
    // account skipped whole).
    bool document(int s)
    {
        StatementLine line = newLine(account_, date_);
        line.dpp = convertDate(in_, piece(next(s), 6, 10));
        line.NUM = piece(next(s), 7, 50);
        line.DATA = date_;
        const QString sum = piece(next(s), 7, 50);
        const bool expense = sum.startsWith(u'-');
        const double value = amount(in_, sum);
        const QString text = amountText(value);
        line.DK = expense ? QStringLiteral("-") : QStringLiteral("+");
        (expense ? line.DEB : line.KRE) = text;
        (expense ? line.KRE : line.DEB) = QStringLiteral("0");
        const QString payerAccount = piece(next(s), 16);
        const QString payeeAccount = piece(next(s), 16);
        if (expense)
            line.PAC = payeeAccount.left(50);
        else
            line.R2 = payerAccount.left(50);
        const auto isOwn = [&](const QString& a) { return chopLineBlanks(a.left(20)) == chopLineBlanks(account_.acc); };
        const bool ownAccount = isOwn(expense ? payerAccount : payeeAccount);
        // A transfer from the account to itself is in both of its totals, as the bank counts it.
        const bool toItself = isOwn(payerAccount) && isOwn(payeeAccount);
        if (account_.ownOnly && !ownAccount) {
            skipRest(s);
            return true;
        }
        const QString payerInn = piece(next(s), 15, 200);
        const QString payer = piece(next(s), 13, 200);
        if (!expense)
            line.nmpl = u'~' + payerInn + QStringLiteral("  ") + payer;
        in_.skip(2, s);
        const QString payeeInnText = piece(next(s), 15, 200);
        const int innLine = in_.number();
        const QString payee = piece(next(s), 13, 200);
        const QString payeeBic = piece(next(s), 15, 200);
        const QString payeeBank = piece(next(s), 17, 200);
        if (expense) {
            line.INNPOL = inns_.take(payeeInnText, in_.lineInFile(innLine));
            line.POL = payee;
            line.PBIC = payeeBic;
            line.PBN = payeeBank;
        }
        line.OSN = piece(next(s), 19, 250).trimmed();
        // A line feed typed into the purpose was read as a blank; in central mode the clerk is told.
        if (account_.central && in_.heldStrayBreak(in_.number()))
            out_.notices << QStringLiteral("В тексте назначения платежа есть управляющие символы ");
        if (!next(s).startsWith(u"СтатусСоставителя="))
            in_.skip(1, s);
        const QString kpp = piece(next(s), 15, 200);
        if (!expense)
            line.KPP = kpp;
        in_.skip(9, s);
        const QString dates = next(s);
        if (auto v = dates.startsWith(u"ДатаСписано=") ? piece(dates, 13, 10)
                     : dates.startsWith(u"ДатаПоступило=") ? piece(dates, 15, 10) : QString();
            !v.trimmed().isEmpty())
            line.DATA = convertDate(in_, v);
        if (ownAccount)
            totals_.document(value, !expense || toItself, expense || toItself);
        requirePlainFields(line, in_, s, in_.number());
        out_.lines.append(line);
        return false;
    }

    void skipRest(int s)
    {
        while (!next(s).startsWith(u"КонецДокумента")) {
        }
    }

    LineReader in_;
    const StatementAccount& account_;
    StatementRead out_;
    QString date_;
    SectionTotals totals_;
    PayeeInns inns_;
};

// --- codes 91, 95 ---

class OldReader {
public:
    OldReader(const QByteArray& bytes, const StatementAccount& account, const QString& file)
        : in_(bytes, file, 250, text::CodePage::Cp1251, StrayBreaks::UnlessKeyFollows), account_(account)
    {
    }

    StatementRead read()
    {
        if (in_.count() < 15)
            in_.refuseAt(in_.count(), QStringLiteral("нет заголовка выписки из 15 строк: файл выписки обрезан"));
        in_.skip(8, 1);
        StatementBalance b;
        b.DATA = datePieces(in_, in_.next(), 19, 14, 11);
        in_.skip(1, 1);
        b.SIN = balance(piece(in_.next(), 18, 50));
        in_.skip(2, 1);
        b.SOUT = balance(piece(in_.next(), 17, 50));
        in_.skip(1, 1);
        out_.balance = b;
        while (!in_.atEnd()) {
            const QString s = in_.next();
            if (s.trimmed() == kEndOfFile)
                break;
            document(in_.number());
        }
        return std::move(out_);
    }

private:
    QString next(int start) { return in_.nextOf(start); }

    double balance(const QString& value)
    {
        if (value.trimmed().isEmpty())
            return 0;
        const std::optional<double> n = statementNumber(value);
        if (!n)
            in_.refuse(QStringLiteral("остаток «%1» не является числом").arg(value.trimmed()));
        return *n;
    }

    void document(int s)
    {
        StatementLine line = newLine(account_, QString());
        line.NUM = piece(next(s), 7, 50);
        const QString dated = next(s);
        line.DATA = piece(dated, 6, 20).trimmed().isEmpty() ? QString() : datePieces(in_, dated, 14, 9, 6);
        const QString sum = amountText(amount(in_, piece(next(s), 7, 50)));
        const QString payer = piece(next(s), 16, 20);
        const bool expense = chopLineBlanks(payer) == chopLineBlanks(account_.acc);
        if (expense) {
            line.DATA = datePieces(in_, next(s), 21, 16, 13);
            in_.skip(8, s);
        } else {
            line.R2 = payer;
            in_.skip(1, s);
            line.nmpl = u' ' + piece(next(s), 13, 200).trimmed();
            for (QString name = next(s); !name.startsWith(u"ПлательщикБИК"); name = next(s))
                if (const QString part = piece(name, 13).trimmed(); addsTo(line.nmpl, part))
                    line.nmpl += u' ' + part;
            in_.skip(6, s);
        }
        in_.skip(11, s);
        QString osn = piece(next(s), 19, 250);
        for (;;) {
            const QString more = next(s);
            osn += more;
            if (more.startsWith(u"КонецДокумента"))
                break;
        }
        line.OSN = osn.left(osn.size() - 14);
        line.DK = expense ? QStringLiteral("-") : QStringLiteral("+");
        line.DEB = expense ? sum : QStringLiteral("0,00");
        line.KRE = expense ? QStringLiteral("0,00") : sum;
        requirePlainFields(line, in_, s, in_.number());
        out_.lines.append(line);
    }

    LineReader in_;
    const StatementAccount& account_;
    StatementRead out_;
};

// --- code 92 ---

struct ImpexDocument {
    int line = 0;
    QString num, date, sum, corr, bic;
    double amount = 0;
};

} // namespace

StatementRead read1cLines(const QByteArray& bytes, const StatementAccount& account, const QString& file)
{
    requireStatementText(bytes, text::CodePage::Cp1251, file);
    return LinesReader(bytes, account, file).read();
}

StatementRead read1cOld(const QByteArray& bytes, const StatementAccount& account, const QString& file)
{
    requireStatementText(bytes, text::CodePage::Cp1251, file);
    return OldReader(bytes, account, file).read();
}

StatementRead readImpex(const QByteArray& bytes, const StatementAccount& account, const QString& file,
                        const AskReceipt& ask)
{
    requireStatementText(bytes, text::CodePage::Cp1251, file);
    LineReader in(bytes, file);
    QList<ImpexDocument> docs;
    while (!in.atEnd()) {
        const int s = in.number() + 1;
        QStringList block;
        while (block.size() < 14 && !in.atEnd())
            block << in.next();
        if (block.size() < 14) {
            if (std::all_of(block.begin(), block.end(), [](const QString& l) { return l.trimmed().isEmpty(); }))
                break;
            in.refuseAt(s, QStringLiteral("документ обрывается: файл кончился раньше, чем он"));
        }
        ImpexDocument d;
        d.line = s;
        d.num = piece(block[2], 8, 50).trimmed();
        d.date = datePieces(in, block[3], 21, 16, 13);
        d.sum = piece(block[4], 12, 50).trimmed();
        d.amount = amount(in, d.sum);
        d.corr = piece(block[7], 15, 250).trimmed();
        if (d.corr == u"30102810900000000762") {
            d.corr = piece(block[9], 32, 20).trimmed() + u'/' + d.corr;
            d.bic = piece(block[9], 55, 9).trimmed();
        }
        for (const auto& [field, value] : {std::pair{"NUM", &d.num}, {"R2", &d.corr}, {"nmpl", &d.bic}})
            requirePlainValue(in, s, s + 13, field, *value);
        docs << d;
    }
    StatementRead out;
    out.balance = StatementBalance{};
    for (const ImpexDocument& d : docs) {
        out.balance->DATA = d.date;
        StatementLine line = newLine(account, d.date);
        line.NUM = d.num;
        line.DATA = d.date;
        const QString question = QStringLiteral("Обнаружен документ на сумму ") + d.sum +
                                 QStringLiteral(" Счет корреспонденции ") + d.corr +
                                 QStringLiteral(" БИК Банка-корреспондента ") + d.bic + u'\n' +
                                 QStringLiteral(" ЭТО ПОСТУПЛЕНИЕ СРЕДСТВ ?.ВЫ УВЕРЕНЫ?");
        if (ask(question)) {
            line.KRE = amountText(d.amount);
            line.DK = QStringLiteral("+");
            line.R2 = d.corr.left(20);
            line.nmpl = d.bic + u' ' + d.corr;
        } else {
            line.DEB = amountText(d.amount);
        }
        out.lines << line;
    }
    return out;
}

} // namespace statements
