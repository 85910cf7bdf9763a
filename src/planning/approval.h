// Approval between departments: the approving departments of dep, the dialog
// Tw_io that picks one, and the intake of the requests the mailbox docinout
// holds for a department.
#pragma once

#include "tables/record_move.h"
#include "ui/window.h"

#include <QDate>
#include <QStringList>

class QComboBox;
class QPushButton;

namespace planning {

// The approving departments (PER "1") of dep in `dbPath`, in table order, as
// the dialog lists them: the name, five blanks, "~" and the number.
QStringList approvingDepartments(const QString &dbPath);
// The number after "~" of a list item, trimmed (at most 100 characters), and
// the text before it.
QString itemDepartment(const QString &item);
QString itemName(const QString &item);

// What an intake found in the mailbox.
struct Intake {
  int taken = 0;        // moved into the department's table
  QStringList returned; // NUM of this department's requests handed back, left
                        // in the mailbox
  QStringList refused;  // addressed here but not a request in transit: named,
                        // left in the mailbox
  int busy = 0;         // held by another copy: left for the next showing
};

// Moves every mailbox record of `mailboxFolder` addressed to department `own`
// (NDO) into its table `table` of `planFolder`, each exactly once even when two
// copies take in at once or an earlier intake stopped: every filled ND1..ND10
// := own, DO := today. Only records in state 1 whose NSO is a department number
// are taken. Throws dbf::Error when the mailbox cannot be read.
Intake takeInApprovals(const QString &mailboxFolder, const QString &planFolder,
                       const QString &table, int own, const QDate &today,
                       const tables::MoveOptions &options = {});

} // namespace planning

// "Переслать Заявку в согласующее подразделение" (instance w_io): the approving
// department to send a request to.
class Tw_io : public ui::Window {
  Q_OBJECT
public:
  explicit Tw_io(ui::Workstation &ws);

  QComboBox *cb1;
  QPushButton *Button1; // "Переслать"
  QPushButton *Button2; // "Отмена"

  void Button1Click();
  void Button2Click();
};
