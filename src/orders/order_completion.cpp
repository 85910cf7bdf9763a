// "Сумма пр." on the current order.
#include "orders/order_completion.h"

#include "orders/order_rules.h"
#include "shell/amount_words.h"
#include "shell/settings_record.h"
#include "shell/taxpayer_control.h"
#include "platform/dbf/transaction.h"
#include "platform/text/numbers.h"
#include "ui/data_source.h"
#include "ui/dialogs.h"
#include "ui/pick_targets.h"
#include "ui/window.h"
#include "ui/working_state.h"

#include <stdexcept>

namespace orders {

namespace {

// Completes an order by filling in its number, amount texts, user name and tax fields, all inside
// one transaction. completeOrder leads: it puts the order in edit, reads the stored values, works
// out the amount in words, takes a number if there is none, and then writes, posts and commits.
// Numbers come from a counter in the settings record through takeOrderNumber. On any exception the
// edit is cancelled and the exception goes on to the caller.
QString text(const ui::DataSource& order, const char* field)
{
    return order.value(QString::fromLatin1(field)).toString();
}

void set(ui::DataSource& order, const char* field, const QVariant& value)
{
    order.setValue(QString::fromLatin1(field), value);
}

// The sum is passed on as text with two decimals. An amount that cannot be put into words arrives
// as std::invalid_argument and is turned into a refusal shown to the user; no value is returned
// after that call, so it has to throw.
QString amountInWords(ui::Dialogs& dialogs, double sum)
{
    try {
        return shell::amountInWords(text::formatNumber(sum, u"0.00")).words.trimmed();
    } catch (const std::invalid_argument& refusal) {
        ui::refuseAfterLocks(dialogs, QString::fromUtf8(refusal.what()));
    }
}

void writeTaxFields(ui::DataSource& order)
{
    TaxFields f{text(order, "KPPP"),  text(order, "KPPL"),  text(order, "P101"),  text(order, "P106"),
                text(order, "KBK"),   text(order, "OKATO"), text(order, "P108"),  text(order, "P1071"),
                text(order, "P1072"), text(order, "P1073"), text(order, "P109"),  text(order, "P110")};
    f = blankShortTaxFields(f);
    const std::pair<const char*, const QString*> fields[] = {
        {"KPPP", &f.KPPP},   {"KPPL", &f.KPPL},   {"P101", &f.P101},   {"P106", &f.P106},
        {"KBK", &f.KBK},     {"OKATO", &f.OKATO}, {"P108", &f.P108},   {"P1071", &f.P1071},
        {"P1072", &f.P1072}, {"P1073", &f.P1073}, {"P109", &f.P109},   {"P110", &f.P110}};
    // Only values that blankShortTaxFields changed are written back, so untouched fields are not
    // set again.
    for (const auto& [field, value] : fields)
        if (*value != text(order, field))
            set(order, field, *value);
}

} // namespace

QString takeOrderNumber(const QString& dbPath, ui::Dialogs& dialogs)
{
    dbf::Table data = shell::openSettings(dbPath);
    // Kept outside the callback so that the handler below can name the refused number after the
    // callback has thrown.
    qint64 refusedNumber = 0;
    try {
        const qint64 number = shell::takeCounter(data, QStringLiteral("NUMPP2"), [&](qint64 counter) {
            const qint64 given = orderNumberFor(counter);
            // Tested inside the callback, before a number is handed back, so a number too wide for
            // the field is never given out.
            if (QString::number(given).size() > kOrderNumberWidth) {
                refusedNumber = given;
                throw ui::Abort();
            }
            return given;
        });
        return QString::number(number);
    } catch (const ui::Abort&) {
        dialogs.messageAfterLocks(numberTooLongText(refusedNumber));
        throw;
    }
}

bool completeOrder(const ui::WorkingState& st, ui::Dialogs& dialogs, ui::DataSource& order)
{
    // This question comes before the transaction and the edit, so a declined payee leaves nothing
    // to undo.
    if (st.dorn_mode && !st.luma_mode &&
        !shell::checkTaxpayerControl(st, dialogs, text(order, "INNPOL").trimmed()))
        return false;
    // The number and the order in one transaction: a stop between them leaves neither. The amount and the name kept
    // are the order's as stored, locked and read again: another copy may have changed them since it was listed.
    dbf::Transaction tx;
    order.edit();
    try {
        const QString preparedBy = text(order, "FIOKV");
        const double sum = order.value(QStringLiteral("SUM")).toDouble();
        // Worked out before a number is taken, so an amount that is refused doesn't use one up.
        const QString words = amountInWords(dialogs, sum);
        if (!order.value(QStringLiteral("SNDS")).isValid())
            set(order, "SNDS", 0.0);
        // An order that already has a number keeps it, so completing it a second time takes no new
        // one.
        if (text(order, "NP").trimmed().isEmpty())
            set(order, "NP", takeOrderNumber(st.db_path, dialogs));
        set(order, "SUMPR", words);
        set(order, "r1", st.user_fio);
        set(order, "SUMPP", amountInFigures(sum));
        set(order, "FIOKV", preparedBy);
        writeTaxFields(order);
        order.post();
        tx.commit();
    } catch (...) {
        // A failure can also come after the post has ended the edit, so cancel is called only
        // while the order is still being edited.
        if (order.editing())
            order.cancel();
        throw;
    }
    return true;
}

} // namespace orders
