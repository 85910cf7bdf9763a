// Rules of order templates and tax payment templates.
#include "orders/order_templates.h"

#include "platform/text/case.h"
#include "platform/text/dates.h"

#include <algorithm>

namespace orders {

// Constant field lists and small stateless rules for order templates and tax templates. Callers
// take column names from the lists, ask the functions which groups to copy, whether a template has
// aged out or which kind applies, and show the texts built at the end. Storing and picking use
// separate lists, so a column added on one side has to be considered on the other.
const QStringList kTemplateStoredFields = {"BNKPOL", "ACCPOL", "BICBPOL", "KABP",  "INNPOL", "NMPOL", "BNKPL", "ACCPL",
                                           "BICBPL", "KABPL",  "INNPL",   "NMPL",  "GROUND", "VPL",   "OPL",   "R2",
                                           "NBAL",   "NMBAL",  "FIOZ",    "KPPP",  "KPPL",   "P101",  "P106",  "KBK",
                                           "OKATO",  "P1071",  "P1072",   "P1073", "P108",   "P109",  "P110"};

// These 19 names and the 12 tax names below together make up the 31 stored ones. The split lets
// the caller set other fields between the two copies.
const QStringList kTemplateOrderFields = {"BNKPOL", "ACCPOL", "BICBPOL", "KABP",  "INNPOL", "NMPOL",  "BNKPL",
                                          "ACCPL",  "BICBPL", "KABPL",   "INNPL", "NMPL",   "GROUND", "VPL",
                                          "OPL",    "R2",     "FIOZ",    "NMBAL", "NBAL"};

const QStringList kTemplateOrderTaxFields = {"KPPP",  "KPPL",  "P101",  "P106", "KBK",  "OKATO",
                                             "P1071", "P1072", "P1073", "P108", "P109", "P110"};

const QStringList kTemplatePurposeFields = {"GROUND", "P101",  "P106", "KBK",  "OKATO", "P1071",
                                            "P1072",  "P1073", "P108", "P109", "P110"};

const QStringList kTemplatePurposeView = {"COMMENT", "GROUND", "P101",  "KPPP",  "KPPL", "KBK",  "OKATO",
                                          "P106",    "P1071",  "P1072", "P1073", "P108", "P109", "P110"};

bool templateOutOfUse(const QString& d5, const QDate& asOf)
{
    const QString text = d5.trimmed();
    if (text.isEmpty())
        return true;
    const QDate used = text::parseDate(text);
    // The 90th day still counts as in use: a template used on 1 January 2024 passes on 31 March
    // and is out on 1 April.
    return !used.isValid() || used.addDays(90) < asOf;
}

const QStringList kTaxTemplatePayeeFields = {"KPPL", "INNPOL", "NMPOL", "ACCPOL", "BNKPOL", "BICBPOL", "KABP"};

const QStringList kTaxTemplateTaxFields = {"KBK", "OKATO", "P106", "P1071", "P1072", "P1073", "P108", "P109", "P110"};

// The payee and tax lists above joined, plus KPPP, which a pick copies only on a separate
// decision.
const QStringList kTaxTemplateStoredFields = {"KPPL",    "KPPP",  "INNPOL", "NMPOL", "ACCPOL", "BNKPOL",
                                              "BICBPOL", "KABP",  "KBK",    "OKATO", "P106",   "P1071",
                                              "P1072",   "P1073", "P108",   "P109",  "P110"};

TaxPick taxPickOf(bool onlyTaxFields, bool onlyPayee)
{
    // With both boxes set onlyTaxFields wins and just the tax fields are copied; with neither set
    // all three groups are.
    return {.payee = !onlyTaxFields, .ground = !onlyTaxFields && !onlyPayee, .taxFields = onlyTaxFields || !onlyPayee};
}

const QStringList kTaxKindCaptions = {QStringLiteral("На прибыль"), QStringLiteral("На имущество"),
                                      QStringLiteral("Прочие")};

QStringList taxPeriodYears(const QDate& today)
{
    constexpr int kFirst = 2015, kLastListed = 2019;
    QStringList years;
    // In 2024 the list runs from 2015 to 2025; a clock set before 2019 still gives the years up to
    // 2019.
    for (int year = kFirst; year <= std::max(kLastListed, today.year() + 1); ++year)
        years << QString::number(year);
    return years;
}

int storedTaxKind(int kindBoxItem)
{
    // An empty selection (-1) also ends as 2, so the result is a valid index into
    // kTaxKindCaptions.
    return kindBoxItem >= 0 && kindBoxItem <= 2 ? kindBoxItem : 2;
}

QString taxTemplateQuestion(int kind, int count, const QString& inn, const QString& kpp)
{
    // value() yields an empty caption for a kind outside the list instead of failing.
    return QStringLiteral("В справочнике шаблонов в списке ") + text::upper(kTaxKindCaptions.value(kind)) +
           QStringLiteral(" обнаружено ") + QString::number(count) + QStringLiteral(" шаблонов c параметрами ") +
           QStringLiteral("\r\nИНН ") + inn + QStringLiteral("\r\nКПП ") + kpp +
           QStringLiteral("\r\nВарианты действий :\r\nYES - Обновляем старый "
                          "(первый) шаблон\r\n"
                          "NO  - Добавляем новый шаблон");
}

QString taxTemplateStoredText(int kind, bool updated)
{
    return QStringLiteral("Параметры п.п. ") +
           (updated ? QStringLiteral(" ОБНОВЛЕНЫ В СПРАВОЧНИКЕ ") : QStringLiteral(" ДОБАВЛЕНЫ В СПРАВОЧНИК ")) +
           QStringLiteral(" налоговых шаблонов в списке ") + kTaxKindCaptions.value(kind);
}

} // namespace orders
