// "План и дофинансирование": the chosen plan or dofinancing file compared with its quarter table, or loaded
// into it. Everything is read and checked first, computed in memory with the questions asked on the way, then
// written all or nothing; the protocol is saved only after the write.
#include "budget_reports/budget_load.h"
#include "budget_reports/tw_bin.h"
#include "platform/dbf/error.h"
#include "platform/files/error.h"
#include "platform/message_error.h"
#include "ui/data_source.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>

void Tw_bin::Button3Click()
{
    if (e1->text().isEmpty() || e2->text().isEmpty()) {
        dialogs().message(QStringLiteral("Сначала выберите файл данных"), ui::MessageKind::Warning);
        return;
    }
    if (load_data_kind == 2) {
        dialogs().message(QStringLiteral("Для проверки факта выполните операцию ФАКТ"), ui::MessageKind::Warning);
        return;
    }
    const QString& db = ws.state.db_path;
    budget_reports::LoadSettings s;
    s.change = cb1->isChecked() && ws.state.right_edit_budget;
    s.listSources = cb2->isChecked();
    s.askEach = cb4->isChecked();
    s.receipts = load_receipts;
    s.dataKind = load_data_kind;
    s.scale = ws.state.budget_scale > 0 ? ws.state.budget_scale : 1000;
    s.quarterDigit = e2->text().mid(e2->text().size() - 2, 1);
    s.description = l1->text();
    s.unitTitles = bin_unit_titles;

    // Everything read and checked before anything is touched.
    DataSource1->settle();
    const std::vector<budget_reports::CorrespondenceRow> links = budget_reports::readCorrespondence(db);
    QSet<QString> sources;
    for (const budget_reports::CorrespondenceRow& c : links)
        if (!c.nbalf.isEmpty())
            sources.insert(c.nbalf);
    const std::vector<budget_reports::AmountsRow> file =
        budget_reports::readAmountsFile(e1->text(), e2->text(), sources, false, [](int t) { return t == 0 || t == 9; });
    const std::vector<budget_reports::LoadRow> rows = budget_reports::readLoadRows(db, load_table);
    budget_reports::checkCorrespondence(db, links, file);

    m1->clear();
    pb1->setRange(0, int(file.size()));
    pb1->setValue(0);
    const budget_reports::LoadResult result = budget_reports::computeLoad(
        s, rows, links, file, [this](const QString& question) { return dialogs().confirm(question); });
    m1->setPlainText(result.protocol.join(u'\n'));
    pb1->setValue(0);

    DataSource1->close();
    try {
        budget_reports::writeLoad(db, load_table, rows, result, links, s.quarterDigit);
    } catch (const platform::MessageError& e) {
        openCorrespondence();
        dialogs().message(e.message() + u'\n' + QStringLiteral("Таблицы бюджета не изменены"), ui::MessageKind::Error);
        return;
    }
    openCorrespondence();
    m1->appendPlainText(s.change ? QStringLiteral("Режим ИЗМЕНЕНИЯ")
                                 : QStringLiteral("Режим СРАВНЕНИЯ(без изменения данных)"));
    cb1->setChecked(false);
    QString saved;
    try {
        saved = budget_reports::saveProtocol(db, QStringLiteral("bud_"), result.protocol);
    } catch (const files::Error& e) {
        // The tables are written: the load is done, only its protocol is not on disk (it stays in the window).
        dialogs().message(QStringLiteral("Загрузка и обработка завершены. Протокол не сохранен: ") + e.message(),
                          ui::MessageKind::Warning);
        return;
    }
    dialogs().message(QStringLiteral("Загрузка и обработка завершены. Протокол сохранен в файле ") +
                      QDir::toNativeSeparators(saved));
}
