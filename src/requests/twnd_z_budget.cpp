// The request's budget article: picked in the budget window in the central mode (its list narrowed to the
// request's article and classification), in the restricted picker with one remaining amount elsewhere.
#include "requests/twnd_z.h"

#include "budget/twnd_bs.h"
#include "budget/twnd_bud.h"
#include "platform/text/dates.h"
#include "ui/pick_targets.h"
#include "ui/workstation.h"

#include <QLabel>
#include <QPushButton>

namespace {

QString fieldText(const ui::DataSource& record, const char* field)
{
    return record.value(QString::fromLatin1(field)).toString().trimmed();
}

} // namespace

void Twnd_z::connectBudgetPicker()
{
    on(budgetArticleButton, &QPushButton::clicked, &Twnd_z::BitBtn8Click);
}

void Twnd_z::BitBtn8Click()
{
    auto& st = ws.state;
    ui::DataSource& request = ui::currentRecord(ws, objectName(), QStringLiteral("DataSource1"));
    const QDate date = request.value(QStringLiteral("D1")).toDate();
    kvartal(date.isValid() ? date : text::parseDate(st.work_date));
    if (!st.dorn_mode) {
        getbudqel();
        return;
    }
    const QString article = fieldText(request, "NBAL");
    const QString zfo = fieldText(request, "ZFO");
    if (st.vayn_mode && zfo.isEmpty()) {
        dialogs().message(QStringLiteral("Не указан параметр ЦФО .Выбор статьи бюджета отменяется"),
                          ui::MessageKind::Warning);
        return;
    }
    st.bud_pick_for_tax = false;
    st.bud_pick_allowed = true;
    st.bud_open_table.clear();
    st.pick_caller = 0;
    // Each classification the request has narrows the list to the rows beginning with it; the values are parameters.
    budget::ViewQuery list;
    list.text = QStringLiteral("select * from ") + st.budget_table + QStringLiteral(" where ((t=0)or(t=9))");
    const std::pair<const char*, QString> prefixes[] = {{"tpb", article},
                                                        {"zfo", zfo},
                                                        {"proekt", fieldText(request, "PROEKT")},
                                                        {"viddt", fieldText(request, "VIDDT")}};
    for (const auto& [field, value] : prefixes) {
        if (value.isEmpty())
            continue;
        const QString name = QString::fromLatin1(field);
        list.text += QStringLiteral(" and (") + name + QStringLiteral(" like :") + name + u')';
        list.params.set(name, value + u'%');
    }
    if (st.vayn_mode) {
        list.text += QStringLiteral(" and (dep = :dep)");
        list.params.set(QStringLiteral("dep"), fieldText(request, "VAYN"));
    }
    list.text += QStringLiteral(" order by tpb");
    Twnd_bud& bud = *ws.wnd_bud;
    bud.setListQuery(bud.Qvmo1, list);
    st.bud_mode = 0;
    st.bud_receipts = false;
    st.last_article = article;
    st.bud_search = article;
    // Shown after the window is opened anew: hiding it hides the article-creation buttons.
    bud.reopen();
    bud.Button43->show();
}

// The restricted picker lists the postable rows with the remaining amount of the request's kind of funds.
void Twnd_z::getbudqel()
{
    auto& st = ws.state;
    ui::DataSource& request = ui::currentRecord(ws, objectName(), QStringLiteral("DataSource1"));
    const bool offset = request.value(QStringLiteral("ZZ")).toInt() != 0;
    const QVariant kind = request.value(QStringLiteral("TBUD"));
    const QString month = QString::number(quarter_month);
    QString column;
    switch (kind.isValid() ? kind.toInt() : -1) {
    case 0: column = offset ? QStringLiteral("szpd") : QStringLiteral("sodop"); break;
    case 1: column = offset ? QStringLiteral("szpt") : QStringLiteral("stdop") + month; break;
    case 2: column = offset ? QStringLiteral("szpz") : QStringLiteral("szdop") + month; break;
    default:
        dialogs().message(QStringLiteral("Предварительно укажите тип средств бюджета"), ui::MessageKind::Warning);
        return;
    }
    Twnd_bs& bs = *ws.wnd_bs;
    bs.Panel4->setText(QStringLiteral("Бюджет ") + st.budget_table);
    bs.tableName = st.budget_table;
    bs.filter = QStringLiteral("(t=0)or(t=9)");
    bs.showRemainder(column);
    // A request without an article is searched from the list's own search text.
    if (!fieldText(request, "NBAL").isEmpty())
        st.bud_search = fieldText(request, "NBAL");
    if (dialogs().runModal(bs) != ui::ModalResult::Ok)
        return;
    // The positions of a department's request keep the articles the department gave them.
    if (!fieldText(request, "ZR3").isEmpty()) {
        dialogs().message(QStringLiteral("У заявки подразделения запрещено изменять статью бюджета.Операция отменяется"),
                          ui::MessageKind::Warning);
        return;
    }
    ui::writeRecord(request, {{"NBAL", bs.chosen("TPB")}, {"NMBAL", bs.chosen("NMB")}, {"VAYN", bs.chosen("DEP")}},
                    false);
    // A salary or tax request keeps its salary department; another takes the row's, when the row has one.
    if (fieldText(request, "KPROG").isEmpty() && !bs.chosen("VAYN").trimmed().isEmpty())
        ui::writeRecord(request, {{"DEP", bs.chosen("VAYN")}}, false);
    st.bud_search = bs.chosen("TPB");
    st.last_article = bs.chosen("TPB");
}
