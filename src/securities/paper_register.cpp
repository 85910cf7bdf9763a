// The paper register's rules: tables, maturity term, locations by list, state-step checks, control, archive and sums.
#include "securities/paper_register.h"

#include "platform/dbf/table.h"
#include "platform/text/case.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"

#include <cmath>
#include <initializer_list>

namespace securities {

namespace {

// Holds the rules that decide whether a paper may take its next step, and carries out the control
// run and the move to the archive. The refusal functions return the message to show, or an empty
// text when the step is allowed, and they stop at the first rule broken, so the order of their
// tests decides what the user reads. They read a paper as texts through PaperField, where an empty
// text means blank, which lets the same rules serve any source of fields. runPaperControl supplies
// such a reader over the open table and marks the papers that controlFlags picks out.
const QString kWrongLocation = QStringLiteral("Неверно указано место Векселя/Деп.серт. Операция отменяется");
const QString kLocationNotNow = QStringLiteral("Такое местонахождение на этом этапе обработки ставить нельзя");
const QString kInterestMissing = QStringLiteral("Введена не вся информация по процентам Векселя/Деп.серт. "
                                                "Операция отменяется");
const QString kDiscountMissing = QStringLiteral("Введена не вся информация по дисконту Векселя/Деп.серт. "
                                                "Операция отменяется");

// Asks only whether there is some text: a "0" counts as filled in.
bool allSet(const PaperField& paper, std::initializer_list<const char*> fields)
{
    for (const char* f : fields)
        if (paper(QString::fromLatin1(f)).isEmpty())
            return false;
    return true;
}

// A small-integer field: -1 when blank.
int code(const PaperField& paper, const char* field)
{
    const QString v = paper(QString::fromLatin1(field));
    bool ok = false;
    const int n = v.toInt(&ok);
    // Zero is a real choice in these lists, so a blank must not read as 0. Text that is no whole
    // number, such as "2.5", gives -1 as well.
    return ok ? n : -1;
}

// A blank or unreadable amount counts as 0; where that matters, callers test allSet first.
double amount(const PaperField& paper, const char* field)
{
    return text::parseNumber(paper(QString::fromLatin1(field))).value_or(0);
}

// The numbers are positions in paperKindItems. A blank kind is neither interest nor discount, so
// the checks of both groups pass it over.
bool interestKind(int kind)
{
    return kind == 0 || kind == 2;
}
bool discountKind(int kind)
{
    return kind == 1 || kind == 3;
}

// The business date on or after the paper's date; an empty date is earlier than
// any date.
bool onOrAfter(const QDate& workDate, const PaperField& paper, const char* field)
{
    const QDate date = text::parseDate(paper(QString::fromLatin1(field)));
    // The day itself counts as reached.
    return !date.isValid() || workDate >= date;
}

} // namespace

QStringList paperTypeItems()
{
    return {QStringLiteral("собств.векселя"), QStringLiteral("авалир.векселя"), QStringLiteral("векс., д.с. др.эмит.")};
}

// The position of an entry is the code kept in VID, and interestKind and discountKind depend on
// it, so entries cannot be reordered freely.
QStringList paperKindItems()
{
    return {QStringLiteral("прост. проц."), QStringLiteral("прост. диск."), QStringLiteral("перев. проц."),
            QStringLiteral("перев. диск.")};
}

// The positions are the SPCOM codes that srokb and controlFlags switch on.
QStringList paperTermItems()
{
    return {QStringLiteral("в определенную дату "), QStringLiteral("по предъявлении "),
            QStringLiteral("по предъяв., но не ранее "), QStringLiteral("по предъяв., но не ранее и не позднее  ")};
}

QStringList paperFormItems()
{
    return {QStringLiteral("Вексель"), QStringLiteral("Деп.серт")};
}

// The positions are the MST codes, and the steps below test them as bare numbers: 0 and 1 when
// registering, 3 to 5 when issuing, 6 and 7 when archiving.
QStringList paperLocationItems()
{
    return {QStringLiteral("Новый"),
            QStringLiteral("Куплен"),
            QStringLiteral("ЗАЛОГ"),
            QStringLiteral("КАССА на хранение"),
            QStringLiteral("КАССА на уничтож."),
            QStringLiteral("ДЕПОЗИТАРИЙ"),
            QStringLiteral("Продан"),
            QStringLiteral("Уничтожен")};
}

// Types count from 0 and the table names from 1, so type 0 is vek1, with veka1 as its archive.
QString paperTableName(int type)
{
    return QStringLiteral("vek") + QString::number(type + 1);
}

QString paperArchiveName(int type)
{
    return QStringLiteral("veka") + QString::number(type + 1);
}

// Whether the term has the dates it needs: none for code 1, DK1 for 0 and 2, both DK1 and DK2 for
// 3. A blank or unknown code is refused.
bool srokb(const PaperField& paper)
{
    switch (code(paper, "SPCOM")) {
    case 0:
    case 2:
        return allSet(paper, {"DK1"});
    case 1:
        return true;
    case 3:
        return allSet(paper, {"DK1", "DK2"});
    default:
        return false;
    }
}

QString locationRefusal(int listState, int choice, const PaperField& paper)
{
    // Each list state admits its own locations: 0 and 1 in state 0, 2 to 5 in state 1, 6 and 7 in
    // state 2.
    switch (listState) {
    case 0:
        return choice == 0 || choice == 1 ? QString() : kLocationNotNow;
    case 1:
        if (choice < 2 || choice > 5)
            return kLocationNotNow;
        // Asked for any of the four locations, before the extra demand that 5, the depository,
        // makes for its name in R2.
        if (!allSet(paper, {"NPO", "DPO", "NPR", "DPR"}))
            return QStringLiteral("Предварительно укажите номера и даты Платежных документов и "
                                  "Договора , на основании "
                                  "которых изменяется местоположение Векселя/Деп.серт.");
        if (choice == 5 && !allSet(paper, {"R2"}))
            return QStringLiteral("Предварительно укажите наименование депозитария");
        return {};
    case 2:
        return choice == 6 || choice == 7 ? QString() : kLocationNotNow;
    default:
        return kLocationNotNow;
    }
}

int paperState(const PaperField& paper)
{
    return code(paper, "STAT");
}

// The location is tested first, since the last two rules depend on it: a bought paper (1) also
// needs its price, and with TP 0 the date it was presented.
QString registerRefusal(const PaperField& paper)
{
    const int location = code(paper, "MST");
    const int kind = code(paper, "VID");
    if (location != 0 && location != 1)
        return kWrongLocation;
    if (!srokb(paper))
        return QStringLiteral("Неверно указан СРОК Векселя/Деп.серт. Операция отменяется");
    if (!allSet(paper, {"DEP", "EMIT", "DT1", "NUMV", "SERV", "NOMIN", "GROUND", "NPR", "DPR"}))
        return QStringLiteral("Введена не вся базовая информация по Векселю/Деп.серт.\n"
                              "Департамент,Дата сост.,Эмитент,N,Серия,Номинал,Назначение,Номер и "
                              "дата Приказа.\n"
                              "Операция отменяется");
    if (interestKind(kind) && !allSet(paper, {"PRST"}))
        return kInterestMissing;
    if (discountKind(kind) && !allSet(paper, {"DELTA"}))
        return kDiscountMissing;
    if (location == 1 && !allSet(paper, {"SUMPO"}))
        return QStringLiteral("Не указана сумма покупки Векселя/Деп.серт. Операция отменяется");
    if (location == 1 && code(paper, "TP") == 0 && !allSet(paper, {"DT3"}))
        return QStringLiteral("Не указана дата предъявления к оплате "
                              "Векселя/Деп.серт. Операция отменяется");
    return {};
}

QString issueRefusal(const PaperField& paper)
{
    const int location = code(paper, "MST");
    const int kind = code(paper, "VID");
    // Narrower than locationRefusal in state 1, which also admits 2: a paper at location 2 is
    // refused here until it is moved.
    if (location < 3 || location > 5)
        return kWrongLocation;
    // A paper set aside for destruction (4) is not sold, so no sale sum or contract is asked of
    // it.
    if (location != 4 && !allSet(paper, {"SUMPR", "NPR", "DPR"}))
        return QStringLiteral("Не указаны номер и дата Договора, сумма продажи "
                              "Векселя/Деп.серт. Операция отменяется");
    if (interestKind(kind) && !allSet(paper, {"PRST", "SPROC"}))
        return kInterestMissing;
    if (discountKind(kind) && !allSet(paper, {"DELTA"}))
        return kDiscountMissing;
    return {};
}

// Both ways out need the payment date and MSTKOM. After that a destroyed paper (7) must have its
// act and a sold one (6) its payment details, and then the interest or discount received is
// checked by kind.
QString archiveRefusal(const PaperField& paper)
{
    const int location = code(paper, "MST");
    const int kind = code(paper, "VID");
    if (location != 6 && location != 7)
        return kWrongLocation;
    if (!allSet(paper, {"DT4", "MSTKOM"}))
        return QStringLiteral("Введена не вся базовая информация по Векселю/Деп.серт:\n"
                              "Дата оплаты , Номера и даты плат.док. Операция отменяется");
    if (location == 7 && !allSet(paper, {"NAKT", "DAKT"}))
        return QStringLiteral("Не указаны номер и дата акта по уничтожению "
                              "Векселя/Деп.серт. Операция отменяется");
    if (location == 6 && !allSet(paper, {"SUMOP", "R3", "DPP", "DT4"}))
        return QStringLiteral("Не указаны сумма и дата Оплаты, банк и дата Платежа "
                              "Векселя/Деп.серт. Операция отменяется");
    if (interestKind(kind) && !allSet(paper, {"SPROP"}))
        return QStringLiteral("Введена не вся информация по получ.процентам "
                              "Векселя/Деп.серт. Операция отменяется");
    if (discountKind(kind) && !allSet(paper, {"SDP"}))
        return QStringLiteral("Введена не вся информация по получ.дисконту "
                              "Векселя/Деп.серт. Операция отменяется");
    return {};
}

// True means the paper is to be marked. The list state chooses the question: in states 0 and 1
// whether a date has been reached, in state 2 whether closing details are absent.
bool controlFlags(int listState, const PaperField& paper, const QDate& workDate)
{
    const int type = code(paper, "TP");
    switch (listState) {
    case 0:
        return type == 2 && onOrAfter(workDate, paper, "DT4");
    case 1:
        if (type != 0 && type != 2)
            return false;
        // The date that counts depends on the term. With code 3, DK1 1 March and DK2 10 March, the
        // paper is marked from 10 March on, since the later date rules.
        switch (code(paper, "SPCOM")) {
        case 1:
            return onOrAfter(workDate, paper, "DT1");
        case 0:
        case 2:
            return onOrAfter(workDate, paper, "DK1");
        case 3:
            return onOrAfter(workDate, paper, "DK2");
        default:
            return false;
        }
    case 2:
        switch (code(paper, "MST")) {
        case 7:
            return !allSet(paper, {"NAKT", "DAKT"});
        case 6:
            return !allSet(paper, {"SUMOP", "R3", "DPP", "DT4"}) && amount(paper, "SUMPR") > amount(paper, "SUMOP");
        default:
            return false;
        }
    default:
        return false;
    }
}

int runPaperControl(const QString& dbPath, int type, int listState, const QDate& workDate, const QString& user)
{
    dbf::Table::copyTemplate(dbPath, QStringLiteral("etvek"), QStringLiteral("vekb"));
    dbf::Table faulty = dbf::Table::open(dbPath, QStringLiteral("vekb"));
    dbf::Table papers = dbf::Table::open(dbPath, paperTableName(type));
    // Reads whatever record the cursor stands on, so this one reader follows the loop and also
    // sees fresh values after edit.
    const PaperField field = [&papers](const QString& name) {
        dbf::Field f = papers.field(name);
        return f.isBlank() ? QString() : f.asString().trimmed();
    };
    int errors = 0;
    for (papers.first(); !papers.eof(); papers.next()) {
        // A first look without a lock keeps papers of other states from being opened for editing
        // at all.
        if (code(field, "STAT") != listState)
            continue;
        papers.edit();
        // Read again under its lock: a paper another copy moved out of the list meanwhile is left alone.
        if (code(field, "STAT") != listState) {
            papers.cancel();
            continue;
        }
        // Clearing first removes the mark of an earlier run from a paper that now passes.
        papers.field("ER").set(QString());
        const bool flagged = controlFlags(listState, field, workDate);
        if (flagged)
            papers.field("ER").set(QStringLiteral("V"));
        // Written for every paper checked, marked or not.
        papers.field("FIO2").set(user);
        papers.post();
        if (flagged) {
            // Comes after post, so the copy in vekb carries the new mark and user name.
            tables::copyRecord(papers, faulty, {});
            ++errors;
        }
    }
    return errors;
}

QString controlResultText(int errors)
{
    return QStringLiteral("Контроль обнаружил ошибок - ") + QString::number(errors);
}

tables::MoveOutcome archivePaper(const QString& dbPath, int type, qint64 recNo, const tables::MoveOptions& options)
{
    dbf::Table papers = dbf::Table::open(dbPath, paperTableName(type));
    dbf::Table archive = dbf::Table::open(dbPath, paperArchiveName(type));
    // The record number belongs to the active table, so it has to be taken from there.
    // archiveRefusal is not asked here; that is left to the caller.
    papers.go(recNo);
    return tables::moveRecord(papers, archive, {}, options);
}

double paperDiscount(const PaperField& paper)
{
    // Without this test a blank price would count as 0 and make the whole nominal a discount.
    if (!allSet(paper, {"NOMIN", "SUMPO"}))
        return 0;
    return text::roundHalfAway(amount(paper, "NOMIN") - amount(paper, "SUMPO"), 2);
}

// Nominal plus interest, such as 1000 + 25.50 = 1025.50; blank amounts count as 0. A discount
// paper has no sum worked out here, and the empty result keeps that apart from a sum of 0.
std::optional<double> paperSaleSum(const PaperField& paper)
{
    if (discountKind(code(paper, "VID")))
        return std::nullopt;
    return text::roundHalfAway(amount(paper, "NOMIN") + amount(paper, "SPROC"), 2);
}

int interestDays(const QDate& start, const QDate& end, int adjustment)
{
    // From 1 to 31 March daysTo gives 30, so the result is 32 with no adjustment; -1 gives 31,
    // which counts both end days.
    return int(start.daysTo(end)) + 2 + adjustment;
}

// The rate is in percent and yearDays must not be 0. For 30 days, 100000 at 12 and a year of 365,
// the result is 36000000 / 36500, about 986.30; rounding is left to the caller.
double interestSum(int days, double nominal, double rate, double yearDays)
{
    return days * nominal * rate / (yearDays * 100);
}

// Only the shown value is put in upper case, so the text sought must come in upper case already.
// Dates and other values get a space in front, which lets a search text with a leading space match
// their beginning; floats get none. An empty text matches everything.
bool paperValueMatches(const QVariant& value, bool isFloat, const QString& text)
{
    QString shown;
    if (isFloat)
        shown = text::formatNumber(value.toDouble(), u"0.00");
    else if (value.typeId() == QMetaType::QDate)
        shown = u' ' + text::formatDate(value.toDate());
    else
        shown = u' ' + value.toString();
    return text::upper(shown).contains(text);
}

} // namespace securities
