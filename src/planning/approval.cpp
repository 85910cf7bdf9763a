// The approving departments, the dialog that picks one and the mailbox intake.
#include "planning/approval.h"

#include "planning/department_requests.h"
#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "tables/names.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace planning {

// Turns the approving rows of dep into list items for the forwarding dialog Tw_io, splits such an
// item back into name and number, and takes in the requests that the mailbox holds for a
// department. The intake works in two passes: a read-only scan sorts the records into returned,
// refused and addressed, then each addressed one is moved under its lock. Since another copy may
// act between the passes, what the scan found is checked again before a move.
QStringList approvingDepartments(const QString &dbPath) {
  QStringList items;
  const dbf::Scan dep(dbPath, QStringLiteral("dep"));
  const int nd = dep.fieldIndex(u"ND");
  const int name = dep.fieldIndex(u"DEP");
  const int per = dep.fieldIndex(u"PER");
  dep.forEach([&](const dbf::RecordView &rec) {
    if (rec.string(per).trimmed() == u"1")
      items << rec.string(name).trimmed() + QStringLiteral("     ~") +
                   rec.string(nd).trimmed();
  });
  return items;
}

// The first "~" is the separator, so "Финансы     ~12" gives "12"; an item without one gives an
// empty string.
QString itemDepartment(const QString &item) {
  const qsizetype tilde = item.indexOf(u'~');
  return tilde < 0 ? QString() : item.mid(tilde + 1, 100).trimmed();
}

// The blanks before "~" stay in the result, so a caller that compares or shows the name must trim
// it itself.
QString itemName(const QString &item) {
  const qsizetype tilde = item.indexOf(u'~');
  return tilde < 0 ? item : item.left(tilde);
}

namespace {

// Thrown when the record found addressed here is no longer so under its lock.
struct NotAddressedHere : std::exception {};

// Rejects the negative form "-12" that marks a returned request, as well as blank text, zero and
// anything that is not a number.
bool departmentNumber(const QString &text) {
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  return ok && n > 0;
}

} // namespace

Intake takeInApprovals(const QString &mailboxFolder, const QString &planFolder,
                       const QString &table, int own, const QDate &today,
                       const tables::MoveOptions &options) {
  Intake intake;
  // A request handed back carries its sender's number negated in NSO: for own 12 that is "-12".
  const QString back = QStringLiteral("-") + QString::number(own);
  QList<qint64> addressed;
  {
    // The block closes the scan before the mailbox is opened as a table; only record numbers
    // outlive it.
    const dbf::Scan scan(mailboxFolder, tables::approvalMailboxName);
    const int ndo = scan.fieldIndex(u"NDO");
    const int nso = scan.fieldIndex(u"NSO");
    const int stat = scan.fieldIndex(u"STAT");
    const int num = scan.fieldIndex(u"NUM");
    scan.forEach([&](const dbf::RecordView &rec) {
      const QString sender = rec.string(nso).trimmed();
      // Tested apart from NDO, so a returned record that is also addressed here lands in refused
      // too, its negative sender being no department number.
      if (sender == back)
        intake.returned << rec.string(num).trimmed();
      if (rec.number(ndo).value_or(0) != own)
        return;
      if (rec.number(stat).value_or(0) != double(New) ||
          !departmentNumber(sender))
        intake.refused << rec.string(num).trimmed();
      else
        addressed << rec.recNo();
    });
  }
  if (addressed.isEmpty())
    return intake;
  dbf::Table mailbox =
      dbf::Table::open(mailboxFolder, tables::approvalMailboxName);
  dbf::Table target = dbf::Table::open(planFolder, table);
  for (const qint64 recNo : addressed) {
    // Empty when moveRecord is called; the hook below fills it once the source record is locked
    // and its fields can be relied on.
    tables::FieldChanges changes;
    tables::MoveOptions move = options;
    move.afterSourceLocked = [&](dbf::Table &source) {
      // Read again under the lock: still addressed here and still in transit.
      if (source.field("NDO").asInt() != own ||
          source.field("STAT").asInt() != New ||
          !departmentNumber(source.field("NSO").asString()))
        throw NotAddressedHere();
      changes.clear();
      // Only positions with a nonzero ND are redirected; blank and zero ones stay as they are.
      for (int i = 1; i <= kPositions; ++i)
        if (!source.field(positionField("ND", i)).isBlank() &&
            source.field(positionField("ND", i)).asInt() != 0)
          changes.append({positionField("ND", i), own});
      changes.append({QStringLiteral("DO"), today});
      // The caller's own hook runs last, so it sees only records that passed the check.
      if (options.afterSourceLocked)
        options.afterSourceLocked(source);
    };
    mailbox.go(recNo);
    try {
      if (tables::moveRecord(mailbox, target, changes, move) ==
          tables::MoveOutcome::Moved)
        ++intake.taken;
    } catch (const NotAddressedHere &) {
    } catch (const dbf::Error &e) {
      // A record locked elsewhere is counted and skipped so the rest still move; other errors end
      // the intake, and its counts are lost with the exception.
      if (e.fault() != QString::fromUtf8(dbf::recordLockedText))
        throw;
      ++intake.busy;
    }
  }
  return intake;
}

} // namespace planning

// The list starts empty and is not filled in this class: the caller fills cb1 before showing the
// dialog and reads the choice from it afterwards.
Tw_io::Tw_io(ui::Workstation &ws)
    : ui::Window(
          ws, QStringLiteral("w_io"),
          QStringLiteral("Переслать Заявку в согласующее подразделение")) {
  cb1 = make<QComboBox>(QStringLiteral("cb1"));
  cb1->setEditable(false);
  Button1 =
      make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("Переслать"));
  Button2 =
      make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  auto *root = new QVBoxLayout(this);
  root->addWidget(cb1);
  root->addLayout(buttons);
  resize(520, 110);
  setCloseOnEscape(true);
  on(Button1, &QPushButton::clicked, &Tw_io::Button1Click);
  on(Button2, &QPushButton::clicked, &Tw_io::Button2Click);
}

void Tw_io::Button1Click() {
  // Index -1 means nothing is chosen, which is also the case with an empty list; the dialog then
  // stays open.
  if (cb1->currentIndex() < 0) {
    dialogs().message(QStringLiteral("Укажите подразделение"),
                      ui::MessageKind::Warning);
    return;
  }
  setModalResult(ui::ModalResult::Ok);
}

void Tw_io::Button2Click() { setModalResult(ui::ModalResult::No); }
