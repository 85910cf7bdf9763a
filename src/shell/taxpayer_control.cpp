// The control list of taxpayers: the check with its confirmation, and the list loaded from a workbook that is
// read whole before the list is touched, so a workbook that cannot be read leaves the old list.
#include "shell/taxpayer_control.h"

#include "platform/dbf/record_write.h"
#include "platform/dbf/table.h"
#include "platform/sheet/workbook.h"
#include "platform/sql/filter.h"
#include "platform/text/dates.h"
#include "shell/operation_log.h"
#include "ui/dialogs.h"
#include "ui/working_state.h"

#include <QDir>
#include <QFileInfo>

namespace shell {

namespace {

// Serves the finn table in two ways: as a lookup before a payment and as the target of a load. The
// check takes the row from controlEntry, words it with controlQuestion and logs a yes. A load runs
// from controlWorkbookPath through readControlWorkbook to replaceControlList, which builds the
// records in memory and hands them over in one call. Nothing is remembered between calls:
// controlEntry and replaceControlList open the table anew.
const QString kList = QStringLiteral("finn");
const QString kTemplate = QStringLiteral("finn0");

// Trimming makes a cell of blanks equal to an empty one, which matters for the number column,
// where an empty cell ends the list.
QString cellText(const sheet::Sheet& s, int row, int column)
{
    return s.value(row, column).toString().trimmed();
}

} // namespace

std::optional<ControlEntry> controlEntry(const QString& dbPath, const QString& inn)
{
    dbf::Table finn = dbf::Table::open(dbPath, kList);
    sql::Params params;
    params.set(QStringLiteral("inn"), inn);
    // Exact comparison is needed: with a partial one, a number that merely begins alike could
    // count as a match.
    sql::setFilter(finn, QStringLiteral("inn = :inn"), {.caseInsensitive = false, .partialCompare = false}, params);
    finn.first();
    // Of several rows with the same number only the first is used; its name and note are what the
    // user sees.
    if (finn.eof())
        return std::nullopt;
    return ControlEntry{finn.field("NM").asString(), finn.field("R1").asString()};
}

QString controlQuestion(const QString& inn, const ControlEntry& entry)
{
    return QStringLiteral("Контрагент с ИНН ") + inn + u' ' + entry.name + u' ' + entry.note
           + QStringLiteral(" на контроле. Оплачиваем?");
}

bool checkTaxpayerControl(const ui::WorkingState& state, ui::Dialogs& dialogs, const QString& inn)
{
    const std::optional<ControlEntry> entry = controlEntry(state.db_path, inn);
    if (!entry)
        return true;
    if (!dialogs.confirm(controlQuestion(inn, *entry)))
        return false;
    // Reached only after a yes: neither an unlisted number nor a refusal leaves a line in the log.
    lgop(state.db_path, state.user_fio, QStringLiteral("инн"), QStringLiteral("инн ") + inn + QStringLiteral("  ")
                                                                    + state.user_fio);
    return true;
}

QString controlWorkbookPath(const QString& dbPath)
{
    const QDir folder(QDir(dbPath).filePath(QStringLiteral("inn")));
    const QString xlsx = folder.filePath(QStringLiteral("inn.xlsx"));
    // The fallback is returned unchecked, so with neither file present the later opening fails on
    // inn.xls.
    return QFileInfo::exists(xlsx) ? xlsx : folder.filePath(QStringLiteral("inn.xls"));
}

QString controlWorkbookLabel(const QString& dbPath)
{
    return QStringLiteral("   ") + QDir::toNativeSeparators(QDir(dbPath).filePath(QStringLiteral("inn/INN.XLS")))
           + QStringLiteral(", нач. с 3 строки");
}

QList<ControlRow> readControlWorkbook(const QString& path)
{
    const sheet::Workbook book = sheet::Workbook::open(path);
    const sheet::Sheet& first = book.sheet(1);
    QList<ControlRow> rows;
    // The first blank number ends the list even when filled rows follow: numbers in rows 3, 4 and
    // 6 give two entries. A sheet of fewer than three rows gives an empty list, not an error.
    for (int row = 3; row <= first.lastRow(); ++row) {
        const QString inn = cellText(first, row, 2);
        if (inn.isEmpty())
            break;
        rows.append({cellText(first, row, 1), inn, cellText(first, row, 3)});
    }
    return rows;
}

QString replaceControlList(const QString& dbPath, const QList<ControlRow>& rows, const QDate& today)
{
    if (!dbf::Table::exists(dbPath, kList))
        dbf::Table::copyTemplate(dbPath, kTemplate, kList);
    // Optional, so that the table can be opened inside the try and still be used after it.
    std::optional<dbf::Table> finn;
    try {
        finn.emplace(dbf::Table::open(dbPath, kList, dbf::OpenMode::Exclusive));
    } catch (const dbf::Error& e) {
        // The fault is recognised by its text. Only a table in use becomes a returned refusal;
        // other errors go on to the caller.
        if (e.fault() != QString::fromUtf8(dbf::tableInUseText))
            throw;
        return QStringLiteral("Ошибка удаления предыдущего справочника ") + QDir(dbPath).filePath(kList + QStringLiteral(".dbf"));
    }
    const dbf::Layout& layout = finn->layout();
    // Same order as values below: at[i] is the field that receives values[i], so at[1], NM, takes
    // the name.
    const int at[] = {layout.indexOf(u"INN"), layout.indexOf(u"NM"), layout.indexOf(u"R1"), layout.indexOf(u"R2")};
    for (int i : at)
        if (i < 0)
            throw dbf::Error(QStringLiteral("Нет поля INN, NM, R1 или R2"), finn->path());
    const QString stamp = text::formatDate(today, u"dd/mm/yyyy");
    // The table is untouched until replaceRecords, so an exception while the records are built
    // leaves the old rows.
    QByteArray records;
    for (const ControlRow& r : rows) {
        QByteArray record = dbf::blankRecord(layout);
        const QString values[] = {r.inn, r.name, r.note, stamp};
        for (int i = 0; i < 4; ++i)
            dbf::writeField(layout, record.data(), at[i], values[i], finn->path());
        records += record;
    }
    finn->replaceRecords(records);
    return {};
}

QString controlLoadedText(qsizetype count)
{
    return QStringLiteral("загружено инн ") + QString::number(count);
}

} // namespace shell
