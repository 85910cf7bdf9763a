// The parameter dialog of the department budget-execution report.
#include "planning/report_dialog.h"

#include "platform/text/clock.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds the form that gathers the report's year, quarter, inclusions and filters, and hands them
// over as one planning::ReportParams. FormShow refills the year list, Button1Click sets the Ok
// result only when year and quarter are both filled, and params() reads the widgets' state. The
// check box for all departments starts hidden: the event filter declared here turns a double click
// on the year label, for which QLabel has no signal, into Label1DblClick, which reveals the box
// when ws.state.mz_user_deps is blank.
class DoubleClicks : public QObject {
public:
  // The window is the filter's QObject parent, so the filter is deleted along with the window its
  // reference points to.
  DoubleClicks(TW_zi &w) : QObject(&w), window_(w) {}
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::MouseButtonDblClick)
      window_.dispatch([this] { window_.Label1DblClick(); });
    // The base class returns false, so the double click is observed and still reaches the label.
    return QObject::eventFilter(watched, event);
  }

private:
  TW_zi &window_;
};

} // namespace

TW_zi::TW_zi(ui::Workstation &ws)
    : ui::Window(ws, QStringLiteral("W_zi"),
                 QStringLiteral("Укажите параметры отчета")) {
  Label1 = make<QLabel>(QStringLiteral("Label1"), QStringLiteral("ГОД"));
  cb1 = make<QComboBox>(QStringLiteral("cb1"));
  cb2 = make<QComboBox>(QStringLiteral("cb2"));
  cb2->addItems({"1", "2", "3", "4", "1+2", "1+2+3", "1+2+3+4"});
  // With index -1 the current text is empty, so Button1Click refuses OK until a quarter is picked.
  cb2->setCurrentIndex(-1);
  ccb1 =
      make<QCheckBox>(QStringLiteral("ccb1"),
                      QStringLiteral("Включая текущие подготовленные заявки"));
  ccb2 = make<QCheckBox>(
      QStringLiteral("ccb2"),
      QStringLiteral("Включая заявки, направленные на согласов."));
  e2 = make<QLineEdit>(QStringLiteral("e2"));
  e2->setMaxLength(20);
  e1 = make<QLineEdit>(QStringLiteral("e1"));
  e1->setMaxLength(12);
  ccb3 =
      make<QCheckBox>(QStringLiteral("ccb3"), QStringLiteral("Без 0 значений"));
  ccb3->setChecked(true);
  cba = make<QCheckBox>(QStringLiteral("cba"), QStringLiteral("all"));
  cba->hide();
  Button1 = make<QPushButton>(QStringLiteral("Button1"), QStringLiteral("ОК"));
  Button2 =
      make<QPushButton>(QStringLiteral("Button2"), QStringLiteral("Отмена"));
  auto *g = new QGridLayout;
  g->addWidget(Label1, 0, 0);
  g->addWidget(cb1, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("КВАРТАЛ"), this), 1, 0);
  g->addWidget(cb2, 1, 1);
  g->addWidget(ccb1, 2, 0, 1, 2);
  g->addWidget(ccb2, 3, 0, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("Статья бюджета"), this), 4, 0);
  g->addWidget(e2, 4, 1);
  g->addWidget(new QLabel(QStringLiteral("ИНН Контрагента"), this), 5, 0);
  g->addWidget(e1, 5, 1);
  g->addWidget(ccb3, 6, 0);
  g->addWidget(cba, 6, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  auto *root = new QVBoxLayout(this);
  root->addLayout(g);
  root->addLayout(buttons);
  setCloseOnEscape(true);
  on(Button1, &QPushButton::clicked, &TW_zi::Button1Click);
  on(Button2, &QPushButton::clicked, &TW_zi::Button2Click);
  Label1->installEventFilter(new DoubleClicks(*this));
}

void TW_zi::FormShow() {
  // The years from 2009 up to the current one, the current one chosen.
  const int year = text::today().year();
  cb1->clear();
  for (int y = 2009; y <= year; ++y)
    cb1->addItem(QString::number(y));
  // On a list that is not editable this selects the matching entry, so it has to follow the loop
  // that adds the years.
  cb1->setCurrentText(QString::number(year));
  // The box is cleared as well as hidden, so a tick made earlier cannot come back when the box is
  // shown again.
  if (!ws.state.mz_user_deps.trimmed().isEmpty()) {
    cba->setChecked(false);
    cba->hide();
  }
}

void TW_zi::Button1Click() {
  if (cb1->currentText().trimmed().isEmpty() ||
      cb2->currentText().trimmed().isEmpty()) {
    dialogs().message(QStringLiteral("Укажите ГОД и КВАРТАЛ"),
                      ui::MessageKind::Warning);
    return;
  }
  setModalResult(ui::ModalResult::Ok);
}

void TW_zi::Button2Click() { setModalResult(ui::ModalResult::Cancel); }

void TW_zi::Label1DblClick() {
  // Every department's paid requests only for a user without a department of
  // the own.
  if (ws.state.mz_user_deps.trimmed().isEmpty())
    cba->show();
}

planning::ReportParams TW_zi::params() const {
  planning::ReportParams p;
  p.year = cb1->currentText().toInt();
  // The quarter stays text because choices such as "1+2+3" name several quarters at once.
  p.quarter = cb2->currentText();
  p.prepared = ccb1->isChecked();
  p.approval = ccb2->isChecked();
  p.articleFilter = e2->text();
  p.innFilter = e1->text();
  p.withoutZeros = ccb3->isChecked();
  // isHidden() reports the box's own hide(), whereas isVisible() would also be false once the
  // whole dialog is closed, and the tick would then be lost.
  p.allDepartments = !cba->isHidden() && cba->isChecked();
  return p;
}
