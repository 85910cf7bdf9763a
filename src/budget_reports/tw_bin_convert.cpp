// "Из Ех РАСХ" and "Из Ех ДОХ": the first sheet of a plan workbook appended to rbud of ~/qel/001/1. The whole
// range is read and checked before the first record is appended.
#include "budget_reports/plan_sheet.h"
#include "budget_reports/tw_bin.h"
#include "platform/files/local_folder.h"
#include "platform/files/paths.h"
#include "platform/sheet/workbook.h"

#include <QDir>

namespace {

void convertPlanWorkbook(Tw_bin& w, QChar section, int lastRow)
{
    const QString folder = files::makePath(files::join(files::localFolder(), QStringLiteral("001/1")));
    const std::optional<QString> chosen =
        w.dialogs().openFile(QStringLiteral("Открыть"), QStringLiteral("*.xlsx *.xls (*.xlsx *.xls)"), folder);
    if (!chosen)
        return;
    const sheet::Workbook book = sheet::Workbook::open(*chosen);
    const std::vector<budget_reports::PlanSheetRow> rows =
        budget_reports::readPlanSheet(book.sheet(1), section, 5, lastRow);
    budget_reports::appendPlanRows(folder, rows);
    w.dialogs().message(QStringLiteral("В таблицу ") +
                        QDir::toNativeSeparators(files::join(folder, QStringLiteral("rbud.dbf"))) +
                        QStringLiteral(" добавлено записей: ") + QString::number(rows.size()));
}

} // namespace

void Tw_bin::Button5Click()
{
    convertPlanWorkbook(*this, u'2', 201);
}

void Tw_bin::Button6Click()
{
    convertPlanWorkbook(*this, u'1', 44);
}
