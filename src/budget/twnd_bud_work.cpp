// The budget window's work: the level filter, the searches, the central filter, the business unit and department
// of a row, the plan move, and the service switches of the title and button panels.
#include "budget/twnd_bud.h"

#include "platform/text/case.h"
#include "ui/data_source.h"
#include "ui/grid.h"
#include "ui/navigator.h"
#include "ui/query_cursor.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString codeBeforeSlash(const QString& item)
{
    return item.section(u'/', 0, 0).trimmed();
}

} // namespace

// The view the mode works on: mode 1 the central, receipts or classic view; the lists otherwise.
ui::DataSource* Twnd_bud::workView() const
{
    const auto& st = ws.state;
    if (st.bud_mode == 1)
        return central() ? Qvm1 : st.bud_receipts ? Qv11 : Qve1;
    return central() ? Qvmo1 : st.bud_receipts ? qv10 : Qve2;
}

void Twnd_bud::rg1Click()
{
    const auto& st = ws.state;
    budget::ViewQuery q = budget::levelQuery(st.bud_table_work, rg1->itemIndex(), Edit7->text(), cb9->isChecked());
    queries_[Qve1] = q;
    if (central())
        openView(Qvm1, withCentralFilter(q));
    else
        openView(st.bud_receipts ? Qv11 : Qve1, q);
}

// The central filter narrows the central view to the leaves whose codes begin with the filter edits (in the
// regional-branch mode the totals stay).
budget::ViewQuery Twnd_bud::withCentralFilter(const budget::ViewQuery& query) const
{
    if (!centralFilterOn_)
        return query;
    QString condition = QStringLiteral("(t=0)");
    budget::ViewQuery q = query;
    const std::pair<QLineEdit*, const char*> parts[] = {
        {Edit8, "tpb"}, {Edit9, "proekt"}, {Edit10, "zfo"}, {Edit11, "viddt"}, {Edit12, "dep"}};
    for (const auto& [edit, field] : parts) {
        const QString value = edit->text().trimmed();
        if (value.isEmpty())
            continue;
        const QString param = QStringLiteral("f_") + QString::fromLatin1(field);
        condition += QStringLiteral("and(%1 like :%2)").arg(QString::fromLatin1(field), param);
        q.params.set(param, value + u'%');
    }
    if (ws.state.vayn_mode)
        condition = QStringLiteral("((t>0)and(t<9))or (") + condition + u')';
    const int order = q.text.lastIndexOf(QStringLiteral(" order by"));
    const QString head = q.text.left(order), tail = q.text.mid(order);
    const bool hasWhere = head.contains(QStringLiteral(" where "));
    q.text = head + (hasWhere ? QStringLiteral(" and (") : QStringLiteral(" where (")) + condition + u')' + tail;
    return q;
}

void Twnd_bud::Button31Click()
{
    centralFilterOn_ = true;
    rg1Click();
    Button32->setEnabled(true);
    Button31->setEnabled(false);
    dialogs().message(QStringLiteral("Обнаружено статей - ") + QString::number(Qvm1->rowCount()));
}

void Twnd_bud::Button32Click()
{
    const QVariant code = Qvm1->active() && !Qvm1->isEmpty() ? Qvm1->value(QStringLiteral("TPB")) : QVariant();
    centralFilterOn_ = false;
    rg1Click();
    if (code.isValid())
        if (const int row = budget::findCodePrefix(*Qvm1, code.toString()); row >= 0)
            Qvm1->moveTo(row);
    Button32->setEnabled(false);
    Button31->setEnabled(true);
}

void Twnd_bud::edChange(QComboBox* box)
{
    QLineEdit* edit = box == ed10 ? Edit10 : box == ed9 ? Edit9 : box == ed11 ? Edit11 : Edit12;
    edit->setText(codeBeforeSlash(box->currentText()));
}

void Twnd_bud::Edit1Change()
{
    const QString typed = Edit1->text();
    const QString upper = text::upper(typed);
    if (upper != typed) {
        const int at = Edit1->cursorPosition();
        Edit1->setText(upper);
        Edit1->setCursorPosition(at);
    }
    if (!ws.state.vayn_mode)
        Edit8->setText(Edit1->text());
    ui::DataSource* view = workView();
    if (!view->active())
        return;
    const int row = budget::findCodePrefix(*view, Edit1->text());
    if (row >= 0)
        view->moveTo(row);
}

// "Поиск" walks up from the last row; "Далее" goes on from the row above the one found last.
void Twnd_bud::Button14Click()
{
    ui::DataSource* view = workView();
    if (!view->active() || view->isEmpty())
        return;
    const QString wanted = Edit1->text().trimmed();
    const int from = searching_ ? view->currentRow() - 1 : view->rowCount() - 1;
    const int row = from < 0 ? -1 : budget::findNameBackward(*view, from, wanted);
    if (row < 0) {
        searching_ = false;
        Button14->setText(QStringLiteral("Поиск"));
        dialogs().message(QStringLiteral("Не найдено"));
        return;
    }
    view->moveTo(row);
    searching_ = true;
    Button14->setText(QStringLiteral("Далее"));
}

// "Орг" and "Деп": the shared picker lists the business units or the departments and writes the choice into the
// current row of the view in use (its routing of modes 20 and 30).
void Twnd_bud::Button16Click()
{
    ws.state.ref_pick_mode = 20;
    if (ui::Window* picker = ws.window(QStringLiteral("s_v"))) {
        if (picker->isVisible())
            picker->hide();
        picker->show();
        picker->raise();
    }
}

void Twnd_bud::Button15Click()
{
    ws.state.ref_pick_mode = 30;
    if (ui::Window* picker = ws.window(QStringLiteral("s_v"))) {
        if (picker->isVisible())
            picker->hide();
        picker->show();
        picker->raise();
    }
}

// "SAVE": what was typed into the central view is stored; a new row nobody typed into is dropped.
void Twnd_bud::Button18Click()
{
    if (!Qvm1->active())
        return;
    Qvm1->settle();
    Button18->setEnabled(Qvm1->editing());
}

// "план": the year's debt plan takes the plan of the quarter, row by row, in the central view.
void Twnd_bud::Button23Click()
{
    if (!Qvm1->active())
        return;
    const int keep = Qvm1->currentRow();
    for (int row = 0; row < Qvm1->rowCount(); ++row) {
        Qvm1->moveTo(row);
        Qvm1->edit();
        Qvm1->setValue(QStringLiteral("SB"), Qvm1->value(QStringLiteral("SO")));
        Qvm1->setValue(QStringLiteral("SO"), 0.0);
        Qvm1->post();
    }
    if (keep >= 0 && keep < Qvm1->rowCount())
        Qvm1->moveTo(keep);
}

void Twnd_bud::Button1Click()
{
    setModalResult(ui::ModalResult::Cancel);
    hide();
}

void Twnd_bud::Panel1Click()
{
    for (QWidget* w : std::initializer_list<QWidget*>{Button35, Edit13, Button42})
        w->show();
}

void Twnd_bud::Panel1DblClick()
{
    for (QWidget* w : std::initializer_list<QWidget*>{Button47, Button48, Button49, Button37, Button38, Panel8})
        w->show();
    Button26->setEnabled(ws.state.right_edit_budget);
}

void Twnd_bud::Panel3DblClick()
{
    Button10->show();
    Button20->show();
}
