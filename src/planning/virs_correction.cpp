// The ВИРС correction of an archived payment: refusals, the change or split with new identifiers in one
// transaction, and the correction file written before and named after the change.
#include "planning/virs_correction.h"

#include "platform/dbf/error.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/files/new_name.h"
#include "platform/files/paths.h"
#include "platform/files/whole_file.h"
#include "platform/message_error.h"
#include "platform/text/codepage.h"
#include "platform/text/dates.h"
#include "platform/text/kopecks.h"
#include "platform/text/numbers.h"
#include "requests/paydoc_states.h"
#include "shell/operation_log.h"
#include "shell/settings_record.h"
#include "tables/record_move.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace planning {
namespace {

// Changes the budget attributes of one archived payment, either on the whole document or on a part
// of its amount split off as a new record. virsRefusal and virsSplits judge the dialog's input,
// changeVirsDocument does the work, and the helpers turn the stored document into the
// tab-separated lines of the correction file. The document is read again under its lock and
// compared with what the dialog showed. The file is written under a temporary name before the
// commit and gets its final name only afterwards, so a failed change leaves nothing under that
// name.
const QString kChanged =
    QStringLiteral("Документ изменен другим пользователем. Откройте его заново. Операция отменяется");

// The values of the document the file needs, read once.
struct Doc {
    QString id, zfo, nbal, proekt, viddt, semn, semp, zr1, nomdog, nmpol, innpol, kppl, knnomer, osn, np, d3, val, valz,
        tbud, tpopl, d4, ground, snds, kurso, zarb;
    double sum = 0;
    int tipp = 0;
};

QString general(dbf::Field f)
{
    // A blank number stays an empty column and does not turn into 0.
    return f.isBlank() ? QString() : text::formatGeneral(f.asDouble());
}

// Takes the values before the change overwrites or blanks some of the fields, so the file and the
// split work on one set. Most texts are trimmed here; OSN, D3, TBUD, D4 and GROUND are taken as
// stored, and line() trims OSN and GROUND later.
Doc readDoc(dbf::Table& t)
{
    Doc d;
    auto s = [&](const char* name) { return t.field(name).asString().trimmed(); };
    d.id = s("ID");
    d.zfo = s("ZFO");
    d.nbal = s("NBAL");
    d.proekt = s("PROEKT");
    d.viddt = s("VIDDT");
    d.semn = general(t.field("SEMN"));
    d.semp = t.field("SEMP").isBlank() ? QString() : QString::number(t.field("SEMP").asInt());
    d.zr1 = s("ZR1");
    d.nomdog = s("NOMDOG");
    d.nmpol = s("NMPOL");
    d.innpol = s("INNPOL");
    d.kppl = s("KPPL");
    d.knnomer = s("KNNOMER");
    d.osn = t.field("OSN").asString();
    d.np = s("NP");
    d.d3 = t.field("D3").asString();
    d.val = s("VAL");
    d.valz = s("VALZ");
    d.tbud = t.field("TBUD").asString();
    d.tpopl = s("TPOPL");
    d.d4 = t.field("D4").asString();
    d.ground = t.field("GROUND").asString();
    d.snds = general(t.field("SNDS"));
    d.kurso = s("KURSO");
    d.zarb = s("ZARB");
    d.sum = t.field("SUM").asDouble();
    d.tipp = int(t.field("TIPP").asInt());
    return d;
}

// A text on one line: trimmed, each line break a blank.
QString oneLine(const QString& text)
{
    QString t = text.trimmed();
    // The pair \r\n is replaced first so that it gives one blank and not two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
    return t;
}

QString virsRoubles(double sum, const QString& kurso, bool fixed)
{
    const std::optional<double> r = requests::paymentInRoubles(sum, kurso);
    // Without a value in roubles the column stays empty, which differs from the "0" that the first
    // line of the file carries on purpose.
    if (!r)
        return {};
    return fixed ? text::formatNumber(*r, u"0.00") : text::formatGeneral(*r);
}

// One line of the file. `linked` leaves the request's columns 6 to 9 and 13 as the document has them.
QStringList line(const Doc& d, const QString& id, const QString& zfo, const QString& nbal, const QString& proekt,
                 const QString& viddt, bool linked, const QString& rub, const QString& cur, double sum,
                 const QString& valz, const QString& code)
{
    QString semp = linked ? d.semp : QString();
    // A one-digit position gets a leading zero, "7" becomes "07", and an empty one stays empty.
    // The file name uses d.semp without this padding.
    if (semp.size() == 1)
        semp.prepend(u'0');
    // The order must match virsFileHeader, 28 columns in both; a column added in one place only
    // would shift the values against their captions. `rub` and `cur` are passed in as text because
    // the line of the old identifier carries "0" there, while `sum` is written without its sign.
    return {id,
            zfo,
            u'0' + nbal,
            proekt,
            viddt,
            linked ? d.semn : QString(),
            semp,
            linked ? d.zr1 : QString(),
            linked ? d.nomdog : QString(),
            d.nmpol,
            d.innpol,
            d.kppl,
            linked ? d.knnomer : QString(),
            oneLine(d.osn),
            d.np,
            d.d3,
            rub,
            cur,
            d.val,
            text::formatNumber(std::fabs(sum), u"0.00"),
            valz,
            QStringLiteral("1"),
            d.tbud,
            d.tpopl,
            d.d4,
            oneLine(d.ground),
            d.snds,
            code};
}

// Writes the file under the temporary name `path` of the correction file `shown`, which a refusal names.
void writeText(const QString& path, const QString& shown, const QStringList& header, const QList<QStringList>& lines)
{
    // Tabs part the columns and \r\n ends each line, the last one too, which is why oneLine takes
    // the line breaks out of the free texts.
    QByteArray bytes = text::encode(header.join(u'\t')) + "\r\n";
    for (const QStringList& l : lines)
        bytes += text::encode(l.join(u'\t')) + "\r\n";
    try {
        files::saveFile(path, bytes);
    } catch (const files::Error& e) {
        throw platform::MessageError(
            QStringLiteral("Не удалось записать файл корректировки %1: %2").arg(shown, e.reason()), e.reason());
    }
}

// The first second from `moment` on at which neither the file nor its archive copy exists.
QString freeFileName(const VirsFileSettings& s, const Doc& d, const QDateTime& moment)
{
    // The name is exact to the second, so two corrections of one request within a second would
    // collide. The time in the name is moved on second by second, through 600 tries: when the name
    // ending in 101530 is taken in either folder, 101531 is tried next.
    for (int step = 0; step < 600; ++step) {
        const QString name = virsFileName(d.semn, d.semp, moment.addSecs(step), s.userDeps);
        if (!QFileInfo::exists(files::join(s.exchangeDir, name)) &&
            !QFileInfo::exists(files::join(files::join(s.exchangeDir, QStringLiteral("arh")), name)))
            return name;
    }
    throw platform::MessageError(QStringLiteral("Нет свободного имени файла корректировки в ") + s.exchangeDir);
}

} // namespace

// The first refusal found is returned, and `amount` is written only after the last check, so a
// refused call leaves the caller's variable alone. The order matters: an empty text is told apart
// before parsing, and a part of a kopeck is refused before amounts are compared in kopecks.
QString virsRefusal(const VirsChoice& choice, bool allChosen, const QString& documentArticle, const QString& amountText,
                    double documentSum, double* amount)
{
    if (!allChosen)
        return QStringLiteral("Укажите новые параметры БДДС");
    if (documentArticle.trimmed().startsWith(u'4') || choice.article.startsWith(u'4'))
        return QStringLiteral("Запрещено изменять документ со статьей БДДС 4*. Используйте операцию ЗАМЕНА");
    if (amountText.trimmed().isEmpty())
        return QStringLiteral("Укажите новую сумму");
    const std::optional<double> a = text::parseNumber(amountText);
    if (!a)
        return QStringLiteral("Сумма указана неверно: ") + amountText.trimmed();
    if (!text::wholeKopecks(*a))
        return text::partOfKopeckText(amountText);
    if (*a <= 0)
        return QStringLiteral("Новая сумма должна быть больше нуля");
    // Compared in kopecks, so that the binary form of the two doubles cannot refuse the full
    // amount. Of 1000.00, an amount of 1000.00 passes and 1000.01 is refused.
    if (text::kopecks(*a) > text::kopecks(documentSum))
        return QStringLiteral("Новая сумма не может быть больше суммы оплаты");
    *amount = *a;
    return {};
}

bool virsSplits(double amount, double documentSum)
{
    // For a document of 500.00, the amount 500.00 changes the whole document and 499.99 splits it.
    return text::kopecks(amount) != text::kopecks(documentSum);
}

QString virsContractorCode(const QString& zarb)
{
    // "~1234" gives "0001234"; a code without the mark is passed on unchanged up to the length
    // limit.
    const QString code = zarb.startsWith(u'~') ? QStringLiteral("000") + zarb.mid(1) : zarb;
    return code.left(80);
}

QString virsFileName(const QString& semn, const QString& semp, const QDateTime& moment, const QString& userDeps)
{
    QString deps = userDeps.trimmed();
    // The departments become part of a file name: nothing in them may name another folder.
    for (QChar& c : deps)
        if (c == u'/' || c == u'\\' || c == u':' || c.isSpace())
            c = u'_';
    // In this format mm is the month and nn the minutes. Departments "12/14" end the name with
    // "_12_14.txt"; with none the name ends after the time.
    return QStringLiteral("kor_r_") + semn + u'_' + semp + u'_' + text::formatDateTime(moment, u"yymmdd_hhnnss") +
           (deps.isEmpty() ? QString() : u'_' + deps) + QStringLiteral(".txt");
}

bool virsFileWanted(int tipp, bool centralMode)
{
    return tipp == 1 || tipp == 6 || (tipp == 5 && centralMode);
}

QStringList virsFileHeader()
{
    return {QStringLiteral("ID"),
            QStringLiteral("ЦФО"),
            QStringLiteral("Статья"),
            QStringLiteral("ПРОЕКТ"),
            QStringLiteral("ВИД ДЕЯТЕЛЬНОСТИ"),
            QStringLiteral("Заявка ZUZ"),
            QStringLiteral("Позиция ZUZ"),
            QStringLiteral("Подпозиция"),
            QStringLiteral("Договор"),
            QStringLiteral("Получатель"),
            QStringLiteral("Инн пол"),
            QStringLiteral("Кпп пол"),
            QStringLiteral("Условный получатель"),
            QStringLiteral("Назначение"),
            QStringLiteral("Номер п.п"),
            QStringLiteral("Дата оплаты"),
            QStringLiteral("Сумма в руб"),
            QStringLiteral("Сумма в вал"),
            QStringLiteral("Валюта оплаты"),
            QStringLiteral("Сумма заявки"),
            QStringLiteral("Валюта заявки"),
            QStringLiteral("Приход/Расход"),
            QStringLiteral("Тип финансирования"),
            QStringLiteral("Тип оплаты"),
            QStringLiteral("Дата п.п."),
            QStringLiteral("Основание"),
            QStringLiteral("Сум.НДС"),
            QStringLiteral("Код контрагента")};
}

// What can refuse the change comes first: the record is locked and compared, then the exchange
// folder and the file name are settled, and only then does the transaction start. Up to the commit
// a failure is thrown; after it the change stands, and a failed rename or copy is reported in
// r.failure, so the caller has to look at that field too.
VirsResult changeVirsDocument(const VirsTarget& target, const VirsChoice& choice, double amount,
                              const VirsFileSettings& settings, const QDateTime& moment)
{
    dbf::Table t = dbf::Table::open(target.folder, target.table);
    t.go(target.recNo);
    if (t.isDeleted())
        throw platform::MessageError(kChanged);
    t.edit(); // locked and read again: the change works on what is stored now
    const Doc d = readDoc(t);
    // The record number alone does not prove that this is still the document the dialog showed, so
    // identifier and amount are compared as well. The half-kopeck tolerance lets rounding noise
    // pass: against 100.00 a stored 100.004 matches and 100.01 does not.
    if (d.id != target.expectedId.trimmed() || std::fabs(d.sum - target.expectedSum) >= 0.005)
        throw platform::MessageError(kChanged);

    VirsResult r;
    r.oldId = d.id;
    r.split = virsSplits(amount, d.sum);
    const bool wanted = virsFileWanted(d.tipp, settings.centralMode);
    QString finalPath, tempPath, archivePath;
    if (wanted) {
        if (settings.exchangeDir.trimmed().isEmpty() || !QFileInfo(settings.exchangeDir).isDir())
            throw platform::MessageError(QStringLiteral("Не найдена папка обмена ") + settings.exchangeDir);
        const QString arh = files::join(settings.exchangeDir, QStringLiteral("arh"));
        // mkpath also succeeds when the folder is already there, so only a real failure to create
        // it stops the change.
        if (!QDir().mkpath(arh))
            throw platform::MessageError(QStringLiteral("Не удалось создать папку ") + arh);
        const QString name = freeFileName(settings, d, moment);
        finalPath = files::join(settings.exchangeDir, name);
        archivePath = files::join(arh, name);
        // The temporary file lies in the exchange folder itself, so that giving it its name later
        // is a rename within one folder. The leading dot and ".tmp" keep it apart from the
        // finished kor_r_ files.
        tempPath = files::join(settings.exchangeDir, u'.' + name + QStringLiteral(".tmp"));
    }

    // One transaction: the identifiers and the document (with its part) written together or not at all.
    dbf::Transaction tx;
    // New identifiers: the part's first, then the document's.
    if (r.split)
        r.partId = shell::newDocumentId(target.dbPath);
    r.newId = shell::newDocumentId(target.dbPath);

    // What stays on the document: 1000.00 with 300.00 split off leaves 700.00. A plain subtraction
    // of doubles could leave a tail beyond the kopecks.
    const double docSum = r.split ? text::addInUnits(d.sum, -amount, 2) : d.sum;
    const QString code = virsContractorCode(d.zarb);
    if (wanted) {
        QList<QStringList> lines;
        const QString zfo = r.split ? d.zfo : choice.centre;
        const QString nbal = r.split ? d.nbal : choice.article;
        const QString proekt = r.split ? d.proekt : choice.project;
        const QString viddt = r.split ? d.viddt : choice.activity;
        // The old identifier goes out with zero payment amounts, then the document under its new
        // one, then the part if there is one. For 1000.00 with 300.00 split off: d.id with 0,
        // r.newId with 700.00 and the old attributes, r.partId with 300.00 and the chosen ones.
        // Without a split, r.newId carries the full amount and the chosen attributes.
        lines << line(d, d.id, d.zfo, d.nbal, d.proekt, d.viddt, true, QStringLiteral("0"), QStringLiteral("0"), docSum,
                      d.valz, code);
        // r.split serves as `linked`: a document that only loses a part keeps its request columns
        // and contractor code, while one changed as a whole is detached and has them empty.
        lines << line(d, r.newId, zfo, nbal, proekt, viddt, r.split, virsRoubles(docSum, d.kurso, false),
                      text::formatGeneral(docSum), docSum, d.valz, r.split ? code : QString());
        // The part's request currency is the payment's own, d.val and not d.valz, just as its
        // record below gets VALZ from d.val.
        if (r.split)
            lines << line(d, r.partId, choice.centre, choice.article, choice.project, choice.activity, false,
                          virsRoubles(amount, d.kurso, true), text::formatGeneral(amount), amount, d.val, QString());
        // A throw here leaves with the transaction uncommitted and before any field of the
        // document is set.
        writeText(tempPath, finalPath, virsFileHeader(), lines);
    }

    try {
        if (!r.split) {
            t.field("NBAL").set(choice.article);
            t.field("NMBAL").set(choice.articleName.left(200));
            t.field("PROEKT").set(choice.project);
            t.field("VIDDT").set(choice.activity);
            t.field("ZFO").set(choice.centre);
            t.field("ID").set(r.newId);
            // Blanking these six fields detaches the document from its request. The same six are
            // emptied for a split part below, so the two lists must stay alike.
            for (const char* f : {"SEMN", "SEMP", "ZARB", "ZR1", "KNNOMER", "NOMDOG"})
                t.field(f).setBlank();
            t.post();
        } else {
            tables::FieldChanges part = {{QStringLiteral("ID"), r.partId},
                                         {QStringLiteral("SUM"), amount},
                                         {QStringLiteral("SUMZ"), amount},
                                         {QStringLiteral("SUM0"), 0.0},
                                         {QStringLiteral("VALZ"), d.val},
                                         {QStringLiteral("KURSZ"), d.kurso},
                                         {QStringLiteral("NBAL"), choice.article},
                                         {QStringLiteral("NMBAL"), choice.articleName.left(200)},
                                         {QStringLiteral("PROEKT"), choice.project},
                                         {QStringLiteral("VIDDT"), choice.activity},
                                         {QStringLiteral("ZFO"), choice.centre}};
            for (const char* f : {"SEMN", "SEMP", "ZARB", "ZR1", "KNNOMER", "NOMDOG"})
                part.append({QString::fromLatin1(f), QVariant()});
            // The original record changes only its amount and identifier. Its article and request
            // fields stay, in agreement with the second line of the file.
            tables::splitRecord(t, part, {{QStringLiteral("SUM"), docSum}, {QStringLiteral("ID"), r.newId}});
        }
        shell::lgop(target.dbPath, target.userFio, QStringLiteral("Кор.(разд.)платежа вирс "),
                    r.oldId + u' ' + target.table + QStringLiteral(" новый ID =  ") + r.newId + u' ' + r.partId);
        tx.commit();
    } catch (...) {
        // Whatever was thrown, the temporary file must not outlive a change that did not happen.
        // tempPath is empty when no file was wanted.
        if (!tempPath.isEmpty())
            QFile::remove(tempPath);
        throw;
    }

    if (wanted) {
        // The change is already committed, so a failure is recorded and not thrown, which would
        // look like an undone change. renameToFree gives 0 on success and an error number
        // otherwise; after a failed rename the copy to arh is not tried.
        if (const int err = files::renameToFree(tempPath, finalPath)) {
            r.failure =
                QStringLiteral("Не удалось записать файл корректировки %1: %2").arg(finalPath, files::reasonOf(err));
        } else {
            try {
                files::copyFile(finalPath, archivePath);
            } catch (const files::Error& e) {
                r.failure =
                    QStringLiteral("Не удалось скопировать файл корректировки в %1: %2").arg(archivePath, e.reason());
            }
        }
        r.file = finalPath;
    }
    return r;
}

} // namespace planning
