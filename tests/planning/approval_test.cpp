// Approval between departments over two department tables and one mailbox:
// sending, intake, return and take-back through the windows, the refusals, and
// intakes that run twice at once or were stopped.
#include "requests_window.h"

#include "planning/approval.h"
#include "platform/dbf/transaction.h"
#include "std_string.h"

#include <QComboBox>
#include <QPushButton>
#include <sys/wait.h>
#include <unistd.h>

using namespace plantest;

namespace {

// Trims the value, so a blank-padded character field compares equal to a plain literal.
QString field(const Request &r, const char *f) {
  return r.value(QString::fromLatin1(f)).toString().trimmed();
}

// Approval needs departments that can approve, so each test starts with 21 and 2 marked in dep.
// sendTo then plays the user's part in the dialog, and the tests judge the result by the request
// tables, the mailbox and the messages shown.
class Approval : public RequestsWindow {
protected:
  // Department 2 is marked as well, although it is the sender: only then does the dialog list it,
  // and the refusal to send a request to one's own department can be reached.
  Approval() {
    approving("21", "1");
    approving("2", "1");
  }

  // Sets PER in each dep record whose trimmed ND equals `nd`. "1" makes the department an
  // approving one and an empty string ends that, which Refusals uses while the dialog is open.
  void approving(const char *nd, const char *per) {
    dbf::Table dep = dbf::Table::open(f.db, "dep");
    for (dep.first(); !dep.eof(); dep.next())
      if (dep.field("ND").asString().trimmed() == QLatin1String(nd)) {
        dep.edit();
        dep.field("PER").set(QString::fromLatin1(per));
        dep.post();
      }
  }

  // "На соглас." choosing the approving department `nd` in the dialog.
  void sendTo(Tw_mz &w, const char *nd,
              const std::function<void()> &meanwhile = {}) {
    // The answer has to be queued before Button27Click runs, because the dialog is modal and the
    // click handler goes on only after it closes.
    dialogs.expectModal("w_io", [nd, meanwhile](ui::Window &d) {
      auto &io = static_cast<Tw_io &>(d);
      // The tilde belongs to the search: "~2" is not the end of "Дирекция     ~21", while a bare
      // "1" would be. If nothing matches, findText gives -1 and the box is left without a choice.
      io.cb1->setCurrentIndex(io.cb1->findText(
          QStringLiteral("~") + QLatin1String(nd), Qt::MatchEndsWith));
      // Runs between the choice and its confirmation, so a change made here comes too late for the
      // list and has to be noticed by the sending itself.
      if (meanwhile)
        meanwhile();
      io.Button1->click();
    });
    w.dispatch([&w] { w.Button27Click(); });
  }
};

TEST_F(Approval, RequestGoesToTheApproverAndComesBack) {
  // Two positions are filled, 60 and 40 of the 100, so the intake has to rewrite ND1 and ND2 and
  // leave ND3 alone.
  ready("2", 100,
        {{"ND2", 2}, {"NS2", "A2"}, {"SUMZ2", 40.0}, {"SUMZ1", 60.0}});
  ready("2", 50);
  run("DEP2", [&](Tw_mz &w) {
    // The dialog lists the approving departments; without a choice it stays
    // open.
    dialogs.expectModal("w_io", [&](ui::Window &d) {
      auto &io = static_cast<Tw_io &>(d);
      EXPECT_EQ(io.cb1->count(), 2);
      EXPECT_EQ(str(io.cb1->itemText(1)), "Дирекция     ~21");
      io.Button1->click();
      EXPECT_EQ(str(dialogs.lastShown()), "Укажите подразделение");
      io.Button2->click();
    });
    w.dispatch([&w] { w.Button27Click(); });
    sendTo(w, "2");
    EXPECT_EQ(str(dialogs.lastShown()),
              "Нельзя передавать Заявку в свое подразделение");
    EXPECT_EQ(str(f.counter("2")), ""); // refused before numbering
    sendTo(w, "21");
    EXPECT_EQ(str(dialogs.lastShown()),
              "Заявка передана в подразделение\nДирекция     ~21");
    EXPECT_EQ(str(w.LabelState->text()), "НА СОГЛАСОВАНИЕ");
    // The send above was of the second record, which therefore took number 101/09/1. The first
    // record, the one with two positions, goes now and gets 101/09/2.
    w.DataSource1->first();
    sendTo(w, "21");
  });
  QList<Request> sent = requests();
  EXPECT_EQ(sent[1].value("STAT").toInt(), 2);
  EXPECT_EQ(str(field(sent[1], "NUM")), "101/09/1");
  EXPECT_EQ(str(field(sent[1], "SR2")), "ПЕРЕДАНО В Дирекция");
  EXPECT_EQ(sent[1].value("DO").toDate(), QDate(2009, 3, 15));
  ASSERT_EQ(mailbox().size(), 2);
  EXPECT_EQ(str(field(mailbox()[0], "NUM")), "101/09/1");
  EXPECT_EQ(str(field(mailbox()[0], "NSO")), "2");
  EXPECT_EQ(mailbox()[0].value("NDO").toInt(), 21);
  EXPECT_EQ(mailbox()[0].value("STAT").toInt(),
            1); // the sender's state before it changed

  // The approver takes both in: every filled position on its own number.
  dialogs.clearShown();
  // Opening the window is what takes the mailbox in; the body only looks at the state of the
  // request shown.
  run("DEP21", [&](Tw_mz &w) {
    EXPECT_EQ(str(w.LabelState->text()), "ПОЛУЧЕНА НА СОГЛАСОВАНИЕ");
  });
  EXPECT_TRUE(dialogs.shown().contains(
      "Получено 2 Заявок , требующих согласования Вашего подразделения"));
  EXPECT_TRUE(mailbox().isEmpty());
  const QList<Request> taken = requests("21");
  ASSERT_EQ(taken.size(), 2);
  // The order of the records taken in is not relied on: the request with two positions is found by
  // its number.
  const Request &withTwo =
      str(field(taken[0], "NUM")) == "101/09/2" ? taken[0] : taken[1];
  EXPECT_EQ(withTwo.value("ND1").toInt(), 21);
  EXPECT_EQ(withTwo.value("ND2").toInt(), 21);
  // An unfilled position may read back as blank or as 0, and both mean that no department was put
  // there.
  EXPECT_TRUE(field(withTwo, "ND3").isEmpty() ||
              withTwo.value("ND3").toInt() == 0);
  // DO is still the sender's date and NSO still names department 2, so the intake replaces the
  // position departments without losing where the request came from.
  EXPECT_EQ(withTwo.value("DO").toDate(), QDate(2009, 3, 15));
  EXPECT_EQ(str(field(withTwo, "NSO")), "2");

  // Taken in: the sender can no longer take it back.
  run("DEP2", [&](Tw_mz &w) { w.Button20->click(); });
  EXPECT_TRUE(
      dialogs.lastShown().startsWith("Эта Заявка уже принята в обработку"));

  // The approver returns both; the sender hears of both and takes one back.
  run("DEP21", [&](Tw_mz &w) {
    // Each click returns the current request. The second one acts on the request that is left,
    // which is why the sender then hears of two.
    w.Button16->click();
    w.Button16->click();
  });
  dialogs.clearShown();
  run("DEP2", [&](Tw_mz &w) {
    // The last record is the second one, 101/09/1, and it is read back below as requests()[1].
    w.DataSource1->last();
    w.Button20->click();
  });
  // The notice comes while the window opens, before the take-back adds its own message, so it is
  // the first one since clearShown.
  const QString returned = dialogs.shown().first();
  EXPECT_TRUE(returned.startsWith("Возвращено для изменения 2 Заявок , которые "
                                  "Ваше подразделение направляло на "
                                  "согласование.\nДля их получения выполните "
                                  "операцию ОТМЕНА. Номера заявок: \n"))
      << str(returned);
  EXPECT_TRUE(returned.contains("\n101/09/1") &&
              returned.contains("\n101/09/2"))
      << str(returned);
  EXPECT_EQ(str(dialogs.lastShown()),
            "Заявка возвращена в подразделение в список НОВЫЕ");
  const Request back = requests()[1];
  EXPECT_EQ(back.value("STAT").toInt(), 1);
  // The take-back must leave no trace of the sending in these fields. Character fields come back
  // empty, while a numeric one may read as 0.
  for (const char *cleared : {"SR2", "DO", "NSO", "NDO"})
    EXPECT_TRUE(field(back, cleared).isEmpty() ||
                back.value(cleared).toInt() == 0)
        << cleared;
  // One request was taken back; the other returned one still waits in the mailbox.
  EXPECT_EQ(mailbox().size(), 1);
}

TEST_F(Approval, ApproverSendsToTheTreasury) {
  // The record is put straight into the mailbox, so no sender's window has to run first. ND1 is 2
  // here and must be 21 once department 21 has taken it in.
  append(f.planDb, tables::approvalMailboxName,
         {{"NUM", "101/09/3"},  {"NSO", "2"},        {"NDO", 21},
          {"STAT", 1},          {"FIOZ", "Деп"},     {"FBOS", "Смирнов"},
          {"SDOL", "Директор"}, {"FISP", "Козлова"}, {"VALZ", "RUR"},
          {"KURSZ", 1.0},       {"TIPD", 0},         {"SUMZ", 100.0},
          {"INN", "77"},        {"OSN", "Оплата"},   {"ND1", 2},
          {"NS1", "A1"},        {"SUMZ1", 100.0},    {"DS", QDate(2009, 3, 20)},
          {"SDOG", "15"},       {"SAKT", "1"},       {"SSHET", "2"}});
  run("DEP21", [&](Tw_mz &w) {
    // Received for approval: not sent on for approval, nor copied.
    w.dispatch([&w] { w.Button27Click(); });
    EXPECT_TRUE(dialogs.lastShown().startsWith(
        "Эта заявка уже передана Вам на согласование"));
    w.Button18->click();
    EXPECT_EQ(str(w.LabelState->text()), "ПРИЕМ К ОПЛАТЕ");
  });
  // A refusal would leave the state unchanged, so all the messages shown are printed with the
  // failure to tell which one it was.
  EXPECT_EQ(requests("21")[0].value("STAT").toInt(), 3)
      << str(dialogs.shown().join(u'|'));
  EXPECT_EQ(requests("21")[0].value("ND1").toInt(), 21);
}

// The three requests are told apart by position: the first is already accepted (state 4), the
// second has an empty FBOS, and the third is complete and fails only because of its target.
TEST_F(Approval, Refusals) {
  ready("2", 50, {{"NUM", "101/09/4"}, {"STAT", 4}});
  ready("2", 50, {{"NUM", "101/09/5"}, {"FBOS", ""}});
  ready("2", 50, {{"NUM", "101/09/6"}});
  // A state-3 record and one from no department, addressed to 21: named and
  // left.
  append(f.planDb, tables::approvalMailboxName,
         {{"NUM", "104/09/3"}, {"NSO", "5"}, {"NDO", 21}, {"STAT", 3}});
  append(f.planDb, tables::approvalMailboxName,
         {{"NUM", "104/09/4"}, {"NSO", "x"}, {"NDO", 21}, {"STAT", 1}});
  run("DEP2", [&](Tw_mz &w) {
    // Unlocked, the check is skipped, but an accepted request never leaves.
    w.editUnlocked = true;
    w.DataSource1->first();
    sendTo(w, "21");
    EXPECT_EQ(str(dialogs.lastShown()),
              "Состояние заявки изменилось. Операция отменяется");
    // Locked again, so the check skipped above applies to the next two cases.
    w.editUnlocked = false;
    // moveTo counts from 0, so 1 is the request with the empty FBOS.
    w.DataSource1->moveTo(1);
    // No dialog is expected here: the incomplete request has to be refused before a department is
    // asked for.
    w.dispatch([&w] { w.Button27Click(); });
    EXPECT_EQ(str(dialogs.lastShown()),
              "Заявка оформлена неполностью.Операция отменяется");
    // The target stops approving while the dialog is open.
    w.DataSource1->last();
    // Department 21 is still in the list and already chosen when its mark is removed, so only a
    // fresh look at dep just before sending can refuse it.
    sendTo(w, "21", [&] { approving("21", ""); });
    EXPECT_EQ(str(dialogs.lastShown()),
              "Подразделение 21 не согласует заявки. Операция отменяется");
  });
  // The refused requests keep their states, 4 and 1, and the mailbox holds just the two records
  // appended above.
  EXPECT_EQ(requests()[0].value("STAT").toInt(), 4);
  EXPECT_EQ(requests()[2].value("STAT").toInt(), 1);
  EXPECT_EQ(mailbox().size(), 2);
  dialogs.clearShown();
  // An empty body is enough, as the intake runs while the window opens.
  run("DEP21", [](Tw_mz &) {});
  // Nothing could be taken in, so the warning stands alone, without a "Получено" message for zero
  // requests, and both numbers are in that one warning.
  EXPECT_EQ(dialogs.shown().size(), 1);
  EXPECT_TRUE(dialogs.shown().first().contains("104/09/3, 104/09/4"))
      << str(dialogs.shown().join(u'|'));
  EXPECT_EQ(mailbox().size(), 2);
}

TEST_F(Approval, ReceptionTakesPendingApprovalsIn) {
  append(f.planDb, tables::approvalMailboxName,
         {{"NUM", "101/09/3"}, {"NSO", "2"}, {"NDO", 21}, {"STAT", 1}});
  // The reception's window gets its department from the workstation state, so it is opened here
  // directly and not through run(). The intake must work this way too.
  ws->state.mz_reception = true;
  ws->state.mz_dep_no = QStringLiteral("21");
  ws->state.mz_dep_name = QStringLiteral("Дирекция");
  dialogs.expectModal(
      "w_mz", [](ui::Window &w) { static_cast<Tw_mz &>(w).Button1->click(); });
  ws->window(u"w_mz")->showModal();
  dialogs.verifyDone();
  EXPECT_TRUE(dialogs.shown().contains(
      "Получено 1 Заявок , требующих согласования Вашего подразделения"));
  EXPECT_EQ(requests("21").size(), 1);
}

TEST_F(Approval, MissingMailboxStillOpensTheWindow) {
  // Without this table there is nothing to take in from. The window has to report that and still
  // load the department's own requests.
  QFile::remove(f.planDb + "/docinout.dbf");
  run("DEP2", [](Tw_mz &w) { EXPECT_TRUE(w.DataSource1->active()); });
  EXPECT_FALSE(dialogs.shown().isEmpty());
}

// Several mailbox records for department 21.
void fillMailbox(const PlanFolder &f, int n) {
  // The numbers run from 1 to n without repeats, so a record taken twice shows up as a duplicate
  // number. ND1 starts as 2 to make its change to 21 visible.
  for (int i = 1; i <= n; ++i)
    append(f.planDb, tables::approvalMailboxName,
           {{"NUM", QStringLiteral("101/09/%1").arg(i)},
            {"NSO", "2"},
            {"NDO", 21},
            {"STAT", 1},
            {"ND1", 2}});
}

// Blocks until each child has ended, so that the tables are read only when nobody writes to them
// any more.
void waitAll(const std::vector<pid_t> &children) {
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
  }
}

// Two processes empty the same mailbox of 20 records at once. Each record must end up in docdpz21
// exactly once, whichever process moved it.
TEST(ApprovalIntake, TwoCopiesTakeEachRecordOnce) {
  PlanFolder f;
  dbf::Table::copy(f.plan, tables::departmentRequestTemplate, f.plan,
                   "docdpz21");
  fillMailbox(f, 20);
  std::vector<pid_t> children;
  for (int i = 0; i < 2; ++i) {
    const pid_t pid = fork();
    // The child leaves by _exit on both paths. Returning or throwing would carry it on into the
    // rest of the test and run the destructors of its copy of the parent's objects.
    if (pid == 0) {
      try {
        // Several rounds keep the two processes overlapping, and the later ones also run the
        // intake on a mailbox that may already be empty.
        for (int round = 0; round < 5; ++round)
          planning::takeInApprovals(f.planDb, f.plan, "docdpz21", 21,
                                    QDate(2009, 3, 15));
      } catch (...) {
        _exit(1);
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  waitAll(children);
  // One more pass picks up whatever the two processes may have left, so the check below is about
  // losses and doubles and not about who finished first.
  planning::takeInApprovals(f.planDb, f.plan, "docdpz21", 21,
                            QDate(2009, 3, 15));
  QStringList numbers;
  for (const Request &r : f.rows(f.plan, "docdpz21"))
    numbers << field(r, "NUM");
  numbers.sort();
  EXPECT_EQ(numbers.size(), 20);
  // removeDuplicates returns how many entries it dropped. Twenty entries and none dropped means
  // twenty different records.
  EXPECT_EQ(numbers.removeDuplicates(), 0);
  EXPECT_TRUE(f.rows(f.planDb, tables::approvalMailboxName).isEmpty());
}

TEST(ApprovalIntake, StoppedIntakeRepeatedLeavesEachRecordInOnePlace) {
  PlanFolder f;
  dbf::Table::copy(f.plan, tables::departmentRequestTemplate, f.plan,
                   "docdpz21");
  fillMailbox(f, 3);
  const pid_t pid = fork();
  if (pid == 0) {
    // The program ends in the second record's move, once it is written into
    // the plan folder and before it leaves the mailbox (each move writes the
    // record, the count and the mailbox's deletion mark; the first move also
    // the mailbox's header date).
    int writes = 0;
    // Writes 1 to 4 belong to the first move. Writes 5 and 6 put the second record and the new
    // count into docdpz21, and the process ends at write 7, the mailbox's deletion mark.
    dbf::detail::ioHook = [&writes](dbf::detail::IoStep s) {
      // _exit runs no destructors, so nothing in the dying process can undo the half-made move.
      // That is left to whoever opens the tables next.
      if (s == dbf::detail::IoStep::TableWrite && ++writes == 7)
        _exit(3);
    };
    planning::takeInApprovals(f.planDb, f.plan, "docdpz21", 21,
                              QDate(2009, 3, 15));
    _exit(0);
  }
  waitAll({pid});
  // The next copy finds the first record moved and the second where it was.
  EXPECT_EQ(f.rows(f.plan, "docdpz21").size(), 1);
  // Records two and three are still in the mailbox. The second had been written into docdpz21 as
  // well, but that half of the move no longer counts there.
  EXPECT_EQ(f.rows(f.planDb, tables::approvalMailboxName).size(), 2);
  const planning::Intake again = planning::takeInApprovals(
      f.planDb, f.plan, "docdpz21", 21, QDate(2009, 3, 15));
  // The repeated intake takes the two that were left, and 1 + 2 gives three rows: the interrupted
  // record is neither lost nor doubled.
  EXPECT_EQ(again.taken, 2);
  EXPECT_EQ(f.rows(f.plan, "docdpz21").size(), 3);
  EXPECT_TRUE(f.rows(f.planDb, tables::approvalMailboxName).isEmpty());
  for (const Request &r : f.rows(f.plan, "docdpz21"))
    EXPECT_EQ(r.value("ND1").toInt(), 21);
}

} // namespace
