// Exchange files of receipts: names, selection and marks, the export lines, postypl.txt and the depfin rows.
#include "statements/receipt_exports.h"

#include "platform/dbf/error.h"
#include "platform/dbf/field_text.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/files/paths.h"
#include "platform/files/whole_file.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"
#include "platform/text/line_breaks.h"
#include "platform/text/numbers.h"
#include "statements/receipts.h"

#include <QDir>
#include <QFile>
#include <vector>

namespace statements {

namespace {

// Every line written here is fields joined by kTab and closed by kCrLf, with no quoting, so a tab
// or a line break left inside a value would shift the columns or split the row.
const QString kTab = QStringLiteral("\t");
const QString kCrLf = QStringLiteral("\r\n");

// An invalid date gives an empty text, so the row keeps its column and the ones after it stay in
// place.
QString date(dbf::Table& t, const char* field)
{
    const QDate d = t.field(field).asDate();
    return d.isValid() ? text::formatDate(d) : QString();
}

// A blank field stays empty in the file instead of turning into a zero amount.
QString general(dbf::Table& t, const char* field)
{
    return t.field(field).isBlank() ? QString() : text::formatGeneral(t.field(field).asDouble());
}

// Characters a file name cannot hold (on the workstations' file systems too) become "_".
QString fileNamePart(const QString& s)
{
    // Trimming comes first, so blanks at the ends vanish and do not become "_", while control
    // characters inside do. Departments " 12/3 " give "12_3".
    QString out = s.trimmed();
    for (QChar& c : out)
        if (c < u' ' || QStringView(u"\\/:*?\"<>|").contains(c))
            c = u'_';
    return out;
}

// Creates the missing folders of the path before saving, so callers need not prepare them.
void writeFile(const QString& path, const QString& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    files::saveFile(path, text::encode(content));
}

// 22 column titles with no tab or line end after them. exportLine fills the columns by position,
// so a title added, dropped or moved here needs the same change in its list.
const QString kHeader = QStringLiteral(
    "ID\tЦФО\tСтатья\tПРОЕКТ\tВИД ДЕЯТЕЛЬНОСТИ\tЗаявка ZUZ\tПозиция ZUZ\tПодпозиция\tДоговор\tПолучатель\tИнн "
    "пол\tКпп пол\tУсловный получатель\tНазначение\tНомер п.п\tДата оплаты\tСумма в руб\tСумма в вал\tВалюта "
    "оплаты\tСумма заявки\tВалюта заявки\tПриход/Расход");
// 11 more titles, put straight after kHeader, which is why the text begins with a tab. They match
// the 11 values exportLine adds when accounting is set.
const QString kAccountingHeader = QStringLiteral(
    "\tТип финансирования\tТип оплаты\tДата п.п.\tОснование\tСум.НДС\tКод контрагента\tБанк.счет\tПоказательТипа\t"
    "ПоказательКБК\tОКАТО\tКппПлат");

QString exportLine(dbf::Table& r, const ReceiptExportOptions& o)
{
    const QString purpose = text::purposeOnOneLine(r.field("GROUND").asString());
    QString zfo = dbf::fieldText(r, "ZFO");
    // Only the first two characters are replaced, and at most ten of the rest are kept: "1405"
    // becomes "4405". The budgeting export keeps the "14".
    if (o.luma && o.accounting && zfo.startsWith(u"14"))
        zfo = QStringLiteral("44") + zfo.mid(2, 10);
    // activityCode may be left unset, and calling an empty std::function throws, so VIDDT then
    // goes out as it stands.
    const QString viddt = o.activityCode ? o.activityCode(dbf::fieldText(r, "VIDDT")) : dbf::fieldText(r, "VIDDT");
    const auto roubles = receiptRoubles(r.field("SUMZ").value(), dbf::fieldText(r, "KURS"));
    const QString sumz = general(r, "SUMZ");
    // Values follow the titles of kHeader, and the empty entries hold the places of columns that
    // receipts do not fill. The article gets a leading "0", so "123" is written "0123". SUMZ and
    // VALZ each stand twice, as the payment and as the request.
    QStringList cols{dbf::fieldText(r, "ID"),
                     zfo,
                     u'0' + dbf::fieldText(r, "NBAL"),
                     dbf::fieldText(r, "PROEKT"),
                     viddt,
                     {},
                     {},
                     {},
                     {},
                     dbf::fieldText(r, "NMPL"),
                     dbf::fieldText(r, "INNPL"),
                     {},
                     dbf::fieldText(r, "KNNOMER"),
                     purpose,
                     dbf::fieldText(r, "NP"),
                     date(r, "D1"),
                     roubles ? text::formatGeneral(*roubles) : QString(),
                     sumz,
                     dbf::fieldText(r, "VALZ"),
                     sumz,
                     dbf::fieldText(r, "VALZ"),
                     QStringLiteral("0")};
    if (o.accounting)
        cols << QString() << QString() << date(r, "D2") << purpose << QString() << QString()
             << dbf::fieldText(r, "ACCPOL") << QStringLiteral("0") << QString() << QString()
             << dbf::fieldText(r, "NOMDOC") + dbf::fieldText(r, "NOMDOG");
    return cols.join(kTab) + kCrLf;
}

} // namespace

ReceiptExportName receiptExportName(bool onlyNew, const QDate& d1, const QDate& d2, const QDateTime& moment,
                                    const QString& userDeps)
{
    const QString suffix = userDeps.trimmed().isEmpty() ? QString() : u'_' + fileNamePart(userDeps);
    // The second date and the moment follow each other with no separator: six digits, "-", twelve
    // digits, "_", six digits, then the departments if there are any.
    const QString period = text::formatDate(d1, u"yymmdd") + u'-' + text::formatDate(d2, u"yymmdd") +
                           text::formatDateTime(moment, u"yymmdd_hhnnss") + suffix + QStringLiteral(".txt");
    if (onlyNew)
        return {QStringLiteral("\\expsim_p_") + period, QStringLiteral("\\arh\\sim_p_") + period};
    return {QStringLiteral("\\doc_p_") + period, QStringLiteral("\\arh\\doc_p_") + period};
}

// The code gives TIPP these meanings together with receiptMarkAfter: 1 is sent to budgeting, 5
// sent to accounting, 6 sent to both. Each target therefore skips its own mark and 6, and only
// when onlyNew is set.
bool receiptExported(const ReceiptExportOptions& o, const QString& article, int tipp)
{
    if (o.accounting) {
        // Every string contains the empty one, so without the isEmpty test no receipt lacking an
        // article would go to accounting.
        if (!article.isEmpty() && o.extraValues.contains(article))
            return false;
        return !o.onlyNew || (tipp != 5 && tipp != 6);
    }
    // An empty article matches none of the prefixes, so such a receipt does not go to the
    // budgeting system.
    const bool section =
        article.startsWith(u'1') || (o.articles0305 && (article.startsWith(u'3') || article.startsWith(u'5')));
    return section && (!o.onlyNew || (tipp != 1 && tipp != 6));
}

// Joins the new mark with the other target's: 0 becomes 1 after budgeting, then 6 after
// accounting. It expects a mark that receiptExported let through; given 6 it would answer 5 or 1
// and lose the other target's mark.
int receiptMarkAfter(bool accounting, int tipp)
{
    if (accounting)
        return tipp == 1 ? 6 : 5;
    return tipp == 5 ? 6 : 1;
}

int writeReceiptExport(dbf::Table& receipts, const ReceiptExportOptions& o, const QString& path)
{
    // The whole text is built in memory first, so a failure while reading the receipts leaves no
    // partly written file. With nothing selected the file still gets its header.
    QString content = kHeader + (o.accounting ? kAccountingHeader : QString()) + kCrLf;
    std::vector<qint64> written;
    for (receipts.first(); !receipts.eof(); receipts.next()) {
        if (!receiptExported(o, dbf::fieldText(receipts, "NBAL"), receipts.field("TIPP").asInt()))
            continue;
        content += exportLine(receipts, o);
        // Record numbers are only collected here; the marks change after the walk, so the
        // selection is not affected by marks set on the way.
        written.push_back(receipts.recNo());
    }
    // The file is saved before any mark is set: if saving throws, the receipts stay unmarked and
    // the next run takes them again.
    writeFile(path, content);
    if (o.onlyNew && !written.empty()) {
        try {
            // The callback ignores the record number and reads TIPP from the table's current
            // record, so it relies on rewriteRecords standing on the record being rewritten.
            dbf::rewriteRecords(receipts, written, [&](qint64) {
                dbf::Field tipp = receipts.field("TIPP");
                tipp.set(receiptMarkAfter(o.accounting, tipp.asInt()));
            });
        } catch (...) {
            // Unmarked receipts would go again with the next run: the file goes, nothing is sent twice.
            QFile::remove(path);
            throw;
        }
    }
    return int(written.size());
}

QString receiptExportMessage(bool accounting, int count)
{
    return QStringLiteral("Завершена выгрузка поступлений ") +
           (accounting ? QStringLiteral(" для системы Бух.Учета.") : QStringLiteral(" для системы Бюджетирования.")) +
           QStringLiteral(" Количество ") + QString::number(count) + kCrLf;
}

// Takes every record of the walk, with no selection by article or mark, and leaves TIPP untouched.
int writeReceiptList(dbf::Table& receipts, const QString& path)
{
    QString content = QStringLiteral("Дата пост\tДата п.п.\tНомер\tСумма\tВал\tКурс\tРуб.экв.\tОснование\tИнн "
                                     "отпр.\tСчет отпр.\tОтправитель\tСчет "
                                     "получ.\tБанк получ.\tСт.бюджета\tКвартал\tСпособ оплаты\tНаименование статьи") +
                      kCrLf;
    int count = 0;
    for (receipts.first(); !receipts.eof(); receipts.next()) {
        const auto roubles = receiptRoubles(receipts.field("SUMZ").value(), dbf::fieldText(receipts, "KURS"));
        // The cut to 250 characters comes before the line breaks are removed, so the text written
        // can be shorter than 250.
        QString purpose = receipts.field("GROUND").asString().left(250);
        purpose.remove(kCrLf);
        static const QString forms[] = {QStringLiteral(" ДЕН"), QStringLiteral(" ВЕК"), QStringLiteral(" ЗАЧ")};
        // A blank TO becomes -1, as read as 0 it would pass for the first form. Values outside 0
        // to 2 leave the column empty, which also keeps the index within forms.
        const int to = receipts.field("TO").isBlank() ? -1 : receipts.field("TO").asInt();
        // The order is that of the 17 titles above. Unlike in the export, the article is written
        // without a leading "0".
        const QStringList cols{date(receipts, "D1"),
                               date(receipts, "D2"),
                               dbf::fieldText(receipts, "NP"),
                               text::formatNumber(receipts.field("SUMZ").asDouble(), u"#.00"),
                               dbf::fieldText(receipts, "VALZ"),
                               dbf::fieldText(receipts, "KURS"),
                               roubles ? text::formatNumber(*roubles, u"#.00") : QString(),
                               purpose,
                               dbf::fieldText(receipts, "INNPL"),
                               dbf::fieldText(receipts, "ACCPL"),
                               dbf::fieldText(receipts, "NMPL"),
                               dbf::fieldText(receipts, "ACCPOL"),
                               dbf::fieldText(receipts, "BNKPOL"),
                               dbf::fieldText(receipts, "NBAL"),
                               dbf::fieldText(receipts, "KV"),
                               to >= 0 && to <= 2 ? forms[to] : QString(),
                               dbf::fieldText(receipts, "NMBAL")};
        content += cols.join(kTab) + kCrLf;
        ++count;
    }
    writeFile(path, content);
    return count;
}

int appendFinanceRows(dbf::Table& receipts, const QString& dbPath)
{
    const QString folder = files::join(dbPath, QStringLiteral("depfin"));
    // finfile is needed only while depfin does not exist yet; later runs append to the existing
    // table.
    if (!dbf::Table::exists(folder, QStringLiteral("depfin"))) {
        if (!dbf::Table::exists(dbPath, QStringLiteral("finfile")))
            throw dbf::Error(QStringLiteral("Не найден шаблон файла фин.департамента finfile.dbf"), dbPath);
        QDir().mkpath(folder);
        dbf::Table::copy(dbPath, QStringLiteral("finfile"), folder, QStringLiteral("depfin"));
    }
    dbf::Table depfin = dbf::Table::open(folder, QStringLiteral("depfin"));
    // Remembered for the rollback: records numbered above this count are taken as the rows of this
    // run.
    const qint64 before = depfin.physicalCount();
    int count = 0;
    try {
        for (receipts.first(); !receipts.eof(); receipts.next()) {
            const QString article = dbf::fieldText(receipts, "NBAL");
            if (article.startsWith(u'8') || article.startsWith(u'9'))
                continue;
            const auto roubles = receiptRoubles(receipts.field("SUMZ").value(), dbf::fieldText(receipts, "KURS"));
            // Despite its name, this holds the number read from DOGFIN and goes into NOMDOC. Text
            // that is no number gives an empty value, not zero.
            const auto rouble = text::parseNumber(dbf::fieldText(receipts, "DOGFIN"));
            const auto id = text::parseNumber(dbf::fieldText(receipts, "ID"));
            depfin.append();
            const std::pair<const char*, QVariant> values[] = {
                {"IDENT", id ? QVariant(*id) : QVariant()},
                {"ZFO", dbf::fieldText(receipts, "ZFO")},
                {"STATIA", u'0' + article.left(14)},
                {"PROEKT", dbf::fieldText(receipts, "PROEKT")},
                {"VIDDT", dbf::fieldText(receipts, "VIDDT")},
                {"NOMDOC", rouble ? QVariant(*rouble) : QVariant()},
                {"KNNAZV", dbf::fieldText(receipts, "NMPL")},
                {"KNINN", dbf::fieldText(receipts, "INNPL")},
                {"PPNAZN", dbf::fieldText(receipts, "GROUND")},
                {"PPNOMER", dbf::fieldText(receipts, "NP")},
                {"PPDATA", receipts.field("D1").value()},
                {"SUMMA", roubles ? QVariant(*roubles) : QVariant()},
                {"SUMMAVAL", receipts.field("SUMZ").value()},
                {"KODVAL", dbf::fieldText(receipts, "VALZ")},
                {"FLAGPR", 0},
            };
            for (const auto& [field, value] : values)
                depfin.field(field).set(value);
            depfin.post();
            ++count;
        }
    } catch (...) {
        // Half a run would be sent again whole with the next one: the rows of this run go.
        depfin.cancel();
        // Goes from the last record back to the first of this run: with 100 records before and 103
        // now, it removes 103, 102 and 101. Records already deleted are passed over.
        for (qint64 r = depfin.physicalCount(); r > before; --r) {
            depfin.go(r);
            if (!depfin.isDeleted())
                depfin.remove();
        }
        throw;
    }
    return count;
}

} // namespace statements
