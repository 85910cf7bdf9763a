// The order checks in the order they run; each step reports its own failure.
#include "orders/order_checks.h"

#include "shell/account_key.h"
#include "shell/bank_directory.h"
#include "shell/inn.h"
#include "ui/dialogs.h"

namespace orders {

namespace {

// The three characters double quote, blank, double quote of the length messages.
const QString kBlankInQuotes = QStringLiteral("\" \"");

// Tells whether the required fields are filled. The basic fields and a valid D4 are needed for
// every order; the tax fields only when P101 holds two or more characters, counted with blanks
// included.
bool complete(const CheckedOrder& o)
{
    for (const QString* f : {&o.NP, &o.SUMPR, &o.INNPL, &o.INNPOL})
        if (f->trimmed().isEmpty())
            return false;
    if (!o.D4.isValid())
        return false;
    if (o.P101.size() < 2)
        return true;
    // This is a coarse minimum, counted untrimmed; the finer length test on the trimmed KPP is in
    // taxLengthFailure.
    if (o.KPPP.size() < 7 || o.KPPL.size() < 7)
        return false;
    for (const QString* f : {&o.KBK, &o.OKATO, &o.P106, &o.P1071, &o.P108, &o.P109, &o.R20})
        if (f->trimmed().isEmpty())
            return false;
    return true;
}

// The failure of the tax field lengths, empty when they pass.
QString taxLengthFailure(const CheckedOrder& o)
{
    for (const QString* kpp : {&o.KPPP, &o.KPPL}) {
        const qsizetype n = kpp->trimmed().size();
        // Lengths 2 to 8 fail. An empty value or a one-character placeholder passes, so "0" is
        // accepted and "12345" is refused.
        if (n > 1 && n < 9)
            return QStringLiteral("Длина КПП не равна 9 или не ") + kBlankInQuotes +
                   QStringLiteral(".Операция отменяется");
    }
    if (o.R20.trimmed().isEmpty())
        return QStringLiteral("Не указано значение налогового поля КОД (УИН) .Операция отменяется");
    const qsizetype kbk = o.KBK.trimmed().size();
    if (kbk > 1 && kbk < 20)
        return QStringLiteral("Длина КБК не равна 20 или не ") + kBlankInQuotes +
               QStringLiteral(".Операция отменяется");
    const qsizetype okato = o.OKATO.trimmed().size();
    // Only the listed lengths pass here, so unlike the KPP and KBK an empty value fails too.
    if (okato != 1 && okato != 8 && okato != 11)
        return QStringLiteral("Длина ОКТМО не равна 8 или 11 , или не ") + kBlankInQuotes +
               QStringLiteral(".Операция отменяется");
    return {};
}

bool correspondentAccountDiffers(const CheckedOrder& o, bool dorn)
{
    // Compares the last three digits of the nine-digit BIC with the last three of the twenty-digit
    // correspondent account. A BIC ending in 123 with an account ending in 456 differs; a BIC
    // ending in 000 is exempt.
    const QString bic3 = o.BICBPOL.mid(6, 3);
    return bic3 != u"000" && o.KABP.size() == 20 && o.KABP.mid(17, 3) != bic3 && !dorn;
}

// The failure of the payee's account details, empty when they pass.
QString accountFailure(const CheckedOrder& o)
{
    const QString zeros = QString::fromUtf16(shell::kNoCorrespondentAccount);
    if (o.ACCPOL.trimmed().size() != 20)
        return QStringLiteral("Неверная длина счета  ") + o.ACCPOL;
    if (o.BICBPOL.trimmed().size() != 9)
        return QStringLiteral("Неверная длина БИК ") + o.BICBPOL;
    // A payee bank without a correspondent account ends the checks here, so neither the length of
    // KABP nor the account key is tested for it.
    if (o.KABP.trimmed() == zeros)
        return {};
    if (o.KABP.trimmed().size() != 20)
        return QStringLiteral("Неверная длина корсчета  ") + o.KABP;
    // The key is computed from the account and the last three digits of the BIC, which is why both
    // lengths are checked first. Any result other than "0" counts as a wrong key.
    if (o.ACCPOL.trimmed() != zeros && shell::getaccount(o.ACCPOL.trimmed(), o.BICBPOL.trimmed().mid(6, 3)) != u"0")
        return QStringLiteral("Неверный контрольный разряд счета  ") + o.ACCPOL;
    return {};
}

// Returns true when there was a failure to show, so callers can use it directly as the condition
// for stopping.
bool refused(ui::Dialogs& dialogs, const QString& failure)
{
    if (failure.isEmpty())
        return false;
    dialogs.message(failure, ui::MessageKind::Warning);
    return true;
}

} // namespace

bool kppqel(const QString& kppp, const QString& companyKpp, ui::Dialogs& dialogs)
{
    if (kppp.trimmed() == companyKpp.trimmed())
        return true;
    return dialogs.confirm(QStringLiteral("КПП плательщика Ормида должен быть ") + companyKpp.trimmed() +
                           QStringLiteral(" Продолжаем отправку?"));
}

CheckResult checkOrder(const CheckedOrder& o, const CheckModes& m, ui::Dialogs& dialogs,
                       const std::function<QString()>& settingsKpp)
{
    const CheckResult failed;
    if (!complete(o))
        return refused(dialogs, QString::fromUtf16(kIncompleteOrder)), failed;

    // The INN messages are shown even when the verdict is valid; only an invalid INN leads to the
    // question, and the user may still go on.
    const shell::InnVerdict inn = shell::checkInn(o.INNPOL.trimmed());
    for (const QString& message : inn.messages)
        dialogs.message(message, ui::MessageKind::Warning);
    if (!inn.valid && !dialogs.confirm(QStringLiteral("Продолжаем обработку документа ?")))
        return failed;

    const QString status = o.P101.trimmed();
    // The order of the conditions matters: settingsKpp is called only for status 02 or 08 outside
    // the dorn mode, so other orders don't read the settings.
    if ((status == u"02" || status == u"08") && !m.dorn && !kppqel(o.KPPP, settingsKpp(), dialogs))
        return failed;

    if (status.size() == 2 && refused(dialogs, taxLengthFailure(o)))
        return failed;

    if (correspondentAccountDiffers(o, m.dorn) &&
        !dialogs.confirm(QStringLiteral("Не совпадает к.с. и бик банка получателя.Продолжаем обработку документа ?")))
        return failed;

    if (!m.vayn && refused(dialogs, accountFailure(o)))
        return failed;

    CheckResult passed{.passed = true};
    // With an order date of the 1st, nine days added give the 10th, so the date is replaced from a
    // work date of the 11th on. The order itself is not touched; the new date goes back in the
    // result for the caller to apply.
    if (m.luma && o.D4.addDays(9) < m.workDate) {
        dialogs.message(QStringLiteral("Дата п.п. просрочена более 10 дней.\nДата п.п. изменена на текущую"),
                        ui::MessageKind::Warning);
        passed.newDate = m.workDate;
    }
    return passed;
}

} // namespace orders
