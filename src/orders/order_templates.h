// Order templates and tax payment templates without a window: which fields each
// store and pick copies, when a template counts as out of use, and the texts of
// storing an order as a tax template.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace orders {

// Fields "Сохранить как шаблон" copies from the order into a new template
// (never the amount).
extern const QStringList kTemplateStoredFields;
// Fields a whole-order pick copies into the new order before it sets R1 and
// FIOKV, and after.
extern const QStringList kTemplateOrderFields;
extern const QStringList kTemplateOrderTaxFields;
// Fields a purpose pick copies into the current order (not the payer's or the
// payee's KPP).
extern const QStringList kTemplatePurposeFields;
// Columns of the purpose view of the templates.
extern const QStringList kTemplatePurposeView;

// Whether a template is out of use on `asOf`: never used (D5 empty, or not a
// date) or last used more than 90 days before.
bool templateOutOfUse(const QString& d5, const QDate& asOf);

// Tax templates: the payee fields a pick copies, and the tax fields.
extern const QStringList kTaxTemplatePayeeFields;
extern const QStringList kTaxTemplateTaxFields;
// Fields "Записать в нал.шаб." copies from the order besides COMMENT and
// GROUND.
extern const QStringList kTaxTemplateStoredFields;

// What a tax template pick copies by the two check boxes: "только налоговые
// поля п.п." (`onlyTaxFields`) and the order window's "только получат."
// (`onlyPayee`).
struct TaxPick {
    bool payee = false; // the payee with its bank, KPPL, and KPPP on the payer's say
    bool ground = false;
    bool taxFields = false;
};
TaxPick taxPickOf(bool onlyTaxFields, bool onlyPayee);

// The years the tax template window offers for the period's year (P1073): "2015" to "2019", and on to the year
// after `today`.
QStringList taxPeriodYears(const QDate& today);

// Kinds of tax templates: TP "0", "1", "2" and their captions.
extern const QStringList kTaxKindCaptions;
// The kind a stored order goes under: the order window's tax kind box item 0 to
// 2, anything else "прочие" (2).
int storedTaxKind(int kindBoxItem);
// The question when templates of that kind with the order's payee INN and KPP
// exist.
QString taxTemplateQuestion(int kind, int count, const QString& inn, const QString& kpp);
// "Параметры п.п.  ОБНОВЛЕНЫ В СПРАВОЧНИКЕ  налоговых шаблонов в списке Прочие"
QString taxTemplateStoredText(int kind, bool updated);

inline constexpr char16_t kRoubleWindowClosed[] = u"Окно \"Оформление руб.пп\" не открыто. Шаблон не применен";
inline constexpr char16_t kChooseColumn[] = u"Выберите столбец";
inline constexpr char16_t kTaxKindFirst[] = u"Предварительно укажите ВИД налогового шаблона";
inline constexpr char16_t kOnlyTaxFields[] = u"В п.п. вносятся только налоговые поля КБК,ОКАТО,Р106-Р110";
inline constexpr char16_t kKeepPayerKppOfOrder[] =
    u"КПП плательщика в платежном поручении уже указан. Оставить указанное "
    u"ранее ?";

} // namespace orders
