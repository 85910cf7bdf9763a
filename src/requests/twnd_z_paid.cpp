// The requests window's registers of paid documents ("полный", "общий") and the full list of requests
// ("Заявки") over the archive panel's period.
#include "requests/twnd_z.h"

#include "platform/dbf/scan.h"
#include "platform/files/paths.h"
#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/sql/filter.h"
#include "platform/text/clock.h"
#include "platform/text/numbers.h"
#include "requests/full_list.h"
#include "requests/paid_registers.h"
#include "requests/report_values.h"
#include "tables/work_table.h"
#include "ui/report_rows.h"
#include "ui/workstation.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QPushButton>

namespace {

// Adds the register rows to an r1 or r2 table in the order given; what the table already holds
// stays.
void writeRows(dbf::Table& table, const std::vector<requests::PaidRow>& rows)
{
    for (const requests::PaidRow& r : rows) {
        table.append();
        table.field("SUMZ").set(r.sumz);
        // SUM0 is set only for a row that has it.
        if (r.sum0)
            table.field("SUM0").set(*r.sum0);
        table.field("D2").set(r.d2);
        table.field("OSN").set(r.osn);
        table.field("N").set(r.n);
        table.field("NBAL").set(r.nbal);
        table.field("NMPOL").set(r.nmpol);
        table.field("TPOPL").set(r.tpopl);
        table.field("GROUND").set(r.ground);
        table.field("ACC").set(r.acc);
        table.post();
    }
}

// Reads the accounts in table order with their values as stored, untrimmed here.
std::vector<requests::OwnAccount> ownAccounts(const QString& dbPath)
{
    std::vector<requests::OwnAccount> out;
    dbf::Scan scan(dbPath, QStringLiteral("koracc"));
    const int acc = scan.layout().indexOf(u"ACC"), name = scan.layout().indexOf(u"NAME");
    scan.forEach([&](const dbf::RecordView& r) { out.push_back({r.string(acc), r.string(name)}); });
    return out;
}

// Each account's OB4 gets the register's paid sum of the account, written once.
void writeAccountSums(const QString& dbPath, const QHash<QString, double>& sums)
{
    // Goes through every account, including those without payments: value() gives 0 for an account
    // missing from the sums, so a figure left by an earlier register is replaced by a formatted
    // zero.
    dbf::Table koracc = dbf::Table::open(dbPath, QStringLiteral("koracc"));
    for (koracc.first(); !koracc.eof(); koracc.next()) {
        const QString value = text::formatNumber(sums.value(koracc.field("ACC").asString()), u"0.00");
        // An account whose text is already right is not edited, so running the same register again
        // writes nothing here.
        if (koracc.field("OB4").asString() == value)
            continue;
        koracc.edit();
        koracc.field("OB4").set(value);
        koracc.post();
    }
}

} // namespace

void Twnd_z::connectPaidRegisters()
{
    on(BitBtn14, &QPushButton::clicked, &Twnd_z::BitBtn14Click);
    on(BitBtn15, &QPushButton::clicked, &Twnd_z::BitBtn15Click);
    on(Button6, &QPushButton::clicked, &Twnd_z::Button6Click);
}

void Twnd_z::BitBtn14Click()
{
    // printarc() reads this flag for its question, its files and its layout, so it has to be set
    // before the call.
    paid_register_full = true;
    printarc();
}

void Twnd_z::BitBtn15Click()
{
    paid_register_full = false;
    printarc();
}

// Builds both registers from the documents under the window's filter. The full one is always
// computed, as the account sums and the general register both derive from it; the flag decides
// which rows reach r1, the text file and the print.
void Twnd_z::printarc()
{
    if (!Tabz)
        return;
    const ui::WorkingState& s = ws.state;
    const QDate start = dp1->date(), end = dp2->date();
    if (!dialogs().confirm(requests::paidRegisterQuestion(start, end, paid_register_full)))
        return;
    const QString folder = tables::workTableFolder(s.local_db_dir);
    std::optional<dbf::Table> docsp;
    docsp.emplace(tables::makeWorkTable(folder, QStringLiteral("docsp"), tables::paydocRecord,
                                        QStringLiteral("Ошибка удаления файла отчета ") +
                                            files::join(folder, QStringLiteral("DOCSP.DBF"))));
    // The documents the window shows, through a cursor of its own under the window's filter.
    const QFileInfo file(Tabz->path());
    dbf::Table source = dbf::Table::open(file.absolutePath(), file.fileName());
    sql::setFilter(source, filter_, sql::FilterOptions{true, true});
    std::vector<requests::PaidDocument> docs;
    for (source.first(); !source.eof(); source.next()) {
        // One pass feeds both uses: the record is copied by field name into docsp, and its values
        // go into the vector that the register is computed from.
        docsp->append();
        docsp->copyRecordByName(source);
        docsp->post();
        docs.push_back(requests::paidDocument(source.current()));
    }
    // Closes docsp once all the records are in.
    docsp.reset();
    // Stable, so documents with the same nbal keep the order in which the table gave them: B1, A1,
    // B2 by nbal A and B becomes A1, B1, B2.
    std::stable_sort(docs.begin(), docs.end(),
                     [](const requests::PaidDocument& a, const requests::PaidDocument& b) { return a.nbal < b.nbal; });

    std::optional<dbf::Table> r1;
    r1.emplace(tables::makeWorkTable(folder, QStringLiteral("r1"), tables::registerPrint));
    requests::QuarterPlans plans(s.db_path);
    // Passed by reference, so the register works with this very object and not with a copy of it.
    const requests::PaidRegister full =
        requests::paidRegister(docs, std::ref(plans), ownAccounts(s.db_path));
    // Done for both kinds of register, and always from the full one.
    writeAccountSums(s.db_path, full.accountSums);
    std::vector<requests::PaidRow> rows = full.rows;
    if (paid_register_full) {
        writeRows(*r1, rows);
        requests::writeWholeFile(files::join(s.db_path, QStringLiteral("plateg.txt")), requests::plategText(rows));
    } else {
        // The general register leaves two tables: r2 keeps the full rows and r1 gets the condensed
        // ones. r2 must be written first, because the rows are moved away just below.
        dbf::Table r2 = tables::makeWorkTable(folder, QStringLiteral("r2"), tables::registerPrint);
        writeRows(r2, rows);
        // The old r1 is closed before it is made again. Without this, emplace would evaluate
        // makeWorkTable() while the earlier table was still open.
        r1.reset();
        r1.emplace(tables::makeWorkTable(folder, QStringLiteral("r1"), tables::registerPrint));
        rows = requests::generalRegister(std::move(rows));
        writeRows(*r1, rows);
        requests::writeWholeFile(files::join(s.db_path, QStringLiteral("platsvod.txt")), requests::platsvodText(rows));
    }
    // Either branch has left r1 holding the rows to print, so the preview needs no distinction.
    ui::TableRows printed(*r1);
    dialogs().preview(report::buildDocument(
        requests::paidRegisterLayout(start, end, !paid_register_full, s.user_fio, text::now()),
        printed));
}

void Twnd_z::Button6Click()
{
    const ui::WorkingState& s = ws.state;
    const QDate start = dp1->date(), end = dp2->date();
    // Comes before the question, so the grid is hidden even if the answer is no.
    DBGrid1->hide();
    if (!dialogs().confirm(requests::fullListQuestion(start, end)))
        return;
    // The returned number of lines is used in the closing message.
    const qint64 lines = requests::writeFullList(s.db_path, tables::workTableFolder(s.local_db_dir), start, end);
    dialogs().message(requests::fullListDoneMessage(lines, s.db_path));
}
