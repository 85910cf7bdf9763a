// A working folder for the execution report: the main window and w_bqel over
// small quarter tables of 2026, monthly payment archives, the business units 1,
// 2 and 12, two departments and the year's classifiers.
#pragma once

#include "archive_fixture.h"
#include "budget_reports/tw_bqel.h"
#include "platform/dbf/table.h"
#include "platform/files/local_folder.h"
#include "platform/sheet/workbook.h"
#include "platform/text/clock.h"
#include "shell/main_window.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "tables/create.h"
#include "tables/layouts.h"
#include "tables/names.h"
#include "ui/data_source.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QPlainTextEdit>
#include <QVariant>
#include <map>
#include <memory>

namespace bqeltest {

// A budget row: type, TPB, business unit DEP, indicators, and the amounts
// given.
inline Values row(int t, const char *tpb, const char *dep = "",
                  const char *zfo = "", const char *proekt = "",
                  const char *viddt = "", Values amounts = {}) {
  Values v = {{"t", t},
              {"TPB", QString::fromUtf8(tpb)},
              {"NMB", QStringLiteral("Статья ") + QString::fromUtf8(tpb)},
              {"DEP", QString::fromLatin1(dep)},
              {"ZFO", QString::fromLatin1(zfo)},
              {"PROEKT", QString::fromLatin1(proekt)},
              {"VIDDT", QString::fromLatin1(viddt)}};
  v.insert(amounts.begin(), amounts.end());
  return v;
}

struct ReportFolder {
  text::ScopedClock clock{QDate(2026, 12, 14)};
  testsupport::TempHome home;
  QString db = home.file(QStringLiteral("db"));
  testsupport::TestDialogs dialogs;
  std::unique_ptr<ui::Workstation> ws;
  Tw_bqel *w = nullptr;
  QStringList shownFiles;

  ReportFolder() {
    QDir().mkpath(db);
    const std::pair<const char *, const tables::Layout *> made[] = {
        {"DATA", &tables::settingsRecord},  {"nms", &tables::userRecord},
        {"dep", &tables::departments},      {"bizp", &tables::businessUnits},
        {"zplk", &tables::articleRecode},   {"etdoc", &tables::paydocRecord},
        {"etdocp", &tables::receiptRecord}, {"docz", &tables::paydocRecord},
        {"doc", &tables::paydocRecord}};
    for (const auto &[name, layout] : made)
      tables::createTable(db, QString::fromLatin1(name), *layout);
    append(db, "DATA", {});
    for (const auto &[num, name] :
         {std::pair{"1", "Север"}, {"2", "Юг"}, {"12", "Восток"}})
      append(db, "bizp",
             {{"NUM", QString::fromLatin1(num)},
              {"NAME", QString::fromUtf8(name)}});
    append(db, "dep", {{"ND", "7"}, {"DEP", QStringLiteral("Служба линий")}});
    append(db, "dep",
           {{"ND", "8"}, {"DEP", QStringLiteral("Служба подстанций")}});
    const QString spr = QDir(db).filePath(tables::dictionaryFolderName(2026));
    QDir().mkpath(spr);
    tables::createTable(spr, tables::centresDictionary,
                        tables::responsibilityCentres);
    tables::createTable(spr, tables::projectsDictionary, tables::projects);
    tables::createTable(spr, tables::activityKindsDictionary,
                        tables::activityKinds);
    append(spr, tables::centresDictionary,
           {{"ZFO", "1301"}, {"ZFON", QStringLiteral("Казначейство")}});
    sheet::Workbook().save(QDir(db).filePath(QStringLiteral("zbqel.xlsx")));

    ws = std::make_unique<ui::Workstation>(home.path(), dialogs);
    ws->create(ws->wnd_main);
    ws->state.work_date = QStringLiteral("14.12.2026");
    w = &ws->create(ws->w_bqel);
    // Recorded, then handed on as the window hands it to the desktop.
    w->showWorkbook = [this, show = w->showWorkbook](const QString& path) {
        shownFiles << path;
        show(path);
    };
  }

  void budget(const QString &name, const std::vector<Values> &rows) {
    tables::createTable(db, name, tables::budgetRow);
    for (const Values &r : rows)
      append(db, name, r);
  }

  void paid(const QDate &on, const char *nbal, const char *unit, double sum,
            Values more = {}) {
    paidDocument(db, on, nbal, unit, sum, std::move(more));
  }

  // Shows the window's presets, then sets the parameters as a user would.
  void prepare(const QString &period, const QString &months, const QDate &from,
               const QDate &to, bool receipts = false) {
    w->FormShow();
    w->cb10->setCurrentIndex(receipts ? 1 : 0);
    w->edit2->setEditText(period);
    w->edit3->setCurrentIndex(w->edit3->findText(months));
    w->dt1->setDate(from);
    w->dt2->setDate(to);
  }

  // The work table as written (the window lets it go first): nbal -> field ->
  // value.
  std::map<QString, std::map<QString, QVariant>> work() const {
    w->DataSource1->close();
    std::map<QString, std::map<QString, QVariant>> rows;
    dbf::Table t =
        dbf::Table::open(files::localDbFolder(), QStringLiteral("zbqel"));
    for (t.first(); !t.eof(); t.next()) {
      auto &r = rows[t.field("nbal").asString().trimmed()];
      for (int i = 0; i < t.layout().fieldCount(); ++i)
        r[t.layout().field(i).name] = t.field(i).value();
    }
    return rows;
  }
  double amount(const QString &nbal, const char *field) const {
    const auto rows = work();
    const auto it = rows.find(nbal);
    return it == rows.end()
               ? -999
               : it->second.at(QString::fromLatin1(field)).toDouble();
  }
};

} // namespace bqeltest
