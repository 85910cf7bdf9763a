// The contracts window's lists: the payment currencies of the contracts and the
// register file.
#include "contracts/contract_lists.h"
#include "contracts/twnd_dgv.h"

#include "platform/text/dates.h"
#include "ui/pick_targets.h"
#include "ui/workstation.h"

#include <QComboBox>
#include <QDateEdit>

namespace {

const QString kNotPrepared = QStringLiteral("Ошибка подготовки данных или отчет отменен.Операция отменяется");

} // namespace

// Returns nothing only when the user declines the period; the map is otherwise whatever
// paymentCurrencies finds between dtp10 and dtp11. Button19Click and Button20Click ask through
// here too, so a declined question reaches all three callers as an empty optional.
std::optional<QHash<qint64, QStringList>> Twnd_dgv::dogval()
{
    const QDate start = dtp10->date();
    const QDate end = dtp11->date();
    if (!dialogs().confirm(QStringLiteral("Для определения валют оплаты используются документы "
                                          "\nза период с  ") +
                           text::formatDate(start) + QStringLiteral("  по  ") + text::formatDate(end) +
                           QStringLiteral(" ?")))
        return std::nullopt;
    return contracts::paymentCurrencies(dataFolder(), start, end);
}

void Twnd_dgv::Button32Click()
{
    if (!Tdg->active())
        return;
    if (!dialogs().confirm(QStringLiteral("ФОРМИРУЕМ реестр договоров ?")))
        return;
    settle();
    // The unwrapping of paidIn further down relies on ui::refuse not returning: a declined period
    // must end the operation here, before any file is written.
    const std::optional<QHash<qint64, QStringList>> paidIn = dogval();
    if (!paidIn)
        ui::refuse(ws, kNotPrepared);
    contracts::RegisterFile about;
    about.registerName = cr1->currentText();
    about.archive = ws.state.dgv_archive;
    about.currencies = currencyCodes();
    about.paidIn = *paidIn;
    // The register covers the records the grid shows, in the table the window has open, and the
    // closing message counts these same records.
    const QList<qint64> recs = shownRecords(Tdg);
    const QString path = contracts::writeRegisterFile(dataFolder(), headTable_, recs, about);
    dialogs().message(QStringLiteral("Отобрано ") + QString::number(recs.size()) +
                      QStringLiteral(" договоров. Реестр в файле ") + path);
}
