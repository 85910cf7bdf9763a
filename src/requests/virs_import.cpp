// The ВИРС request file: 1251 text, CRLF or LF, a header line, fields separated by ";" without quoting.
#include "requests/virs_import.h"

#include "platform/dbf/error.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/files/whole_file.h"
#include "platform/text/codepage.h"
#include "platform/text/numbers.h"
#include "requests/kvartal.h"
#include "shell/startup.h"
#include "ui/dialogs.h"
#include "ui/working_state.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <vector>

namespace requests {

namespace {

// Request fields of the first 21 fields of a line, in order; empty where a field is not taken.
const char* const kFields[] = {"SEMN",  "SEMP",  "ZR1",    "OSN",    "SUMZ",    "VALZ",   "NBAL",
                               "NMBAL", "NMPOL", "INNPOL", "KPPL",   "KNNOMER", nullptr,  "ZFO",
                               nullptr, "VIDDT", nullptr,  "PROEKT", nullptr,   "NOMDOG", nullptr};
// The count follows the table, so it stays at 21 with it. The table's positions are also used as
// bare numbers in parse (0, 1, 4) and fillVirsRow (0, 1, 4, 5, 6), so an entry inserted in the
// middle must move those too.
constexpr int kFieldCount = int(std::size(kFields));

// One data line after all checks that can refuse the file. An unset optional means the field was
// blank, and fillVirsRow then does not set that column.
struct Line {
    QStringList fields; // 21 fields, missing ones empty
    QString zarb;
    bool codeReported = false;
    std::optional<double> semn, sumz;
    std::optional<qint64> semp;
};

// Thrown while the file is read and parsed, and caught in importVirsFile before docz is opened.
// The message is shown to the user as it stands.
struct Refusal {
    QString message;
};

// Blank text gives no value rather than zero; text that does not parse refuses the whole file.
// `lineNo` and `fieldNo` count from 1 and serve only the message.
std::optional<double> numberOf(const QString& text, int lineNo, int fieldNo, bool dropDots)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Dots are dropped as digit grouping, so "1.234" is read as 1234. Only the sum asks for this.
    if (dropDots)
        t.remove(u'.');
    const std::optional<double> n = text::parseNumber(t);
    if (!n)
        throw Refusal{QStringLiteral("Строка ") + QString::number(lineNo) + QStringLiteral(", поле ") +
                      QString::number(fieldNo) + QStringLiteral(": '") + text.trimmed() +
                      QStringLiteral("' не является числом. Файл заявок ВИРС не загружен")};
    return n;
}

std::vector<Line> parse(const QByteArray& bytes, const QString& name)
{
    // Checked on the raw bytes before decoding: a zero byte marks a file that is not plain text.
    if (bytes.contains('\0'))
        throw Refusal{QStringLiteral("Файл ") + name +
                      QStringLiteral(" не является файлом заявок ВИРС (текст через ';'). Операция отменяется")};
    QStringList lines = text::decode(bytes).split(u'\n');
    std::vector<Line> out;
    for (int i = 1; i < lines.size(); ++i) { // the header line is skipped
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        // Counted from 1 with the header and blank lines included, so the message gives the line
        // as a text editor shows it.
        const int lineNo = i + 1;
        Line l;
        l.fields = line.split(u';');
        QString code;
        // More than 21 fields means at least 21 separators, so the search below always finds the
        // 21st. With fewer, the code stays empty and the line is still accepted.
        if (l.fields.size() > kFieldCount) {
            int at = -1;
            for (int k = 0; k < kFieldCount; ++k)
                at = line.indexOf(u';', at + 1);
            // Taken from the raw line, so a ";" inside the 22 characters stays in the code.
            code = line.mid(at + 1, 22);
        }
        while (l.fields.size() < kFieldCount)
            l.fields << QString();
        l.fields = l.fields.mid(0, kFieldCount);
        l.zarb = virsCounterparty(code, &l.codeReported);
        l.semn = numberOf(l.fields[0], lineNo, 1, false);
        // The conversion cuts off a fraction: 7.9 would become 7.
        if (const auto p = numberOf(l.fields[1], lineNo, 2, false))
            l.semp = qint64(*p);
        l.sumz = numberOf(l.fields[4], lineNo, 5, true);
        out.push_back(std::move(l));
    }
    return out;
}

// Fills the record just appended; the caller posts it. The order matters: the fields of the line
// are copied first, because the currency and basis steps below read VALZ, VIDDT and OSN back from
// the record.
void fillVirsRow(dbf::Table& t, const ui::WorkingState& st, const Line& l, const VirsOptions& options)
{
    const QDate day = shell::businessDate(st);
    t.field("Z").set("1");
    t.field("D1").set(day);
    t.field("KV").set(options.branch ? 0 : kvartal(day).cur_quarter.toInt());
    t.field("VPL").set("ЭЛЕКТРОННО");
    t.field("OPL").set("5");
    t.field("TBUD").set(1);
    t.field("NDS").set(0.0);
    t.field("FIOKV").set(st.user_fio);
    t.field("ZZ").set(0);
    for (int k = 0; k < kFieldCount; ++k) {
        // Positions 0, 1 and 4 are SEMN, SEMP and SUMZ, which are set below from the numbers
        // already parsed, not from their text.
        if (!kFields[k] || k == 0 || k == 1 || k == 4)
            continue;
        QString value = l.fields[k].trimmed();
        if (k == 5)
            value = value.toUpper();
        // The first character is dropped and six zeros are added: "12345" becomes "2345000000". An
        // empty value stays empty instead of turning into bare zeros.
        if (k == 6 && !value.isEmpty())
            value = value.mid(1) + QStringLiteral("000000");
        t.field(kFields[k]).set(value);
    }
    if (l.semn)
        t.field("SEMN").set(*l.semn);
    if (l.semp)
        t.field("SEMP").set(*l.semp);
    if (l.sumz)
        t.field("SUMZ").set(*l.sumz);
    // The value was put in upper case above, so "rur" in the file matches as well.
    if (t.field("VALZ").asString().trimmed() == u"RUR") {
        t.field("KURSZ").set("1");
        t.field("KURSO").set("0");
        t.field("VAL").set("RUR");
    }
    t.field("ZARB").set(l.zarb);
    if (options.organisation)
        t.field("NOMDOC").set(QString::number(*options.organisation));
    // Puts the extra text in front of the basis read from the file, which is why OSN must already
    // be set.
    if (!options.branch && t.field("VIDDT").asString().trimmed() == u"42" && !st.extra_values.isEmpty())
        t.field("OSN").set(st.extra_values + u' ' + t.field("OSN").asString());
}

} // namespace

QString virsCounterparty(const QString& code, bool* reported)
{
    if (reported)
        *reported = false;
    if (code.size() <= 20)
        return code;
    // The 19 characters left after the zeros plus "~" make 20. A 21-character code is reported
    // even if it begins with "000".
    if (code.size() == 22 && code.startsWith(QStringLiteral("000")))
        return u'~' + code.mid(3);
    if (reported)
        *reported = true;
    return code.mid(2);
}

// Control runs claim, read and parse, append in one transaction, delete, then messages. A refusal
// returns nothing; an error while appending is thrown on to the caller after the file gets its
// name back.
std::optional<int> importVirsFile(ui::WorkingState& st, ui::Dialogs& dialogs, const QString& path,
                                  const VirsOptions& options)
{
    const QString name = QFileInfo(path).fileName();
    const QString claimed = path + QStringLiteral(".loading");
    // The rename is the claim: a second copy (or a vanished file) finds nothing to rename.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(claimed).constData()) != 0) {
        dialogs.message(QStringLiteral("Файл ") + name +
                            QStringLiteral(" не найден (загружен другим пользователем?). Операция отменяется"),
                        ui::MessageKind::Warning);
        return std::nullopt;
    }
    // Undoes the claim, so that the file can be loaded again under its own name.
    const auto giveBack = [&] {
        std::rename(QFile::encodeName(claimed).constData(), QFile::encodeName(path).constData());
    };

    std::vector<Line> lines;
    try {
        QByteArray bytes;
        try {
            bytes = files::readWholeFile(claimed);
        } catch (const files::Error& e) {
            throw Refusal{QStringLiteral("Файл ") + name + QStringLiteral(" не прочитан: ") + e.reason()};
        }
        lines = parse(bytes, name);
    } catch (const Refusal& r) {
        giveBack();
        dialogs.message(r.message, ui::MessageKind::Warning);
        return std::nullopt;
    }

    // Declared outside the try block so that the handler can still cancel a record left unposted.
    dbf::Table docz = dbf::Table::open(st.db_path, QStringLiteral("docz"));
    try {
        // Every request of the file, or none: one transaction.
        dbf::Transaction tx;
        for (const Line& l : lines) {
            docz.append();
            fillVirsRow(docz, st, l, options);
            docz.post();
        }
        // Runs before the commit, so an exception from it leaves the transaction uncommitted.
        if (options.beforeDelete)
            options.beforeDelete();
        tx.commit();
    } catch (...) {
        // By now `tx` has been destroyed by unwinding. A failure between append and post leaves
        // the table out of Browse, and that record is dropped here.
        if (docz.state() != dbf::State::Browse)
            docz.cancel();
        giveBack();
        throw;
    }
    // Reached only after the commit, so until then the requests still exist in the claimed file.
    QFile::remove(claimed);
    // A cut code does not stop the load: its request is already stored, and the warning appears
    // once for each such line.
    for (const Line& l : lines)
        if (l.codeReported)
            dialogs.message(kVirsCodeMessage, ui::MessageKind::Warning);
    dialogs.message(QStringLiteral("Загружено заявок ") + QString::number(int(lines.size())));
    // A file with nothing but a header gives 0, which differs from the empty result of a refusal.
    return int(lines.size());
}

} // namespace requests
