// The reconciliation window: what it lists, the number filter, its operations
// run from the buttons, the expense recorded through the budget window's
// posting choice and by the default panel, and the archive button's rights.
#include "budget/twnd_bud.h"
#include "recon_fixture.h"
#include "statements/twnd_kv.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/radio_group.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using statementtest::kOwnAccount;
using statementtest::ReconFolder;

namespace {

class ReconciliationWindow : public ::testing::Test, public ReconFolder {
protected:
  ReconciliationWindow() : kv(ws.create(slot)) {
    // State and lookup tables must be ready before show(), which each test calls itself after
    // adding its rows.
    ws.state.work_date = QStringLiteral("15.03.2008");
    tables::createTable(db, QStringLiteral("bizp"), tables::businessUnits);
    tables::createTable(db, QStringLiteral("dep"), tables::departments);
  }
  // The windows are hidden while the workstation and its tables still exist, since the base is
  // destroyed after this body. The budget window is created by one test only, hence the null
  // check.
  ~ReconciliationWindow() override {
    kv.hide();
    if (ws.wnd_bud)
      ws.wnd_bud->hide();
  }

  // Reads what the window lists after its filters, unlike column(), which reads the stored table.
  QStringList shownColumn(ui::DataSource *source, const char *field) {
    QStringList out;
    const int f = source->fieldIndex(QString::fromLatin1(field));
    for (int row = 0; row < source->rowCount(); ++row)
      out << source->value(row, f).toString().trimmed();
    return out;
  }

  void selectLine(const char *num) {
    const QStringList nums = shownColumn(kv.Tabv, "NUM");
    // The number must be among the rows shown, because indexOf gives -1 otherwise. This only moves
    // the source; a test that needs the effect of a click in the grid calls DBGrid1CellClick()
    // afterwards.
    kv.Tabv->moveTo(nums.indexOf(QString::fromUtf8(num)));
  }

  // Must stay declared before kv: members are initialised in this order, and the constructor
  // passes slot to create() while binding kv.
  Twnd_kv *slot = nullptr;
  Twnd_kv &kv;
};

TEST_F(ReconciliationWindow,
       ListsExpenseLinesAndPaidDocumentsWithTheNumberFilter) {
  expense("12", "500,00");
  add(tables::operationsPoolName, {{"DK", "+"}, {"NUM", "13"}, {"KRE", "10"}});
  add(tables::operationsPoolName, {{"DK", "V"}, {"NUM", "14"}, {"KRE", "10"}});
  expense("O'15", "10,00");
  order("12", 500);
  order("15", 10, {{"KVIT", "V"}});
  // KVIT values S and V are listed as paid; X keeps this document out.
  order("16", 100, {{"KVIT", "X"}});
  order("17", 100, {{"VAL", "USD"}, {"KURSO", "31.5"}});
  kv.show();
  EXPECT_EQ(shownColumn(kv.Tabv, "NUM"), (QStringList{"12", "O'15"}));
  EXPECT_EQ(shownColumn(kv.Tabz, "NP"), (QStringList{"12", "15", "17"}));
  // The rouble equivalent: SUM times KURSO.
  const auto *model = kv.DBGrid2->gridModel();
  // The calculated column has no field behind it, so it is looked up by an empty name.
  const int rub = model->columnOf(QString());
  ASSERT_GE(rub, 0);
  // Row 2 is document 17, since 16 is not listed: 100 at a rate of 31.5 gives 3150,00.
  QString shown = model->data(model->index(2, rub), Qt::DisplayRole).toString();
  // Digit grouping may put an ordinary or a no-break space into the number, so both are removed
  // before comparing.
  shown.remove(QChar(0x00A0)).remove(u' ');
  EXPECT_EQ(shown, "3150,00");

  kv.cb1->click();
  // Automatic reconciliation is not offered while the number filter is on.
  EXPECT_FALSE(kv.Button2->isEnabled());
  selectLine("12");
  kv.DBGrid1CellClick();
  EXPECT_EQ(shownColumn(kv.Tabz, "NP"), QStringList{"12"});
  // A quote in the bank's number is only a character.
  selectLine("O'15");
  kv.DBGrid1CellClick();
  EXPECT_TRUE(shownColumn(kv.Tabz, "NP").isEmpty());
  // This button brings back the full list of three after the filter left it empty.
  kv.BitBtn1->click();
  EXPECT_EQ(shownColumn(kv.Tabz, "NP").size(), 3);
}

TEST_F(ReconciliationWindow, AutomaticManualAndTheLineDeleteQuestion) {
  expense("12", "500,00");
  expense("99", "70,00");
  expense("98", "1,00");
  const qint64 doc = order("12", 500);
  const qint64 other = order("99", 70);
  kv.show();
  // With the box cleared whole numbers are compared, so the refusal names no last three digits.
  kv.cb2->setChecked(false);
  kv.Tabz->moveTo(1);
  selectLine("98");
  kv.BitBtn2->click();
  EXPECT_EQ(dialogs.lastShown(),
            "Сквитовать нельзя - не совпадает номер или сумма ");
  selectLine("99");
  kv.BitBtn2->click();
  EXPECT_FALSE(text(QStringLiteral("doc"), other, "KL").isEmpty());
  kv.Button2->click();
  // The order reconciled by hand a moment ago is still counted as checked, so two are checked and
  // one is newly reconciled.
  EXPECT_EQ(dialogs.lastShown(), "ПРОВЕРЕНО 2 ЗАЯВОК. СКВИТОВАНО 1");
  EXPECT_FALSE(text(QStringLiteral("doc"), doc, "KL").isEmpty());
  EXPECT_EQ(shownColumn(kv.Tabv, "NUM"), QStringList{"98"});

  dialogs.expectAsk(
      QStringLiteral("Удаляем документ из списка документов выписок?"),
      ui::Answer::No);
  // Answering No must leave the line; only the second click, answered Yes, removes it.
  kv.BitBtn3->click();
  EXPECT_EQ(kv.Tabv->rowCount(), 1);
  dialogs.expectAsk(
      QStringLiteral("Удаляем документ из списка документов выписок?"),
      ui::Answer::Yes);
  kv.BitBtn3->click();
  EXPECT_EQ(kv.Tabv->rowCount(), 0);
}

TEST_F(ReconciliationWindow, ExpenseWithoutRequestThroughTheBudgetChoice) {
  // The budget window must exist before the button is pressed, because the handler below works on
  // its controls.
  Twnd_bud &bud = ws.create(ws.wnd_bud);
  const qint64 line = expense("41", "250,00");
  kv.show();
  // The handler runs while the window is open, inside the click on b1. It sees the sum, currency
  // and rate already filled in from the line, and then picks the second article row, 10102.
  dialogs.expectModal("wnd_bud", [&](ui::Window &) {
    EXPECT_EQ(ws.state.bud_mode, 2);
    EXPECT_EQ(bud.Edit2->text(), "250,00");
    EXPECT_EQ(bud.Edit3->text(), "RUR");
    EXPECT_EQ(bud.Edit4->text(), "1");
    EXPECT_EQ(bud.rg2->itemIndex(), 1);
    ASSERT_FALSE(bud.Qve2->isEmpty());
    bud.Qve2->moveTo(1);
    bud.Button12->click();
  });
  kv.b1->click();
  // The choice is copied back to the default panel's article and unit fields.
  EXPECT_EQ(kv.Edit1->text(), "10102");
  EXPECT_EQ(kv.Edit2->text(), "1");
  EXPECT_TRUE(deleted(tables::operationsPoolName, line));
  ASSERT_EQ(kv.Tabz->rowCount(), 1);
  EXPECT_EQ(kv.Tabz->value(QStringLiteral("NBAL")).toString().trimmed(),
            "10102");
  EXPECT_EQ(kv.Tabz->value(QStringLiteral("N")).toString().trimmed(), "НЕТ");
  EXPECT_EQ(kv.Tabz->value(QStringLiteral("D3")).toDate(), QDate(2008, 3, 15));
  EXPECT_DOUBLE_EQ(booked("b20081", "10102", "S2TR"), 250);

  // Cancelled: nothing recorded.
  const qint64 second = expense("42", "10,00");
  // The line was added directly to the table, so the window has to read its list again.
  kv.Tabv->refresh();
  // Closing without pressing the choice button counts as cancelling, so the line and the document
  // list stay unchanged.
  dialogs.expectModal("wnd_bud", [&](ui::Window &w) { w.hide(); });
  kv.b1->click();
  EXPECT_FALSE(deleted(tables::operationsPoolName, second));
  EXPECT_EQ(kv.Tabz->rowCount(), 1);
}

TEST_F(ReconciliationWindow, ExpenseByTheDefaultPanel) {
  const qint64 withPayee = expense("51", "20,00");
  // This line has no payee at all, which makes the panel's payee the only source.
  const qint64 bare = add(tables::operationsPoolName, {{"DK", "-"},
                                                       {"NUM", "52"},
                                                       {"DEB", "30,00"},
                                                       {"DATA", "08-03-15"},
                                                       {"ACCOR", kOwnAccount}});
  kv.show();
  kv.Button4->click();
  // Without an article on the panel the button refuses before touching the line.
  EXPECT_EQ(
      dialogs.lastShown(),
      "Предварительно укажите параметры по умолчанию - Статью (и Департамент)");
  kv.Edit1->setText("10101");
  kv.Edit2->setText("1");
  kv.Edit14->setText("1");
  kv.Edit13->setText("Отдел снабжения");
  kv.Edit11->setText("ООО Панель");
  kv.Edit10->setText("40702810000000000999");
  selectLine("51");
  kv.Button4->click();
  // The whole list of messages is searched because this note need not be the last one shown.
  EXPECT_TRUE(dialogs.shown().contains(
      "Реквизиты получателя получены из выписки (не По-умолчанию)"));
  EXPECT_TRUE(deleted(tables::operationsPoolName, withPayee));
  selectLine("52");
  kv.Button4->click();
  EXPECT_TRUE(deleted(tables::operationsPoolName, bare));
  EXPECT_EQ(shownColumn(kv.Tabz, "NMPOL"),
            (QStringList{"ООО Получатель", "ООО Панель"}));
  EXPECT_EQ(shownColumn(kv.Tabz, "FIOZ"),
            (QStringList{"Отдел снабжения", "Отдел снабжения"}));
  // Both expenses went to article 10101: 20 + 30.
  EXPECT_DOUBLE_EQ(booked("b20081", "10101", "S2TR"), 50);
}

TEST_F(ReconciliationWindow, ArchiveKeepsTheVisibilityOfTheLogin) {
  // The document carries a mark and a D3 date, so it is ready for the archive.
  order("12", 500,
        {{"KL", "00001 15120000 A"},
         {"D3", QDate(2008, 3, 15)},
         {"NBAL", "10101"}});
  // The button's visibility is set from outside according to the user's rights, and show() must
  // neither reveal nor hide it.
  kv.BitBtn4->setVisible(false);
  kv.show();
  EXPECT_FALSE(kv.BitBtn4->isVisible());
  kv.hide();
  kv.BitBtn4->setVisible(true);
  kv.show();
  EXPECT_TRUE(kv.BitBtn4->isVisible());
  kv.BitBtn4->click();
  EXPECT_EQ(dialogs.lastShown(), "В архив передано 1 документов");
  // An archived document leaves the window's list at once.
  EXPECT_EQ(kv.Tabz->rowCount(), 0);
}

} // namespace
