// The requests window's period lists ("Документы"): the filter dialog, the list of payments or receipts as
// r1 and the text file, then the print or the workbook.
#include "platform/dbf/scan.h"
#include "platform/files/local_folder.h"
#include "platform/files/paths.h"
#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/sheet/workbook.h"
#include "platform/text/clock.h"
#include "requests/kvartal.h"
#include "requests/period_list_output.h"
#include "requests/period_lists.h"
#include "requests/report_values.h"
#include "requests/twnd_doc.h"
#include "requests/twnd_z.h"
#include "tables/names.h"
#include "tables/work_table.h"
#include "ui/report_rows.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Code and name columns of a table read once: the first row of each code.
QHash<QString, QString> namesByCode(const QString& folder, const QString& table, const char* code, const char* name)
{
    // A missing table gives an empty map, so every later lookup through value() returns an empty
    // name instead of failing.
    QHash<QString, QString> out;
    if (!dbf::Table::exists(folder, table))
        return out;
    dbf::Scan scan(folder, table);
    const int c = scan.fieldIndex(QString::fromLatin1(code)), n = scan.fieldIndex(QString::fromLatin1(name));
    scan.forEach([&](const dbf::RecordView& r) {
        const QString key = r.string(c).trimmed();
        // Keeps the first name of a code: if a code stands in two rows, the second row's name is
        // ignored. Codes are compared after trimming.
        if (!out.contains(key))
            out.insert(key, r.string(n).trimmed());
    });
    return out;
}

// The item's code: trimmed, cut before its first "/".
QString itemCode(const QComboBox* box)
{
    // "12 / Repairs" gives "12"; an item without a slash gives its whole trimmed text, and an
    // empty box gives an empty string.
    return box->currentText().trimmed().section(u'/', 0, 0).trimmed();
}

// Appends one r1 record for each row, in the order given, and posts it before the next begins.
void writeListRows(dbf::Table& r1, const std::vector<requests::ListRow>& rows)
{
    for (const requests::ListRow& x : rows) {
        r1.append();
        // SUM0, like srur below, is set only when the row has a value, so an absent sum isn't
        // written as a computed zero.
        if (x.sum0)
            r1.field("SUM0").set(*x.sum0);
        r1.field("D2").set(x.d2);
        r1.field("OSN").set(x.osn);
        r1.field("N").set(x.n);
        r1.field("NBAL").set(x.nbal);
        r1.field("NMPOL").set(x.nmpol);
        r1.field("TPOPL").set(x.tpopl);
        r1.field("GROUND").set(x.ground);
        r1.field("ACC").set(x.acc);
        r1.field("R3").set(x.r3);
        r1.field("inn").set(x.inn);
        r1.field("b2").set(x.b2);
        if (x.srur)
            r1.field("srur").set(*x.srur);
        r1.field("tp").set(x.tp);
        r1.field("nazn").set(x.nazn);
        r1.field("dp").set(x.dp);
        r1.field("deve").set(x.deve);
        r1.field("d3").set(x.d3);
        r1.post();
    }
}

} // namespace

void Twnd_z::connectLists()
{
    on(Button7, &QPushButton::clicked, &Twnd_z::Button7Click);
    // The journal's buttons are connected from here, which also creates the object that lists()
    // depends on.
    connectJournal();
}

void Twnd_z::Button7Click()
{
    auto* dialog = qobject_cast<Twnd_doc*>(ws.window(u"wnd_doc"));
    if (!dialog)
        return;
    const ui::ModalResult result = dialog->showModal();
    // Yes and No both go on to the list, and any other result cancels. The answer itself isn't
    // passed along: spisok() takes the kind of list from the dialog's list_receipts.
    if (result != ui::ModalResult::Yes && result != ui::ModalResult::No)
        return;
    spisok();
}

// Collects the filters from the dialog, builds the list in memory, writes it to r1 and to the text
// file, and then makes either the workbook or the print. The dialog has already closed by then;
// its controls keep their values because the window object lives on.
void Twnd_z::spisok()
{
    auto* dialog = qobject_cast<Twnd_doc*>(ws.window(u"wnd_doc"));
    if (!dialog)
        return;
    const ui::WorkingState& s = ws.state;
    requests::PeriodListOptions o;
    o.receipts = dialog->list_receipts;
    o.from = dp1->date();
    o.to = dp2->date();
    o.accounts = dialog->cb1->isChecked();
    o.level7 = dialog->cb2->isChecked();
    o.noQuarters = dialog->cbkv->isChecked();
    o.article = dialog->Edit1->text().trimmed();
    o.inn = dialog->Edit2->text().trimmed();
    o.basis = dialog->Edit3->text().trimmed();
    o.customer = dialog->ccbz->currentText().trimmed();
    o.dorn = s.dorn_mode;
    o.vayn = s.vayn_mode;
    o.luma = s.luma_mode;
    // Outside this mode the item codes and the priority keep their default values, whatever the
    // boxes hold.
    if (o.dorn) {
        o.cfo = itemCode(dialog->ccb1);
        o.project = itemCode(dialog->ccb2);
        o.activity = itemCode(dialog->ccb3);
        o.priority = dialog->cpri->currentText();
    }
    if (!dialogs().confirm(requests::periodListQuestion(o)))
        return;
    // A warning only; the list is still built with the customer filter in place.
    if (o.receipts && !o.customer.isEmpty())
        dialogs().message(requests::kReceiptsByDepartmentWarning, ui::MessageKind::Warning);

    const QString folder = tables::workTableFolder(s.local_db_dir);
    // zdoc is cleared for the list as for every report; the documents stay in memory.
    tables::makeWorkTable(folder, QStringLiteral("zdoc"), tables::reportDocuments);
    const std::vector<requests::ListDocument> docs = requests::collectListDocuments(s.db_path, o);
    // The article names come from the budget table of today's quarter, not from the quarters of
    // the requested period.
    const QString quarterTable = requests::kvartal(text::today()).budget_table;
    // Receipts take their names from the twin of the quarter's table, payments from the table
    // itself.
    const QHash<QString, QString> articles =
        namesByCode(s.db_path, o.receipts ? tables::receiptBudgetTwin(quarterTable) : quarterTable, "TPB", "NMB");
    const QHash<QString, QString> accounts = namesByCode(s.db_path, QStringLiteral("koracc"), "ACC", "NAME");
    // The two lookups return an empty string for an unknown code. They capture the maps by
    // reference, so articles and accounts have to outlive this call.
    const requests::PeriodList list = requests::buildPeriodList(
        docs, o, [&](const QString& a) { return articles.value(a); },
        [&](const QString& a) { return accounts.value(a); });
    // Documents without a rate are reported, but the output goes on.
    if (!list.withoutRate.isEmpty())
        dialogs().message(requests::withoutRateWarning(list.withoutRate), ui::MessageKind::Warning);

    // r1 and the text file are written before the output is chosen, so both exist for the workbook
    // as well as for the print, and remain if the template can't be opened.
    dbf::Table r1 = tables::makeWorkTable(folder, QStringLiteral("r1"), tables::registerPrint);
    writeListRows(r1, list.rows);
    requests::writeWholeFile(files::join(s.db_path, requests::periodListFileName(o.receipts)),
                             requests::periodListText(list, o.receipts));

    // The workbook replaces the print: each way out of this branch returns before the preview.
    if (dialog->cb3->isChecked()) {
        std::optional<sheet::Workbook> book;
        const QString templateName = o.receipts ? QStringLiteral("pd.xls") : QStringLiteral("rd.xls");
        try {
            book.emplace(sheet::Workbook::openTemplate(files::join(s.db_path, templateName)));
        } catch (const std::exception& e) {
            dialogs().message(QStringLiteral("Нет шаблона ") + templateName + u'\n' + QString::fromUtf8(e.what()),
                              ui::MessageKind::Warning);
            return;
        }
        requests::PeriodSheetContext c;
        // The sheet's filter lines get the full text of the boxes, while the list itself was
        // filtered by the part before the slash.
        c.filters = requests::periodSheetFilters(o, o.dorn ? dialog->ccb1->currentText().trimmed() : QString(),
                                                 o.dorn ? dialog->ccb2->currentText().trimmed() : QString(),
                                                 o.dorn ? dialog->ccb3->currentText().trimmed() : QString());
        c.accountAndProject = o.dorn && dialog->cbc->isChecked();
        // The dictionary is read only when the project column is wanted, and from the folder of
        // the business date's year.
        if (c.accountAndProject)
            c.projects = namesByCode(files::join(s.db_path, tables::dictionaryFolderName(businessDate().year())),
                                     tables::projectsDictionary, "PROEKT", "PROEKTN");
        c.userFio = s.user_fio;
        c.now = text::now();
        requests::fillPeriodListSheet(*book, list, o, c);
        // The result is saved under the local folder, while its template is read from the database
        // folder.
        const QString out =
            files::join(files::makePath(files::localFolder()), requests::periodSheetName(o, s.user_deps));
        book->save(out);
        dialogs().showFile(out);
        return;
    }
    r1.first();
    ui::TableRows printed(r1);
    dialogs().preview(report::buildDocument(requests::periodListLayout(o, s.user_fio, text::now()), printed));
}
