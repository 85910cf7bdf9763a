// Lines, selection, marks and names of the exports of paid documents.
#include "requests/document_exports.h"

#include "platform/dbf/record_view.h"
#include "platform/dbf/table.h"
#include "platform/files/paths.h"
#include "platform/text/clock.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "requests/report_values.h"
#include "shell/exchange_files.h"
#include "shell/export_copies.h"
#include "shell/operation_log.h"
#include "ui/dialogs.h"
#include "ui/working_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

namespace requests {

namespace {

// An absent number becomes empty text and not "0", so its column stays in the line but shows
// nothing.
QString general(std::optional<double> v)
{
    return v ? text::formatGeneral(*v) : QString();
}

// Rounds to the nearest whole number before making text, so a stored 5.0 compares as "5". An
// absent value gives empty text, which matches none of the marks tested in exportTakes and
// markAfterExport.
QString mark(std::optional<double> v)
{
    return v ? QString::number(qRound(*v)) : QString();
}

} // namespace

// Fields are looked up by name in the record's own layout, so tables of different structure can be
// read. A field the table lacks reads as empty text, no number or a null date, and the other
// functions here treat it like a blank one.
ExportDocument exportDocument(const dbf::RecordView& r)
{
    const dbf::Layout& l = r.layout();
    const auto text = [&](const char* f) {
        const int i = l.indexOf(QString::fromLatin1(f));
        return i < 0 ? QString() : r.string(i).trimmed();
    };
    // Absent stays distinct from zero, because exportLine leaves the rouble and currency sums
    // empty when there is no SUM.
    const auto number = [&](const char* f) -> std::optional<double> {
        const int i = l.indexOf(QString::fromLatin1(f));
        return i < 0 ? std::nullopt : r.number(i);
    };
    const auto date = [&](const char* f) {
        const int i = l.indexOf(QString::fromLatin1(f));
        return i < 0 ? QDate() : r.date(i).value_or(QDate());
    };
    ExportDocument d;
    d.id = text("ID");
    d.zfo = text("ZFO");
    d.nbal = text("NBAL");
    d.proekt = text("PROEKT");
    d.viddt = text("VIDDT");
    d.zr1 = text("ZR1");
    d.nomdog = text("NOMDOG");
    d.nmpol = text("NMPOL");
    d.innpol = text("INNPOL");
    d.kppl = text("KPPL");
    d.knnomer = text("KNNOMER");
    d.osn = text("OSN");
    d.np = text("NP");
    d.val = text("VAL");
    d.valz = text("VALZ");
    d.tpopl = text("TPOPL");
    d.ground = text("GROUND");
    d.zarb = text("ZARB");
    d.accpl = text("ACCPL");
    d.p101 = text("P101");
    d.kbk = text("KBK");
    d.okato = text("OKATO");
    d.kppp = text("KPPP");
    d.fioz = text("FIOZ");
    d.kurso = text("KURSO");
    d.n = text("N");
    d.semn = number("SEMN");
    d.semp = number("SEMP");
    d.sum = number("SUM");
    d.sumz = number("SUMZ");
    d.sum0 = number("SUM0");
    d.snds = number("SNDS");
    d.tbud = number("TBUD");
    d.tipp = number("TIPP");
    d.d3 = date("D3");
    d.d4 = date("D4");
    return d;
}

// The captions pair by position with the list built in exportLine. A column added, moved or
// dropped here needs the same change there, and the accounting columns must stay last in both.
QString exportHeader(bool accounting)
{
    QStringList captions{"ID",
                         "ЦФО",
                         "Статья",
                         "ПРОЕКТ",
                         "ВИД ДЕЯТЕЛЬНОСТИ",
                         "Заявка ZUZ",
                         "Позиция ZUZ",
                         "Подпозиция",
                         "Договор",
                         "Получатель",
                         "Инн пол",
                         "Кпп пол",
                         "Условный получатель",
                         "Назначение",
                         "Номер п.п",
                         "Дата оплаты",
                         "Сумма в руб",
                         "Сумма в вал",
                         "Валюта оплаты",
                         "Сумма заявки",
                         "Валюта заявки",
                         "Приход/Расход",
                         "Тип финансирования",
                         "Тип оплаты",
                         "Дата п.п.",
                         "Основание",
                         "Сум.НДС",
                         "Код контрагента"};
    if (accounting)
        captions << "Банк.счет"
                 << "ПоказательТипа"
                 << "ПоказательКБК"
                 << "ОКАТО"
                 << "КппПлат";
    return captions.join(u'\t');
}

// Mark 2 keeps a document out of both exports, even when everything in the period is asked for.
// After that each outside system has its own rule for articles and its own marks that count as
// already exported.
bool exportTakes(const ExportDocument& d, const ExportOptions& o)
{
    const QString m = mark(d.tipp);
    if (m == u"2")
        return false;
    if (o.accounting) {
        // The empty article is tested first because every string contains the empty one: without
        // that test a document with no article would be left out whatever the list holds.
        if (!d.nbal.isEmpty() && o.extraValues.contains(d.nbal))
            return false;
        // Marks 5 and 6 mean accounting already has the document. Mark 1 records only the
        // budgeting export, so such a document is still new here.
        return !(o.onlyNew && (m == u"5" || m == u"6"));
    }
    // nbal is held without its leading zero, which exportLine puts back: "2..." goes out as
    // "02...", and the option adds those that go out as "03..." and "05...".
    const bool candidate =
        d.nbal.startsWith(u'2') || (o.articles0305 && (d.nbal.startsWith(u'3') || d.nbal.startsWith(u'5')));
    return candidate && !(o.onlyNew && (m == u"1" || m == u"6"));
}

// Mark 1 stands for budgeting, 5 for accounting and 6 for both. An unmarked document sent to
// accounting gets 5, and the later budgeting export turns 5 into 6, after which neither takes it
// as new. exportDocuments never passes 6 in, since exportTakes refuses it when only new documents
// are wanted.
int markAfterExport(std::optional<double> oldMark, bool accounting)
{
    const QString m = mark(oldMark);
    if (accounting)
        return m == u"1" ? 6 : 5;
    return m == u"5" ? 6 : 1;
}

QString replaceWithNext(QString text, QChar mark)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == mark) {
            out += u' ';
            // Steps over the character after the mark. When the mark is the last character, the
            // index just reaches the end and the loop stops without reading further.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

QString exportLine(const ExportDocument& d, const ExportOptions& o)
{
    // CR goes first so that a CR LF pair becomes one blank: "A\r\nB" gives "A B". The LF pass then
    // meets only line feeds that had no CR before them.
    QString basis = d.osn;
    for (QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(u'!')})
        basis = replaceWithNext(basis, c);
    // The customer is put in front only when the user has no department list. A fioz beginning
    // with "00" loses its first eight characters: "00123456Sales" gives "(Sales)".
    if (o.luma && o.userDeps.trimmed().isEmpty()) {
        const QString customer = d.fioz.startsWith(u"00") ? d.fioz.mid(8).trimmed() : d.fioz;
        basis = u'(' + customer + u')' + basis;
    }
    // The cut comes before the cleaning. Each replacement turns two characters into one or keeps
    // the length, so the result cannot exceed 250 again.
    QString purpose = d.ground.left(250);
    for (QChar c : {QChar(u'\r'), QChar(u'\n')})
        purpose = replaceWithNext(purpose, c);

    // In luma mode the accounting export swaps the leading "14" for "44" and keeps the rest, so
    // "1405" becomes "4405".
    QString zfo = d.zfo;
    if (o.luma && o.accounting && zfo.startsWith(u"14"))
        zfo = QStringLiteral("44") + zfo.mid(2);
    // One-digit positions are padded to two, 7 to "07", while 12 stays. An absent position has
    // length 0 and stays empty.
    QString position = mark(d.semp);
    if (position.size() == 1)
        position.prepend(u'0');
    // Both the sum and a rate are needed, otherwise the column is empty. A rate that is not a
    // number ends the whole export, and as exportDocuments builds all lines before it writes, no
    // file is written and no document is marked.
    std::optional<double> rouble;
    if (d.sum && !d.kurso.isEmpty()) {
        const std::optional<double> rate =
            storedNumber(d.kurso, QStringLiteral("Курс"), QStringLiteral("документа ") + d.n);
        rouble = roubles(*d.sum, *rate);
    }
    // The payment type picks the source of the request sum, and a missing value counts as zero.
    // The sign is dropped when the sum is written, so -150.5 goes out as 150.5 with two decimals.
    const double request = d.tpopl == u"Ф" ? d.sum0.value_or(0) : d.sumz.value_or(0);
    // A leading "~" stands for three zeros: "~1234" becomes "0001234".
    QString code = d.zarb;
    if (code.startsWith(u'~'))
        code = QStringLiteral("000") + code.mid(1);

    // The order follows exportHeader. Empty values are still listed, because leaving one out would
    // shift all later columns to the left.
    QStringList f{d.id,
                  zfo,
                  u'0' + d.nbal,
                  d.proekt,
                  shell::accountingActivityCode(d.viddt, o.accounting),
                  general(d.semn),
                  position,
                  d.zr1,
                  d.nomdog,
                  d.nmpol,
                  d.innpol,
                  d.kppl,
                  d.knnomer,
                  basis,
                  d.np,
                  text::formatDate(d.d3),
                  general(rouble),
                  general(d.sum),
                  d.val,
                  text::formatNumber(std::abs(request), u"0.00"),
                  d.valz,
                  QStringLiteral("1"),
                  mark(d.tbud),
                  d.tpopl,
                  text::formatDate(d.d4),
                  purpose,
                  d.snds ? general(d.snds) : QStringLiteral("0"),
                  code};
    if (o.accounting) {
        // With "SVV" in kbk, both kbk and okato go out empty, but their two columns remain so that
        // kppp keeps its place.
        const bool member = d.kbk == u"SVV";
        f << d.accpl << (d.p101.isEmpty() ? QStringLiteral("0") : d.p101) << (member ? QString() : d.kbk)
          << (member ? QString() : d.okato) << d.kppp;
    }
    return f.join(u'\t');
}

// Each forbidden or control character is replaced one for one, so the length does not change:
// "10/20" becomes "10_20". Slashes in particular would otherwise split the name into folders.
QString safeNamePart(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (QStringView(u"\\/:*?\"<>|").contains(c) || c.unicode() < 32)
            c = u'_';
    // A part made only of dots could be read as the current or parent folder, so ".." becomes
    // "__".
    if (!out.isEmpty() && out.count(u'.') == out.size())
        out.fill(u'_');
    return out;
}

ExportFileNames exportFileNames(bool onlyNew, const QDate& from, const QDate& to, const QDateTime& now,
                                const QString& userDeps)
{
    // Both names share this tail, so a file and its archive copy can be matched. The time down to
    // the second separates repeated exports of one period.
    const QString period = text::formatDate(from, u"yymmdd") + u'-' + text::formatDate(to, u"yymmdd") + u'_' +
                           text::formatDateTime(now, u"yymmdd_hhnnss") +
                           (userDeps.isEmpty() ? QString() : u'_' + safeNamePart(userDeps)) + QStringLiteral(".txt");
    if (onlyNew)
        return {QStringLiteral("\\expsim_r_") + period, QStringLiteral("\\arh\\sim_r_") + period};
    return {QStringLiteral("\\doc_r_") + period, QStringLiteral("\\arh\\doc_r_") + period};
}

// The number is padded on the left to twelve digits and the rounded position becomes the
// extension: 12345 and 10 give "000000012345_", the time, then ".10".
QString refusalFileName(std::optional<double> semn, std::optional<double> semp, const QDateTime& now)
{
    return general(semn).rightJustified(12, u'0') + u'_' + text::formatDateTime(now, u"yymmdd_hhnnss") + u'.' +
           mark(semp);
}

qint64 exportDocuments(ui::WorkingState& st, ui::Dialogs& dialogs, dbf::Table& source, const ExportOptions& o,
                       const QDate& from, const QDate& to)
{
    st.export_for_accounting = o.accounting;
    const ExportFileNames names = exportFileNames(o.onlyNew, from, to, text::now(), st.user_deps);
    const shell::ExportNames paths = shell::exportNames(st.local_db_dir, st.accounting_dir, st.exchange_dir,
                                                        o.accounting, names.name, names.archiveName);
    // The paths are stored before anything is written, so after a failure the state names the file
    // that was attempted.
    st.exp_file = paths.file;
    st.exp_send_copy = paths.sendCopy;
    st.exp_archive_copy = paths.archiveCopy;

    QStringList lines{exportHeader(o.accounting)};
    // Record numbers are collected during the walk and edited later, because changing TIPP while
    // walking could move a record within a filter or order that uses it.
    std::vector<std::pair<qint64, int>> marks;
    for (source.first(); !source.eof(); source.next()) {
        const ExportDocument d = exportDocument(source.current());
        if (!exportTakes(d, o))
            continue;
        lines << exportLine(d, o);
        if (o.onlyNew)
            marks.emplace_back(source.recNo(), markAfterExport(d.tipp, o.accounting));
    }
    // The header line is not counted. With no documents taken, a file with just the header is
    // still written and 0 is returned.
    const qint64 count = lines.size() - 1;
    QDir().mkpath(QFileInfo(st.exp_file).absolutePath());
    writeWholeFile(st.exp_file, textFileBytes(lines));
    // Marked only once the file holds them, so a failed write leaves every document to the next export.
    for (const auto& [rec, value] : marks) {
        source.go(rec);
        source.edit();
        source.field("TIPP").set(value);
        source.post();
    }

    QString message =
        QStringLiteral("Завершена выгрузка заявок ") +
        (o.accounting ? QStringLiteral(" для системы Бух.Учета.") : QStringLiteral(" для системы Бюджетирования.")) +
        QStringLiteral(" Количество ") + QString::number(count) + QStringLiteral("\r\n");
    // The marks are already posted here, so a failed copy does not bring the documents back into
    // the next export of new ones. The local file that stays still holds them.
    const shell::ExportCopies copies = shell::copyExport(paths, o.accounting);
    message += copies.message;
    shell::lgop(st.db_path, st.user_fio, QStringLiteral("OUT ") + copies.status,
                st.exp_file + u' ' + QString::number(count) + QStringLiteral("шт"));
    dialogs.message(message);
    if (copies.localKept) {
        shell::lgop(st.db_path, st.user_fio, QStringLiteral("Копия эксп.файла "), st.exp_file);
        dialogs.message(QStringLiteral("Копия файла сохранена в ") + st.exp_file);
    }
    return count;
}

void writeRefusalNotice(const QString& exchangeDir, std::optional<double> semn, std::optional<double> semp)
{
    // Name and bytes are made once, so the notice and its archive copy carry the same time.
    // Creating "arh" also creates the exchange folder above it.
    const QString name = refusalFileName(semn, semp, text::now());
    const QByteArray bytes = textFileBytes({kRefusalLine});
    QDir().mkpath(files::join(exchangeDir, QStringLiteral("arh")));
    writeWholeFile(files::join(exchangeDir, name), bytes);
    writeWholeFile(files::join(files::join(exchangeDir, QStringLiteral("arh")), name), bytes);
}

QString refusalQuestion(std::optional<double> semn)
{
    return QStringLiteral("Отказать в платеже по заявке ВИРС ") + general(semn) +
           QStringLiteral(" ? Заявка будет удалена");
}

} // namespace requests
