// The counterparty book's tools: moves to and from the archive, copies, comment search and capitals, taxpayer
// number checks, the control sum and the search for counterparties not used for a long time.
#include "shell/twnd_k.h"

#include "platform/dbf/scan.h"
#include "platform/text/case.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "shell/reference_picks.h"
#include "tables/record_move.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

namespace {

// Last use "dd.mm.yyyy" before `limit`, or none recorded. An unreadable date counts as a use.
bool unusedSince(const QString& r1, const QDate& limit)
{
    const QString text = r1.trimmed();
    if (text.isEmpty())
        return true;
    const QDate used = text::parseDate(text);
    return used.isValid() && used < limit;
}

} // namespace

bool TWnd_k::unusedBefore(const QDate& limit) const
{
    return unusedSince(Tabk->value(QStringLiteral("R1")).toString(), limit);
}

// "Поиск" / "Далее": the text inside the comments, letter case ignored.
void TWnd_k::Button1Click()
{
    const QString wanted = text::upper(Edit1->text().trimmed());
    Edit1->setText(wanted);
    if (!Tabk->active())
        return;
    const bool fromNext = Button1->text() == u"Далее";
    const int comment = Tabk->requireField(QStringLiteral("COMMENT"));
    for (int row = fromNext ? Tabk->currentRow() + 1 : 0; row < Tabk->rowCount(); ++row) {
        if (text::upper(Tabk->value(row, comment).toString()).contains(wanted)) {
            Tabk->moveTo(row);
            Button1->setText(QStringLiteral("Далее"));
            return;
        }
    }
    Button1->setText(QStringLiteral("Поиск"));
    dialogs().message(QStringLiteral("Не найдено"));
}

// "В Архив" / "Восстановить": the current counterparty into the other table, deleted here.
void TWnd_k::Button3Click()
{
    if (!shown || !Tabk->settleOnRecord())
        return;
    dbf::Table other = dbf::Table::open(ws.state.db_path, tableName(!cpty_archive_view));
    tables::moveRecord(*shown, other, {});
    Tabk->refresh();
}

// "Копия": a copy of the counterparty, marked in its comment.
void TWnd_k::Button4Click()
{
    if (!shown || cpty_archive_view || !Tabk->settleOnRecord())
        return;
    const QString comment = shown->field("COMMENT").asString();
    tables::copyRecord(*shown, *shown, {{QStringLiteral("COMMENT"), comment + QStringLiteral(" (КОПИЯ)")}});
    Tabk->refresh();
}

// "КОММЕНТАРИЙ": every comment in capitals.
void TWnd_k::Button5Click()
{
    if (!dialogs().confirm(QStringLiteral("Перевести комментарии в заглавные буквы ?")))
        return;
    Tabk->settle();
    dbf::Table table = dbf::Table::open(ws.state.db_path, tableName(cpty_archive_view));
    for (table.first(); !table.eof(); table.next()) {
        const QString comment = table.field("COMMENT").asString();
        const QString capitals = text::upper(comment);
        if (capitals == comment)
            continue;
        table.edit();
        table.field("COMMENT").set(capitals);
        table.post();
    }
    Tabk->refresh();
}

// "Проверка ИНН"
void TWnd_k::Button6Click()
{
    if (!Tabk->settleOnRecord())
        return;
    if (shell::innAccepted(ws, currentField("INNPOL")))
        dialogs().message(QStringLiteral("ИНН корректный"));
}

// "ИНН по списку": from the current counterparty on, stopping when the user says so.
void TWnd_k::Button7Click()
{
    if (!Tabk->settleOnRecord())
        return;
    const int inn = Tabk->requireField(QStringLiteral("INNPOL"));
    for (int row = Tabk->currentRow(); row < Tabk->rowCount(); ++row) {
        Tabk->moveTo(row);
        if (!shell::innAccepted(ws, Tabk->value(row, inn).toString())
            && !dialogs().confirm(QStringLiteral("Продолжаем проверку ?")))
            return;
    }
}

// "БД": a copy of every working counterparty appended to the archive.
void TWnd_k::Button8Click()
{
    Tabk->settle();
    dbf::Table kl = dbf::Table::open(ws.state.db_path, tableName(false));
    dbf::Table kla = dbf::Table::open(ws.state.db_path, tableName(true));
    for (kl.first(); !kl.eof(); kl.next()) {
        kla.append();
        kla.copyRecordByPosition(kl);
        kla.post();
    }
    if (cpty_archive_view)
        Tabk->refresh();
}

// "Контрольная сумма": the sum of every control sum given.
void TWnd_k::Button9Click()
{
    Tabk->settle();
    dbf::Scan kl(ws.state.db_path, tableName(false));
    const int r3 = kl.layout().indexOf(u"R3");
    double sum = 0;
    QString bad;
    kl.forEach([&](const dbf::RecordView& r) {
        const QString value = r.string(r3).trimmed();
        if (value.isEmpty())
            return true;
        const std::optional<double> n = text::parseNumber(value);
        if (!n) {
            bad = value;
            return false;
        }
        sum += *n;
        return true;
    });
    if (!bad.isEmpty()) {
        dialogs().message(QStringLiteral("Контрольная сумма '%1' не является числом").arg(bad),
                          ui::MessageKind::Warning);
        return;
    }
    dialogs().message(QStringLiteral("общая контрольная сумма ") + text::formatNumber(sum, u"#,#.00"));
}

// "Поиск неиспользуемых": with "Сброс в архив" every counterparty last used before the date goes to the
// archive; without it the grid moves to the next such counterparty.
void TWnd_k::Button10Click()
{
    const QDate limit = DateTimePicker1->date();
    if (Tabk->active())
        Tabk->settle();
    if (!CheckBox1->isChecked()) {
        for (int row = Tabk->currentRow() + 1; row < Tabk->rowCount(); ++row) {
            Tabk->moveTo(row);
            if (unusedBefore(limit))
                return;
        }
        dialogs().message(QStringLiteral("Не найдено"));
        return;
    }
    if (!dialogs().confirm(QStringLiteral("Переносим в архив всех контрагентов , последняя дата применения которых "
                                          "меньше ") +
                           text::formatDate(limit) + QStringLiteral(" ?")))
        return;
    // The book's own cursor is let go first, so the moves are the only writers here; it comes back whatever
    // happens, showing the book as stored.
    const bool wasOpen = Tabk->active();
    closeShown();
    int moved = 0;
    try {
        dbf::Table kl = dbf::Table::open(ws.state.db_path, tableName(false));
        dbf::Table kla = dbf::Table::open(ws.state.db_path, tableName(true));
        // The candidates from one reading of the book's raw records; each is decided again under its lock, all
        // moved or none: another copy may have picked one (its date of use) meanwhile.
        std::vector<qint64> unused;
        const dbf::Scan book(kl);
        const int used = book.fieldIndex(u"R1");
        book.forEach([&](const dbf::RecordView& r) {
            if (unusedSince(r.string(used), limit))
                unused.push_back(r.recNo());
        });
        moved = tables::moveRecords(kl, unused, kla, [&limit](dbf::Table& counterparty) {
            return unusedSince(counterparty.field("R1").asString(), limit) ? std::optional(tables::FieldChanges{})
                                                                           : std::nullopt;
        });
    } catch (...) {
        if (wasOpen)
            openShown();
        throw;
    }
    if (wasOpen)
        openShown();
    dialogs().message(QStringLiteral("Перенесено  %1 контрагентов").arg(moved));
}
