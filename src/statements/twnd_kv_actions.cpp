// The reconciliation window's operations: automatic and manual reconciliation,
// expenses recorded from a line by the budget choice or by the default panel,
// the article replacement, the consolidated payment and the archive.
#include "budget/posting.h"
#include "budget/twnd_bud.h"
#include "statements/consolidation.h"
#include "statements/twnd_kv.h"
#include "ui/data_source.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

QString actionTrimmedValue(const QVariant &v) { return v.toString().trimmed(); }

// The currency of an own account by its code (characters 6-8): roubles at 1,
// dollars and euros at a rate the user gives in the budget window.
std::pair<QString, QString> accountCurrency(const QString &account) {
  const QString code = account.mid(5, 3);
  if (code == u"810")
    return {QStringLiteral("RUR"), QStringLiteral("1")};
  if (code == u"840")
    return {QStringLiteral("USD"), QString()};
  if (code == u"978")
    return {QStringLiteral("EUR"), QString()};
  return {QStringLiteral("???"), QString()};
}

} // namespace

// A new Reconciler is built for each operation. Its posting callback captures this window, so it
// must not be kept longer than the window lives.
statements::Reconciler Twnd_kv::reconciler() {
  return {ws.state, dialogs(), [this](const budget::Posting &p) {
            return budget::addbddg(ws.state, dialogs(), p);
          }};
}

// Fills the budget window from the arguments and runs it modally. Only the yes or no is returned;
// callers take the article from the post_ fields of ws.state, and funds and form from the window's
// radio groups.
bool Twnd_kv::chooseArticle(const QString &table, const QString &amount,
                            const QString &currency, const QString &rate,
                            int funds, bool bills) {
  Twnd_bud *bud = ws.wnd_bud;
  if (!bud)
    return false;
  auto &st = ws.state;
  st.bud_mode = 2;
  st.bud_receipts = false;
  st.budget_table = table;
  bud->Edit2->setText(amount);
  bud->Edit3->setText(currency);
  bud->Edit4->setText(rate);
  bud->rg2->setItemIndex(funds);
  bud->rg0->setItemIndex(bills ? 1 : 0);
  // A table name can't be an SQL parameter, so it is joined into the text. Both callers get it
  // from expenseQuarterTable, not from user input. The mode decides which of the window's two
  // queries receives it.
  bud->setListQuery(st.dorn_mode ? bud->Qvmo1 : bud->Qve2,
                    {QStringLiteral("select * from ") + table +
                         QStringLiteral(" where ((t=0)or(t=9)) order by tpb"),
                     {}});
  if (bud->isVisible())
    bud->hide(); // shown anew, so it takes the posting choice
  return dialogs().runModal(*bud) == ui::ModalResult::Yes;
}

void Twnd_kv::Button2Click() {
  // A range of 0 to 0 makes Qt show a busy indicator, as no count of steps is given for the run.
  progress->setRange(0, 0);
  progress->show();
  const statements::AutoOutcome out =
      statements::reconcileAutomatically(reconciler(), cb2->isChecked());
  progress->hide();
  reopen();
  // A stopped run shows no summary, but the lists are read again either way, since lines may have
  // been reconciled before the stop.
  if (!out.stopped)
    dialogs().message(out.summary());
}

void Twnd_kv::BitBtn2Click() {
  // Both record numbers are fetched before anything is changed. If either list has no current
  // record, nothing happens.
  const auto doc = currentDocument();
  const auto line = currentLine();
  if (!doc || !line)
    return;
  statements::reconcileManually(reconciler(), *doc, *line, cb2->isChecked());
  reopen();
}

// `b1`: the current line becomes a document under the article chosen in the
// budget window.
void Twnd_kv::b1Click() {
  auto &st = ws.state;
  const auto line = currentLine();
  // A missing line gives an empty account, so the length test below catches both that case and an
  // incomplete account. It also ensures that characters 6 to 8 exist for accountCurrency.
  const QString account =
      line ? actionTrimmedValue(Tabv->value(QStringLiteral("ACCOR"))) : QString();
  if (account.size() < 20) {
    dialogs().message(QStringLiteral("Документ не выбран. Операция отменяется"),
                      ui::MessageKind::Warning);
    return;
  }
  const QString data = actionTrimmedValue(Tabv->value(QStringLiteral("DATA")));
  // The date is checked before the budget window opens, because it decides which quarter's table
  // is offered there.
  const auto date = statements::lineDate(data);
  if (!date) {
    dialogs().message(
        QStringLiteral("Строка выписки № %1: дата '%2' не является датой")
            .arg(actionTrimmedValue(Tabv->value(QStringLiteral("NUM"))), data),
        ui::MessageKind::Warning);
    return;
  }
  const auto [currency, rate] = accountCurrency(account);
  const QString table = statements::expenseQuarterTable(*date);
  // Set before the choice, so the panel keeps the line's quarter even if the user cancels.
  Edit2->setText(statements::quarterOfMonth(date->month())->digit);
  // The choice opens with funds 1, "текущ", and without bills. The user can change both in the
  // window, which is why they are read back below.
  if (!chooseArticle(table, actionTrimmedValue(Tabv->value(QStringLiteral("DEB"))),
                     currency, rate, 1, false))
    return;
  // A true result from chooseArticle means wnd_bud is not null, so it can be dereferenced here.
  Twnd_bud &bud = *ws.wnd_bud;
  // The choice is also copied to the default panel, so Button4Click can record further lines under
  // the same article without opening the budget window.
  Edit1->setText(st.post_article);
  Edit5->setText(st.post_article_name);
  Edit15->setText(st.post_zfo);
  Edit16->setText(st.post_proekt);
  Edit17->setText(st.post_viddt);
  Edit18->setText(st.post_tipp);
  Edit14->setText(st.post_org);
  // Currency and rate come back from the budget window, not from accountCurrency. For a dollar or
  // euro account the rate went in empty and is the user's to enter.
  Edit4->setText(bud.Edit3->text().trimmed());
  Edit3->setText(bud.Edit4->text().trimmed());
  rg1->setItemIndex(bud.rg2->itemIndex());
  rg0->setItemIndex(bud.rg0->itemIndex());

  statements::ExpenseDocument d;
  d.bills = rg0->itemIndex() == 1;
  d.billMark = d.bills;
  d.quarter = Edit2->text().trimmed();
  d.article = st.post_article;
  d.articleName = st.post_article_name;
  d.currency = Edit4->text().trimmed();
  d.rate = Edit3->text().trimmed();
  // A negative index, as a group with nothing selected would give, becomes 0.
  d.funds = std::max(0, rg1->itemIndex());
  d.dep = st.post_dept;
  d.vayn = st.post_org;
  d.zfo = st.post_zfo;
  d.proekt = st.post_proekt;
  d.viddt = st.post_viddt;
  d.tipp = st.post_tipp;
  statements::recordExpense(reconciler(), *line, d);
  reopen();
}

// "По умолчанию": the current line becomes a document with the panel's article,
// department and payee.
void Twnd_kv::Button4Click() {
  // Only the article is required. The department may stay empty although the message mentions it.
  if (Edit1->text().trimmed().isEmpty()) {
    dialogs().message(QStringLiteral("Предварительно укажите параметры по "
                                     "умолчанию - Статью (и Департамент)"),
                      ui::MessageKind::Warning);
    return;
  }
  const auto line = currentLine();
  if (!line) {
    dialogs().message(QStringLiteral("Документ не выбран. Операция отменяется"),
                      ui::MessageKind::Warning);
    return;
  }
  statements::ExpenseDocument d;
  d.quarter = Edit2->text().trimmed();
  d.article = Edit1->text().trimmed();
  d.articleName = Edit5->text().trimmed();
  d.currency = Edit4->text().trimmed();
  d.rate = Edit3->text().trimmed();
  d.funds = std::max(0, rg1->itemIndex());
  d.dep = Edit12->text().trimmed();
  d.fioz = Edit13->text().trimmed();
  d.vayn = Edit14->text().trimmed();
  d.zfo = Edit15->text().trimmed();
  d.proekt = Edit16->text().trimmed();
  d.viddt = Edit17->text().trimmed();
  d.tipp = Edit18->text().trimmed();
  // INN and name are joined only to test whether either is present. A line with a name but no INN
  // still counts as having its own payee.
  const QString payeeOfLine =
      actionTrimmedValue(Tabv->value(QStringLiteral("INNPOL"))) +
      actionTrimmedValue(Tabv->value(QStringLiteral("POL")));
  // The panel's payee is used only when the line names none; otherwise d.payee stays unset and the
  // user is told. The edits follow the order of the Payee fields: БИК, К/с, bank, ИНН, account,
  // name.
  if (!payeeOfLine.isEmpty())
    dialogs().message(QStringLiteral(
        "Реквизиты получателя получены из выписки (не По-умолчанию)"));
  else
    d.payee =
        statements::Payee{Edit6->text().trimmed(),  Edit7->text().trimmed(),
                          Edit8->text().trimmed(),  Edit9->text().trimmed(),
                          Edit10->text().trimmed(), Edit11->text().trimmed()};
  statements::recordExpense(reconciler(), *line, d);
  reopen();
}

// BitBtn5: the reconciled document's fact moved to the article chosen in the
// budget window.
void Twnd_kv::BitBtn5Click() {
  const auto doc = currentDocument();
  // The check reads docTable at its current record, so currentDocument must come first to settle
  // on it.
  if (!doc || !statements::articleReplaceable(*docTable))
    return;
  // The payment date selects the quarter's budget table, so without a valid one there is no list
  // to choose from.
  const QDate paid = docTable->field("D3").asDate();
  if (!paid.isValid()) {
    dialogs().message(QStringLiteral("Ошибка - в сквитованном документе нет "
                                     "даты ОПЛАТЫ. Операция отменяется"),
                      ui::MessageKind::Warning);
    return;
  }
  auto &st = ws.state;
  // Hands the document's present article to the shared state before the budget window opens.
  st.last_article = actionTrimmedValue(Tabz->value(QStringLiteral("NBAL")));
  // Any mark other than "S", a blank one included, opens the choice with "век" selected.
  const bool bills = actionTrimmedValue(Tabz->value(QStringLiteral("KVIT"))) != u"S";
  if (!chooseArticle(statements::expenseQuarterTable(paid),
                     actionTrimmedValue(Tabz->value(QStringLiteral("SUM"))),
                     actionTrimmedValue(Tabz->value(QStringLiteral("VAL"))),
                     actionTrimmedValue(Tabz->value(QStringLiteral("KURSO"))),
                     Tabz->value(QStringLiteral("TBUD")).toInt(), bills))
    return;
  Twnd_bud &bud = *ws.wnd_bud;
  // The values are matched by position, so their order must stay that of the ArticleChoice fields.
  statements::ArticleChoice c{
      st.post_article, st.post_article_name, st.post_org,   st.post_dept,
      st.post_zfo,     st.post_proekt,       st.post_viddt, st.post_tipp};
  c.funds = std::max(0, bud.rg2->itemIndex());
  c.bills = bud.rg0->itemIndex() == 1;
  statements::replaceArticle(reconciler(), *doc, c);
  reopen();
}

void Twnd_kv::Button6Click() {
  const auto doc = currentDocument();
  if (!doc)
    return;
  // The button goes away only after success. Otherwise it stays, so the user can try again.
  if (statements::consolidate(reconciler(), *doc))
    Button6->hide();
  reopen();
}

void Twnd_kv::BitBtn4Click() {
  // An edit still open in the list is settled before the archive run works on the documents.
  if (Tabz->active())
    Tabz->settle();
  const statements::ArchiveOutcome out =
      statements::archiveReconciled(reconciler(), ccv->isChecked());
  // Returns to the base filter and reads the list again, so a number filter can't hide the head
  // document searched for below.
  setDocumentFilter();
  // Zero means that no head document stopped the run, so there is nothing to look for.
  if (out.head == 0)
    return;
  // The head that stopped the run becomes the current document, for "Сводное
  // п.п.".
  if (!ccv->isChecked())
    Button6->show();
  // The outcome gives a record number while the source moves by row, so the rows are stepped
  // through until the table stands on that record.
  for (int row = 0; row < Tabz->rowCount(); ++row) {
    Tabz->moveTo(row);
    if (docTable->recNo() == out.head)
      break;
  }
}
