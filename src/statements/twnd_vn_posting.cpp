// The statement window's work on a loaded statement: forming one by hand, opening the last one, new lines and
// balances, the completion of receipts from the register file, and the posting.
#include "statements/twnd_vn.h"

#include "platform/dbf/transaction.h"
#include "platform/files/error.h"
#include "platform/text/dates.h"
#include "statements/receipt_register.h"
#include "statements/statement_posting.h"
#include "statements/work_tables.h"
#include "tables/names.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/workstation.h"

#include <QDir>
#include <QLineEdit>

namespace {

// "~/..." names a file in the home folder, as "c:\..." named the workstation's own disk.
QString localPath(const QString& typed)
{
    // A bare "~" becomes the home folder itself, because mid(1) is then empty, and "~/in/reg.txt"
    // becomes the home folder plus "/in/reg.txt". A form such as "~name/x" is left as typed.
    const QString path = typed.trimmed();
    if (path == u"~" || path.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

} // namespace

// Both ways of opening a statement here, by hand and the last one, pass through this to undo the
// read-only state that a load can leave on the lines.
void Twnd_vn::editLines()
{
    DBNavigator1->show();
    DBGrid3->setReadOnly(false);
    linesEditable_ = true;
}

void Twnd_vn::BitBtn5Click()
{
    // Without an account record to settle on there is no name for the work tables, so nothing is
    // touched.
    if (!DataSource1->settleOnRecord())
        return;
    editLines();
    // The statement has no lines, only a balance row with both balances zero and the work date as
    // its date: 5 March 2024 is stored as "24-03-05". Having a balance makes writeWorkTables
    // replace both tables, not just the lines.
    statements::StatementRead empty;
    empty.balance = statements::StatementBalance{
        text::formatDate(text::parseDate(ws.state.work_date), u"yy-mm-dd"), 0, 0};
    // writeWorkTables opens the old tables exclusively, so this window has to let go of its own
    // first.
    closeWorkTables();
    try {
        statements::writeWorkTables(ws.state.db_path, account(), empty);
    } catch (const statements::StatementError& e) {
        // A busy refusal is raised before anything is written, so the previous statement is still
        // there and is shown again.
        openWorkTables();
        dialogs().message(e.message(), ui::MessageKind::Warning);
        return;
    }
    openWorkTables();
}

void Twnd_vn::BitBtn6Click()
{
    if (!DataSource1->settleOnRecord())
        return;
    const QString acc = account();
    const QString& db = ws.state.db_path;
    // Both tables are needed: an account with lines but no balance table is refused as well. The
    // test comes before editLines, so a refusal leaves the window as it was.
    if (!dbf::Table::exists(db, tables::statementLinesName(acc)) ||
        !dbf::Table::exists(db, tables::statementBalanceName(acc))) {
        dialogs().message(QStringLiteral("По счету %1 выписка еще не загружалась").arg(acc), ui::MessageKind::Warning);
        return;
    }
    editLines();
    openWorkTables();
}

void Twnd_vn::balanceLeft()
{
    // Tabost is empty until a statement is opened, and leaving a balance field then has nothing to
    // store.
    if (Tabost)
        DataSource4->settle();
}

// The defaults come from statements::newLine, given the account's NAME and the date of the balance
// row; without a balance row the date is empty. Just the five fields below are copied into the
// current line, and the others keep what the new record holds.
void Twnd_vn::newLineValues()
{
    statements::StatementAccount a;
    a.name = accountField("NAME");
    const QString date = DataSource4->isEmpty() ? QString() : DataSource4->value(QStringLiteral("DATA")).toString();
    const statements::StatementLine line = statements::newLine(a, date.trimmed());
    DataSource3->setValue(QStringLiteral("DEB"), line.DEB);
    DataSource3->setValue(QStringLiteral("KRE"), line.KRE);
    DataSource3->setValue(QStringLiteral("DK"), line.DK);
    DataSource3->setValue(QStringLiteral("DATA"), line.DATA);
    DataSource3->setValue(QStringLiteral("NAZN"), line.NAZN);
}

void Twnd_vn::BitBtn7Click()
{
    if (!DataSource1->settleOnRecord())
        return;
    // postStatement is given the account and not this window's cursors, so edits still pending in
    // the lines or the balance must reach the tables first.
    for (ui::DataSource* s : {DataSource3, DataSource4})
        s->settle();
    const statements::PostingOutcome outcome = statements::postStatement(ws.state, dialogs(), account());
    // A refusal keeps the statement open for correction. Other outcomes close it and reread the
    // accounts, but the closing message appears only for Posted.
    if (outcome == statements::PostingOutcome::Refused)
        return;
    closeWorkTables();
    DataSource1->refresh();
    if (outcome == statements::PostingOutcome::Posted)
        dialogs().message(QString::fromUtf16(statements::kPosted));
}

void Twnd_vn::Button2Click()
{
    if (!Tabv) {
        dialogs().message(QStringLiteral("Сначала загрузите выписку из файла"), ui::MessageKind::Warning);
        return;
    }
    // The lines are read below through a second cursor, which would miss an edit still pending in
    // the grid.
    DataSource3->settle();
    QList<statements::RegisterEntry> entries;
    try {
        entries = statements::readReceiptRegister(localPath(Edit1->text()));
    } catch (const statements::StatementError& e) {
        dialogs().message(e.message(), ui::MessageKind::Warning);
        return;
    } catch (const files::Error& e) {
        dialogs().message(e.message(), ui::MessageKind::Warning);
        return;
    }
    // A cursor of its own, so the grid's current line stays where it is.
    dbf::Table work = dbf::Table::open(ws.state.db_path, tables::statementLinesName(account()));
    // recs and lines run in parallel: lines[i] was read from record recs[i].
    QList<qint64> recs;
    QList<statements::StatementLine> lines;
    for (work.first(); !work.eof(); work.next()) {
        recs << work.recNo();
        lines << statements::lineFromRecord(work);
    }
    const statements::RegisterOutcome outcome = statements::completeReceipts(lines, entries);
    // The outcome gives positions in lines, while rewriteRecords asks by record number, so lineOf
    // leads back. If records 4, 7 and 9 were read, a changed position 2 rewrites record 9 from
    // lines[2].
    QHash<qint64, int> lineOf;
    QList<qint64> changed;
    for (int i : outcome.changed) {
        changed << recs[i];
        lineOf.insert(recs[i], i);
    }
    dbf::rewriteRecords(work, changed, [&](qint64 rec) {
        const statements::StatementLine& l = lines[lineOf[rec]];
        // Only these three fields are written, so the rest of the record stays as stored.
        work.field("OSN").set(l.OSN);
        work.field("nmpl").set(l.nmpl);
        work.field("dpp").set(l.dpp);
    });
    // The changes went through the other cursor, so the grid has to read them again.
    DataSource3->refresh();
    for (const QString& text : outcome.notFound)
        dialogs().message(text, ui::MessageKind::Warning);
    dialogs().message(outcome.summary());
}
