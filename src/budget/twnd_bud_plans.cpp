// The budget window's plan loads of the central budget ("ФинДеп", "План", "Фин.ст.", the structure from s1), the
// conversion of a quarter table into the central layout ("стар-новый ДОРН") and the imports of articles and payment
// priorities from the fixed workbooks ("Rash", "Doh", "prior"). Each file is read and checked whole and every change
// computed before the first write.
#include "budget/plan_loading.h"
#include "budget/twnd_bud.h"

#include "platform/dbf/table.h"
#include "platform/files/local_folder.h"
#include "platform/files/paths.h"
#include "platform/sheet/workbook.h"
#include "tables/names.h"
#include "ui/data_source.h"
#include "ui/workstation.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSet>

namespace {

// Loads budget articles and plan amounts from table files and fixed workbooks into the table on
// view. A handler first asks mayEditBudget, then reads its source, builds the changes in memory
// and hands them to rewriteRows for rows already there and appendRows for new ones. Both writes
// work on the table the window currently shows, so the open budget decides where the data lands.
// Two handlers differ: the conversion makes its own target table, and the priorities go straight
// to prioritet. A bad cell in a workbook throws before a row is written.
const QString kStructureQuestion = QStringLiteral("Загружаем данные по структуре бюджета финансового "
                                                  "департамента.ВЫ УВЕРЕНЫ?(НЕ ЗАБЫЛИ СДЕЛАТЬ КОПИЮ ?)");

QString quarterMismatch(const QString& statia)
{
    return QStringLiteral("Неверно указан квартал - статья ") + statia + QStringLiteral(".Загрузка данных прервана");
}

// Compares cleaned absolute paths as text, so "bud/../bud" equals "bud". Links are not resolved
// and letter case counts.
bool sameFolder(const QString& a, const QString& b)
{
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// A cell of a fixed workbook as text; whole numbers without a fraction or exponent.
QString cellText(const sheet::Sheet& s, int row, int column)
{
    const sheet::Value v = s.value(row, column);
    // Codes are often stored as numbers, and they must come back digit for digit: 12345678901
    // gives "12345678901", not an exponent form. A number with a fraction is written with six
    // decimals, so 2.5 gives "2.500000".
    if (v.isNumber())
        return v.number() == double(qint64(v.number())) ? QString::number(qint64(v.number()))
                                                        : QString::number(v.number(), 'f');
    return v.toString().trimmed();
}

// Does not return: it throws with the file, row and cell name, which ends the import while its
// rows are still only in memory.
[[noreturn]] void badCell(const QString& file, int row, int column, const QString& what)
{
    throw dbf::Error(what, file, row, sheet::CellRef{row, column}.name());
}

// The fixed workbook `name` of ~/qel/2015; the .xlsx of the same base name serves as well.
QString fixedWorkbook(const QString& name)
{
    const QString path = files::join(files::localFolder(), QStringLiteral("2015/") + name);
    if (QFileInfo::exists(path))
        return path;
    const QString xlsx = path + u'x';
    // When neither file exists the .xls path is returned, so the failure to open is reported under
    // the name the caller asked for.
    return QFileInfo::exists(xlsx) ? xlsx : path;
}

} // namespace

// The position in the result equals the row number in the view, which is how later writes find
// their row. A closed view gives an empty list, so a merge then treats each article as new.
std::vector<budget::BudgetValues> Twnd_bud::viewRows(const ui::DataSource& view) const
{
    std::vector<budget::BudgetValues> rows;
    for (int row = 0; view.active() && row < view.rowCount(); ++row)
        rows.push_back(rowValues(view, row));
    return rows;
}

// "ФинДеп": the finance department's plan file of the year into the central view, with the year's dictionaries and the
// total articles of the tree.
void Twnd_bud::Button10Click()
{
    const auto& st = ws.state;
    if (!mayEditBudget())
        return;
    dialogs().message(QStringLiteral("Для обновления данных необходимо всем выйти из программы "
                                     "и сделать копию базы данных бюджета"));
    // The folder follows dictionaryYear_, which opening a quarter sets, and not the quarter box.
    const QString spr = files::join(st.db_path, tables::dictionaryFolderName(dictionaryYear_));
    const std::vector<budget::PlanFileRow> file = budget::readFindep(files::join(spr, QStringLiteral("findep.dbf")));
    // The confirmation below reads file.front(), so an empty file has to be turned away first.
    if (file.empty()) {
        dialogs().message(QStringLiteral("Файл плана финансового департамента пуст"), ui::MessageKind::Warning);
        return;
    }
    if (!dialogs().confirm(QStringLiteral("Загружаем плановые данные  ") + budget::planKindText(file.front()) +
                           QStringLiteral(" в текущий ") + Panel1->text() +
                           QStringLiteral(".ВЫ УВЕРЕНЫ?(НЕ ЗАБЫЛИ СДЕЛАТЬ КОПИЮ ?)")))
        return;

    // What is rebuilt, told in the order the file names it.
    QSet<int> told;
    // Each kind of row is announced once, at its first appearance; amount rows are passed over
    // silently.
    for (const budget::PlanFileRow& row : file) {
        const budget::FindepRowKind kind = budget::findepRowKind(row);
        if (kind == budget::FindepRowKind::Amount || told.contains(int(kind)))
            continue;
        told.insert(int(kind));
        static const QHash<int, QString> texts{
            {int(budget::FindepRowKind::Centre), QStringLiteral("Обновляем справочник ЦФО")},
            {int(budget::FindepRowKind::Project), QStringLiteral("Обновляем справочник ПРОЕКТОВ")},
            {int(budget::FindepRowKind::Activity), QStringLiteral("Обновляем справочник видов деятельности")},
            {int(budget::FindepRowKind::Total), QStringLiteral("Обновляем счетные статьи")}};
        dialogs().message(texts.value(int(kind)));
    }
    // The merge works on copies of the view's rows. A quarter mismatch is therefore reported with
    // the table and the dictionaries still untouched.
    const budget::FindepLoad load = budget::mergeFindep(file, viewRows(*Qvm1), st.bud_receipts);
    if (!load.mismatch.isEmpty()) {
        dialogs().message(quarterMismatch(load.mismatch), ui::MessageKind::Warning);
        return;
    }
    // Pairs each dictionary name with the entries the file gave for it. An absent optional means
    // the file had no such section, and that dictionary is neither probed nor rebuilt.
    const std::pair<const QString&, const std::optional<std::vector<budget::DictionaryEntry>>&> dictionaries[] = {
        {tables::centresDictionary, load.centres},
        {tables::projectsDictionary, load.projects},
        {tables::activityKindsDictionary, load.activities}};
    // A dictionary another copy holds refuses the load before anything is written.
    QDir().mkpath(spr);
    // Only a probe: the table object is dropped at once, and a dictionary that does not exist yet
    // needs no test.
    for (const auto& [name, entries] : dictionaries)
        if (entries && dbf::Table::exists(spr, name))
            dbf::Table::open(spr, name, dbf::OpenMode::Exclusive);
    // Rewrites go before appends because they address rows by number in the view, and appendRows
    // refreshes that view.
    rewriteRows(*Qvm1, load.writes);
    appendRows(load.appended);
    for (const auto& [name, entries] : dictionaries)
        if (entries)
            budget::rebuildDictionary(spr, name, *entries);
    // Runs after the rebuild so that the names in memory come from the new dictionaries.
    loadNames();
    dialogs().message(QStringLiteral("Загрузка данных завершена.Добавлено счетных статей ") +
                      QString::number(load.totals) + QStringLiteral(". Добавлено плановых статей ") +
                      QString::number(load.amounts));
}

// The file picked in `folder`; a file elsewhere is refused (the load reads its folder only).
std::optional<QString> Twnd_bud::pickPlanFile(const QString& folder)
{
    const std::optional<QString> path =
        dialogs().openFile(QStringLiteral("Выберите файл"), QStringLiteral("*.dbf"), folder);
    // Cancelling returns nothing without a message, while a file from another folder is explained
    // first. Callers stop in both cases.
    if (!path)
        return std::nullopt;
    if (!sameFolder(QFileInfo(*path).absolutePath(), folder)) {
        dialogs().message(QStringLiteral("Файл выбирается в папке ") + QDir::toNativeSeparators(folder),
                          ui::MessageKind::Warning);
        return std::nullopt;
    }
    return path;
}

// "План": a budgeting-system plan into the kind's column of the central view, zeroed first.
void Twnd_bud::Button29Click()
{
    const auto& st = ws.state;
    if (!mayEditBudget())
        return;
    const std::optional<QString> path = pickPlanFile(files::join(st.exchange_dir, QStringLiteral("bud")));
    if (!path)
        return;
    const std::vector<budget::PlanFileRow> file = budget::readBudgetingPlan(*path, st.bud_receipts);
    // Both the question and the choice of column use the first row, so the file must have at least
    // one.
    if (file.empty()) {
        dialogs().message(QStringLiteral("В файле нет статей этого бюджета: ") + QFileInfo(*path).fileName(),
                          ui::MessageKind::Warning);
        return;
    }
    if (!dialogs().confirm(QStringLiteral("Загружаем плановые данные  ") + budget::planKindText(file.front()) +
                           QStringLiteral(" в текущий ") + Panel1->text() +
                           QStringLiteral(".ВЫ УВЕРЕНЫ?(НЕ ЗАБЫЛИ СДЕЛАТЬ КОПИЮ ?)")))
        return;
    // The kind of the first row sets the column for the whole file; it is not looked up again for
    // later rows.
    const QString column = budget::planKindColumn(file.front().kind);
    budget::CentralPlanMerge merge(viewRows(*Qvm1));
    // Zeroing comes before the amounts, so an article missing from the file ends with a zero plan
    // rather than its old one. With no column for the kind, nothing is zeroed.
    if (!column.isEmpty())
        merge.zero(column);
    // The file's code loses its first character and gains six zeros to match TPB: "312345678901"
    // becomes "12345678901000000". A failed putAmount abandons the whole merge, including the
    // zeroing, because nothing has been written yet.
    for (const budget::PlanFileRow& row : file)
        if (!merge.putAmount(row, row.statia.mid(1) + QStringLiteral("000000"), column)) {
            dialogs().message(quarterMismatch(row.statia), ui::MessageKind::Warning);
            return;
        }
    rewriteRows(*Qvm1, merge.writes());
    appendRows(merge.appended());
    dialogs().message(QStringLiteral("Загрузка данных завершена.Новых статей ") + QString::number(merge.added()));
}

// "Фин.ст.": the finance department's articles missing from the central view, at the current row's quarter.
void Twnd_bud::Button30Click()
{
    const auto& st = ws.state;
    if (!mayEditBudget())
        return;
    const std::optional<QString> path = pickPlanFile(st.exchange_dir);
    if (!path)
        return;
    const std::vector<budget::StructureFileRow> file = budget::readFinanceStructure(*path, st.bud_receipts);
    // New articles take the quarter of the row the user stands on. A closed or empty view gives an
    // empty quarter.
    const QString kv =
        Qvm1->active() && !Qvm1->isEmpty() ? Qvm1->value(QStringLiteral("KV")).toString().trimmed() : QString();
    if (!dialogs().confirm(kStructureQuestion))
        return;
    budget::CentralPlanMerge merge(viewRows(*Qvm1));
    int added = 0;
    for (const budget::StructureFileRow& row : file) {
        // Built the same way as in the plan load, dropping the first character and adding six
        // zeros, so that both loads recognise the same article.
        const QString key = row.article.mid(1) + QStringLiteral("000000");
        if (merge.hasArticle(key))
            continue;
        // Level and type run in opposite directions: level 9 gives type 0, a leaf, and level 1
        // gives type 8, a total.
        merge.append({{QStringLiteral("KV"), kv},
                      {QStringLiteral("T"), 9 - row.level},
                      {QStringLiteral("TPB"), key},
                      {QStringLiteral("NMB"), row.name}});
        ++added;
    }
    // Only the appended rows are written, so articles already in the view keep their names and
    // amounts.
    appendRows(merge.appended());
    dialogs().message(QStringLiteral("Загрузка данных завершена.Новых статей ") + QString::number(added));
}

// The structure table s1 into the central view, every row appended (whatever file the dialog picks).
void Twnd_bud::Button35Click()
{
    const auto& st = ws.state;
    if (!mayEditBudget())
        return;
    if (!dialogs().openFile(QStringLiteral("Выберите файл"), QStringLiteral("*.dbf"), st.db_path))
        return;
    const QString kv = Edit13->text().trimmed();
    // The length test is needed beside the range, because text compares character by character:
    // "25" lies between "1" and "4" and would otherwise pass.
    if (kv.size() != 1 || kv < u"1" || kv > u"4") {
        dialogs().message(QStringLiteral("Квартал указывается цифрой от 1 до 4: ") + kv, ui::MessageKind::Warning);
        return;
    }
    // Read before the question, so a file that cannot be read stops the load before the user is
    // asked to confirm it.
    const std::vector<budget::StructureFileRow> file = budget::readStructureTable(st.db_path, st.bud_receipts);
    if (!dialogs().confirm(kStructureQuestion))
        return;
    std::vector<budget::BudgetValues> rows;
    const QString s1 = files::join(st.db_path, QStringLiteral("s1.dbf"));
    for (const budget::StructureFileRow& row : file) {
        // The code and the row's type both come from structureCode; its second value goes into T
        // unchanged.
        const auto [code, pairs] = budget::structureCode(row, s1);
        rows.push_back({{QStringLiteral("KV"), kv},
                        {QStringLiteral("T"), pairs},
                        {QStringLiteral("TPB"), code},
                        {QStringLiteral("NMB"), row.name}});
    }
    // Unlike "Фин.ст.", no code is looked up in the view first, so loading the same table again
    // appends its rows once more.
    appendRows(rows);
    dialogs().message(QStringLiteral("Загрузка данных завершена.Новых статей ") + QString::number(rows.size()));
}

// "стар-новый ДОРН": the quarter box's table copied into x<yyyyq> of the central layout.
void Twnd_bud::Button24Click()
{
    const auto& st = ws.state;
    if (!mayEditBudget())
        return;
    const std::optional<int> box = quarterBoxValue();
    if (!box)
        return;
    // For box 20263 the source is b20263, or bp20263 for receipts, and the target is x20263. The
    // table on view is not involved.
    const QString source = quarterTableName(*box);
    if (!dbf::Table::exists(st.db_path, source)) {
        dialogs().message(QStringLiteral("Такой бюджет не найден.Операция отменяется"), ui::MessageKind::Warning);
        return;
    }
    budget::convertToCentral(st.db_path, source, QStringLiteral("x") + QString::number(*box), st.bud_receipts);
    dialogs().message(QStringLiteral("Справочник статей бюджета "));
}

// Articles of a fixed workbook appended to the table on view: type, code without its last six digits, name.
void Twnd_bud::importArticles(const QString& workbook)
{
    if (!mayEditBudget())
        return;
    const QString path = fixedWorkbook(workbook);
    const sheet::Workbook book = sheet::Workbook::open(path);
    const sheet::Sheet& s = book.sheet(1);
    // Rows are collected here and appended after the loop, so one bad cell leaves the table
    // without a partial import.
    std::vector<budget::BudgetValues> rows;
    // Starts at the first row, so the sheet has no heading, and ends at the first empty name. Rows
    // below a gap are not read.
    for (int r = 1; !cellText(s, r, 4).isEmpty(); ++r) {
        bool ok = false;
        const int t = cellText(s, r, 2).toInt(&ok);
        if (!ok)
            badCell(path, r, 2, QStringLiteral("Тип статьи не число"));
        // Eleven digits plus six zeros make the required 17. A shorter code, one with a letter, or
        // a number with a fraction is refused with its cell.
        const QString code = cellText(s, r, 3) + QStringLiteral("000000");
        if (code.size() != 17 || !std::all_of(code.begin(), code.end(), [](QChar c) { return c.isDigit(); }))
            badCell(path, r, 3, QStringLiteral("Код статьи не дает 17-значного кода бюджета"));
        const QString name = cellText(s, r, 4);
        // The quarter is always "1". Names of type 0 are put in lower case and the others in upper
        // case, so totals stand out from leaves.
        budget::BudgetValues row{{QStringLiteral("T"), t},
                                 {QStringLiteral("KV"), QStringLiteral("1")},
                                 {QStringLiteral("TPB"), code},
                                 {QStringLiteral("NMB"), t == 0 ? name.toLower() : name.toUpper()}};
        // Only leaves get a business unit; totals leave DEP unset.
        if (t == 0)
            row[QStringLiteral("DEP")] = QStringLiteral("1");
        rows.push_back(std::move(row));
    }
    appendRows(rows);
}

// "Rash": expense articles from ~/qel/2015/2.xls.
void Twnd_bud::Button47Click()
{
    // The expense table must be the one on view: importArticles appends to the open table without
    // asking which budget it belongs to.
    importArticles(QStringLiteral("2.xls"));
}

// "Doh": receipt articles from ~/qel/2015/1.xls.
void Twnd_bud::Button48Click()
{
    // Same precondition as for "Rash", here with the receipts table on view.
    importArticles(QStringLiteral("1.xls"));
}

// "prior": payment priorities from ~/qel/2015/111.xls into prioritet: article, comment, priority.
void Twnd_bud::Button49Click()
{
    const auto& st = ws.state;
    if (!mayEditBudget())
        return;
    const QString path = fixedWorkbook(QStringLiteral("111.xls"));
    const sheet::Workbook book = sheet::Workbook::open(path);
    const sheet::Sheet& s = book.sheet(1);
    // Shows the first article before the reading starts; it is the same cell the loop begins with.
    dialogs().message(cellText(s, 2, 2));
    struct Priority {
        QString article, comment, priority;
    };
    std::vector<Priority> rows;
    // Row 1 is skipped, unlike in importArticles, and the first empty article ends the list.
    for (int r = 2; !cellText(s, r, 2).isEmpty(); ++r) {
        const QString article = cellText(s, r, 2) + QStringLiteral("000000");
        // The same 17-digit rule as for imported articles; without the six zeros the code would
        // not have the form used in the budget tables.
        if (article.size() != 17 || !std::all_of(article.begin(), article.end(), [](QChar c) { return c.isDigit(); }))
            badCell(path, r, 2, QStringLiteral("Код статьи не дает 17-значного кода бюджета"));
        rows.push_back({article, cellText(s, r, 3), cellText(s, r, 4)});
    }
    // Opened only when each row has passed its check. Rows already in prioritet are neither
    // cleared nor compared, so the new ones are added after them.
    dbf::Table table = dbf::Table::open(st.db_path, QStringLiteral("prioritet"));
    table.holdAppends();
    for (const Priority& p : rows) {
        table.append();
        table.field(QStringLiteral("PRI")).set(p.priority);
        table.field(QStringLiteral("COMM")).set(p.comment);
        table.field(QStringLiteral("NBAL")).set(p.article);
        table.post();
    }
    // Closes the bracket opened by holdAppends and must stay after the last post.
    table.releaseAppends();
}
