// The period collection docot: every payment and receipt of a period in one flat table of the local folder,
// with roubles, the document's currency, the article and the budget classification, for the reports on the
// budget, limits, contracts, payment schedules and paid documents. Built whole under a scratch name and put in
// place at the end: a reader sees the previous collection or the new one, and a failed collection keeps the
// previous one. Faulty rows are reported one by one and still collected; nothing else stops a collection.
#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace dbf {
class TableWriter;
}

namespace ui {
class Dialogs;
struct WorkingState;
}

namespace budget {

// Which documents a source table gives: its date field in [from, until), and the report filters.
struct Selection {
    QString dateField;                 // "D3" payment date, "D5" acceptance, "D1" receipt date
    QDate from;
    QDate until;                       // exclusive
    std::optional<double> contract;    // KDG
    std::optional<double> stage;       // EDG (with a contract only)
    // Department of the budget execution report: payments by DOGFIN = number, or DOGFIN empty and FIOZ = name;
    // receipts by FIOZ = name.
    bool department = false;
    QString departmentNumber;
    QString departmentName;
    QString cfo;                       // ZFO, PROEKT, VIDDT equal to these codes when not empty
    QString project;
    QString activity;
    bool budgetOnly = false;           // NBAL < '3': budget documents only
};

// The filters of the report dialogs, handed over by their windows: kind 3 takes the budget execution report's
// department and classification codes (each the text before the first "/" of its list), kinds 4 and 5 the
// payment schedule's "Только бюджетные документы".
struct ReportFilter {
    bool department = false;
    QString departmentNumber;
    QString departmentName;
    QString cfo;
    QString project;
    QString activity;
    bool budgetOnly = false;
};

// How far a collection has come: called on the calling thread as the sources are read, in pieces of a few
// megabytes, with the pieces read and the pieces in all.
using CollectionProgress = std::function<void(int done, int total)>;

// The departments of `dep`, read once, for turning department names and numbers into each other.
class Departments {
public:
    // Throws dbf::Error when the table is missing or damaged.
    explicit Departments(const QString& dbPath);
    // The names (DEP) of the rows whose number ND is `number`, and the numbers of the rows named `name`.
    QStringList namesOf(const QString& number) const;
    QStringList numbersOf(const QString& name) const;

private:
    QHash<QString, QStringList> names_;
    QHash<QString, QStringList> numbers_;
};

// Twnd_main.fgpx: the number of the one department named `name`, or -1 after "Ошибка - не определен код деп.
// для " + name when there is none or more than one (or its number is not a number).
int departmentNumber(const Departments& departments, const QString& name, ui::Dialogs& dialogs);

// The collection being built: the source tables are noted as they are added and read by commit(), which writes
// their rows to a scratch table of the local folder, shows the messages of faulty rows in source order, and
// puts the table in place as docot. Dropped without commit(), or when commit() fails, it leaves the previous
// docot as it was.
class CollectionBuilder {
public:
    // Reads the database folder, the local folder (local_db_dir), the central mode and collect_for_schedule.
    CollectionBuilder(const ui::WorkingState& state, ui::Dialogs& dialogs);
    ~CollectionBuilder();

    // Twnd_main.gbdr: one row for every payment document of `table` (database folder) that `selection`
    // takes, in file order; `archive` for a monthly archive (KVIT "1"), else "0"; `bankMarks` puts the payer
    // bank's marks before the order number and the document's basis into OSN.
    void addPayments(const QString& table, const Selection& selection, bool archive, bool bankMarks);
    // Twnd_main.gbdp: the same for the receipts of a receipt archive.
    void addReceipts(const QString& table, const Selection& selection, bool bankMarks);

    // Throws dbf::Error (a damaged or missing table, dep missing in the schedule variant).
    void commit(const CollectionProgress& progress = {});

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Twnd_main.getdocd: kind 1 expenses, 2 receipts, 3 both; `contract` and `stage` -1 for any. Expenses come
// from the archives listed from a month before `first` on, by payment date, then (with `inWork`) docz and
// doc by acceptance date; receipts, only without a contract, from the receipt archives by their date.
// Throws dbf::Error (a damaged table, a missing template or `dep`), leaving the previous docot.
void getdocd(const ui::WorkingState& state, ui::Dialogs& dialogs, int kind, qint64 contract, const QDate& first,
             const QDate& last, qint64 stage, bool inWork, bool bankMarks, const CollectionProgress& progress = {});

// Twnd_main.getdoc: kind 1 expenses, 2 receipts, 3 both with the budget execution report's filters, 4 expenses
// and 5 receipts with the payment schedule's; from the archives of the period only.
void getdoc(const ui::WorkingState& state, ui::Dialogs& dialogs, int kind, const QDate& first, const QDate& last,
            const ReportFilter& filter = {}, const CollectionProgress& progress = {});

// The folder docot lives in: local_db_dir, or the fixed local folder while that is not set.
QString collectionFolder(const ui::WorkingState& state);
inline const QString kCollectionTable = QStringLiteral("docot");

} // namespace budget
