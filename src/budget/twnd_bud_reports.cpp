// The budget window's openers of the report windows of budget reporting,
// reached by their instance names.
#include "budget/twnd_bud.h"

#include "ui/workstation.h"

#include <QComboBox>
#include <QLabel>

void Twnd_bud::Button44Click() {
  ui::Window *report = ws.window(u"w_bqel");
  auto *period = report
                     ? report->findChild<QComboBox *>(QStringLiteral("edit2"))
                     : nullptr;
  if (!period)
    return;
  // After a calculation the caption ends with the report's text, so the quarter
  // comes from the table the calculation was made from.
  const QString source =
      reportCaption().isEmpty() ? Panel1->text().trimmed() : sourceTable();
  period->setEditText(source.right(5).trimmed());
  report->showModal();
}
