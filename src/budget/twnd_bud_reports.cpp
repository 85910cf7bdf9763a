// The budget window's openers of the report windows of budget reporting,
// reached by their instance names.
#include "budget/twnd_bud.h"

#include "budget/branch_openers.h"
#include "platform/text/dates.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>

void Twnd_bud::Button44Click() {
  ui::Window *report = ws.window(u"w_bqel");
  auto *period = report
                     ? report->findChild<QComboBox *>(QStringLiteral("edit2"))
                     : nullptr;
  if (!period)
    return;
  period->setEditText(budget::quarterOnView(*this));
  report->showModal();
}

namespace budget {

// The branch report window takes its variant from the property
// "vaynb_by_projects" when it is shown.
void openBranchReport(ui::Workstation &ws, bool byProjects) {
  ui::Window *report = ws.window(u"w_vaynb");
  if (!report)
    return;
  report->setProperty("vaynb_by_projects", byProjects ? 1 : 0);
  if (auto *title = report->findChild<QLabel *>(QStringLiteral("Panel1")))
    title->setText(byProjects ? QStringLiteral("ОТЧЕТЫ ВАЙН по ПРОЕКТАМ")
                              : QStringLiteral("ОТЧЕТЫ ВАЙН по БЮДЖЕТУ"));
  for (const char *name : {"Panel8", "Panel4", "rg2", "Button1"})
    if (auto *w = report->findChild<QWidget *>(QString::fromLatin1(name)))
      w->setVisible(!byProjects);
  for (const char *name : {"Panel9", "Button5"})
    if (auto *w = report->findChild<QWidget *>(QString::fromLatin1(name)))
      w->setVisible(byProjects);
  if (byProjects)
    if (auto *facts = report->findChild<QCheckBox *>(QStringLiteral("cb11")))
      facts->setChecked(true);
  report->showModal();
}

void openIndicatorBalances(ui::Workstation &ws) {
  if (ui::Window *balances = ws.window(u"W_osvayn"))
    balances->show();
}

QString quarterOnView(const Twnd_bud &window) {
  // The quarter is read from the table name, never from the caption: the
  // caption may end with a calculation's text or the local copy's warning.
  return window.periodTable().right(5).trimmed();
}

void openBudgetSummary(Twnd_bud &window, ui::Workstation &ws) {
  const int item = window.rb1->itemIndex();
  if (item < 0) {
    window.dialogs().message(
        QStringLiteral("Укажите корректные параметры для формирования отчета"),
        ui::MessageKind::Warning);
    return;
  }
  openSummaryReport(ws, false, window.Panel1->text(),
                    QStringLiteral("период отбора документов ") +
                        text::formatDate(window.dts1->date()) + u'-' +
                        text::formatDate(window.dtp1->date()),
                    QStringLiteral("плановые показатели за ") +
                        window.rb1->items().value(item) +
                        QStringLiteral("мес"));
}

void openSummaryReport(ui::Workstation &ws, bool turnover, const QString &title,
                       const QString &period, const QString &months) {
  ui::Window *report = ws.window(u"w_svo");
  if (!report)
    return;
  const std::pair<const char *, bool> shown[] = {
      {"Button1", !turnover}, {"Button3", turnover}, {"Edit1", false}};
  for (const auto &[name, visible] : shown)
    if (auto *w = report->findChild<QWidget *>(QString::fromLatin1(name)))
      w->setVisible(visible);
  report->setProperty("svo_grid", turnover ? QStringLiteral("Qc")
                                           : QStringLiteral("tost"));
  const std::pair<const char *, QString> labels[] = {
      {"Label1", title}, {"Label2", period}, {"Label3", months}};
  for (const auto &[name, caption] : labels)
    if (auto *label = report->findChild<QLabel *>(QString::fromLatin1(name)))
      label->setText(caption);
  report->showModal();
}

} // namespace budget
// "Ф.Бюд.": the load window learns which budget this window shows; it tests the file's quarter against it.
void Twnd_bud::Button41Click() {
  ui::Window *load = ws.window(u"w_bin");
  auto *panel =
      load ? load->findChild<QLabel *>(QStringLiteral("Panel1")) : nullptr;
  if (!panel)
    return;
  panel->setText(QStringLiteral("Данные будут загружены в ") + Panel1->text());
  load->show();
  load->raise();
  load->activateWindow();
}
