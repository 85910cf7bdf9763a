// The ЯРТ correction tables of corrected archived documents: rows appended to the month's table, then its copy.
#include "platform/dbf/table.h"
#include "platform/files/paths.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "statements/correction_files.h"
#include "tables/archive_names.h"

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace statements {

namespace {

using Values = std::vector<std::pair<const char*, QString>>;

// The snapshot's values in the fields of the archive layout.
Values snapshotValues(const CorrectionSnapshot& s)
{
    const QString date = text::formatDate(s.date);
    if (s.payment)
        return {{"NBAL", s.nbal}, {"NMBAL", s.nmbal},   {"NP", s.np},       {"D3", date},      {"ID", s.id},
                {"ZFO", s.zfo},   {"PROEKT", s.proekt}, {"VIDDT", s.viddt}, {"VAYN", s.vayn},  {"NMPOL", s.name},
                {"ZR1", s.zr1},   {"ACCPL", s.account}, {"BNKPL", s.bank},  {"BICBPL", s.bic}, {"KABPL", s.kab},
                {"TBUD", s.tbud}, {"ZZ", s.zz}};
    return {{"NBAL", s.nbal},      {"NMBAL", s.nmbal}, {"ZFO", s.zfo}, {"PROEKT", s.proekt}, {"VIDDT", s.viddt},
            {"NP", s.np},          {"D1", date},       {"ID", s.id},   {"VAYN", s.vayn},     {"NMPL", s.name},
            {"ACCPOL", s.account}, {"BNKPOL", s.bank}, {"TO", s.tbud}};
}

// The layouts differ, so a snapshot field the table lacks is skipped without an error and its
// value does not reach the reversal row.
void setIfPresent(dbf::Table& t, const char* field, const QString& value)
{
    if (t.fieldIndex(QString::fromLatin1(field)) >= 0)
        t.field(field).set(value);
}

} // namespace

YartFiles writeYartCorrection(const YartCorrection& c, const QDateTime& start)
{
    const char* amountField = c.payment ? "SUM" : "SUMZ";
    // A view that starts in March 2024 gives "2403", so payments go to qel_r2403 and receipts to
    // qel_p2403, even when the document's own date lies elsewhere.
    const QString yymm = text::formatDate(c.viewStart, u"yymm");
    const QString kor = files::makePath(files::join(c.outSbudDir, QStringLiteral("kor")));
    const QString name = (c.payment ? QStringLiteral("qel_r") : QStringLiteral("qel_p")) + yymm;
    if (!dbf::Table::exists(kor, name))
        dbf::Table::copy(c.dbPath,
                         tables::archiveTemplate(c.payment ? tables::ArchiveKind::Payments : tables::ArchiveKind::Receipts),
                         kor, name);

    // Set inside the block and used after it: both tables are closed when the block ends, before
    // the file is copied.
    QString tablePath;
    {
        dbf::Table archive = dbf::Table::open(c.dbPath, c.archive);
        bool found = false;
        // A plain scan that stops on the match. The cursor of `archive` then stays on the
        // document, and the lambda and the split amount below both read that record.
        for (archive.first(); !archive.eof(); archive.next())
            if (archive.field("ID").asString().trimmed() == c.newId.trimmed()) {
                found = true;
                break;
            }

        dbf::Table out = dbf::Table::open(kor, name);
        // Starts a row and leaves it open, so the caller can overwrite fields before post(). When
        // the document was not found the row starts blank.
        const auto appendDocument = [&] {
            out.append();
            if (found)
                out.copyRecordByName(archive);
        };
        // The reversal row copies the corrected document first and then takes the snapshot's
        // values, the old ID among them.
        appendDocument();
        for (const auto& [field, value] : snapshotValues(c.before))
            setIfPresent(out, field, value);
        // The absolute value is negated, so a stored 500 and a stored -500 both give -500.
        out.field(amountField).set(-std::fabs(c.before.amount));
        out.post();

        appendDocument();
        out.post();
        // The archived document already holds its reduced amount here. If 1000 was split into 700
        // and 300, `rest` is 700 and the third row gets 1000 - 700 = 300.
        if (c.split) {
            const double rest = found ? archive.field(amountField).asDouble() : 0;
            appendDocument();
            out.field(amountField).set(text::roundHalfAway(c.before.amount - rest, 2));
            out.field("ID").set(c.copyId);
            out.post();
        }
        out.sync();
        tablePath = out.path();
    }

    YartFiles result{tablePath, {}};
    const QString arh = files::makePath(files::join(c.outSbudDir, QStringLiteral("arh")));
    const QString prefix = c.payment ? QStringLiteral("rk_") : QStringLiteral("pk_");
    const auto copyAt = [&](const QDateTime& m) {
        return files::join(arh, prefix + text::formatDateTime(m, u"yymmddhhnnss") + QStringLiteral(".dbf"));
    };
    // The probe builds the same path as the final copy, so the second found free is free for this
    // very name.
    const QString copy = copyAt(firstFreeSecond(start, [&](const QDateTime& m) { return files::exists(copyAt(m)); }));
    // The correction rows are already saved, so a failed copy does not fail the call; `copy` just
    // stays empty.
    try {
        files::copyFile(tablePath, copy);
        result.copy = copy;
    } catch (const files::Error&) {
    }
    return result;
}

} // namespace statements
