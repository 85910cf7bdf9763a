// Spreadsheet reports over the paid documents of a period: the business-unit expense summary ("Сводная"), the
// act of transfer of payment documents to the subsidiary's accounting ("АКТ ЛЮМА") and the list of archived
// payments with a remark on their primary documents ("Проверка").
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace sheet {
class Workbook;
}

namespace requests {

inline const QString kSummaryTemplate = QStringLiteral("otch.xls");
inline const QString kActTemplate = QStringLiteral("akt.xls");
inline const QString kCheckTemplate = QStringLiteral("akt_er.xls");

QString unitSummaryQuestion(const QDate& start, const QDate& end);
inline const QString kCloseExcelWaitText =
    QStringLiteral("Сначала закройте все таблицы в EXCEL ! Ожидайте завершения формирования отчета !");
inline const QString kSummaryDoneText = QStringLiteral("Отчет в EXCEL сформирован");

// The department numbers typed in the department dialog ("12, 15"), empty for all.
QStringList departmentList(const QString& typed);

// The summary: the payments of the period's archives (by payment date, of the given departments) into zdoc of
// `workFolder` with the totals by unit and article, project and payee, and the workbook filled: the summary
// sheet and one sheet per business unit of bizp (named by its name, cleaned for a sheet name). Returns the
// workbook's path. Throws WorkTableBusy, dbf::Error, sheet::Error or ReportError; `beforeWorkbook` is called
// once the collection is done (the window shows its message there).
QString writeUnitSummary(const QString& dbPath, const QString& workFolder, const QDate& start, const QDate& end,
                         const QStringList& departments, const std::function<void()>& beforeWorkbook);

// A sheet name from a business unit's name: characters a sheet name cannot hold become "_", cut to 31.
QString sheetNameOf(const QString& name);

QString actQuestion(const QDate& start, const QDate& end);
// The act from the period collection docot of `collectionFolder`, into `book` (the template akt opened).
void fillAct(sheet::Workbook& book, const QString& collectionFolder, const QDate& start, const QDate& end,
             const QDate& today);

QString checkMessage(const QDate& start, const QDate& end);
// The documents of the period's archives with a remark ZR2, into `book` (the template akt_er opened).
void fillCheck(sheet::Workbook& book, const QString& dbPath, const QDate& start, const QDate& end, const QDate& today);

} // namespace requests
