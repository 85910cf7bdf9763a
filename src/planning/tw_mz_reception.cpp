// The treasury's reception in the department requests window: a request
// accepted as one treasury request per budget position in docz, or returned to
// the department; the count label's unlock; the register of requests handed to
// the treasury and its marks.
#include "planning/tw_mz.h"

#include "platform/dbf/scan.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/files/local_folder.h"
#include "platform/files/paths.h"
#include "platform/sheet/workbook.h"
#include "platform/text/clock.h"
#include "platform/text/numbers.h"
#include "ui/data_source.h"
#include "ui/workstation.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace {

// Takes department requests through the treasury's side: acceptance, return, marking and the
// printed register. Acceptance rereads the request under its lock, then writes its docz records,
// its new state and the log in one transaction, so a repeated run can recognise what is already
// there. Return and marking also lock first, but change just the request's own row. The register
// reads the list as displayed and picks the rows that marking set to "V".
const QString kTreasuryRequests = QStringLiteral("docz");

// A missing or invalid date gives an empty string, which textOrBlank then turns into a null value.
QString dateText(const QVariant &v) {
  const QDate d = v.toDate();
  return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// A number as the field's text conversion gives it; blank stays blank.
QVariant numberText(const planning::Request &r, const QString &field) {
  const QVariant v = r.value(field);
  if (!v.isValid() || v.isNull() || v.toString().trimmed().isEmpty())
    return {};
  return text::formatGeneral(v.toDouble());
}

// Empty text becomes a null value, so the field is set to blank and not to an empty string.
QVariant textOrBlank(const QString &s) {
  return s.isEmpty() ? QVariant() : QVariant(s);
}

} // namespace

// Builds the field values of the docz record for position k of n and writes nothing itself. For
// position 2 of 3, ZARB is "3" and KNNOMER is "2". ZR3, DOGFIN and KNNOMER are what Button6Click
// searches by to find records of an earlier run, so a change to them must be made in both places.
QList<std::pair<QString, QVariant>>
Tw_mz::treasuryRequest(const planning::Request &r, int k, int n) const {
  using planning::positionField;
  using planning::text;
  const QString currency = text(r, QStringLiteral("VALZ"));
  const bool rouble = currency == u"RUR";
  // A work date that does not parse as dd.MM.yyyy leaves D1 blank.
  const QDate workDate =
      QDate::fromString(ws.state.work_date, QStringLiteral("dd.MM.yyyy"));
  // D1 follows the workstation's work date, while KV is the quarter of today's date. DEP comes
  // from the position's own ND field, DOGFIN from ND1 for each position. VAL and KURSO are filled
  // for "RUR" alone; a request in another currency keeps them blank, with its code and rate in
  // VALZ and KURSZ.
  return {
      {QStringLiteral("Z"), QStringLiteral("1")},
      {QStringLiteral("D1"),
       workDate.isValid() ? QVariant(workDate) : QVariant()},
      {QStringLiteral("KV"), planning::getkv(text::today()).quarter},
      {QStringLiteral("VPL"), QStringLiteral("ЭЛЕКТРОННО")},
      {QStringLiteral("OPL"), QStringLiteral("5")},
      {QStringLiteral("TBUD"), 1},
      {QStringLiteral("NDS"), 0},
      {QStringLiteral("FIOKV"), ws.state.user_fio},
      {QStringLiteral("ZZ"),
       planning::number(r, QStringLiteral("TIPD")) == 2 ? 1 : 0},
      {QStringLiteral("VAYN"), QStringLiteral("1")},
      {QStringLiteral("DEP"), numberText(r, positionField("ND", k))},
      {QStringLiteral("VALZ"), textOrBlank(currency)},
      {QStringLiteral("KURSZ"), numberText(r, QStringLiteral("KURSZ"))},
      {QStringLiteral("VAL"), rouble ? QVariant(currency) : QVariant()},
      {QStringLiteral("KURSO"),
       rouble ? numberText(r, QStringLiteral("KURSZ")) : QVariant()},
      {QStringLiteral("SUMZ"), r.value(positionField("SUMZ", k))},
      {QStringLiteral("SROKZ"),
       textOrBlank(dateText(r.value(QStringLiteral("DS"))))},
      {QStringLiteral("NMPOL"), textOrBlank(text(r, QStringLiteral("NMPOL")))},
      {QStringLiteral("INNPOL"), textOrBlank(text(r, QStringLiteral("INN")))},
      {QStringLiteral("OSN"), textOrBlank(text(r, QStringLiteral("OSN")))},
      {QStringLiteral("NBAL"), textOrBlank(text(r, positionField("NS", k)))},
      {QStringLiteral("ZR3"), textOrBlank(text(r, QStringLiteral("NUM")))},
      {QStringLiteral("FIOZ"), textOrBlank(text(r, QStringLiteral("FIOZ")))},
      {QStringLiteral("ZARB"), QString::number(n)},
      {QStringLiteral("KNNOMER"), QString::number(k)},
      {QStringLiteral("DOGFIN"), numberText(r, QStringLiteral("ND1"))},
  };
}

// Accepts the request: questions and the quarter check come first on the displayed row, then the
// lock, a second reading, the search for earlier docz records, and the transaction. From the lock
// on, each way out must either post the row or cancel it.
void Tw_mz::Button6Click() {
  if (!DataSource1->settleOnRecord())
    return;
  const auto refuse = [this](const QString &message) {
    dialogs().message(message, ui::MessageKind::Warning);
    throw ui::Abort();
  };
  // This copy serves the checks before the lock, so no lock is held while the user thinks over the
  // question. What is written comes from the second reading.
  const planning::Request shown = current();
  if (planning::text(shown, QStringLiteral("SR2"))
          .contains(u"ДОПУЩЕНА С ПЕРЕРАСХОДОМ") &&
      dialogs().ask(QStringLiteral("Заявка оформлена с перерасходом бюджета "
                                   "подразделения. Принимаем ? ")) !=
          ui::Answer::Yes)
    return;
  // A request with no valid DZ is refused with the same message as one from another quarter.
  const QDate dz = shown.value(QStringLiteral("DZ")).toDate();
  if (!dz.isValid() ||
      planning::getkv(dz).quarter != planning::getkv(text::today()).quarter)
    refuse(QStringLiteral("Эта заявка другого квартала.Обработка запрещена"));

  // Read again under the lock: a request another user accepted or returned
  // meanwhile is left alone.
  dbf::Table &t = lockCurrent({0, 1, 2, 3, 4, 5, 6, 7});
  const planning::Request r = planning::readRequest(t);
  const int stat = planning::state(r);
  // Two cases may be accepted: a request at the treasury, or a new one whose SR2 starts with "!".
  if (!(stat == planning::AtTreasury ||
        (stat == planning::New &&
         planning::text(r, QStringLiteral("SR2")).startsWith(u'!')))) {
    // The lock goes first and the list is refreshed before the message, so the user sees the
    // changed state behind it.
    t.cancel();
    DataSource1->refresh();
    DataSource1DataChange();
    refuse(QStringLiteral("Заявка уже обработана. Операция отменяется"));
  }
  // For refusals under the lock: refuse throws, so the cancel has to come before it.
  const auto cancelAnd = [&](const QString &message) {
    t.cancel();
    refuse(message);
  };
  const QString num = planning::text(r, QStringLiteral("NUM"));
  const QString nd1 = planning::text(r, QStringLiteral("ND1"));
  bool numeric = false;
  // ND1 goes into DOGFIN through a numeric conversion and is then searched for as text, so a value
  // that is not a whole number stops here.
  nd1.toInt(&numeric);
  if (!numeric)
    cancelAnd(QStringLiteral("Номер департамента заявки ") + num +
              QStringLiteral(" (ND1) \"") + nd1 +
              QStringLiteral("\" не число. Операция отменяется"));
  // n is the highest filled position, not the number of filled ones. With ND2 blank and ND3
  // filled, n is 3 and position 2 gets a record as well.
  int n = 1;
  for (int i = 2; i <= planning::kPositions; ++i)
    if (!planning::text(r, planning::positionField("ND", i)).isEmpty())
      n = i;

  // Treasury requests an earlier run wrote for this request before it could
  // mark it.
  QList<int> earlier;
  try {
    // Both the request number and the department must match. The positions found are collected for
    // the comparison below.
    const dbf::Scan docz(ws.state.db_path, kTreasuryRequests);
    const int zr3 = docz.fieldIndex(u"ZR3");
    const int dogfin = docz.fieldIndex(u"DOGFIN");
    const int knnomer = docz.fieldIndex(u"KNNOMER");
    docz.forEach([&](const dbf::RecordView &rec) {
      if (rec.string(zr3).trimmed() == num &&
          rec.string(dogfin).trimmed() == nd1)
        earlier << rec.string(knnomer).trimmed().toInt();
    });
  } catch (...) {
    // A failed scan must not leave the request locked; the error itself goes on to the caller.
    t.cancel();
    throw;
  }
  // Sorted because the scan meets records in table order, while the list compared with it runs 1
  // to n.
  std::sort(earlier.begin(), earlier.end());
  QList<int> all;
  for (int k = 1; k <= n; ++k)
    all << k;
  // No earlier records means all are written; exactly 1 to n means just the mark is still owed;
  // anything else is refused. With n = 3, finding 1 and 3 is refused and the message names "1, 3".
  // A position found twice also makes the lists differ.
  if (!earlier.isEmpty() && earlier != all) {
    QStringList positions;
    for (int k : earlier)
      positions << QString::number(k);
    cancelAnd(QStringLiteral("Для заявки ") + num +
              QStringLiteral(" в заявках Казначейства уже есть позиции ") +
              positions.join(QStringLiteral(", ")) +
              QStringLiteral(". Операция отменяется"));
  }

  // The treasury requests and the mark of the request: one transaction.
  try {
    dbf::Transaction tx;
    dbf::Table docz = dbf::Table::open(ws.state.db_path, kTreasuryRequests);
    if (earlier.isEmpty()) {
      for (int k = 1; k <= n; ++k) {
        // An optional hook, called with the position before its record is added and with 0 before
        // the request is marked. An exception from it takes the same path as a failed write.
        if (acceptStep)
          acceptStep(k);
        docz.append();
        for (const auto &[field, value] : treasuryRequest(r, k, n))
          docz.field(field).set(value);
        docz.post();
      }
    }
    if (acceptStep)
      acceptStep(0);
    // Reached also when the docz records were already there, which is how an interrupted
    // acceptance gets finished.
    t.field("DP").set(text::today());
    // The existing comment is kept behind the prefix: "срочно" becomes "Принято срочно".
    t.field("SSOGL").set(QStringLiteral("Принято ") +
                         t.field("SSOGL").asString().trimmed());
    t.field("STAT").set(int(planning::InPayment));
    t.post();
    // Logged with the reception, in its transaction.
    for (int k = 1; k <= n; ++k)
      log(QStringLiteral("загр.заявка "),
          num + QStringLiteral(" поз. ") + QString::number(k) +
              QStringLiteral(" сум ") +
              text::formatGeneral(
                  planning::number(r, planning::positionField("SUMZ", k))) +
              u' ' + planning::text(r, planning::positionField("NS", k)));
    // Last, after the docz records, the mark and the log lines. An exception before this point
    // leaves the block without a commit.
    tx.commit();
  } catch (...) {
    t.cancel();
    throw;
  }
  // The refresh comes first, since the count label and the move to the last row both depend on the
  // reloaded list.
  DataSource1->refresh();
  ln->setText(QString::number(DataSource1->rowCount()));
  DataSource1->last();
  DataSource1DataChange();
  if (n == 1)
    dialogs().message(QStringLiteral("Заявка загружена: \r\nКод заявки ") +
                      num);
  else
    dialogs().message(QStringLiteral("Заявки загружены: \r\nКод заявки ") +
                      num + QStringLiteral("\r\nв количестве ") +
                      QString::number(n) +
                      QStringLiteral(" позиций (Заявок Казначейства)  по "
                                     "разным Статьям и Департаментам"));
}

// Returns a request to the department. The reason must already be in SSOGL, as it is also what the
// log records.
void Tw_mz::Button5Click() {
  if (!DataSource1->settleOnRecord())
    return;
  if (planning::text(current(), QStringLiteral("SSOGL")).isEmpty()) {
    dialogs().message(
        QStringLiteral("Укажите причину возврата в поле \"КОММЕНТАРИЙ\""),
        ui::MessageKind::Warning);
    return;
  }
  // Only a request still at reception goes back: one accepted meanwhile has its
  // treasury requests.
  dbf::Table &t = lockCurrent({planning::AtTreasury});
  t.field("DS").set(text::today());
  // The state goes back to new just when NSO is blank; with NSO filled, the state is left as it
  // was and DS alone changes.
  if (t.field("NSO").asString().trimmed().isEmpty())
    t.field("STAT").set(int(planning::New));
  // Read from the locked row, so the log has the stored number and reason, not those on display.
  const planning::Request r = planning::readRequest(t);
  writeLoggedAndRefresh(t, QStringLiteral("отм.Казн. "),
                        planning::text(r, QStringLiteral("NUM")) + u' ' +
                            planning::text(r, QStringLiteral("SSOGL")));
}

// Unlocks in steps. Anyone sees the departments and the overrun right; the right to delete
// requests opens Panel2 and two hidden controls; the remaining panels and fields open just for a
// user with no department list.
void Tw_mz::lnDblClick() {
  const QString deps = ws.state.mz_user_deps;
  dialogs().message(deps + (ws.state.right_budget_overrun
                                ? QStringLiteral(" разреш.на перерасход ")
                                : QStringLiteral(" НЕ разреш.на перерасход ")));
  // Editing past the states is for those who may delete requests and edit the
  // archive.
  if (!ws.state.right_delete_requests)
    return;
  editUnlocked = true;
  DBEdit2->show();
  Button27->show();
  Panel2->setEnabled(true);
  // A user tied to certain departments stops at the partial unlock.
  if (!deps.trimmed().isEmpty())
    return;
  Panel1->setEnabled(true);
  Panel3->setEnabled(true);
  Panel10->setEnabled(true);
  Button17->show();
  // The edits are found by object name, such as editDP for DP; a name with no matching widget is
  // skipped.
  for (const char *f : {"DP", "SSOGL", "NUMPP", "DPP", "DFIN", "SR2", "SUMO"})
    if (auto *e =
            findChild<QLineEdit *>(QStringLiteral("edit") + QLatin1String(f))) {
      // Both calls are needed: a disabled line edit takes no typing even when it is not read-only.
      e->setReadOnly(false);
      e->setEnabled(true);
    }
  dialogs().message(QStringLiteral("заявка открыта на редактирование"));
}

// Toggles the mark that puts a request into the register. The two states allowed here are the same
// two that Button22Click prints, so the lists should change together.
void Tw_mz::Button21Click() {
  dbf::Table &t = lockCurrent({planning::AtTreasury, planning::InPayment});
  // Any non-blank value counts as marked and is cleared, though the register looks for "V"
  // exactly.
  t.field("P").set(t.field("P").asString().trimmed().isEmpty()
                       ? QVariant(QStringLiteral("V"))
                       : QVariant());
  writeAndRefresh(t);
}

// Fills the register template from the marked rows of the displayed list, so a filter in force
// also limits what is printed.
void Tw_mz::Button22Click() {
  if (!DataSource1->settleOnRecord())
    return;
  // The selected row supplies the name in the heading and the lines below the total, whether or
  // not it is marked itself.
  const planning::Request head = current();
  QString templ =
      files::resolve(ws.state.inplan_dir, QStringLiteral("rst.xlsx"));
  if (templ.isEmpty())
    templ = files::join(ws.state.inplan_dir, QStringLiteral("rst.xls"));
  sheet::Workbook book = sheet::Workbook::openTemplate(templ);
  sheet::Sheet &s = book.sheet(1);
  s.set(1, 2, text::now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
  s.set(5, 2,
        QStringLiteral("от ") +
            text::today().toString(QStringLiteral("dd.MM.yyyy")));
  s.set(6, 2,
        planning::text(head, QStringLiteral("FIOZ")) +
            QStringLiteral(" ОАО \"Ормида\""));
  s.set(10, 2, "№ п.п.");
  s.set(10, 3, "Получатель платежа");
  s.set(10, 4, "Сумма к оплате , руб.");
  s.set(10, 5, "Срок оплаты");
  s.set(10, 6,
        "Дата получения и подпись сотрудника Казначейства и управления "
        "ликвидностью");
  // The list as it is filtered, read row by row: the current request stays
  // current.
  const auto index = [this](const char *name) {
    // Columns are found by name without regard to case, once before the loop; -1 stands for a
    // column the list does not have.
    const QList<ui::CursorField> &fields = DataSource1->fields();
    for (int i = 0; i < fields.size(); ++i)
      if (fields[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
        return i;
    return -1;
  };
  const int stat = index("STAT"), p = index("P"), inn = index("INN"),
            nmpol = index("NMPOL"), sumz = index("SUMZ"),
            kursz = index("KURSZ"), ds = index("DS"), num = index("NUM");
  // The headings are in row 10, so data starts at 11. r is the next free row throughout, and the
  // running number r - 10 starts at 1.
  int r = 11;
  double total = 0;
  QStringList withoutRate;
  for (int row = 0; row < DataSource1->rowCount(); ++row) {
    const int st = DataSource1->value(row, stat).toInt();
    if ((st != planning::AtTreasury && st != planning::InPayment) ||
        DataSource1->value(row, p).toString().trimmed() != u"V")
      continue;
    s.set(r, 2, r - 10);
    s.set(r, 3,
          DataSource1->value(row, inn).toString().trimmed() + u' ' +
              DataSource1->value(row, nmpol).toString().trimmed());
    const QDate due = DataSource1->value(row, ds).toDate();
    if (due.isValid())
      s.set(r, 5, due.toString(QStringLiteral("dd.MM.yyyy")));
    // In roubles: the amount at the request's rate, to the kopeck.
    const double rate = DataSource1->value(row, kursz).toDouble();
    // A row without a positive rate stays in the register with its amount unfilled, is left out of
    // the total, and its number is kept for the warning at the end.
    if (rate > 0) {
      // Each row is rounded before it is added, so the total agrees with the printed figures: two
      // rows worth 10.004 print as 10.00 each and add up to 20.00, where the unrounded sum would
      // give 20.01.
      const double roubles = text::roundHalfAway(
          DataSource1->value(row, sumz).toDouble() * rate, 2);
      s.set(r, 4, roubles);
      total += roubles;
    } else {
      withoutRate << DataSource1->value(row, num).toString().trimmed();
    }
    ++r;
  }
  // After the loop r is the row below the last request; the total and the lines under it are
  // placed from there and move down as the list grows.
  s.set(r, 3, "ИТОГО");
  // Rounded again because adding doubles can leave a tiny binary remainder.
  s.set(r, 4, text::roundHalfAway(total, 2));
  s.set(r + 2, 3, planning::text(head, QStringLiteral("SDOL")));
  s.set(r + 2, 6, planning::text(head, QStringLiteral("FBOS")));
  s.set(r + 4, 3, planning::text(head, QStringLiteral("FISP")));
  // The frame ends above the total row. With nothing marked r is still 11, so it covers just the
  // headings in row 10.
  s.setBorders(sheet::Range{10, 2, r - 1, 6}, sheet::Sheet::All,
               sheet::BorderWeight::Thin);
  files::makeLocalFolders();
  const QString out =
      files::join(files::localFolder(), QStringLiteral("rst.xlsx"));
  book.save(out);
  // Shown after the save: missing rates do not hold the register back, but the user learns which
  // amounts to complete before it opens.
  if (!withoutRate.isEmpty())
    dialogs().message(
        QStringLiteral("Не указан курс валюты, сумма не внесена в реестр: ") +
            withoutRate.join(QStringLiteral(", ")),
        ui::MessageKind::Warning);
  dialogs().showFile(out);
}
