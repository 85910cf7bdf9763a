// Correction texts, ПЕЛС correction notices: their lines, records, names and files.
#include "statements/correction_files.h"

#include "platform/dbf/error.h"
#include "platform/dbf/record_view.h"
#include "platform/dbf/table.h"
#include "platform/files/paths.h"
#include "platform/message_error.h"
#include "platform/text/case.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "requests/document_exports.h"
#include "requests/report_values.h"
#include "statements/receipts.h"
#include "tables/file_name.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace statements {

namespace {

// Field access by name on a record of any layout that has the field; absent fields read as empty.
struct Fields {
    // Held by reference: a Fields must not outlive the record it was made from.
    const dbf::RecordView& r;
    int index(const char* f) const { return r.layout().indexOf(QString::fromLatin1(f)); }
    QString text(const char* f) const
    {
        const int i = index(f);
        return i < 0 ? QString() : r.string(i).trimmed();
    }
    // A missing field and one without a value both give nullopt, so callers can tell "no amount"
    // from 0.
    std::optional<double> number(const char* f) const
    {
        const int i = index(f);
        return i < 0 ? std::nullopt : r.number(i);
    }
    QDate date(const char* f) const
    {
        const int i = index(f);
        return i < 0 ? QDate() : r.date(i).value_or(QDate());
    }
    // A number as text for a column; without a value the column stays empty and does not show 0.
    QString general(const char* f) const
    {
        const auto v = number(f);
        return v ? text::formatGeneral(*v) : QString();
    }
};

QString money(double v)
{
    return text::formatNumber(v, u"0.00");
}

// Pads a single digit: "5" becomes "05", while "12" and an empty text stay as they are.
QString position(const QString& semp)
{
    return semp.size() == 1 ? u'0' + semp : semp;
}

// A leading "~" stands for three zeros: "~123" is written as "000123".
QString counterpartyCode(const QString& zarb)
{
    return zarb.startsWith(u'~') ? QStringLiteral("000") + zarb.mid(1) : zarb;
}

// The file name's ending for the user's departments. Without departments the underscore is left
// out too.
QString departmentsPart(const QString& userDeps)
{
    const QString deps = userDeps.trimmed();
    return deps.isEmpty() ? QString() : u'_' + requests::safeNamePart(deps);
}

} // namespace

// File names carry the time to the second, so a clash is resolved by moving on: if 10:00:00 and
// 10:00:01 are taken, the result is 10:00:02. The search makes at most 3600 steps, so it ends even
// if `taken` keeps answering true.
QDateTime firstFreeSecond(QDateTime moment, const std::function<bool(const QDateTime&)>& taken)
{
    for (int i = 0; i < 3600 && taken(moment); ++i)
        moment = moment.addSecs(1);
    return moment;
}

// The size of the request without its sign: SUM0 when TPOPL is "Ф", otherwise SUMZ, and 0 when the
// chosen field has no value.
double requestTotal(const dbf::RecordView& doc)
{
    const Fields f{doc};
    return std::fabs((f.text("TPOPL") == u"Ф" ? f.number("SUM0") : f.number("SUMZ")).value_or(0));
}

// Keeps the values that makeReversalLine() and pelsReversal() write back later, so it has to be
// taken before the document is changed. Payments and receipts keep the same facts in different
// fields: the counterparty is NMPOL or NMPL, the date D3 or D1, the amount SUM or SUMZ.
CorrectionSnapshot takeSnapshot(const dbf::RecordView& doc, bool payment)
{
    const Fields f{doc};
    CorrectionSnapshot s;
    s.payment = payment;
    s.id = f.text("ID");
    s.nbal = f.text("NBAL");
    s.nmbal = f.text("NMBAL");
    s.zfo = f.text("ZFO");
    s.proekt = f.text("PROEKT");
    s.viddt = f.text("VIDDT");
    s.np = f.text("NP");
    s.vayn = f.text("VAYN");
    if (payment) {
        s.date = f.date("D3");
        s.amount = f.number("SUM").value_or(0);
        s.name = f.text("NMPOL");
        s.account = f.text("ACCPL");
        s.bank = f.text("BNKPL");
        s.zr1 = f.text("ZR1");
        s.bic = f.text("BICBPL");
        s.kab = f.text("KABPL");
        s.tbud = f.general("TBUD");
        s.zz = f.general("ZZ");
        s.requestTotal = requestTotal(doc);
        s.semn = f.general("SEMN");
        s.semp = f.general("SEMP");
    } else {
        // For a receipt the members that only a payment fills, such as zr1 and requestTotal, keep
        // their initial values; makeReversalLine() reads those two for payments only.
        s.date = f.date("D1");
        s.amount = f.number("SUMZ").value_or(0);
        s.name = f.text("NMPL");
        s.account = f.text("ACCPOL");
        s.bank = f.text("BNKPOL");
        s.tbud = f.general("TO");
    }
    return s;
}

// Keeps a purpose text on one line: the export has one document per line, and a line break inside
// a column would split the record.
QString cleanedText(const QString& text)
{
    QString out = requests::replaceWithNext(text.trimmed(), u'\r');
    out.replace(u'\n', u' ');
    return out;
}

// Only "RUR", in either case, is translated; any other currency gives an empty text.
QString pelsCurrency(const QString& valz)
{
    return text::upper(valz.trimmed()) == u"RUR" ? QStringLiteral("РУБ") : QString();
}

// The header must have as many columns as the lines below it. 22 is the length of the line
// receiptCorrectionColumns() builds without the accounting part.
QStringList correctionHeader(bool payment, bool accounting)
{
    // The columns of the document exports; a receipt's text for the budgeting system has the common ones only.
    const QStringList h = requests::exportHeader(accounting).split(u'\t');
    return payment || accounting ? h : h.mid(0, 22);
}

// Builds 28 columns, or 33 for accounting. makeReversalLine() addresses them by number, so
// inserting or moving one means changing the numbers there and the matching place in
// receiptCorrectionColumns().
QStringList paymentCorrectionColumns(const dbf::RecordView& doc, bool accounting)
{
    const Fields f{doc};
    const QString kurso = f.text("KURSO");
    std::optional<double> rouble;
    // The rouble amount needs both SUM and a rate. If either is missing, column 17 stays empty,
    // which differs from the "0" a reversal writes there.
    if (const auto sum = f.number("SUM"); sum && !kurso.isEmpty()) {
        const auto rate =
            requests::storedNumber(kurso, QStringLiteral("Курс"), QStringLiteral("документа ID ") + f.text("ID"));
        rouble = requests::roubles(*sum, *rate);
    }
    QStringList c{f.text("ID"),
                  f.text("ZFO"),
                  u'0' + f.text("NBAL"),
                  f.text("PROEKT"),
                  f.text("VIDDT"),
                  f.general("SEMN"),
                  position(f.general("SEMP")),
                  f.text("ZR1"),
                  f.text("NOMDOG"),
                  f.text("NMPOL"),
                  f.text("INNPOL"),
                  f.text("KPPL"),
                  f.text("KNNOMER"),
                  cleanedText(f.text("OSN")),
                  f.text("NP"),
                  text::formatDate(f.date("D3")),
                  rouble ? text::formatGeneral(*rouble) : QString(),
                  f.general("SUM"),
                  f.text("VAL"),
                  money(requestTotal(doc)),
                  f.text("VALZ"),
                  QStringLiteral("1"),
                  f.general("TBUD"),
                  f.text("TPOPL"),
                  text::formatDate(f.date("D4")),
                  cleanedText(f.text("GROUND").left(250)),
                  f.general("SNDS"),
                  counterpartyCode(f.text("ZARB"))};
    if (accounting) {
        const QString p101 = f.text("P101");
        // In a member of a consolidated payment KBK holds the mark "SVV" and OKATO the number of
        // the head. Neither is a tax value, so both columns are left empty.
        const bool svv = f.text("KBK") == u"SVV";
        c << f.text("ACCPL") << (p101.isEmpty() ? QStringLiteral("0") : p101) << (svv ? QString() : f.text("KBK"))
          << (svv ? QString() : f.text("OKATO")) << f.text("KPPP");
    }
    return c;
}

// Follows the column order of a payment line, with empty cells where a receipt has nothing to
// give, so that a column number means the same in both. Column 22 tells them apart: "1" for a
// payment, "0" for a receipt.
QStringList receiptCorrectionColumns(const dbf::RecordView& receipt, bool accounting)
{
    const Fields f{receipt};
    const QString kurs = f.text("KURS");
    // The result is dropped: the call serves to check a filled-in rate, naming the receipt's ID,
    // before receiptRoubles() uses the text.
    if (!kurs.isEmpty())
        requests::storedNumber(kurs, QStringLiteral("Курс"), QStringLiteral("поступления ID ") + f.text("ID"));
    const auto sumz = f.number("SUMZ");
    const auto rouble = receiptRoubles(sumz ? QVariant(*sumz) : QVariant(), kurs);
    const QString purpose = cleanedText(f.text("GROUND"));
    QStringList c{f.text("ID"),
                  f.text("ZFO"),
                  u'0' + f.text("NBAL"),
                  f.text("PROEKT"),
                  f.text("VIDDT"),
                  {},
                  {},
                  {},
                  f.text("NOMDOG"),
                  f.text("NMPL"),
                  f.text("INNPL"),
                  {},
                  f.text("KNNOMER"),
                  purpose,
                  f.text("NP"),
                  text::formatDate(f.date("D1")),
                  rouble ? text::formatGeneral(*rouble) : QString(),
                  f.general("SUMZ"),
                  f.text("VALZ"),
                  f.general("SUMZ"),
                  f.text("VALZ"),
                  QStringLiteral("0")};
    // Eleven more cells bring the line to 33, as for a payment. The account lands in column 29,
    // where makeReversalLine() expects it.
    if (accounting)
        c << QString() << QString() << text::formatDate(f.date("D2")) << purpose << QString() << QString()
          << f.text("ACCPOL") << QStringLiteral("0") << QString() << QString() << QString();
    return c;
}

// Numbers count from 1, as in the file. A number beyond the line is ignored, so one set of calls
// serves short and long lines.
void setColumn(QStringList& columns, int number, const QString& value)
{
    if (number >= 1 && number <= columns.size())
        columns[number - 1] = value;
}

// Turns a line built from the document as it is now into one that cancels its former state: the
// old identifying values with zero amounts in columns 17 and 18. Columns not set here keep what
// the line already had.
void makeReversalLine(QStringList& c, const CorrectionSnapshot& s)
{
    setColumn(c, 1, s.id);
    setColumn(c, 2, s.zfo);
    setColumn(c, 3, u'0' + s.nbal);
    setColumn(c, 4, s.proekt);
    setColumn(c, 5, s.viddt);
    setColumn(c, 15, s.np);
    setColumn(c, 16, text::formatDate(s.date));
    setColumn(c, 17, QStringLiteral("0"));
    setColumn(c, 18, QStringLiteral("0"));
    if (s.payment) {
        setColumn(c, 8, s.zr1);
        // A payment repeats its former request total in column 20, while a receipt has "0" there.
        setColumn(c, 20, money(s.requestTotal));
    } else {
        setColumn(c, 20, QStringLiteral("0"));
    }
    // Takes effect in accounting lines only; the others have 28 or 22 columns, and setColumn()
    // passes over them.
    setColumn(c, 29, s.account);
}

// Gives "kor_r_" for a payment or "kor_p_" for a receipt, then the key, the time as yymmdd_hhnnss
// and the departments. The same name is used in the exchange folder and under "arh".
CorrectionNames correctionNames(bool payment, const QString& key, const QDateTime& moment, const QString& userDeps)
{
    const QString name = (payment ? QStringLiteral("kor_r_") : QStringLiteral("kor_p_")) + key + u'_' +
                         text::formatDateTime(moment, u"yymmdd_hhnnss") + departmentsPart(userDeps) +
                         QStringLiteral(".txt");
    // The result is unused: the name is checked while still bare, before the folder parts with
    // their backslashes are put in front.
    tables::plainFileName(name);
    return {u'\\' + name, QStringLiteral("\\arh\\") + name};
}

// The names have room for a period, but one day is exported, so the same date stands at both ends.
CorrectionNames sectionFourNames(bool payment, const QDate& date, const QDateTime& moment, const QString& userDeps)
{
    const QString d = text::formatDate(date, u"yymmdd");
    const QString rest = (payment ? QStringLiteral("_r_") : QStringLiteral("_p_")) + d + u'-' + d + u'_' +
                         text::formatDateTime(moment, u"yymmdd_hhnnss") + departmentsPart(userDeps) +
                         QStringLiteral(".txt");
    return {QStringLiteral("\\expsim") + rest, QStringLiteral("\\arh\\sim") + rest};
}

// Stops with a message when the folder setting is blank, before a path is built from it; the
// message depends on the receiving system.
QString correctionFolder(const QString& dir, bool accounting)
{
    if (dir.trimmed().isEmpty())
        throw platform::MessageError(
            accounting ? QStringLiteral("Не задана папка обмена с системой БухУчета. Операция отменяется")
                       : QStringLiteral("Не задана папка обмена с системой бюджетирования. Операция отменяется"));
    return dir.trimmed();
}

namespace {

// A name beginning with "\" (folders written with "\") as a path under `folder`.
QString under(const QString& folder, const QString& name)
{
    QString relative = name;
    relative.replace(u'\\', u'/');
    // All leading slashes go, so that the name is joined as a relative path: "\arh\a.txt" under
    // "x" becomes "x/arh/a.txt".
    while (relative.startsWith(u'/'))
        relative.remove(0, 1);
    return files::join(folder, relative);
}

} // namespace

// Picks a free name, writes the text and then copies it to the archive. The names come from a
// callback because they depend on the second that turns out to be free.
WrittenFile writeCorrectionText(const QString& folder, const std::function<CorrectionNames(const QDateTime&)>& names,
                                const QDateTime& start, const QStringList& header, const QList<QStringList>& lines)
{
    // A second is free only if neither file exists under it, so an archived text is not
    // overwritten even after the exchange folder has been emptied.
    const QDateTime moment = firstFreeSecond(start, [&](const QDateTime& m) {
        const CorrectionNames n = names(m);
        return files::exists(under(folder, n.name)) || files::exists(under(folder, n.archiveName));
    });
    const CorrectionNames n = names(moment);
    QStringList text{header.join(u'\t')};
    for (const QStringList& line : lines)
        text << line.join(u'\t');
    WrittenFile written{under(folder, n.name), under(folder, n.archiveName)};
    files::makePath(QFileInfo(written.path).absolutePath());
    requests::writeWholeFile(written.path, requests::textFileBytes(text));
    // The text is already delivered at this point, so a failed copy does not fail the export. An
    // empty archivePath tells the caller that there is no archive copy.
    try {
        files::makePath(QFileInfo(written.archivePath).absolutePath());
        files::copyFile(written.path, written.archivePath);
    } catch (const files::Error&) {
        written.archivePath.clear();
    }
    return written;
}

// Maps the document as it stands now. Sums stay optional so that writePelsNotice() can leave them
// blank, and isEdit is not set here.
PelsRecord pelsRecord(const dbf::RecordView& doc)
{
    const Fields f{doc};
    PelsRecord p;
    p.reqCurr = pelsCurrency(f.text("VALZ"));
    p.reqSum = f.number("SUMZ");
    p.payDate = text::parseDate(f.text("SROKZ"));
    p.contrag = f.text("NMPOL");
    p.purpose = f.text("OSN");
    p.dpnCode = f.text("NBAL");
    p.dpnItem = f.text("NMBAL");
    p.depCode = f.text("KNNOMER");
    p.reqCode = f.text("ZR3");
    p.conCode = f.text("DOGFIN");
    p.reqDate = f.date("D1");
    p.paySum = f.number("SUM");
    p.payCurr = f.text("VAL");
    p.payNumb = f.text("NP");
    p.docDate = f.date("D3");
    return p;
}

// Starts from the current record and puts back the former payee, article, payment number and date,
// with the amount negated: 1500 is reported as -1500. The remaining values, such as the request
// sum, are the current ones.
PelsRecord pelsReversal(const dbf::RecordView& doc, const CorrectionSnapshot& before)
{
    PelsRecord p = pelsRecord(doc);
    p.contrag = before.name;
    p.dpnCode = before.nbal;
    p.paySum = -before.amount;
    p.payNumb = before.np;
    p.docDate = before.date;
    return p;
}

// Fills a copy of the table etpels under a temporary name and renames it when complete, so a
// reader looking for "out_" files does not meet a half-written one. Returns the path of the
// finished table.
QString writePelsNotice(const QString& dbPath, const QString& exchangeDir, const QDateTime& start,
                        const QList<PelsRecord>& records)
{
    if (exchangeDir.trimmed().isEmpty())
        throw platform::MessageError(
            QStringLiteral("Не задана папка обмена с системой бюджетирования. Операция отменяется"));
    const QString out = files::makePath(files::join(exchangeDir.trimmed(), QStringLiteral("out")));
    const auto nameAt = [](const QDateTime& m) {
        return QStringLiteral("out_") + text::formatDateTime(m, u"yymmddhhnnss") + QStringLiteral(".dbf");
    };
    const QDateTime moment =
        firstFreeSecond(start, [&](const QDateTime& m) { return dbf::Table::exists(out, nameAt(m)); });
    const QString name = nameAt(moment);
    const QString partial = QStringLiteral("partial_") + name;
    // A partial table of the same name may remain from an interrupted run and has to go before the
    // copy is made.
    dbf::Table::remove(out, partial);
    dbf::Table::copy(dbPath, QStringLiteral("etpels"), out, partial);
    try {
        dbf::Table t = dbf::Table::open(out, partial, dbf::OpenMode::Exclusive);
        const auto setText = [&](const char* f, const QString& v) { t.field(f).set(v); };
        const auto setDate = [&](const char* f, const QDate& v) { t.field(f).set(v); };
        // A missing sum is not written, so the field stays as append() left it and is not set to
        // 0.
        const auto setNumber = [&](const char* f, std::optional<double> v) {
            if (v)
                t.field(f).set(*v);
        };
        for (const PelsRecord& p : records) {
            t.append();
            setText("REQ_CURR", p.reqCurr);
            setNumber("REQ_SUM", p.reqSum);
            setDate("PAY_DATE", p.payDate);
            setText("CONTRAG", p.contrag);
            setText("PURPOSE", p.purpose);
            setText("DPN_CODE", p.dpnCode);
            setText("DPN_ITEM", p.dpnItem);
            setText("DEP_CODE", p.depCode);
            setText("REQ_CODE", p.reqCode);
            setText("CON_CODE", p.conCode);
            setDate("REQ_DATE", p.reqDate);
            setNumber("PAY_SUM", p.paySum);
            setText("PAY_CURR", p.payCurr);
            setText("PAY_NUMB", p.payNumb);
            setDate("DOC_DATE", p.docDate);
            setText("IS_EDIT", p.isEdit);
            t.post();
        }
        // The records are written out before the rename gives the table its final name; the
        // block's end then closes the table, which has to happen before it is renamed.
        t.sync();
    } catch (...) {
        // Unwinding has already destroyed `t`, so the table is closed when it is removed. The
        // error goes on to the caller, and no partial table is left behind.
        dbf::Table::remove(out, partial);
        throw;
    }
    dbf::Table::rename(out, partial, name);
    return dbf::Table::resolve(out, name);
}

} // namespace statements
