// The rouble order window's printing: marking orders for print, printing this
// user's marked orders on the payment order form, and taking a mark back.
#include "orders/twnd_rpp.h"

#include "orders/order_print.h"
#include "orders/order_rules.h"
#include "platform/report/engine.h"
#include "platform/sql/filter.h"
#include "platform/sql/quote.h"
#include "tables/layouts.h"
#include "tables/work_table.h"
#include "ui/data_source.h"
#include "ui/pick_targets.h"
#include "ui/radio_group.h"
#include "ui/report_rows.h"
#include "ui/workstation.h"

#include <QCheckBox>
#include <QScopeGuard>
#include <QTabWidget>

using orders::OrderList;

// Marking, sending and their undo change an order whatever the page: the guard
// is off for their own edits.
void Twnd_rpp::unguarded(const std::function<void()>& edit)
{
    const bool guard = rpp_edit_guard;
    rpp_edit_guard = false;
    const auto restore = qScopeGuard([this, guard] { rpp_edit_guard = guard; });
    edit();
}

void Twnd_rpp::writeUnguarded(std::initializer_list<std::pair<const char*, QVariant>> values)
{
    unguarded([&] { ui::writeRecord(*Tabp, values, true); });
}

void Twnd_rpp::BitBtn6Click()
{
    if (!hasOrder() || !checkpp())
        return;
    const QString code = field("R20").trimmed();
    if (code.size() > 5)
        dialogs().message(orders::longCodeWarning(code), ui::MessageKind::Warning);
    writeUnguarded({{"PRINT", rpp_print_view ? QString() : QStringLiteral("X")}, {"R1", ws.state.user_fio}});
}

void Twnd_rpp::BitBtn11Click()
{
    if (!Tabp->settleOnRecord())
        return;
    writeUnguarded({{"PRINT", QString()}});
}

QString Twnd_rpp::ownMarksFilter() const
{
    return orders::orderListFilter(int(OrderList::ToPrint), ws.state.org_kind_set, rg14->itemIndex()) +
           QStringLiteral(" and (r1=%1)").arg(sql::quote(ws.state.user_fio));
}

void Twnd_rpp::BitBtn7Click()
{
    if (Tabp->active())
        Tabp->settle();
    const QString remembered = hasOrder() ? field("NP").trimmed() : QString();
    const QString filter = ownMarksFilter();

    // The marks are read once: the orders printed are the orders unmarked,
    // whatever another copy does meanwhile.
    QList<qint64> printed;
    {
        dbf::Table marked = dbf::Table::open(ws.state.db_path, QStringLiteral("doc"));
        sql::setFilter(marked, filter);
        for (marked.first(); !marked.eof(); marked.next())
            printed << marked.recNo();
        // Nothing to print: said, and the list stays as it was.
        if (printed.isEmpty()) {
            dialogs().message(QStringLiteral("Нет п.п., помеченных для печати"), ui::MessageKind::Warning);
            return;
        }
        rg1->setItemIndex(int(OrderList::ToPrint));
        openOrders(filter);
        dbf::Table ppp = tables::makeWorkTable(tables::workTableFolder(ws.state.local_db_dir), QStringLiteral("ppp"),
                                               tables::paydocRecord);
        orders::fillPrintTable(marked, ppp, ccb2->isChecked());
        ui::TableRows rows(ppp);
        dialogs().preview(report::buildDocument(orders::paymentOrderLayout(), rows));
    }

    closeOrders();
    orders::clearPrintMarks(ws.state.db_path, printed, ws.state.user_fio);

    PageControl1->setCurrentWidget(TabSheet1);
    rg1->setItemIndex(int(OrderList::New));
    if (!Tabp->active() || Tabp->isEmpty())
        return;
    const int np = Tabp->requireField(QStringLiteral("NP"));
    for (int row = Tabp->rowCount() - 1; row >= 0; --row) {
        if (!remembered.isEmpty() && Tabp->value(row, np).toString().trimmed() == remembered) {
            Tabp->moveTo(row);
            return;
        }
    }
    Tabp->first();
}
