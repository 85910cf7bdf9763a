// The main window's shared routines that other windows call: amount in words, taxpayer-number checks,
// monthly archives, classifier lists; and its own small actions: documents and the performance test.
#include "shell/main_window.h"
#include "platform/text/clock.h"

#include "platform/dbf/table.h"
#include "platform/files/paths.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "shell/amount_words.h"
#include "shell/classifier_lists.h"
#include "shell/inn.h"
#include "shell/startup.h"
#include "shell/taxpayer_control.h"
#include "tables/archive_names.h"
#include "tables/names.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QDateTime>
#include <stdexcept>

namespace {

// A date as callers pass it ("dd.mm.yyyy"); text that is not a date stops the operation.
QDate readDate(const QString& text)
{
    const QDate date = text::parseDate(text.trimmed());
    if (!date.isValid())
        throw std::invalid_argument(QStringLiteral("Неверная дата \"%1\"").arg(text).toStdString());
    return date;
}

// The file name of the month's archive table of `date` (made from its template when missing); empty for no date.
QString monthArchive(const QString& dbPath, tables::ArchiveKind kind, const QString& date)
{
    if (date.trimmed().isEmpty())
        return {};
    const QString name = tables::archiveTableBase(kind, readDate(date));
    tables::ensureArchiveTable(dbPath, tables::archiveTemplate(kind), name);
    return name + QStringLiteral(".dbf");
}

} // namespace

void Twnd_main::propis()
{
    try {
        const shell::AmountInWords result = shell::amountInWords(words_amount, words_no_kopecks);
        words_result = result.words;
        words_amount = result.amount;
    } catch (const std::invalid_argument& refusal) {
        dialogs().message(QString::fromUtf8(refusal.what()), ui::MessageKind::Warning);
        throw ui::Abort();
    }
}

bool Twnd_main::INNall(const QString& inn)
{
    const shell::InnVerdict verdict = shell::checkInn(inn);
    for (const QString& message : verdict.messages)
        dialogs().message(message, ui::MessageKind::Warning);
    return verdict.valid;
}

bool Twnd_main::f_inn(const QString& inn)
{
    return shell::checkTaxpayerControl(ws.state, dialogs(), inn);
}

bool Twnd_main::INN10(const QString& inn) const { return shell::inn10(inn); }
bool Twnd_main::INN12(const QString& inn) const { return shell::inn12(inn); }

QString Twnd_main::varhiv(const QString& date)
{
    return monthArchive(ws.state.db_path, tables::ArchiveKind::Payments, date);
}

QString Twnd_main::pvarhiv(const QString& date)
{
    return monthArchive(ws.state.db_path, tables::ArchiveKind::Receipts, date);
}

QString Twnd_main::datsql(bool payments, const QDate& start, const QDate& end)
{
    const auto kind = payments ? tables::ArchiveKind::Payments : tables::ArchiveKind::Receipts;
    return tables::archiveList(kind, start, end, [&](const QString& base) {
        tables::ensureArchiveTable(ws.state.db_path, tables::archiveTemplate(kind), base);
    });
}

QDate Twnd_main::dataar(bool check, const QDate& start, const QDate& end)
{
    const tables::ArchiveViewEnd view = tables::archiveViewEnd(check, start, end);
    if (view.cut)
        dialogs().message(tables::kArchiveOneMonthMessage, ui::MessageKind::Warning);
    return view.end;
}

void Twnd_main::sbudp(int kind)
{
    shell::fillClassifierLists(ws, kind);
}

void Twnd_main::openDocument(const QString& fileName)
{
    const QString path = files::resolve(ws.state.db_path, fileName);
    if (path.isEmpty()) {
        dialogs().message(QStringLiteral("Документ %1 не найден в папке базы данных").arg(fileName),
                          ui::MessageKind::Warning);
        return;
    }
    dialogs().showFile(path, QStringLiteral("Не удалось открыть документ %1").arg(path));
}

// Reads three fields of every record of the business quarter's budget table three times over.
void Twnd_main::performanceTest()
{
    const QDate businessDate = shell::businessDate(ws.state);
    const QString name = tables::expenseBudgetName(businessDate);
    if (!dbf::Table::exists(ws.state.db_path, name)) {
        dialogs().message(QStringLiteral("Нет таблицы бюджета %1: тест производительности не выполнен").arg(name),
                          ui::MessageKind::Warning);
        return;
    }
    const QDateTime op_start_time = text::now();
    dbf::Table test = dbf::Table::open(ws.state.db_path, name);
    double sink = 0;
    for (int pass = 0; pass < 3; ++pass)
        for (test.first(); !test.eof(); test.next())
            sink += test.field("SO").asDouble() + test.field("S1D").asDouble() + test.field("S1T").asDouble();
    Q_UNUSED(sink);
    // The elapsed time in days times 10000, as the test has always reported it.
    const double elapsed = double(op_start_time.msecsTo(text::now())) / 86'400'000.0 * 10000;
    dialogs().message(QStringLiteral("Время обработки запроса ") + text::formatNumber(elapsed, u"0.0000") +
                      QStringLiteral(" Обработано записей ") + QString::number(test.recordCount() * 3));
}
