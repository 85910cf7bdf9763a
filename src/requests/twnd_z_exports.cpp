// The requests window's exchange with ВИРС and the accounting system: exports of the listed paid documents
// ("-> ВИРС", "-> БУХ") and the refusal notice of a ВИРС request ("Возв.ВИРС").
#include "platform/sql/filter.h"
#include "requests/document_exports.h"
#include "requests/twnd_z.h"
#include "shell/export_mode_dialog.h"
#include "ui/data_source.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>

void Twnd_z::connectExports()
{
    on(Button23, &QPushButton::clicked, &Twnd_z::Button23Click);
    on(Button19, &QPushButton::clicked, &Twnd_z::Button19Click);
    on(Button24, &QPushButton::clicked, &Twnd_z::Button24Click);
    // "Замена ВИРС" (Button47) is connected by the ВИРС correction dialog, created after this window.
    connectDepartmentFiles();
}

dbf::Table Twnd_z::listedDocuments()
{
    const QFileInfo file(Tabz->path());
    dbf::Table source = dbf::Table::open(file.absolutePath(), file.fileName());
    sql::setFilter(source, filter_, sql::FilterOptions{true, true});
    return source;
}

void Twnd_z::Button23Click()
{
    ws.state.export_for_accounting = false;
    outsimr3();
}

void Twnd_z::Button19Click()
{
    ws.state.export_for_accounting = true;
    outsimr3();
}

void Twnd_z::outsimr3()
{
    if (!Tabz)
        return;
    DataSource1->settle();
    if (!ws.wnd_esim || ws.wnd_esim->showModal() != ui::ModalResult::Ok)
        return;
    ui::WorkingState& s = ws.state;
    requests::ExportOptions o;
    o.accounting = s.export_for_accounting;
    o.onlyNew = ws.wnd_esim->rg1->itemIndex() == 0;
    o.articles0305 = s.right_articles_0305;
    o.luma = s.luma_mode;
    o.userDeps = s.user_deps;
    o.extraValues = s.extra_values;
    const int row = DataSource1->currentRow();
    dbf::Table source = listedDocuments();
    requests::exportDocuments(s, dialogs(), source, o, dp1->date(), dp2->date());
    keepRowAfterWrite(row);
}

// "Возв.ВИРС": ВИРС is told the request is refused, then the request goes without a copy in docdel (a copy
// there could be restored and paid after the refusal).
void Twnd_z::Button24Click()
{
    if (tableName_ != u"docz" || !settleCurrent())
        return;
    DeletionNeeds needs{requests::kRefusalNotNew, {}};
    if (const std::optional<QString> refusal = storedDeleteRefusal(needs)) {
        dialogs().message(*refusal, ui::MessageKind::Warning);
        return;
    }
    if (!dialogs().confirm(requests::refusalQuestion(requests::exportDocument(Tabz->current()).semn)))
        return;
    // Written under the request's lock, once it is known to be new still: ВИРС hears of no request that stays.
    needs.beforeRemoval = [this] {
        const requests::ExportDocument d = requests::exportDocument(Tabz->current());
        requests::writeRefusalNotice(ws.state.exchange_dir, d.semn, d.semp);
    };
    req_silent_delete = 6789;
    const auto quiet = qScopeGuard([this] { req_silent_delete = 0; });
    deleteWith(std::move(needs));
}
