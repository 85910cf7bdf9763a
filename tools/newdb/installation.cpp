// The folder tree, the empty tables, the settings record and the administrator of a new working folder.
#include "installation.h"

#include "bill_files.h"
#include "branch_files.h"
#include "plan_templates.h"
#include "request_templates.h"
#include "deposit_files.h"
#include "budget_export_templates.h"
#include "budget_report_templates.h"
#include "limit_template.h"
#include "schedule_templates.h"
#include "paper_files.h"
#include "platform/dbf/table.h"
#include "platform/text/dates.h"
#include "tables/create.h"
#include "tables/password.h"

#include <QDir>
#include <algorithm>
#include <stdexcept>

namespace newdb {

namespace {

// Folders start-up makes when missing, and the database folder it needs.
const char* const folders[] = {
    "db", "db/logs", "db/tmp", "db/log", "in_out", "out_sbud", "out_sbud/doc", "out_sbud/kor", "out_sbud/arh",
};

// Ends the run with a reason as UTF-8 text, which main decodes the same way before printing it.
// Being noreturn, it lets callers go on without a return after it.
[[noreturn]] void refuse(const QString& reason)
{
    throw std::runtime_error(reason.toStdString());
}

// A missing or an empty folder passes in either mode. Hidden entries count as content, so a folder
// holding just a dot file is refused too.
void checkFolder(const QString& folder, Existing existing)
{
    const QDir dir(folder);
    if (existing == Existing::Refuse && dir.exists() && !dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        refuse(QStringLiteral("Папка %1 уже существует и не пуста. Чтобы добавить только недостающее, "
                              "укажите --add-missing.").arg(folder));
}

// Takes the fixed tree plus the folder of each table in the list. mkpath also makes parents and
// succeeds on a folder that is already there, so repeated paths and a run with AddMissing do no
// harm.
void makeFolders(const QString& folder, const QList<tables::InstalledTable>& list)
{
    QDir root(folder);
    QStringList paths;
    for (const char* f : folders)
        paths.append(QString::fromLatin1(f));
    // Table folders are relative to db; a table with an empty folder lies in db itself, which the
    // fixed tree already has.
    for (const tables::InstalledTable& t : list)
        if (!t.folder.isEmpty())
            paths.append(QDir::cleanPath(QStringLiteral("db/") + t.folder));
    for (const QString& path : paths)
        if (!root.mkpath(path))
            refuse(QStringLiteral("Не удалось создать папку %1").arg(root.filePath(path)));
}

// Adds a record without looking for an earlier one, so the caller runs it only when the data table
// was made in this run.
void appendSettingsRecord(const QString& db, const QDate& today)
{
    dbf::Table data = dbf::Table::open(db, QStringLiteral("data"));
    data.append();
    data.field("DT").set(text::formatDate(today));
    data.field("R2").set(QStringLiteral("0"));   // raised before each use: the first identifier is 1
    data.field("NUM").set(1);
    data.field("NUMPP1").set(1);
    data.field("NUMPP2").set(1);
    data.post();
}

} // namespace

Rights allRights()
{
    Rights rights;
    rights.fill(true);
    return rights;
}

// Stores the password string as given, so the caller must hash it first. It does not check whether
// the login is already in the table.
void appendUser(dbf::Table& users, const QString& login, const QString& displayName, const QByteArray& passwordHash,
                const Rights& rights)
{
    users.append();
    users.field("TYPE").set(0);
    users.field("KOD").set(login);
    users.field("FIO").set(displayName);
    users.field("P").set(QString::fromLatin1(passwordHash));
    // Index 0 goes to F1 and index 39 to F40, so the table needs a field for every element of
    // Rights.
    for (size_t i = 0; i < rights.size(); ++i)
        users.field(QStringLiteral("F%1").arg(i + 1)).set(rights[i]);
    users.field("VKS").set(QStringLiteral("1"));
    users.post();
}

// Works in a fixed order: check the folder, note which tables are missing, get the password, make
// folders, tables and files, then add the first records. Nothing is undone on a throw, so tables
// and files already written stay in the folder.
Made makeInstallation(const QString& folder, const QDate& today, Existing existing,
                      const std::function<QString()>& askPassword)
{
    checkFolder(folder, existing);
    const QString db = QDir(folder).filePath(QStringLiteral("db"));
    // The list depends on the year. main asks for it again with the same date and compares its
    // size with made.tables to tell a fresh installation, so each table made must be listed there
    // once.
    const QList<tables::InstalledTable> list = tables::installedTables(today.year());

    // This list is taken before any table is created and not refreshed. isMissing therefore still
    // answers true for a table made further down, which is how first records reach new tables and
    // leave existing ones alone.
    QList<tables::InstalledTable> missing;
    for (const tables::InstalledTable& t : list)
        if (!dbf::Table::exists(QDir(db).filePath(t.folder), t.name))
            missing.append(t);
    const auto isMissing = [&](const char* name) {
        return std::any_of(missing.begin(), missing.end(), [&](const auto& t) { return t.name == QLatin1String(name); });
    };

    // The password is asked before anything is written, so a refused one leaves no half-made folder.
    QByteArray adminHash;
    // With nms already present the password is not asked for and adminHash stays empty, which
    // later means no administrator is added.
    if (isMissing("nms")) {
        const QString password = askPassword();
        if (password.isEmpty())
            refuse(QStringLiteral("Пароль администратора не может быть пустым"));
        adminHash = tables::hashPassword(password);
    }

    // The folders must come first, since the tables and files are written into them.
    makeFolders(folder, list);
    Made made;
    for (const tables::InstalledTable& t : missing) {
        tables::createTable(QDir(db).filePath(t.folder), t.name, *t.layout);
        made.tables.append(t.folder.isEmpty() ? t.name : t.folder + QLatin1Char('/') + t.name);
    }
    made.files = writeBillFiles(db) + writeDepositFiles(db) + writeLimitTemplate(db) + writeScheduleTemplates(db) +
                 writePaperTemplate(db) +
                 writeRequestTemplates(db) + writePlanTemplates(QDir::cleanPath(db + u'/' + tables::planFolder)) +
                 writeBudgetReportTemplates(db) +
                 writeBudgetExportTemplates(db, QDir::cleanPath(db + u'/' + tables::planFolder)) +
                 writeBranchFiles(db);
    if (isMissing("data")) {
        appendSettingsRecord(db, today);
        made.settingsRecord = true;
    }
    // A new acnum starts with one record whose NUM is 1.
    if (isMissing("acnum")) {
        dbf::Table codes = dbf::Table::open(db, QStringLiteral("acnum"));
        codes.append();
        codes.field("NUM").set(1);
        codes.post();
    }
    // A new acrst gets one register, number 0, so there is an entry to choose from the start.
    if (isMissing("acrst")) {
        dbf::Table registers = dbf::Table::open(db, QStringLiteral("acrst"));
        registers.append();
        registers.field("NM").set(0);
        registers.field("NAME").set(QStringLiteral("Основной"));
        registers.field("F1").set(QStringLiteral("1"));
        registers.post();
    }
    // The daily register edits its parameters in place: each table holds its one record from the start.
    for (const char* name : {"drgalt", "dr1galt", "dr2galt"})
        if (isMissing(name)) {
            dbf::Table params = dbf::Table::open(db, QString::fromLatin1(name));
            params.append();
            params.post();
        }
    // A filled hash stands for "nms was made now". Adding missing tables to a folder that has nms
    // leaves its users as they are and made.administrator false.
    if (!adminHash.isEmpty()) {
        dbf::Table users = dbf::Table::open(db, QStringLiteral("nms"));
        appendUser(users, QString::fromLatin1(adminLogin), QStringLiteral("Администратор"), adminHash, allRights());
        made.administrator = true;
    }
    return made;
}

} // namespace newdb
