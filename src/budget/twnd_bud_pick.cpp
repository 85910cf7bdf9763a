// The budget window as a picker: the pick into the caller (mode 0), the posting choice of a statement line
// (mode 2), and the creation of a missing article from the request or for the receipt.
#include "budget/article_creation.h"
#include "budget/budget_picks.h"
#include "budget/tw_addst.h"
#include "budget/twnd_bud.h"

#include "ui/data_source.h"
#include "ui/pick_targets.h"
#include "ui/query_cursor.h"
#include "ui/workstation.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Turns the current row of a budget view into a PickedRow and hands it on: to the picking caller,
// to the posting fields of the shared state, or to the dialog that adds an article. Fields are
// read through valueOf, which trims text and gives an empty string for a column the view lacks.
// The two pick handlers close the window with a modal result, Ok for an article pick and Yes for a
// posting choice. The two creation handlers pass a leaf to budget::addLeaf for the table named in
// bud_table_work and leave the window open.
QString valueOf(const ui::DataSource& view, const char* field)
{
    const QString name = QString::fromLatin1(field);
    return view.fieldIndex(name) < 0 ? QString() : view.value(name).toString().trimmed();
}

} // namespace

// The classic and central views carry different columns, so a missing one simply leaves its member
// empty. The two names are looked up by the codes just read, hence after them, and an unknown code
// gives an empty name.
budget::PickedRow Twnd_bud::pickedRow(const ui::DataSource& view) const
{
    budget::PickedRow r;
    r.type = valueOf(view, "t");
    r.kv = valueOf(view, "KV");
    r.tpb = valueOf(view, "TPB");
    r.nmb = valueOf(view, "NMB");
    r.dep = valueOf(view, "DEP");
    r.vayn = valueOf(view, "VAYN");
    r.zfo = valueOf(view, "ZFO");
    r.proekt = valueOf(view, "PROEKT");
    r.viddt = valueOf(view, "VIDDT");
    r.tipp = valueOf(view, "TIPP");
    r.departmentName = departmentNames_.value(r.vayn);
    r.cfoName = cfoNames_.value(r.zfo);
    r.folder = viewFolder_;
    r.table = ws.state.bud_table_work;
    // A record number exists only behind a query cursor; for another kind of cursor rec keeps its
    // default.
    if (const auto* q = dynamic_cast<const ui::QueryCursor*>(view.cursor()))
        r.rec = q->query().recNo(view.currentRow());
    return r;
}

void Twnd_bud::DBGrid1DblClick()
{
    const auto& st = ws.state;
    ui::DataSource* view = shown_;
    // Outside mode 0 a double click does nothing, and neither does one on a view that cannot
    // settle on a record.
    if (st.bud_mode != 0 || !view || !view->settleOnRecord())
        return;
    const budget::PickedRow row = pickedRow(*view);
    if (st.bud_receipts)
        budget::pickReceiptArticle(ws, row);
    else
        budget::pickExpenseArticle(ws, row);
    setModalResult(ui::ModalResult::Ok);
    hide();
}

void Twnd_bud::Button12Click()
{
    auto& st = ws.state;
    // The rate is required before the row is looked at, so a refusal leaves the posting fields as
    // they were.
    if (Edit4->text().trimmed().isEmpty()) {
        dialogs().message(QStringLiteral("укажите курс валюты"), ui::MessageKind::Warning);
        return;
    }
    ui::DataSource* view = central() ? Qvmo1 : Qve2;
    if (!view->settleOnRecord())
        return;
    const budget::PickedRow row = pickedRow(*view);
    st.post_article = row.tpb;
    st.post_article_name = row.nmb;
    st.post_org = row.dep;
    st.post_dept = row.vayn;
    // The classification is posted for the central budget only; otherwise these four fields keep
    // what they held.
    if (central()) {
        st.post_zfo = row.zfo;
        st.post_proekt = row.proekt;
        st.post_viddt = row.viddt;
        st.post_tipp = row.tipp;
    }
    setModalResult(ui::ModalResult::Yes);
    hide();
}

// "Создать статью": the request's own article and classification as a new leaf, when the list found none.
void Twnd_bud::Button43Click()
{
    ui::DataSource* list = shown_;
    // A list that is absent or closed counts as "nothing found" and lets the creation go on.
    if (list && list->active() && !list->isEmpty()) {
        dialogs().message(QStringLiteral("Создать статью нельзя - уже есть перечень подходящих статей "),
                          ui::MessageKind::Warning);
        return;
    }
    ui::DataSource& request = ui::currentRecord(ws, QStringLiteral("wnd_z"), QStringLiteral("DataSource1"));
    const auto field = [&request](const char* name) { return valueOf(request, name); };
    budget::NewLeaf leaf{field("KV"), {field("NBAL"), field("ZFO"), field("PROEKT"), field("VIDDT")}, field("NMBAL"),
                         true};
    const budget::ArticleKey& k = leaf.key;
    // The four parts of the key must all be filled. The quarter and the name are not tested and
    // may be empty.
    if (k.article.isEmpty() || k.zfo.isEmpty() || k.proekt.isEmpty() || k.viddt.isEmpty()) {
        dialogs().message(QStringLiteral("Создать статью нельзя - в заявке не указаны все бюджетные параметры "),
                          ui::MessageKind::Warning);
        return;
    }
    if (!budget::addLeaf(viewFolder_, ws.state.bud_table_work, leaf))
        dialogs().message(QString::fromUtf16(budget::kArticleExists), ui::MessageKind::Warning);
    // The refresh runs after a refusal too, so the list shows the table as it now stands.
    if (list && list->active())
        list->refresh();
}

// "Добавить статью": the current article under the ЦФО, activity kind and project entered in the dialog. Whether
// it exists is checked by the exact code and classification, whatever query the opener gave the list; the list
// then shows that one row.
void Twnd_bud::Button46Click()
{
    ui::DataSource* list = shown_;
    const bool hasRow = list && list->active() && !list->isEmpty();
    const budget::PickedRow row = hasRow ? pickedRow(*list) : budget::PickedRow{};
    // In the central budget only types 0 and 9 can serve as the pattern. With no current row the
    // type is empty, which is refused here as well.
    if (central() && row.type != u"0" && row.type != u"9") {
        dialogs().message(QString::fromUtf16(budget::kTotalRefusedCentral), ui::MessageKind::Warning);
        return;
    }
    Tw_addst& dialog = *ws.w_addst;
    dialog.Edit1->setText(row.tpb);
    // The article is replaced on each call, but the three classification boxes are filled only
    // when empty, so values left from an earlier run survive.
    for (auto [edit, value] : {std::pair{dialog.Edit2, row.zfo}, {dialog.Edit3, row.viddt}, {dialog.Edit4, row.proekt}})
        if (edit->text().isEmpty())
            edit->setText(value);
    dialog.Button1->setEnabled(false);
    if (dialogs().runModal(dialog) != ui::ModalResult::Yes)
        return;
    // The key takes the project before the activity kind, so Edit4 comes ahead of Edit3 here.
    // Swapping them would store each under the other's column.
    const budget::ArticleKey key{dialog.Edit1->text(), dialog.Edit2->text(), dialog.Edit4->text(),
                                 dialog.Edit3->text()};
    budget::ViewQuery only;
    // The table name has to be joined into the text, as a parameter cannot stand for it; the four
    // values are bound.
    only.text = QStringLiteral("select * from ") + ws.state.bud_table_work +
                QStringLiteral(" where (tpb=:tpb) and (zfo=:zfo) and (viddt=:viddt) and (proekt=:proekt) order by tpb");
    only.params.set(QStringLiteral("tpb"), key.article)
        .set(QStringLiteral("zfo"), key.zfo)
        .set(QStringLiteral("viddt"), key.viddt)
        .set(QStringLiteral("proekt"), key.proekt);
    ui::DataSource* view = list ? list : workView();
    // The name is kept only while the code is unchanged. A code retyped in the dialog gets an
    // empty name instead of another article's.
    const budget::NewLeaf leaf{row.kv, key, key.article == row.tpb ? row.nmb : QString(), false};
    const bool added = budget::addLeaf(viewFolder_, ws.state.bud_table_work, leaf);
    // Opened after addLeaf so that the query finds the new row; when the article already existed,
    // the same query shows that one.
    openView(view, only);
    dialogs().message(added ? QStringLiteral("Добавлена новая статья") : QString::fromUtf16(budget::kArticleExists),
                      added ? ui::MessageKind::Information : ui::MessageKind::Warning);
}
