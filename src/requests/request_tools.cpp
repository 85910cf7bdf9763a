// Contract check, control-sum remainder, scanned documents and the copy of an archived document.
#include "requests/request_tools.h"

#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/sql/query.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "requests/request_numbers.h"
#include "requests/request_rules.h"
#include "tables/archive_names.h"

#include <stdexcept>

namespace requests {

void ensurePaymentArchive(const QString& dbPath, const QString& base)
{
    tables::ensureArchiveTable(dbPath, tables::archiveTemplate(tables::ArchiveKind::Payments), base);
}

QString ContractCheck::message() const
{
    if (found.isEmpty())
        return QStringLiteral("Проверка документов по архиву за пред. 6 мес. завершена");
    return QStringLiteral("В архиве обнаружены заявки без первичных документов \r\n") + found.join(QStringLiteral("\r\n"));
}

ContractCheck checkContract(const QString& dbPath, double kdg, bool dornMode, const QDate& today)
{
    const QString list = tables::archiveList(tables::ArchiveKind::Payments, text::addMonths(today, -6), today,
                                            [&](const QString& base) { ensurePaymentArchive(dbPath, base); });
    // Both bracket pairs matter: the part added outside central company mode is an "or", and
    // without its outer pair a row with vdg starting with "Аванс" would match whatever its
    // contract and zr2.
    QString where = QStringLiteral(" where (kdg=:kdg)and (zr2='')");
    if (!dornMode)
        where += QStringLiteral("and ((zr1='0')or (vdg like('Аванс%')))");
    ContractCheck result;
    for (const QString& table : tables::archiveListNames(list)) {
        sql::Query q(dbPath, QStringLiteral("select * from ") + table + where, sql::Params().set("kdg", kdg));
        for (q.first(); !q.eof(); q.next()) {
            // Overwritten with each row, so it ends as the last row of the last archive that had
            // one, and stays empty when nothing is found.
            result.lastNumber = q.field("N").asString();
            result.found.append(result.lastNumber + u' ' + q.field("D1").asString());
        }
    }
    return result;
}

QString socialTaxCode(const QString& osn)
{
    // The search starts at index 4, so a dot among the first four characters does not count. For
    // "abcd12345.6" dot is 9 and mid(4, 5) gives "12345"; without a dot the length -1 takes the
    // rest of the text.
    const qsizetype dot = osn.indexOf(u'.', 4);
    return osn.mid(4, dot < 0 ? -1 : dot - 4);
}

namespace {

// Begins with "and", so it has to follow a bracketed condition after "where". Its five parameter
// names must stay those set by payeeParams().
const char* const payeeCondition =
    "and(innpol=:innpol)and(accpol=:accpol)and(nmpol=:nmpol)and(bicbpol=:bicbpol)and(bnkpol=:bnkpol)";

sql::Params payeeParams(const ControlRequest& r)
{
    sql::Params p;
    p.set("innpol", r.innpol).set("accpol", r.accpol).set("nmpol", r.nmpol).set("bicbpol", r.bicbpol)
        .set("bnkpol", r.bnkpol);
    return p;
}

} // namespace

QString controlSumRemainder(const QString& dbPath, const ControlRequest& request)
{
    const bool salary = request.kprog.trimmed() == QStringLiteral("зарплата");
    sql::Params params = salary ? payeeParams(request) : sql::Params();
    params.set("code", socialTaxCode(request.osn)).set("osn", request.osn);
    sql::Query control(dbPath, salary ? QStringLiteral("select comment,r3,innpol,accpol,nmpol,bicbpol,bnkpol from kl "
                                                       "where (n='1')") + QString::fromLatin1(payeeCondition)
                                      : QStringLiteral("select kbk,r1 from kbkf where (t1='ЕСН')and(kbk=:code)"),
                       params);
    // Exactly one row is accepted: no row and several rows both end in the refusal, as neither
    // names one control sum. The sum is the second column of both selects, which is why field(1)
    // below suits either.
    if (control.recordCount() != 1)
        return QStringLiteral("Контрольная сумма не обнаружена (в заявке неверно указан получатель или КБК)");
    control.first();
    const QString controlText = control.field(1).asString().trimmed();
    if (controlText.isEmpty())
        return QStringLiteral("НЕ УКАЗАНА контрольная сумма для контроля заявки");
    const std::optional<double> controlSum = text::parseNumber(controlText);
    if (!controlSum)
        throw std::runtime_error(QStringLiteral("Контрольная сумма '%1' не является числом")
                                     .arg(text::printable(controlText))
                                     .toStdString());

    // Salary requests are added up by the five payee fields, social-tax ones by the whole osn and
    // not just the code cut out of it. kvit is not tested, so requests in any state count.
    sql::Query total(dbPath, salary ? QStringLiteral("select sum(sumz) from docz where (kprog='зарплата')") +
                                          QString::fromLatin1(payeeCondition)
                                    : QStringLiteral("select sum(sumz) from docz where (kprog='ЕСН')and(osn=:osn)"),
                     params);
    total.first();
    // With a control sum of 1000 and 250 already requested the remainder is 750; it turns negative
    // once the requests exceed the control sum.
    const double used = total.eof() ? 0 : total.field(0).asDouble();
    return QStringLiteral("Остаток контрольной суммы ") + text::formatNumber(*controlSum - used, u"#,#.00");
}

ScanFile scanFile(const QString& workingFolder, const QString& number, const QDate& d1)
{
    const QString base = scanBaseName(number);
    if (base.isEmpty())
        return {{}, QStringLiteral("Не определен номер заявки.Операция отменяется")};
    const QString name = QStringLiteral("scan/") + text::formatDate(d1, u"yy") + u'/' + base + QStringLiteral(".pdf");
    QString path;
    try {
        path = files::resolve(workingFolder, name);
    } catch (const std::exception&) {
        path.clear();   // a number that is no file name names no scanned document
    }
    // An exception above and an empty result of resolve() end in this one refusal, which shows the
    // path looked for.
    if (path.isEmpty())
        return {{}, QStringLiteral("Файл не найден.Операция отменяется\n") + files::join(workingFolder, name)};
    return {path, {}};
}

tables::FieldChanges archivedCopyChanges(const QString& userFio, const QDate& businessDate, const QString& r3)
{
    tables::FieldChanges changes{{QStringLiteral("R1"), deletedBy(userFio)}};
    // These fields are listed with a QVariant that holds no value, so that the copy does not keep
    // what the archived document had in them.
    for (const char* field : {"KVIT", "TPOPL", "NP", "D2", "D3", "D4", "D5", "KL", "SUMPR", "FIOKV", "SUM", "SUM0",
                              "SNDS", "TIPP", "ID", "R2", "BUD", "PRINT"})
        changes.append({QString::fromLatin1(field), QVariant()});
    changes.append({QStringLiteral("Z"), QStringLiteral("1")});
    changes.append({QStringLiteral("D1"), businessDate});
    // The prefix is added without looking at r3, so a copy of a copy carries it twice.
    changes.append({QStringLiteral("R3"), QStringLiteral("ПОВТОРНО ") + r3});
    return changes;
}

} // namespace requests
