// The department requests window's budget-execution report ("Бюджет").
#include "planning/budget_report.h"
#include "planning/report_dialog.h"
#include "planning/tw_mz.h"

#include "platform/dbf/table.h"
#include "platform/files/local_folder.h"
#include "platform/files/paths.h"
#include "platform/sheet/error.h"
#include "platform/sheet/workbook.h"
#include "platform/sheet/zip_package.h"
#include "platform/text/clock.h"
#include "tables/names.h"
#include "ui/data_source.h"
#include "ui/workstation.h"

#include <QPushButton>

// One click runs from checking the output file, through the parameter dialog and the collection,
// to a workbook that is written and shown. The output file is tested before the dialog opens, so a
// report still open in Excel is noticed before any parameters are typed. The budget table must
// exist before anything is collected. For all departments, the gathering step fills the same local
// folder that collectReport is then given, so it has to come first.
void Tw_mz::Button19Click() {
  if (DataSource1->active())
    DataSource1->settle();
  files::makeLocalFolders();
  const QString out =
      files::join(files::localFolder(), QStringLiteral("fact.xlsx"));
  try {
    // Only an existing file is tested; on a first run there is nothing to be held open.
    if (files::exists(out))
      sheet::checkWritable(out);
  } catch (const sheet::Error &) {
    dialogs().message(
        QStringLiteral(
            "Ошибка создания файла отчета в формате EXCEL.\nЗакройте или "
            "переименуйте "
            "ранее сформированный и открытый файл отчета в формате EXCEL"),
        ui::MessageKind::Warning);
    return;
  }
  auto *dialog = dynamic_cast<TW_zi *>(ws.window(u"W_zi"));
  if (!dialog || dialog->showModal() != ui::ModalResult::Ok)
    return;
  const planning::ReportParams p = dialog->params();
  // The budget table is chosen by the year and by the last quarter of the chosen period.
  const QString budget =
      tables::expenseBudgetName(p.year, planning::lastQuarter(p.quarter));
  if (!dbf::Table::exists(ws.state.db_path, budget)) {
    dialogs().message(QStringLiteral("Не найдена таблица статей БДДС ") +
                          ws.state.db_path + QStringLiteral(" \\ ") + budget +
                          QStringLiteral(" Операция отменяется"),
                      ui::MessageKind::Warning);
    return;
  }
  const QString localDb = files::localDbFolder();
  if (p.allDepartments) {
    const QStringList differences =
        planning::collectAllDepartments(ws.state.inplan_dir, localDb);
    showAll();
    // Differences are shown but do not stop the report.
    if (!differences.isEmpty())
      dialogs().message(QStringLiteral("Заявки \n") +
                        differences.join(QString()));
  }
  const planning::Collection c =
      planning::collectReport(ws.state.db_path, ws.state.inplan_dir, localDb,
                              budget, mz_cur_dep_text, p);
  // One message for each such request; the report is still written afterwards.
  for (const QString &num : c.zeroBase)
    dialogs().message(
        QStringLiteral("Нулевая сумма оплаты - ошибка в заявке ") + num,
        ui::MessageKind::Warning);
  QString templ =
      files::resolve(ws.state.inplan_dir, QStringLiteral("fact.xlsx"));
  // resolve() found no fact.xlsx, so the older format's name is used, without a check here that
  // this file exists.
  if (templ.isEmpty())
    templ = files::join(ws.state.inplan_dir, QStringLiteral("fact.xls"));
  // The template and the output can share the name fact.xlsx; only the folder tells them apart, so
  // the two paths must not be swapped.
  planning::writeReport(templ, out, c.rows, p, mz_cur_dep_name, text::now());
  dialogs().showFile(out);
}
