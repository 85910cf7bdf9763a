// The treasury's reception of department requests: acceptance into docz
// position by position, all or nothing, the return, the count label's unlock,
// and the register of requests handed to the treasury.
#include "requests_window.h"

#include "platform/files/local_folder.h"
#include "platform/sheet/workbook.h"
#include "ui/radio_group.h"
#include "std_string.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

using namespace plantest;

namespace {

// Trims the value so that padding in the stored text does not matter. A null value also becomes an
// empty string, so a check against "" does not tell a blank field from a null one.
QString receptionField(const Request &r, const char *f) {
  return r.value(QString::fromLatin1(f)).toString().trimmed();
}

class Reception : public RequestsWindow {
protected:
  Reception() {
    tables::createTable(f.db, QStringLiteral("docz"), tables::paydocRecord);
    ws->state.db_path = f.db;
    ws->state.user_fio = QStringLiteral("Петрова");
  }

  // The window in reception mode on department 2.
  void receive(const std::function<void(Tw_mz &)> &act) {
    ws->state.mz_reception = true;
    ws->state.mz_dep_no = QStringLiteral("2");
    ws->state.mz_dep_name = QStringLiteral("Деп");
    // Has to be registered before showModal(), which is where the callback runs. Its last step
    // presses Button1 so that the modal call returns and verifyDone() is reached.
    dialogs.expectModal("w_mz", [&](ui::Window &w) {
      act(static_cast<Tw_mz &>(w));
      static_cast<Tw_mz &>(w).Button1->click();
    });
    ws->window(u"w_mz")->showModal();
    dialogs.verifyDone();
  }

  // Reads docz anew at each call, so it can be checked inside act() between two clicks as well as
  // after the window has closed.
  QList<Request> treasury() const { return f.rows(f.db, "docz"); }
};

// The request of 300 is split 200 + 100 over positions 1 and 3. Acceptance writes one docz row for
// each position up to the last one used, so the gap at 2 gets a row of its own: three rows, not
// two. The second request, with one position, adds the fourth. DZ of the first is February 2008
// while the clock stands at 15 March 2009: the same quarter of an earlier year does not stop
// acceptance.
TEST_F(Reception, AcceptedPositionByPosition) {
  // USD, instrument 2, positions 1 and 3 (a gap at 2).
  ready("2", 300,
        {{"STAT", 3},
         {"NUM", "101/09/7"},
         {"VALZ", "USD"},
         {"KURSZ", 30.0},
         {"TIPD", 2},
         {"DZ", QDate(2008, 2, 1)},
         {"SUMZ1", 200.0},
         {"ND3", 2},
         {"NS3", "C3"},
         {"SUMZ3", 100.0},
         {"SSOGL", "проверено"}});
  ready("2", 50,
        {{"STAT", 1},
         {"NUM", "101/09/8"},
         {"SR2", "! "},
         {"DZ", QDate(2009, 1, 5)}});
  receive([&](Tw_mz &w) {
    EXPECT_EQ(w.DataSource1->rowCount(), 2);
    w.DataSource1->first();
    w.Button6->click();
    EXPECT_EQ(
        str(dialogs.lastShown()),
        "Заявки загружены: \r\nКод заявки 101/09/7\r\nв количестве 3 позиций "
        "(Заявок Казначейства)  по разным Статьям и Департаментам");
    // The accepted request has left the top of the list: first() now lands on 101/09/8, as the
    // next message shows.
    w.DataSource1->first();
    w.Button6->click(); // state 1 with "!": no question
    EXPECT_EQ(str(dialogs.lastShown()),
              "Заявка загружена: \r\nКод заявки 101/09/8");
  });
  const QList<Request> rows = treasury();
  ASSERT_EQ(rows.size(), 4);
  // What differs between the three rows of the first request. The gap row is blank and zero, but
  // KNNOMER still carries its position, 2.
  struct Expected {
    const char *dep;
    const char *nbal;
    double sumz;
    const char *knnomer;
  };
  const Expected expected[] = {
      {"2", "A1", 200, "1"}, {"", "", 0, "2"}, {"2", "C3", 100, "3"}};
  for (int k = 0; k < 3; ++k) {
    const Request &r = rows[k];
    EXPECT_EQ(str(receptionField(r, "DEP")), expected[k].dep) << k;
    EXPECT_EQ(str(receptionField(r, "NBAL")), expected[k].nbal) << k;
    EXPECT_EQ(r.value("SUMZ").toDouble(), expected[k].sumz) << k;
    EXPECT_EQ(str(receptionField(r, "KNNOMER")), expected[k].knnomer) << k;
    EXPECT_EQ(str(receptionField(r, "ZARB")), "3");
    EXPECT_EQ(str(receptionField(r, "ZR3")), "101/09/7");
    EXPECT_EQ(str(receptionField(r, "DOGFIN")), "2");
    EXPECT_EQ(str(receptionField(r, "VAL")), ""); // not roubles
    EXPECT_EQ(str(receptionField(r, "KURSO")), "");
    EXPECT_EQ(str(receptionField(r, "KURSZ")), "30");
    EXPECT_EQ(r.value("ZZ").toInt(), 1);
    EXPECT_EQ(r.value("KV").toInt(), 1);
    EXPECT_EQ(r.value("D1").toDate(), QDate(2009, 3, 15));
    EXPECT_EQ(str(receptionField(r, "Z")), "1");
    EXPECT_EQ(str(receptionField(r, "VPL")), "ЭЛЕКТРОННО");
    EXPECT_EQ(str(receptionField(r, "FIOKV")), "Петрова");
    EXPECT_EQ(str(receptionField(r, "SROKZ")), "20.03.2009");
  }
  EXPECT_EQ(str(receptionField(rows[3], "VAL")), "RUR");
  EXPECT_EQ(str(receptionField(rows[3], "KURSO")), "1");
  EXPECT_EQ(rows[3].value("ZZ").toInt(), 0);
  const Request accepted = requests()[0];
  EXPECT_EQ(accepted.value("STAT").toInt(), 4);
  EXPECT_EQ(accepted.value("DP").toDate(), QDate(2009, 3, 15));
  // The earlier remark is kept: acceptance puts "Принято " in front of it.
  EXPECT_EQ(str(receptionField(accepted, "SSOGL")), "Принято проверено");
  // contains() matches a whole list entry, so operation, number, position, sum and article must
  // agree together. Position 3 has a log line of its own.
  EXPECT_TRUE(logLines().contains("загр.заявка|101/09/7 поз. 3 сум 100 C3"))
      << str(logLines().join(";"));
}

// 1 April falls in the second quarter while the clock is in the first, so that request is refused
// without a question. The other is in the right quarter, but SR2 carries the overrun mark:
// acceptance asks, "No" leaves docz empty, and a second click asks again.
TEST_F(Reception, RefusalsAndTheOverrunQuestion) {
  ready("2", 10, {{"STAT", 3}, {"NUM", "101/09/1"}, {"DZ", QDate(2009, 4, 1)}});
  ready("2", 10,
        {{"STAT", 3},
         {"NUM", "101/09/2"},
         {"DZ", QDate(2009, 2, 1)},
         {"SR2", "ДОПУЩЕНА С ПЕРЕРАСХОДОМ"}});
  receive([&](Tw_mz &w) {
    w.DataSource1->first();
    w.Button6->click();
    EXPECT_EQ(str(dialogs.lastShown()),
              "Эта заявка другого квартала.Обработка запрещена");
    w.DataSource1->last();
    dialogs.expectAsk(
        "Заявка оформлена с перерасходом бюджета подразделения. Принимаем ? ",
        ui::Answer::No);
    w.Button6->click();
    EXPECT_TRUE(treasury().isEmpty());
    dialogs.expectAsk(
        "Заявка оформлена с перерасходом бюджета подразделения. Принимаем ? ",
        ui::Answer::Yes);
    w.Button6->click();
  });
  EXPECT_EQ(treasury().size(), 1);
  EXPECT_EQ(requests()[0].value("STAT").toInt(), 3);
  EXPECT_EQ(requests()[1].value("STAT").toInt(), 4);
}

TEST_F(Reception, AllOrNothing) {
  ready("2", 30,
        {{"STAT", 3},
         {"NUM", "101/09/5"},
         {"DZ", QDate(2009, 3, 1)},
         {"SUMZ1", 10.0},
         {"ND2", 2},
         {"NS2", "B"},
         {"SUMZ2", 20.0}});
  receive([&](Tw_mz &w) {
    // A failure at position 2 takes position 1 back; the request stays at
    // reception.
    dialogs.expectError("диск полон");
    // acceptStep is called with the position number while positions are written. It stays set on
    // the window, so it is cleared after the click, or later acceptances would throw too.
    w.acceptStep = [](int k) {
      if (k == 2)
        throw std::runtime_error("диск полон");
    };
    w.Button6->click();
    w.acceptStep = nullptr;
    EXPECT_TRUE(treasury().isEmpty());
    EXPECT_EQ(requests()[0].value("STAT").toInt(), 3);
  });
  // An earlier run wrote both positions, then stopped before the mark: nothing
  // appended, the request marked.
  receive([&](Tw_mz &w) {
    dialogs.expectError("остановлено");
    w.acceptStep = [](int k) {
      // Step 0 is no position: it comes when the positions are done but the request is not yet
      // marked. Throwing here leaves no rows behind, since the two appended by hand below make up
      // the final count of two.
      if (k == 0)
        throw std::runtime_error("остановлено");
    };
    w.Button6->click();
    w.acceptStep = nullptr;
  });
  for (int k = 1; k <= 2; ++k)
    append(f.db, "docz",
           {{"ZR3", "101/09/5"},
            {"DOGFIN", "2"},
            {"KNNOMER", QString::number(k)}});
  receive([&](Tw_mz &w) { w.Button6->click(); });
  EXPECT_EQ(treasury().size(), 2);
  EXPECT_EQ(requests()[0].value("STAT").toInt(), 4);

  // Some positions only: refused, naming them.
  ready("2", 30,
        {{"STAT", 3},
         {"NUM", "101/09/6"},
         {"DZ", QDate(2009, 3, 1)},
         {"SUMZ1", 10.0},
         {"ND2", 2},
         {"NS2", "B"},
         {"SUMZ2", 20.0}});
  // Position 2 without position 1 is neither a fresh start nor a finished run, so nothing is
  // completed and the state stays 3.
  append(f.db, "docz",
         {{"ZR3", "101/09/6"}, {"DOGFIN", "2"}, {"KNNOMER", "2"}});
  receive([&](Tw_mz &w) { w.Button6->click(); });
  EXPECT_EQ(
      str(dialogs.lastShown()),
      "Для заявки 101/09/6 в заявках Казначейства уже есть позиции 2. Операция "
      "отменяется");
  EXPECT_EQ(requests()[1].value("STAT").toInt(), 3);
}

TEST_F(Reception, AcceptedMeanwhileIsNotAcceptedAgain) {
  ready("2", 10, {{"STAT", 3}, {"NUM", "101/09/1"}, {"DZ", QDate(2009, 3, 1)}});
  receive([&](Tw_mz &w) {
    // Another user accepted it while this window showed it.
    dbf::Table t = dbf::Table::open(f.plan, f.requests("2"));
    // Changed behind the window's back: its list was loaded with state 3, so the refusal proves
    // that acceptance reads the state again before writing.
    t.first();
    t.edit();
    t.field("STAT").set(4);
    t.post();
    w.Button6->click();
    EXPECT_EQ(str(dialogs.lastShown()),
              "Заявка уже обработана. Операция отменяется");
  });
  EXPECT_TRUE(treasury().isEmpty());
}

// A return needs a reason in SSOGL. The first request goes back to state 1; the second, which has
// NSO filled, stays at 3. In both, DS moves from 20 March, set by ready(), to the clock's 15
// March.
TEST_F(Reception, Return) {
  ready("2", 10, {{"STAT", 3}, {"NUM", "101/09/1"}, {"DZ", QDate(2009, 3, 1)}});
  ready(
      "2", 10,
      {{"STAT", 3}, {"NUM", "101/09/2"}, {"NSO", "5"}, {"SSOGL", "нет акта"}});
  receive([&](Tw_mz &w) {
    w.DataSource1->first();
    w.Button5->click();
    EXPECT_EQ(str(dialogs.lastShown()),
              "Укажите причину возврата в поле \"КОММЕНТАРИЙ\"");
    w.DataSource1->setValue("SSOGL", QStringLiteral("нет счета"));
    w.Button5->click();
    w.DataSource1->last();
    w.Button5->click(); // approved for another department: stays at reception
  });
  const QList<Request> rows = requests();
  EXPECT_EQ(rows[0].value("STAT").toInt(), 1);
  EXPECT_EQ(rows[0].value("DS").toDate(), QDate(2009, 3, 15));
  EXPECT_EQ(rows[1].value("STAT").toInt(), 3);
  EXPECT_EQ(rows[1].value("DS").toDate(), QDate(2009, 3, 15));
  EXPECT_TRUE(logLines().contains("отм.Казн.|101/09/1 нет счета"))
      << str(logLines().join(";"));
}

TEST_F(Reception, UnlockNeedsTheRight) {
  ready("2", 10, {{"STAT", 3}, {"NUM", "101/09/1"}});
  for (const bool right : {false, true}) {
    ws->state.right_delete_requests = right;
    ws->state.mz_user_deps.clear();
    // Cleared on each pass because the check below takes the first message shown, and that message
    // comes with or without the right.
    dialogs.clearShown();
    receive([&](Tw_mz &w) {
      w.lnDblClick();
      EXPECT_EQ(w.editUnlocked, right);
      EXPECT_EQ(w.Panel1->isEnabled(), right);
      EXPECT_EQ(!w.DBEdit2->isHidden(), right);
    });
    EXPECT_EQ(str(dialogs.shown().first()), " НЕ разреш.на перерасход ");
    EXPECT_EQ(dialogs.shown().contains("заявка открыта на редактирование"),
              right);
  }
  // A department user with the right: amounts only, not the treasury's marks.
  ws->state.mz_user_deps = QStringLiteral("2");
  receive([&](Tw_mz &w) {
    w.lnDblClick();
    EXPECT_TRUE(w.Panel2->isEnabled());
    EXPECT_FALSE(w.Panel1->isEnabled());
  });
}

TEST_F(Reception, Register) {
  // A blank rst.xlsx goes into the plan folder, so the texts checked below come from the window's
  // code and not from a prepared form.
  sheet::Workbook().save(f.plan + "/rst.xlsx");
  ready("2", 100,
        {{"STAT", 4},
         {"NUM", "101/09/1"},
         {"P", "V"},
         {"VALZ", "USD"},
         {"KURSZ", 30.123},
         {"NMPOL", "Siemens"}});
  ready("2", 50,
        {{"STAT", 3},
         {"NUM", "101/09/2"},
         {"P", "V"},
         {"DS", QVariant()},
         {"NMPOL", "Энергоснаб"}});
  ready("2", 70, {{"STAT", 4}, {"NUM", "101/09/3"}});
  ready("2", 70,
        {{"STAT", 1},
         {"NUM", "101/09/4"},
         {"P", "V"},
         {"FIOZ", "Текущий"},
         {"FBOS", "Орлов"}});
  const QString out = files::localFolder() + "/rst.xlsx";
  run("DEP2", [&](Tw_mz &w) {
    // The heading and the signature come from the current row, the fourth request, although it is
    // not listed itself: it is marked but in state 1. The third is in state 4 but unmarked, so
    // rows 11 and 12 hold the first two.
    w.DataSource1->last();
    w.Button22Click();
    const sheet::Workbook all = sheet::Workbook::open(out);
    const sheet::Sheet &s = all.sheet(1);
    EXPECT_EQ(str(s.value(6, 2).text()), "Текущий ОАО \"Ормида\"");
    EXPECT_EQ(str(s.value(5, 2).text()), "от 15.03.2009");
    EXPECT_EQ(s.value(11, 2).number(), 1);
    EXPECT_EQ(str(s.value(11, 3).text()), "77 Siemens");
    EXPECT_EQ(s.value(11, 4).number(), 3012.3);
    EXPECT_EQ(str(s.value(11, 5).text()), "20.03.2009");
    EXPECT_TRUE(s.value(12, 5).isEmpty());
    EXPECT_EQ(str(s.value(13, 3).text()), "ИТОГО");
    // 100 × 30.123 = 3012.30 roubles, plus 50, makes 3062.30.
    EXPECT_EQ(s.value(13, 4).number(), 3062.3);
    EXPECT_EQ(str(s.value(15, 6).text()), "Орлов");
    EXPECT_EQ(s.style(12, 6).bottom, sheet::BorderWeight::Thin);
    // Unmarked: out; "Вкл/Искл" marks the state-4 request.
    w.DataSource1->moveTo(2);
    w.Button21->click();
    EXPECT_EQ(str(receptionField(requests()[2], "P")), "V");
    // On "новые" nothing qualifies.
    w.rgz->setItemIndex(1);
    w.rgzClick();
    w.Button22Click();
    const sheet::Workbook none = sheet::Workbook::open(out);
    // With no rows the total moves up from row 13 to 11 and the signature from 15 to 13, keeping
    // their two-row distance.
    EXPECT_EQ(str(none.sheet(1).value(11, 3).text()), "ИТОГО");
    EXPECT_EQ(none.sheet(1).value(11, 4).number(), 0);
    EXPECT_EQ(str(none.sheet(1).value(13, 6).text()), "Орлов");
    EXPECT_EQ(none.sheet(1).style(10, 2).top, sheet::BorderWeight::Thin);
  });
}

} // namespace
