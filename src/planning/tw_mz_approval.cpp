// The department requests window's approval route: sending a request to an
// approving department through the mailbox, and taking in what the mailbox
// holds for this department at every showing.
#include "planning/approval.h"
#include "planning/tw_mz.h"

#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/text/clock.h"
#include "tables/names.h"
#include "tables/record_move.h"
#include "ui/data_source.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QLabel>
#include <optional>

// Button27Click sends a request out: it puts a copy into the mailbox table and marks the original
// as waiting for approval. addsog works the other way: planning::takeInApprovals brings mailbox
// records into this department's table, and the method then tells the user what was taken, refused
// or returned. Both show their result through DataSource1. When sending, the checks on the shown
// row and the dialog come before the record is locked, so no lock is held while the user is
// choosing a department.
Tw_io *Tw_mz::w_io() const { return dynamic_cast<Tw_io *>(ws.window(u"w_io")); }

void Tw_mz::Button27Click() {
  if (!DataSource1->settleOnRecord())
    return;
  // Throws ui::Abort after the message, so a call to it ends the click and needs no return after
  // it.
  const auto refuse = [this](const QString &message) {
    dialogs().message(message, ui::MessageKind::Warning);
    throw ui::Abort();
  };
  if (!planning::text(current(), QStringLiteral("NSO")).isEmpty())
    refuse(QStringLiteral(
        "Эта заявка уже передана Вам на согласование из другого "
        "подразделения.\nДопустимые "
        "операции - СОГЛАСОВАТЬ (Отправить) или ВЕРНУТЬ (Удалить)"));
  if (!editUnlocked && !checkz())
    refuse(QStringLiteral("Заявка оформлена неполностью.Операция отменяется"));
  // The cast gives null when the window is absent or of another class; the click then ends without
  // a message, as it does on a cancelled dialog.
  Tw_io *io = w_io();
  if (!io || io->showModal() != ui::ModalResult::Ok)
    return;
  const QString item = io->cb1->currentText();
  const QString target = planning::itemDepartment(item);
  if (target == mz_cur_dep_text)
    refuse(QStringLiteral("Нельзя передавать Заявку в свое подразделение"));
  // The target must still approve when the request leaves.
  if (!planning::approvingDepartments(ws.state.db_path).contains(item) ||
      target.toInt() <= 0)
    refuse(QStringLiteral("Подразделение ") + target +
           QStringLiteral(" не согласует заявки. Операция отменяется"));

  // Only a new request of the department's own leaves, read again under its
  // lock.
  dbf::Table &t = lockCurrent({planning::New});
  // The state alone is not enough: a request received for approval can also be New, and only a
  // filled NSO tells it apart. The earlier NSO test read the list, this one reads the locked
  // record.
  if (!t.field("NSO").asString().trimmed().isEmpty()) {
    // stateChanged throws and does not release the record, so the edit has to be cancelled first.
    t.cancel();
    stateChanged();
  }
  // A request that already has a number keeps it. Otherwise one is taken now and set in the
  // record, so that the original and the mailbox copy carry the same NUM.
  QString num = t.field("NUM").asString().trimmed();
  if (num.isEmpty()) {
    try {
      num = takeNumber().num;
    } catch (...) {
      t.cancel();
      throw;
    }
    t.field("NUM").set(num);
  }
  // Declared outside the try so that the handler around post() can still reach the table, and
  // optional so that opening it is covered by the cancel below.
  std::optional<dbf::Table> mailbox;
  try {
    mailbox.emplace(
        dbf::Table::open(ws.state.plan_db_path, tables::approvalMailboxName));
    // The copy is written before the original is posted. If it fails, cancelling the edit is
    // enough to leave the request as it was.
    tables::copyRecord(t, *mailbox,
                       {{QStringLiteral("NUM"), num},
                        {QStringLiteral("NSO"), mz_cur_dep_text},
                        {QStringLiteral("NDO"), target.toInt()}});
  } catch (...) {
    t.cancel();
    throw;
  }
  t.field("SR2").set(QStringLiteral("ПЕРЕДАНО В ") + planning::itemName(item));
  t.field("DO").set(text::today());
  t.field("STAT").set(int(planning::ForApproval));
  try {
    t.post();
  } catch (...) {
    // The request stayed as it was; its copy in the mailbox goes.
    t.cancel();
    // remove() takes no record argument and acts on the record the table stands on, so nothing may
    // move the mailbox table between the copy and this point.
    mailbox->remove();
    throw;
  }
  DataSource1->refresh();
  DataSource1DataChange();
  dialogs().message(QStringLiteral("Заявка передана в подразделение\n") + item);
}

void Tw_mz::addsog() {
  planning::Intake in;
  try {
    in = planning::takeInApprovals(ws.state.plan_db_path, ws.state.inplan_dir,
                                   tableName(), mz_cur_dep, text::today());
  } catch (const platform::MessageError &e) {
    // The window still opens: the mailbox is looked at again at the next
    // showing.
    dialogs().message(e.message(), ui::MessageKind::Warning);
    return;
  }
  // The list is read again only when something was taken. The refused and returned lists are
  // reported separately, even when taken is 0.
  if (in.taken > 0) {
    DataSource1->refresh();
    ln->setText(QString::number(DataSource1->rowCount()));
    DataSource1->last();
    DataSource1DataChange();
    dialogs().message(
        QStringLiteral("Получено ") + QString::number(in.taken) +
        QStringLiteral(
            " Заявок , требующих согласования Вашего подразделения"));
  }
  if (!in.refused.isEmpty())
    dialogs().message(
        QStringLiteral(
            "В почтовом ящике есть заявки для Вашего подразделения, которые не "
            "принимаются на согласование (не новые или без номера "
            "отправителя): ") +
            in.refused.join(QStringLiteral(", ")) +
            QStringLiteral(". Они оставлены в ящике"),
        ui::MessageKind::Warning);
  if (!in.returned.isEmpty()) {
    QString numbers;
    // Each number starts its own line: "15" and "18" give "\n15\n18" after the colon of the
    // message.
    for (const QString &n : in.returned)
      numbers += u'\n' + n;
    dialogs().message(
        QStringLiteral("Возвращено для изменения ") +
        QString::number(in.returned.size()) +
        QStringLiteral(" Заявок , которые Ваше подразделение направляло на "
                       "согласование.") +
        u'\n' +
        QStringLiteral(
            "Для их получения выполните операцию ОТМЕНА. Номера заявок: ") +
        numbers);
  }
}
