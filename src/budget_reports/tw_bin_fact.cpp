// "Факт": the chosen execution file of the budgeting system against the documents of its quarter up to dt1,
// collected into docot; the result is a protocol in the window and in db/log, no table is changed.
#include "budget/period_collection.h"
#include "budget_reports/fact_check.h"
#include "budget_reports/tw_bin.h"
#include "platform/text/dates.h"
#include "shell/main_window.h"
#include "ui/progress.h"
#include "ui/workstation.h"

#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <algorithm>

// Compares an amounts file with the documents of one quarter in a single pass through the handler.
// The file is read first, the quarter start is worked out from dt1, and after the user agrees
// getdoc collects that period. checkFacts then compares the two lists in memory, and its lines are
// added under the heading already shown in m1. readCollected has to follow getdoc, because it
// reads the collection folder.
void Tw_bin::Button4Click()
{
    if (e1->text().isEmpty() || e2->text().isEmpty()) {
        dialogs().message(QStringLiteral("Сначала выберите файл данных"), ui::MessageKind::Warning);
        return;
    }
    if (load_data_kind != 2) {
        dialogs().message(QStringLiteral("Эта операция предназначена для проверки исполнения бюджета"),
                          ui::MessageKind::Warning);
        return;
    }
    // The file is read and checked before anything else runs.
    const std::vector<budget_reports::AmountsRow> file =
        budget_reports::readAmountsFile(e1->text(), e2->text(), {}, true, [](int t) { return t != 1; });
    const QDate last = dt1->date();
    // Integer division gives the first month of the quarter: for August (8 - 1) / 3 * 3 + 1 = 7,
    // so the period starts on 1 July; for December it gives 10.
    const QDate first(last.year(), (last.month() - 1) / 3 * 3 + 1, 1);
    const QString period = text::formatDate(first) + QStringLiteral(" по  ") + text::formatDate(last);
    if (!dialogs().confirm(QStringLiteral("Сравниваем исполнение бюджета по архиву документов за период ") + period +
                           QStringLiteral(" ?")))
        return;

    QStringList protocol{QStringLiteral("Протокол сравнения факта по статьям бюджета"), l1->text(),
                         QStringLiteral("период архива документов ") + period, QString()};
    m1->setPlainText(protocol.join(u'\n'));
    ws.wnd_main->getdoc(3, first, last, {}, ui::barProgress(pb1));
    const std::vector<budget_reports::CollectedDocument> documents =
        budget_reports::readCollected(budget::collectionFolder(ws.state));
    // The maximum stays at 1 or more, since a QProgressBar with the range 0 to 0 shows a busy
    // animation instead of progress.
    pb1->setRange(0, std::max(1, int(file.size())));
    pb1->setValue(0);
    const budget_reports::FactCheckResult result =
        budget_reports::checkFacts(file, documents, load_receipts, ui::barStep(pb1));
    pb1->setValue(0);
    protocol << result.lines << QString()
             << QStringLiteral("ПРОВЕРКА ЗАВЕРШЕНА. ОШИБОК ") + QString::number(result.errors);
    m1->setPlainText(protocol.join(u'\n'));
    const QString saved = budget_reports::saveProtocol(ws.state.db_path, QStringLiteral("bud_e_"), protocol);
    dialogs().message(QStringLiteral("Проверка завершена. Протокол сохранен в файле ") +
                      QDir::toNativeSeparators(saved));
}
