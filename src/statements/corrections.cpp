// Change and split of archived documents: checks first, then the budget postings, the document with its new
// identifier, and the correction files.
#include "statements/corrections.h"

#include "budget/document_booking.h"
#include "budget/posting.h"
#include "contracts/limits.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/files/paths.h"
#include "platform/message_error.h"
#include "platform/text/clock.h"
#include "platform/text/kopecks.h"
#include "platform/text/numbers.h"
#include "requests/kvartal.h"
#include "requests/report_values.h"
#include "shell/operation_log.h"
#include "shell/settings_record.h"
#include "statements/receipts.h"
#include "tables/record_move.h"
#include "ui/dialogs.h"
#include "ui/window.h"
#include "ui/working_state.h"

#include <cmath>

namespace statements {

namespace {

// The kind of correction decides the log text, the file names, the messages and the number of
// lines or records written.
enum class Writer { PaymentSplit, PaymentChange, ReceiptSplit, ReceiptChange }; // outf1..outf4

bool isPayment(Writer w)
{
    return w == Writer::PaymentSplit || w == Writer::PaymentChange;
}
bool isSplit(Writer w)
{
    return w == Writer::PaymentSplit || w == Writer::ReceiptSplit;
}

QString logOperation(Writer w)
{
    switch (w) {
    case Writer::PaymentSplit:
        return QStringLiteral("Кор.(разд.)выгр.платежа ");
    case Writer::PaymentChange:
        return QStringLiteral("Кор.выгр.платежа ");
    case Writer::ReceiptSplit:
        return QStringLiteral("Кор.выгр.пост.(разд.) ");
    case Writer::ReceiptChange:
        return QStringLiteral("Кор.выгр.пост. ");
    }
    return {};
}

bool centralMode(const ui::WorkingState& st)
{
    return st.dorn_mode;
}
// Both conditions are needed: with luma_mode on but blank departments the ordinary posting rules
// apply.
bool branchWorkstation(const ui::WorkingState& st)
{
    return st.luma_mode && !st.user_deps.trimmed().isEmpty();
}

// Shown once the correction's transaction has ended: no lock waits for the user.
void refuse(ui::Dialogs& dialogs, const char16_t* text)
{
    dialogs.messageAfterLocks(QString::fromUtf16(text));
}

int tippOf(dbf::Table& t)
{
    return int(t.field("TIPP").asInt());
}

// Which targets receive the correction files of a document with this mark: false the budgeting system, true
// the accounting system.
QList<bool> targetsOf(const ui::WorkingState& st, int tipp)
{
    QList<bool> out;
    if (tipp == 1 || tipp == 6)
        out << false;
    if (tipp == 5 || (tipp == 6 && st.right_send_accounting))
        out << true;
    return out;
}

// The document's own run of its correction files, checked before anything is written and run after the commit.
class CorrectionExport {
public:
    // The target, the hooks and the window state are kept as references, so they must outlive this
    // object; the two callers below create it on their own stack.
    CorrectionExport(ui::WorkingState& st, ui::Dialogs& dialogs, const CorrectionTarget& t, const CorrectionHooks& h,
                     Writer w)
        : st_(st), dialogs_(dialogs), t_(t), hooks_(h), w_(w)
    {
    }

    // Folder settings and templates the runs will need, with a mark `tipp` after the change.
    void check(int tipp)
    {
        const bool central = centralMode(st_);
        if (!central && tipp >= 5)
            requireTemplate(isPayment(w_) ? u"etdoc" : u"etdocp", st_.out_sbud_dir);
        for (bool accounting : targetsOf(st_, tipp)) {
            // Outside the central mode a document with mark 5 gets the ЯРТ rows alone, so there is
            // no text or notice to prepare for.
            if (!(tipp == 1 || tipp == 6 || (central && tipp == 5)))
                continue;
            // These payments go out as a ПЕЛС notice, which needs the exchange folder and the
            // etpels template but no text file name.
            if (isPayment(w_) && (!central || st_.vayn_mode)) {
                correctionFolder(st_.exchange_dir, false);
                requireTemplate(u"etpels", st_.exchange_dir);
                continue;
            }
            correctionFolder(accounting ? st_.accounting_dir : st_.exchange_dir, accounting);
            // Called for its probe alone. The null text selects the key from the snapshot, as no
            // new ВИРС number is known yet.
            names(accounting, {}, text::now());
        }
    }

    // Every run of the export tail; failures after the commit are reported by name and logged.
    void run(dbf::Table& doc, const CorrectionDone& done, int tipp)
    {
        for (bool accounting : targetsOf(st_, tipp)) {
            try {
                writer(doc, done, tipp, accounting);
            } catch (const std::exception& e) {
                QString message = QStringLiteral("Корректировка сохранена, но файл корректировки не записан: ");
                // A MessageError carries its text as a QString; for other exceptions what() is
                // read as UTF-8.
                if (const auto* m = dynamic_cast<const platform::MessageError*>(&e))
                    message += m->message();
                else
                    message += QString::fromUtf8(e.what());
                shell::lgop(st_.db_path, st_.user_fio, QStringLiteral("Ошибка кор.выгр. "), message);
                dialogs_.message(message, ui::MessageKind::Error);
            }
        }
    }

private:
    // The folder setting is tested before the template, so with both absent the user is told of
    // the folder.
    void requireTemplate(QStringView name, const QString& dir)
    {
        if (dir.trimmed().isEmpty())
            throw platform::MessageError(QStringLiteral("Не задана папка файлов корректировки. Операция отменяется"));
        if (!dbf::Table::exists(st_.db_path, name.toString()))
            throw platform::MessageError(
                QStringLiteral("Не найден шаблон %1 в папке базы данных. Операция отменяется").arg(name.toString()));
    }

    std::function<CorrectionNames(const QDateTime&)> names(bool accounting, const QString& semnAfter,
                                                           const QDateTime& probe) const
    {
        // The "4…" names apply when the old article began with 4, the target is the budgeting
        // system and the document is changed, not split.
        const bool sectionFour = t_.before.nbal.startsWith(u'4') && !accounting && !isSplit(w_);
        const QString deps = st_.user_deps;
        const bool payment = isPayment(w_);
        // Null and empty differ here: null means no new number was given, and the key is built
        // from the snapshot, for example SEMN 12 and SEMP 3 give "12_3". Receipts use the old ID.
        QString key =
            payment ? (semnAfter.isNull() ? t_.before.semn + u'_' + t_.before.semp : semnAfter) : t_.before.id;
        const QDate date = t_.before.date;
        // Captures copies, because the returned function is called later, once for each second
        // tried, when these locals are gone.
        const auto make = [=](const QDateTime& m) {
            return sectionFour ? sectionFourNames(payment, date, m, deps) : correctionNames(payment, key, m, deps);
        };
        make(probe); // an invalid name refuses here, before anything is written
        return make;
    }

    void writer(dbf::Table& doc, const CorrectionDone& done, int tipp, bool accounting)
    {
        const bool central = centralMode(st_);
        const bool payment = isPayment(w_);
        // The ЯРТ rows and the ПЕЛС notice do not depend on the target: written once per correction.
        if (!central && tipp >= 5 && !yartDone_) {
            // Set before the write, so a failure is not repeated for the second target of a mark 6
            // document and the user sees one error, not two.
            yartDone_ = true;
            dialogs_.message(
                QStringLiteral("Внимание ! Формируется файл корректировки данных для системы бюджетирования!"));
            const YartFiles y = writeYartCorrection({payment, isSplit(w_), st_.db_path, st_.out_sbud_dir, t_.table,
                                                     archiveMonth(), done.newId, done.copyId, t_.before},
                                                    text::now());
            dialogs_.message(QStringLiteral("Выгрузка данных проведена в файл \n") + y.table);
        }
        // Outside the central mode mark 5 ends here, after its ЯРТ rows.
        if (!(tipp == 1 || tipp == 6 || (central && tipp == 5)))
            return;
        const bool message = w_ != Writer::PaymentSplit || (central && !st_.vayn_mode);
        if (message) {
            if (!central)
                dialogs_.message(
                    QStringLiteral("Внимание ! Формируется файл корректировки данных для внешней системы !"));
            else if (accounting)
                dialogs_.message(
                    QStringLiteral("Внимание ! Формируется файл корректировки данных для  системы БухУчета!"));
            else
                dialogs_.message(
                    QStringLiteral("Внимание ! Формируется файл корректировки данных для  системы Бюджетирования!"));
        }
        // One notice serves both targets. This path ends without a correction text, without the
        // ВИРС question and without the log entry below.
        if (payment && (!central || st_.vayn_mode)) {
            if (pelsDone_)
                return;
            pelsDone_ = true;
            // Both records are read from the corrected document; pelsReversal then puts the old
            // payee, article, order and negative amount over it.
            QList<PelsRecord> records{pelsReversal(doc.current(), t_.before), pelsRecord(doc.current())};
            // The temporary table from copyRecord() lives to the end of this statement, so the
            // record view stays valid while pelsRecord() reads it.
            if (isSplit(w_))
                records << pelsRecord(copyRecord(done).current());
            writePelsNotice(st_.db_path, st_.exchange_dir, text::now(), records);
            return;
        }
        // Stays null unless the dialog gives a new number, and names() then falls back to the
        // snapshot's key.
        QString semnAfter;
        // Must come before lines() is called: askVirs() posts the new number into the document,
        // and the current line is read from there, while the reversal line keeps the old one.
        if (w_ == Writer::PaymentChange && !accounting && !t_.before.semn.isEmpty() && hooks_.askVirsCode)
            semnAfter = askVirs(doc);
        const QString folder = correctionFolder(accounting ? st_.accounting_dir : st_.exchange_dir, accounting);
        // The name is probed again, since the key may now hold the number just entered and check()
        // saw only the old one.
        const auto nameOf = names(accounting, semnAfter, text::now());
        const WrittenFile file = writeCorrectionText(folder, nameOf, text::now(), correctionHeader(payment, accounting),
                                                     lines(doc, done, accounting));
        shell::lgop(st_.db_path, st_.user_fio, logOperation(w_),
                    t_.table + QStringLiteral(" новый ID =  ") + doc.field("ID").asString().trimmed());
        // A missing archive copy goes to the log alone; the correction text itself is in place, so
        // the user is not interrupted.
        if (file.archivePath.isEmpty())
            shell::lgop(st_.db_path, st_.user_fio, logOperation(w_),
                        QStringLiteral("Не создана архивная копия ") + file.path);
    }

    // The new ВИРС number and position after the dialog, posted; the key of the file name.
    QString askVirs(dbf::Table& doc)
    {
        const QString number = t_.before.semn;
        // A single-digit position is shown with two digits: "3" becomes "03".
        const QString position = t_.before.semp.size() == 1 ? u'0' + t_.before.semp : t_.before.semp;
        const auto answer = hooks_.askVirsCode(number, position);
        if (!answer)
            return {};
        const auto n = text::parseNumber(answer->first.trimmed());
        QString p = answer->second.trimmed();
        if (p.size() == 1)
            p.prepend(u'0');
        const auto pos = text::parseNumber(p);
        if (!n || !pos) {
            dialogs_.message(QStringLiteral("Номер и позиция заявки ВИРС должны быть числами. Оставлены прежние"),
                             ui::MessageKind::Warning);
            return {};
        }
        // The correction is already committed, so this is a separate write to the same record and
        // is not undone if the file fails later.
        doc.edit();
        doc.field("SEMN").set(*n);
        doc.field("SEMP").set(*pos);
        doc.post();
        // Built from the parsed numbers and not from the typed text, so a position entered as "03"
        // counts as 3 in the key.
        return text::formatGeneral(*n) + u'_' + text::formatGeneral(*pos);
    }

    // Opens the table a second time, so that the cursor of the corrected document does not move.
    // Valid for splits only, because changeDocument() leaves copyRecNo unset.
    dbf::Table copyRecord(const CorrectionDone& done) const
    {
        dbf::Table copy = dbf::Table::open(t_.folder, t_.table);
        copy.go(done.copyRecNo);
        return copy;
    }

    // Takes the month from the last four characters of the table name: "doc2403" gives 1 March
    // 2024. When they form no date, the snapshot's date is used.
    QDate archiveMonth() const
    {
        const QString yymm = t_.table.right(4);
        const QDate d =
            QDate::fromString(QStringLiteral("20") + yymm + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
        return d.isValid() ? d : t_.before.date;
    }

    // Builds the rows in file order: the reversal, the document as it now is and, for a split, the
    // split-off part.
    QList<QStringList> lines(dbf::Table& doc, const CorrectionDone& done, bool accounting) const
    {
        const bool payment = isPayment(w_);
        const auto columns = [&](const dbf::RecordView& r) {
            return payment ? paymentCorrectionColumns(r, accounting) : receiptCorrectionColumns(r, accounting);
        };
        QStringList reversal = columns(doc.current());
        makeReversalLine(reversal, t_.before);
        // makeReversalLine() leaves the ВИРС number and position alone, and the document may hold
        // new ones by now, so columns 6 and 7 are put back to the old values.
        if (payment) {
            setColumn(reversal, 6, t_.before.semn);
            setColumn(reversal, 7, t_.before.semp.size() == 1 ? u'0' + t_.before.semp : t_.before.semp);
        }
        const QStringList current = columns(doc.current());
        QList<QStringList> out;
        if (isSplit(w_)) {
            dbf::Table copy = copyRecord(done);
            QStringList second = columns(copy.current());
            // The rouble column of the second part is worked out again from its own amount and the
            // first document's rate. A blank rate counts as 0.
            const double amount = copy.field(payment ? "SUM" : "SUMZ").asDouble();
            const QString rate = doc.field(payment ? "KURSO" : "KURS").asString().trimmed();
            const double r = rate.isEmpty() ? 0 : text::parseNumber(rate).value_or(0);
            setColumn(second, 17, text::formatNumber(requests::roubles(amount, r), u"0.00"));
            // A split returns all three lines, whatever the article; the rule for articles
            // beginning with 4 below concerns changes.
            return {reversal, current, second};
        }
        // The budgeting text leaves out a line whose article begins with 4, old and new judged
        // separately. A change from "410" to "520" sends the current line alone, and from "520" to
        // "410" the reversal alone. The accounting text gets both.
        const bool budgeting = !accounting;
        if (!(budgeting && t_.before.nbal.startsWith(u'4')))
            out << reversal;
        if (!(budgeting && doc.field("NBAL").asString().trimmed().startsWith(u'4')))
            out << current;
        return out;
    }

    ui::WorkingState& st_;
    ui::Dialogs& dialogs_;
    const CorrectionTarget& t_;
    const CorrectionHooks& hooks_;
    Writer w_;
    // These flags last as long as the object, which is one correction, and keep the loop over the
    // targets from writing the same rows or notice twice.
    bool yartDone_ = false;
    bool pelsDone_ = false;
};

// Locks the archived document and reads it again: it must still be the one the window showed.
dbf::Table lockDocument(const CorrectionTarget& t, ui::Dialogs& dialogs, bool& ok)
{
    dbf::Table doc = dbf::Table::open(t.folder, t.table);
    doc.go(t.recNo);
    doc.edit();
    // Each saved correction gives the document a new ID, so an ID that differs from the snapshot
    // means someone else has corrected it since the window read it.
    ok = !doc.isDeleted() && doc.field("ID").asString().trimmed() == t.before.id;
    if (!ok) {
        // The edit is given up before the refusal, so the record is not held while the message is
        // pending.
        doc.cancel();
        refuse(dialogs, kChangedElsewhere);
    }
    return doc;
}

// Restores the budget counter the posting routine reads for the remainder while a correction posts.
struct CopyCounter {
    ui::WorkingState& st;
    int saved;
    CopyCounter(ui::WorkingState& s, int value) : st(s), saved(s.ar_copy_counter) { st.ar_copy_counter = value; }
    // Runs on early returns and exceptions too, so a refused correction does not leave the changed
    // counter in the shared state.
    ~CopyCounter() { st.ar_copy_counter = saved; }
};

// --- payments ---

budget::Posting paymentPosting(dbf::Table& doc, const requests::Quarter& q, double rate)
{
    budget::Posting p;
    // The same sum is put into ar_copy_counter by changeDocument(); the two must agree. A
    // quarter_month of 2 gives 5 in both.
    p.month = 3 + q.quarter_month;
    p.table = q.budget_table;
    p.offset = int(doc.field("ZZ").asInt());
    p.funds = int(doc.field("TBUD").asInt());
    p.bills = doc.field("KVIT").asString().trimmed() == u"V" ? 1 : 0;
    p.article = doc.field("NBAL").asString().trimmed();
    p.zfo = doc.field("ZFO").asString().trimmed();
    p.proekt = doc.field("PROEKT").asString().trimmed();
    p.viddt = doc.field("VIDDT").asString().trimmed();
    p.businessUnit = doc.field("VAYN").asString().trimmed();
    p.kind = budget::PostingKind::Both;
    p.amount = doc.field("SUM").asDouble();
    p.rate = rate;
    return p;
}

// Takes the new posting by value and swaps in the snapshot's classification. Table, month and rate
// carry over because a date in another month has been refused before this. The amount is the one
// just posted with its sign turned: 1500 becomes -1500.
budget::Posting oldPosting(budget::Posting p, const CorrectionSnapshot& s)
{
    p.article = s.nbal;
    p.zfo = s.zfo;
    p.proekt = s.proekt;
    p.viddt = s.viddt;
    p.businessUnit = s.vayn;
    // A blank text converts to 0, which matches how an empty number is posted for the new side.
    p.funds = s.tbud.toInt();
    p.offset = s.zz.toInt();
    p.amount = -p.amount;
    return p;
}

// A blank rate comes back as 0, so a caller that divides by it must test for that. Some callers
// drop the result and use the call just to have a bad rate rejected before anything is posted.
double storedRate(dbf::Table& doc, const char* field)
{
    const QString text = doc.field(field).asString().trimmed();
    const auto rate = requests::storedNumber(text, QStringLiteral("Курс"),
                                             QStringLiteral("документа ID ") + doc.field("ID").asString().trimmed());
    return rate.value_or(0);
}

// --- receipts ---

// Rows of the receipts quarter table for the article (and in the central mode its dimensions).
QList<qint64> receiptRows(const QString& dbPath, const QString& table, bool central, const QString& article,
                          const QString& zfo, const QString& proekt, const QString& viddt)
{
    // A missing table gives the same empty list as an article that is not found, so callers need
    // one test for both.
    QList<qint64> rows;
    if (!dbf::Table::exists(dbPath, table))
        return rows;
    dbf::Table t = dbf::Table::open(dbPath, table);
    const auto eq = [&](const char* f, const QString& v) { return t.field(f).asString().trimmed() == v.trimmed(); };
    // Outside the central mode the article alone decides, so several rows may match; the callers
    // insist on exactly one.
    for (t.first(); !t.eof(); t.next())
        if (eq("TPB", article) && (!central || (eq("ZFO", zfo) && eq("PROEKT", proekt) && eq("VIDDT", viddt))))
            rows << t.recNo();
    return rows;
}

// Reads the row afresh on each call. When the old and new article share a row and column, the
// second call therefore starts from the first one's result and the two amounts cancel out.
void addToRow(const QString& dbPath, const QString& table, qint64 rec, const char* column, double delta)
{
    dbf::Table t = dbf::Table::open(dbPath, table);
    t.go(rec);
    t.edit();
    // Rounded to kopecks after the addition, so that binary remainders do not build up in the
    // table over many corrections.
    t.field(column).set(text::roundHalfAway(t.field(column).asDouble() + delta, 2));
    t.post();
}

QString receiptsTable(const requests::Quarter& q)
{
    // The first character of the budget table's name is replaced by "bp"; the rest, which tells
    // the quarter, is kept.
    return QStringLiteral("bp") + q.budget_table.mid(1);
}

// "Создана новая статья", told once the row made stays, with the correction that made it.
void tellArticleCreated(ui::Dialogs& dialogs)
{
    dbf::Transaction::whenDone(
        [&dialogs] { dialogs.message(QString::fromUtf16(kArticleCreated), ui::MessageKind::Information); });
}

// The fields a receipt's booking is read from, as they stand before the correction writes over them.
budget::DocumentFields frozenFields(dbf::Table& doc)
{
    // The values are copied out because the correction edits the same record in place. A field
    // missing from this list reads as an invalid QVariant, so one that the booking starts to use
    // must be added here.
    QHash<QString, QVariant> values;
    for (const char* field : {"NBAL", "SUMZ", "KURS", "D1", "KV", "TO", "VAYN", "ZFO", "PROEKT", "VIDDT", "R1"})
        values.insert(QString::fromLatin1(field), doc.field(field).value());
    return [values](const char* field) { return values.value(QString::fromLatin1(field)); };
}

// The receipt's amount taken back from where its key booked it before the change (`before`) and booked anew by its
// key after it, in the central mode a missing row made first when "Создать" is checked. Checked before anything is
// written: false after a refusal (the correction writes nothing).
bool moveReceiptBooking(const ui::WorkingState& st, ui::Dialogs& dialogs, dbf::Table& doc,
                        const budget::DocumentFields& before, const CorrectionHooks& hooks)
{
    const bool central = centralMode(st);
    // Reads the live record, so it sees the changed values; `before` still gives the old ones.
    const budget::DocumentFields after = [&doc](const char* field) { return doc.field(field).value(); };
    const budget::Booking was = budget::bookingOf(st, budget::BookedDocument::Receipt, before);
    const budget::Booking now = budget::bookingOf(st, budget::BookedDocument::Receipt, after);
    const char16_t* notFound = central ? kReceiptArticleNotFound : kReceiptArticleNotSingle;
    // The old booking must be there to be taken back, and the new one must have an amount. Both
    // are tested before a row is created or a sum moved.
    if (budget::rowsWithKey(st.db_path, was).empty() || !now.amount) {
        refuse(dialogs, notFound);
        return false;
    }
    std::vector<qint64> rows = budget::rowsWithKey(st.db_path, now);
    const bool tableThere = !now.table.isEmpty() && !dbf::Table::resolve(st.db_path, now.table).isEmpty();
    // A row is created only when none has the key. With several there is no telling which is
    // meant: the user is told so, and the test below then refuses the correction.
    if (central && hooks.createArticle && tableThere && rows.size() != 1) {
        const std::optional<qint64> made = rows.empty() ? budget::addRowFor(st.db_path, now, after) : std::nullopt;
        if (made) {
            tellArticleCreated(dialogs);
            rows = {*made};
        } else {
            dialogs.messageAfterLocks(QString::fromUtf16(budget::kSeveralArticles));
        }
    }
    if (rows.size() != 1) {
        refuse(dialogs, notFound);
        return false;
    }
    // The old booking is taken out with the frozen fields and the new one put in with the live
    // ones. If the second call aborts, the first has already run; returning false makes the caller
    // leave without a commit, so neither stays.
    try {
        budget::bookDocument(st, dialogs, budget::BookedDocument::Receipt, before, -1);
        budget::bookDocument(st, dialogs, budget::BookedDocument::Receipt, after, +1);
    } catch (const ui::Abort&) {
        return false; // told once the locks are let go; the correction's transaction writes nothing
    }
    return true;
}

// The branch workstation's receipts (their KV "0" names no quarter table) keep their own rule: the amount goes into
// the row of the new classification in the table of the date's quarter, and outside the central mode it is taken
// from the old one there.
bool changeBranchReceipt(const ui::WorkingState& st, ui::Dialogs& dialogs, dbf::Table& doc, const CorrectionTarget& t,
                         const requests::Quarter& q, const CorrectionHooks& hooks)
{
    const bool central = centralMode(st);
    const QString table = receiptsTable(q);
    // Already holds the changed receipt's values. An equivalent that cannot be worked out counts
    // as 0.
    const double amount = receiptRoubles(doc.field("SUMZ").value(), doc.field("KURS").asString()).value_or(0);
    const auto field = [&](const char* f) { return doc.field(f).asString().trimmed(); };
    // A function and not a value, because the search is repeated after a row has been created.
    const auto rowsNow = [&] {
        return receiptRows(st.db_path, table, central, field("NBAL"), field("ZFO"), field("PROEKT"), field("VIDDT"));
    };
    QList<qint64> now = rowsNow();
    // In the central mode nothing is taken from the old row, so it is not looked up or required.
    const QList<qint64> old =
        central ? QList<qint64>{}
                : receiptRows(st.db_path, table, central, t.before.nbal, t.before.zfo, t.before.proekt, t.before.viddt);
    if (!central && old.size() != 1) {
        refuse(dialogs, kReceiptArticleNotSingle);
        return false;
    }
    // The row is created with amount 0 because addToRow() adds the amount below; passing it here
    // as well would count it twice.
    if (central && now.size() != 1 && hooks.createArticle &&
        budget::createst(st.db_path, dialogs,
                         {table, field("KV"), field("NBAL"), field("ZFO"), field("PROEKT"), field("VIDDT"), 0, 1})) {
        tellArticleCreated(dialogs);
        now = rowsNow();
    }
    if (now.size() != 1) {
        refuse(dialogs, central ? kReceiptArticleNotFound : kReceiptArticleNotSingle);
        return false;
    }
    // The column follows the receipt's TO after the change; the old row further down uses the
    // snapshot's TO.
    const char* newColumn = budget::receiptColumn(central, int(doc.field("TO").asInt()));
    addToRow(st.db_path, table, now.first(), newColumn, amount);
    if (central)
        contracts::inlim(st.db_path, dialogs, {field("NBAL"), field("ZFO"), field("PROEKT"), field("VIDDT")}, amount);
    else
        addToRow(st.db_path, table, old.first(), budget::receiptColumn(central, t.before.tbud.toInt()), -amount);
    return true;
}

} // namespace

// An invalid date matches nothing, not even another invalid one. The year counts too: March 2023
// and March 2024 differ.
bool sameMonth(const QDate& a, const QDate& b)
{
    return a.isValid() && b.isValid() && a.year() == b.year() && a.month() == b.month();
}

std::optional<CorrectionDone> changeDocument(ui::WorkingState& st, ui::Dialogs& dialogs, const CorrectionTarget& t,
                                             const FieldValues& changes, const CorrectionHooks& hooks)
{
    // One transaction: the postings, a new article row and the document with its new identifier.
    dbf::Transaction tx;
    // Each return before the commit leaves the archive and the budget tables as they were. The
    // order is to check, post the sums, give the new ID, commit and only then write files.
    bool ok = false;
    dbf::Table doc = lockDocument(t, dialogs, ok);
    if (!ok)
        return std::nullopt;
    // Must be taken before the loop below writes into the record. Payments do not need it, as
    // oldPosting() works from the snapshot.
    const budget::DocumentFields before = t.payment ? budget::DocumentFields() : frozenFields(doc);
    bool changed = false;
    for (const auto& [field, value] : changes) {
        const QString was = doc.field(field).asString().trimmed();
        doc.field(field).set(value);
        // Compares what the field holds after the write, not the text passed in, so a value that
        // the field stores as it was before does not count as a change.
        changed = changed || doc.field(field).asString().trimmed() != was;
    }
    if (!changed) {
        refuse(dialogs, kEnterChanges);
        return std::nullopt;
    }
    // Read after the changes, so it is the new date. It has to stay in the old month because the
    // document stays in its monthly archive table.
    const QDate date = doc.field(t.payment ? "D3" : "D1").asDate();
    if (!sameMonth(date, t.before.date)) {
        refuse(dialogs, t.payment ? kPaymentOtherMonth : kReceiptOtherMonth);
        return std::nullopt;
    }
    // A mark 5 document whose old article began with 4 is raised to 6, so that targetsOf() adds
    // the budgeting system to its targets. The raised mark is saved with the document.
    int tipp = tippOf(doc);
    if (t.before.nbal.startsWith(u'4') && tipp == 5)
        tipp = 6;
    const requests::Quarter q = requests::kvartal(date);
    const bool central = centralMode(st);
    const bool branch = branchWorkstation(st);
    CorrectionExport exporter(st, dialogs, t, hooks, t.payment ? Writer::PaymentChange : Writer::ReceiptChange);

    if (t.payment) {
        const double rate = storedRate(doc, "KURSO");
        // The rate and the export settings are tested before the first posting, while a failure
        // still costs nothing.
        exporter.check(tipp);
        CopyCounter counter(st, 3 + q.quarter_month);
        const budget::Posting now = paymentPosting(doc, q, rate);
        // The new side is posted first. If its article is missing, the central mode may create the
        // row, and createst() is then given the amount and rate itself, so the posting is not
        // repeated.
        if (!budget::addbddg(st, dialogs, now)) {
            const bool created = central && hooks.createArticle &&
                                 budget::createst(st.db_path, dialogs,
                                                  {q.budget_table, doc.field("KV").asString().trimmed(), now.article,
                                                   now.zfo, now.proekt, now.viddt, now.amount, rate});
            if (!created) {
                refuse(dialogs, kArticleNotFound);
                return std::nullopt;
            }
            tellArticleCreated(dialogs);
        }
        // A branch workstation posts the new side and leaves the old one in place.
        if (!branch && !budget::addbddg(st, dialogs, oldPosting(now, t.before))) {
            refuse(dialogs, kArticleNotFound);
            return std::nullopt;
        }
    } else {
        // The result is not used; the call rejects a rate that is not a number. A blank one is
        // allowed.
        if (!doc.field("KURS").asString().trimmed().isEmpty())
            storedRate(doc, "KURS");
        exporter.check(tipp);
        if (branch ? !changeBranchReceipt(st, dialogs, doc, t, q, hooks)
                   : !moveReceiptBooking(st, dialogs, doc, before, hooks))
            return std::nullopt;
    }

    CorrectionDone done;
    // Taken after the postings have succeeded, so a refused change uses up no identifier.
    done.newId = shell::newDocumentId(st.db_path);
    doc.field("ID").set(done.newId);
    doc.field("TIPP").set(qint64(tipp));
    doc.post();
    tx.commit();
    // Runs after the commit, so its messages and the ВИРС dialog hold up no transaction, and the
    // files describe what is really saved.
    exporter.run(doc, done, tipp);
    return done;
}

// Makes no budget posting: the parts keep the same classification and their amounts add up to the
// old one, so the booked total stays right.
std::optional<CorrectionDone> splitDocument(ui::WorkingState& st, ui::Dialogs& dialogs, const CorrectionTarget& t,
                                            double amount, const CorrectionHooks& hooks)
{
    // An amount with a part of a kopeck could be stored only rounded, and the two documents would no longer be the
    // one they were split from: it is refused as typed, before anything is locked.
    if (!text::wholeKopecks(amount)) {
        dialogs.message(text::partOfKopeckText(text::formatGeneral(amount)), ui::MessageKind::Warning);
        return std::nullopt;
    }
    // One transaction: the two identifiers, the copy and the reduced document.
    dbf::Transaction tx;
    bool ok = false;
    dbf::Table doc = lockDocument(t, dialogs, ok);
    if (!ok)
        return std::nullopt;
    // A branch workstation may not split a payment that carries a ВИРС number.
    if (t.payment && branchWorkstation(st) && !doc.field("SEMN").isBlank()) {
        doc.cancel();
        refuse(dialogs, kSplitVirs);
        return std::nullopt;
    }
    // The amount has passed the whole-kopeck test, so this just clears the binary remainder before
    // it is stored and compared.
    amount = text::roundHalfAway(amount, 2);
    tables::FieldChanges copyValues, firstValues;
    if (t.payment) {
        const double total = requestTotal(doc.current());
        // The request may be in another currency than the payment; then KURSZ converts between
        // them. With equal currencies the factor is 1.
        const bool currency = doc.field("VALZ").asString().trimmed() != doc.field("VAL").asString().trimmed();
        const double rate = currency ? storedRate(doc, "KURSZ") : 1;
        if (rate == 0)
            throw platform::MessageError(QStringLiteral("Курс заявки документа ID %1 равен нулю").arg(t.before.id));
        // The request total is split along with the payment. At rate 90 and a total of 25, an
        // amount of 900 gives s2 = 10 and s1 = 15.
        const double s2 = text::roundHalfAway(amount / rate, 2);
        const double s1 = text::roundHalfAway(total - s2, 2);
        // Checks that the rounded request part still gives the payment amount back. At rate 90 an
        // amount of 1000 gives 11.11, which is 999.90 again: the error of 0.10 is refused.
        // Rounding to six places keeps binary noise from deciding the comparison with 0.01.
        const double error = text::roundHalfAway(std::fabs(s2 * rate - amount), 6);
        if (error >= 0.01) {
            dialogs.messageAfterLocks(QString::fromUtf16(kSplitRounding) + text::formatGeneral(error));
            return std::nullopt;
        }
        if (amount <= 0) {
            refuse(dialogs, kSplitNotPositive);
            return std::nullopt;
        }
        // Both parts must be above zero: from 1000, an amount of 999.99 leaves 0.01 and passes,
        // while 1000 leaves nothing and is refused.
        if (text::roundHalfAway(t.before.amount - amount, 2) <= 0) {
            refuse(dialogs, kSplitTooLarge);
            return std::nullopt;
        }
        // The rate is checked here for the export, which reads KURSO after the commit; the value
        // itself is not needed.
        storedRate(doc, "KURSO");
        // SUMZ and SUM0 get the same part, so requestTotal() gives the right figure whichever of
        // the two TPOPL selects.
        copyValues = {{"SUM", amount}, {"SUMZ", s2}, {"SUM0", s2}};
        firstValues = {{"SUM", text::roundHalfAway(t.before.amount - amount, 2)}, {"SUMZ", s1}, {"SUM0", s1}};
    } else {
        if (amount <= 0) {
            refuse(dialogs, kSplitNotPositive);
            return std::nullopt;
        }
        if (text::roundHalfAway(t.before.amount - amount, 2) <= 0) {
            refuse(dialogs, kSplitTooLarge);
            return std::nullopt;
        }
        const QString kurs = doc.field("KURS").asString().trimmed();
        if (!kurs.isEmpty())
            storedRate(doc, "KURS");
        // May be empty; the copy's DOGFIN is then left without a value and the first receipt keeps
        // its own.
        const auto roubles = receiptRoubles(QVariant(amount), kurs);
        copyValues = {{"SUMZ", amount},
                      {"DOGFIN", roubles ? QVariant(text::formatGeneral(*roubles)) : QVariant()},
                      {"KDG", QVariant()},
                      {"EDG", QVariant()}};
        firstValues = {{"SUMZ", text::roundHalfAway(t.before.amount - amount, 2)}};
        // The rouble equivalent the archive keeps with the receipt is parted as its amount is: what the copy takes
        // leaves the first, so that the two still add up to what the whole was booked and exported with.
        const auto whole = text::parseNumber(doc.field("DOGFIN").asString().trimmed());
        // Subtracted in whole kopecks to stay exact: 1000.00 less 300.10 is 100000 - 30010 =
        // 69990, or 699.90.
        if (whole && roubles)
            firstValues.append({QStringLiteral("DOGFIN"),
                                text::formatGeneral(double(text::kopecks(*whole) - text::kopecks(*roubles)) / 100)});
    }
    const Writer w = t.payment ? Writer::PaymentSplit : Writer::ReceiptSplit;
    CorrectionExport exporter(st, dialogs, t, hooks, w);
    const int tipp = tippOf(doc);
    // The last point at which the split can stop without having taken identifiers or written a
    // record.
    exporter.check(tipp);

    CorrectionDone done;
    // Payments: the split-off document gets the lower identifier; receipts: the first one.
    const QString lower = shell::newDocumentId(st.db_path);
    const QString higher = shell::newDocumentId(st.db_path);
    done.copyId = t.payment ? lower : higher;
    done.newId = t.payment ? higher : lower;
    copyValues.append({QStringLiteral("ID"), done.copyId});
    firstValues.append({QStringLiteral("ID"), done.newId});
    // Makes the copy and reduces the original in one step; the record number it returns is how the
    // export finds the split-off part.
    done.copyRecNo = tables::splitRecord(doc, copyValues, firstValues);
    tx.commit();
    exporter.run(doc, done, tipp);
    return done;
}

} // namespace statements
