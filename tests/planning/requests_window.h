// The department requests window opened from the main window over a small plan
// folder: departments 2, 21 and 22 with their users, plans and helpers to read
// requests, the mailbox and the operation log back.
#pragma once

#include "plan_folder.h"

#include "planning/approval.h"
#include "planning/pickers.h"
#include "planning/tw_mz.h"
#include "platform/text/clock.h"
#include "shell/main_window.h"
#include "support/gui_support.h"
#include "tables/names.h"
#include "ui/data_source.h"
#include "ui/workstation.h"

#include <gtest/gtest.h>

namespace plantest {

using planning::Request;

class RequestsWindow : public ::testing::Test {
protected:
  RequestsWindow() : clock(QDate(2009, 3, 15)) {
    f.department("2", "Департамент строительства", "101", "");
    f.department("21", "Дирекция", "121", "5");
    f.department("22", "Служба", "122", "5");
    for (const auto &[login, deps] : {std::pair{"DEP2", "2"},
                                      {"DEP21", "21"},
                                      {"DEP22", "22"},
                                      {"BOSS", ""}})
      append(f.db, "nms",
             {{"KOD", login}, {"FIO", login}, {"DEPS", deps}, {"F38", true}});
    f.planRow(2, "A1", 1000);
    f.planRow(21, "A1", 100);
    f.planRow(22, "A1", 100);
    ws = makeWorkstation(dialogs);
  }

  // Takes the dialogs as a parameter so that a test can build a second workstation over the same
  // folder with its own dialogs. The created windows stay with the workstation; the local pointers
  // tell create() which type is wanted. The page layout comes last, once the windows exist.
  std::unique_ptr<ui::Workstation> makeWorkstation(ui::Dialogs &d) {
    auto w = std::make_unique<ui::Workstation>(f.home.path(), d);
    w->create(w->wnd_main);
    w->state.inplan_dir = f.plan;
    w->state.plan_db_path = f.planDb;
    w->state.extra_values = QStringLiteral("30 40 50");
    w->state.user_fio = QStringLiteral("Петрова");
    w->state.work_date = QStringLiteral("15.03.2009");
    Tw_mz *mz = nullptr;
    Twg_dep *dep = nullptr;
    Twg_d *employees = nullptr;
    Twg_s *s = nullptr;
    Tw_io *io = nullptr;
    w->create(mz);
    w->create(io);
    w->create(dep);
    w->create(employees);
    w->create(s);
    shell::UserRecord u;
    u.f[37] = true;
    w->wnd_main->layoutPages(u);
    return w;
  }

  // Opens the window from the main window as `login` and runs `act` in it.
  void run(const char *login, const std::function<void(Tw_mz &)> &act) {
    // The login must be in place before Button43 opens the window. The expectation comes before
    // the click because the callback runs inside it.
    ws->state.user_login = QString::fromLatin1(login);
    dialogs.expectModal("w_mz", [&](ui::Window &w) {
      act(static_cast<Tw_mz &>(w));
      static_cast<Tw_mz &>(w).Button1->click();
    });
    ws->wnd_main->button(u"Button43")->click();
    dialogs.verifyDone();
  }

  // Reads the row through the window's data source, so it gives what the window holds, which can
  // differ from the table read by requests(). Upper-case names match the keys the tests use.
  Request currentOf(Tw_mz &w) const {
    Request r;
    for (const ui::CursorField &c : w.DataSource1->fields())
      r.insert(c.name.toUpper(), w.DataSource1->value(c.name));
    return r;
  }

  QList<Request> requests(const char *nd = "2") const {
    return f.rows(f.plan, f.requests(nd));
  }
  QList<Request> mailbox() const {
    return f.rows(f.planDb, tables::approvalMailboxName);
  }

  // The log's name follows the test clock's date. No log yet gives an empty list rather than an
  // error. An entry reads op|kom followed directly by r2, with no separator between the two.
  QStringList logLines() const {
    QStringList lines;
    const QString name = tables::operationLogName(text::today());
    if (!dbf::Table::exists(f.db, name))
      return lines;
    dbf::Table log = dbf::Table::open(f.db, name);
    for (log.first(); !log.eof(); log.next())
      lines << log.field("op").asString() + u'|' + log.field("kom").asString() +
                   log.field("r2").asString();
    return lines;
  }

  // A complete request of department `nd` for `amount` roubles on article A1.
  void ready(const char *nd, double amount, Values extra = {}) {
    f.request(nd, {{"STAT", 1},
                   {"NUM", ""},
                   {"FIOZ", "Деп"},
                   {"FBOS", "Смирнов"},
                   {"SDOL", "Директор"},
                   {"FISP", "Козлова"},
                   {"VALZ", "RUR"},
                   {"KURSZ", 1.0},
                   {"TIPD", 0},
                   {"SUMZ", amount},
                   {"INN", "77"},
                   {"OSN", "Оплата"},
                   {"ND1", QString::fromLatin1(nd).toInt()},
                   {"NS1", "A1"},
                   {"SUMZ1", amount},
                   {"DS", QDate(2009, 3, 20)},
                   {"SDOG", "15"},
                   {"SAKT", "1"},
                   {"SSHET", "2"}});
    if (extra.size() == 0)
      return;
    // f.request() has just added the row, so last() is the one to change. Extras overwrite the
    // defaults, and a null value such as {"DS", QVariant()} blanks a field.
    dbf::Table t = dbf::Table::open(f.plan, f.requests(nd));
    t.last();
    t.edit();
    for (const auto &[name, value] : extra)
      t.field(QString::fromLatin1(name)).set(value);
    t.post();
  }

  // Order matters: members are built top down and destroyed bottom up. The clock is fixed before
  // the others are built, and ws is destroyed first, while the dialogs and the folder it uses
  // still exist.
  text::ScopedClock clock;
  PlanFolder f;
  testsupport::TestDialogs dialogs;
  std::unique_ptr<ui::Workstation> ws;
};

} // namespace plantest
