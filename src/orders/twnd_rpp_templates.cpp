// The rouble order window's templates and registers: storing the order as an order template or a tax template,
// showing the template windows that fill a new order or the current one, the registers window and the daily
// register.
#include "orders/twnd_rpp.h"

#include "orders/order_templates.h"
#include "orders/twnd_nal.h"
#include "orders/twnd_s.h"
#include "platform/sql/filter.h"
#include "platform/sql/quote.h"
#include "ui/data_source.h"
#include "ui/radio_group.h"
#include "ui/workstation.h"

#include <QComboBox>

void Twnd_rpp::BitBtn2Click()
{
    if (!Tabp->settleOnRecord())
        return;
    dbf::Table templates = dbf::Table::open(ws.state.db_path, QStringLiteral("sablon"));
    templates.append();
    for (const QString& f : orders::kTemplateStoredFields)
        templates.field(f).set(Tabp->value(f));
    templates.post();
}

void Twnd_rpp::showTemplates(bool purpose)
{
    ui::Window* window = ws.window(u"wnd_s");
    if (!window)
        return;
    tpl_purpose_mode = purpose;
    if (window->isVisible())
        window->hide();
    window->show();
    window->raise();
}

void Twnd_rpp::BitBtn10Click()
{
    showTemplates(false);
}

void Twnd_rpp::Button10Click()
{
    showTemplates(true);
}

void Twnd_rpp::Button11Click()
{
    ui::Window* window = ws.window(u"wnd_nal");
    if (!window)
        return;
    Tabp->storeTyped(); // the tax templates window writes into this order, a new one included
    if (window->isVisible())
        window->hide();
    window->show();
    window->raise();
}

// The order's payee and tax fields go into the first template of the kind with
// the same payee INN and KPP (when the user says so) or into a new one.
void Twnd_rpp::Button12Click()
{
    if (!Tabp->settleOnRecord())
        return;
    const int kind = orders::storedTaxKind(ccb1->currentIndex());
    const QString inn = field("INNPOL").trimmed(), kpp = field("KPPL").trimmed();
    dbf::Table templates = dbf::Table::open(ws.state.db_path, QStringLiteral("nalog"));
    sql::setFilter(templates, QStringLiteral("(tp=%1) and (innpol=%2) and (kppl=%3)")
                                  .arg(sql::quote(QString::number(kind)), sql::quote(inn), sql::quote(kpp)));
    int count = 0;
    qint64 first = 0;
    for (templates.first(); !templates.eof(); templates.next())
        if (count++ == 0)
            first = templates.recNo();
    const bool update = count > 0 && dialogs().confirm(orders::taxTemplateQuestion(kind, count, inn, kpp));
    if (update) {
        templates.go(first);
        templates.edit();
    } else {
        templates.append();
        templates.field(QStringLiteral("TP")).set(QString::number(kind));
    }
    templates.field(QStringLiteral("COMMENT")).set(Tabp->value(QStringLiteral("GROUND")));
    templates.field(QStringLiteral("GROUND")).set(Tabp->value(QStringLiteral("GROUND")));
    for (const QString& f : orders::kTaxTemplateStoredFields)
        templates.field(f).set(Tabp->value(f));
    templates.post();
    // An open templates window shows the kind the order went under.
    if (auto* window = qobject_cast<Twnd_nal*>(ws.window(u"wnd_nal")); window && window->isVisible())
        window->rg1->setItemIndex(kind);
    dialogs().message(orders::taxTemplateStoredText(kind, update));
}

void Twnd_rpp::BitBtn13Click()
{
    ui::Window* window = ws.window(u"w_rpp");
    if (!window)
        return;
    if (window->isVisible())
        window->hide();
    window->show();
    window->raise();
}

void Twnd_rpp::Button25Click()
{
    if (ui::Window* window = ws.window(u"w_galt"))
        window->showModal();
}
