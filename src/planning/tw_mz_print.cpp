// The department requests window's paper form of a request and its scanned acts
// and invoices.
#include "planning/request_print.h"
#include "planning/tw_mz.h"

#include "platform/dbf/table.h"
#include "platform/files/local_folder.h"
#include "platform/files/paths.h"
#include "platform/text/clock.h"
#include "platform/text/numbers.h"
#include "shell/main_window.h"
#include "ui/data_source.h"
#include "ui/workstation.h"

#include <QDir>
#include <QLineEdit>

// Prints the selected request on a Word template and moves its scanned acts and invoices to and
// from the scan folder. Printing fills the template from the record and a context of derived
// values, saves it under a fixed local name and opens it. Both scan methods depend on the register
// parsed from ORG: storing has its count raised under the record lock, and showing uses that count
// to pick the file. The button handlers differ just in the kind they pass, 'a' for an act and 's'
// for an invoice.
void Tw_mz::Button4Click() {
  if (!DataSource1->settleOnRecord())
    return;
  planning::Request r = current();
  // A warning and no more: an unsent request without a number still prints.
  if (planning::state(r) == planning::New &&
      planning::text(r, QStringLiteral("NUM")).isEmpty())
    dialogs().message(QStringLiteral("Внимание : На бумажном носителе в "
                                     "Казначейство передается Заявка с "
                                     "присвоенным регистрационным номером "
                                     "\n(для получения регистрационного "
                                     "номера Заявку необходимо ОТПРАВИТЬ)"),
                      ui::MessageKind::Warning);
  planning::PrintContext c;
  if (!checkz()) {
    dialogs().message(
        QStringLiteral("Внимание : Заявка оформлена неполностью."),
        ui::MessageKind::Warning);
    // An incomplete request prints too, but this text goes into the print context.
    c.error = QStringLiteral("ОШИБКА ОФОРМЛЕНИЯ ЗАЯВКИ");
  }
  // Appended, so an incomplete request awaiting approval carries both texts.
  if (planning::state(r) == planning::ForApproval)
    c.error += QStringLiteral("(бюджет др.подразделения)");

  const QString folder = ws.state.inplan_dir;
  // The fallback path is built without a lookup, so when neither template exists it is
  // openTemplate that meets the missing file.
  QString templ = files::resolve(folder, QStringLiteral("zin.docx"));
  if (templ.isEmpty())
    templ = files::join(folder, QStringLiteral("zin.doc"));
  docs::Document doc = docs::Document::openTemplate(templ);

  c.orgType = ws.state.org_type_text;
  c.departmentCode = planning::departmentCode(
      ws.state.db_path, planning::text(r, QStringLiteral("ND1")));
  // The conversion to words works through fields of the main window: amount and kopeck flag go in
  // first, propis() runs, and words_result is read after it.
  Twnd_main &main = *ws.wnd_main;
  main.words_amount =
      text::formatNumber(planning::number(r, QStringLiteral("SUMZ")), u"0.00")
          .left(50);
  main.words_no_kopecks = false;
  main.propis();
  c.amountInWords = main.words_result;
  // Blank positions are added too, so entry i - 1 of the list belongs to position i.
  QStringList articles;
  for (int i = 1; i <= planning::kPositions; ++i)
    articles << planning::text(r, planning::positionField("NS", i));
  // The names are looked up for today's year, not for a date in the request.
  c.articleNames =
      planning::articleNames(folder, text::today().year(), articles);
  doc.replaceAll(planning::printValues(r, c));

  files::makeLocalFolders();
  const QString out =
      files::join(files::localFolder(), QStringLiteral("zayavka.docx"));
  // The name is the same for each request, so a form still open in Word can block the save;
  // returning here avoids opening that older form as if it were new.
  try {
    doc.save(out);
  } catch (const docs::Error &) {
    dialogs().message(QStringLiteral("Ошибка создания печатной формы\nВероятно "
                                     "Вы не закрыли программу WORD с "
                                     "печатной формой предыдущей заявки"),
                      ui::MessageKind::Warning);
    return;
  }
  dialogs().showFile(out);
}

namespace {

const QString &kNoScans = planning::noScansMessage;

} // namespace

void Tw_mz::storeScan(char kind) {
  if (!DataSource1->settleOnRecord())
    return;
  // Throws after the message, so the code after a refusal does not run.
  const auto refuse = [this](const QString &message) {
    dialogs().message(message, ui::MessageKind::Warning);
    throw ui::Abort();
  };
  const QString dir = ws.state.scan_dir.trimmed();
  if (dir.isEmpty())
    refuse(QStringLiteral("Не указана папка хранилища сканов"));
  if (!files::isFolder(dir))
    refuse(QStringLiteral("Не найдена папка хранилища сканов ") +
           QDir::toNativeSeparators(dir));
  // Checked before the file dialog, so the user is not asked to pick a scan that has nowhere to be
  // registered.
  if (!planning::parseScanRegister(
          planning::text(current(), QStringLiteral("ORG"))))
    refuse(kNoScans);
  files::makeLocalFolders();
  const std::optional<QString> chosen = dialogs().openFile(
      kind == 'a' ? QStringLiteral("Скан акта")
                  : QStringLiteral("Скан счета, счета-фактуры"),
      QStringLiteral("pdf (*.pdf);;Все файлы (*)"), files::localFolder());
  if (!chosen)
    return;
  // The count is read under the record's lock and raised after the copy: two
  // copies storing at once write two numbered files, never one over the other.
  dbf::Table &t = lockCurrent({0, 1, 2, 3, 4, 5, 6, 7});
  try {
    // The qualifier is needed: inside this class a bare storeScan would find this method.
    planning::storeScan(t, dir, kind, *chosen);
  } catch (const platform::MessageError &e) {
    // The record is let go before refuse, which waits on a dialog and then throws.
    t.cancel();
    refuse(e.message());
  }
  DataSource1->refresh();
  DataSource1DataChange();
}

// Opens the latest scan of a kind: the count in the register is also the number of the last file,
// so acts = 3 leads to act number 3.
void Tw_mz::showScan(char kind) {
  if (!DataSource1->settleOnRecord())
    return;
  const auto refuse = [this](const QString &message) {
    dialogs().message(message, ui::MessageKind::Warning);
    throw ui::Abort();
  };
  const std::optional<planning::ScanRegister> reg = planning::parseScanRegister(
      planning::text(current(), QStringLiteral("ORG")));
  if (!reg)
    refuse(kNoScans);
  const int n = kind == 'a' ? reg->acts : reg->invoices;
  if (n == 0)
    refuse(QStringLiteral("В хранилище скан не размещался"));
  // The stem is text from the record and becomes part of a path, so it must be a plain file name
  // first.
  if (!planning::plainFileName(reg->stem))
    refuse(QStringLiteral("Недопустимое имя файла: ") + reg->stem);
  const QString dir = ws.state.scan_dir.trimmed();
  const QString stored = planning::scanFile(dir, reg->stem, kind, n);
  if (dir.isEmpty() || !files::exists(stored))
    refuse(QStringLiteral("Ошибка : В хранилище скан не обнаружен"));
  files::makeLocalFolders();
  // A local copy is opened, not the stored file. Its name is a0.pdf or s0.pdf whichever request it
  // came from, so a viewer still holding the previous one can block the copy.
  const QString copy = files::join(files::localFolder(),
                                   QLatin1Char(kind) + QStringLiteral("0.pdf"));
  try {
    files::copyFile(stored, copy);
  } catch (const files::Error &) {
    refuse(QStringLiteral("Ошибка извлечения скана из хранилища \nВероятно у "
                          "Вас еще открыт предыдущий скан"));
  }
  dialogs().showFile(copy, QStringLiteral("Не удалось открыть документ ") + copy);
}

void Tw_mz::Button13Click() { storeScan('a'); }

void Tw_mz::Button14Click() { storeScan('s'); }

void Tw_mz::Button11Click() { showScan('a'); }

void Tw_mz::Button12Click() { showScan('s'); }

void Tw_mz::DBEdit2DblClick() {
  dialogs().message(ws.state.scan_dir + u'\n' +
                    QStringLiteral("возможно надо будет проверять ограничение "
                                   "на размер файла и отрисовывать "
                                   "кнопки"));
}
