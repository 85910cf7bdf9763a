// Sending a rouble order to the bank-client system and taking the sending back.
#include "orders/order_sending.h"

#include "orders/bank_client_files.h"
#include "orders/bank_client_tables.h"
#include "orders/order_templates.h"
#include "platform/dbf/table.h"
#include "platform/dbf/transaction.h"
#include "platform/message_error.h"
#include "platform/sql/query.h"
#include "platform/text/case.h"
#include "platform/text/clock.h"
#include "requests/kvartal.h"
#include "tables/bank_folders.h"
#include "ui/data_source.h"
#include "ui/dialogs.h"
#include "ui/working_state.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace orders {

namespace {

// Checks a rouble order, hands it to the bank-client system and marks it sent, or takes that mark
// back. passesSendingChecks only reads and asks; sendOrder does not call it, so the caller has to
// run it beforehand. sendOrder locks the order, works on a copy of its values while it asks
// questions and prepares the bank's file, then writes the order and the bank's side in one
// transaction. undoSending changes the order alone. Field tests mostly go through a helper that
// trims, and the copies are keyed by upper-case field names.
QString value(const OrderValues& o, const char* field)
{
    return o.value(QString::fromLatin1(field)).toString().trimmed();
}

// Returns false in every case, so a check can show its reason and stop in a single return
// statement.
bool refuse(ui::Dialogs& dialogs, const QString& text)
{
    dialogs.message(text, ui::MessageKind::Warning);
    return false;
}

bool yes(ui::Dialogs& dialogs, const QString& question)
{
    // Any answer other than Yes counts as no. Questions that offer to cancel are negated by their
    // callers, so there such an answer lets the sending go on, while for questions that offer to
    // continue it stops.
    return dialogs.ask(question) == ui::Answer::Yes;
}

// The template fields compared with the order's, with the labels of the report.
struct SampleField {
    const char* field;
    const char* label;
};
// The same list drives both reading the template row and comparing it, so a field added here is
// picked up by both. The first label opens with a line break because it follows the report's
// heading directly.
constexpr SampleField kSampleFields[] = {
    {"NMPOL", "\nНаименование "}, {"INNPOL", "ИНН пол. "},  {"KPPL", "КПП пол. "},     {"ACCPOL", "Счет пол. "},
    {"BNKPOL", "Банк пол. "},     {"BICBPOL", "БИК пол. "}, {"KABP", "Корсчет пол. "}, {"P106", "Р106 "},
    {"P1071", "Р107 "},           {"P110", "Р110 "},
};

// The tax templates of the order's KBK, OKTMO and payer's KPP compared with it; false when the user stops.
bool taxSamplesPass(const QString& dbPath, ui::Dialogs& dialogs, const OrderValues& order)
{
    sql::Params params;
    params.set(QStringLiteral("kbk"), value(order, "KBK"));
    params.set(QStringLiteral("okato"), value(order, "OKATO"));
    params.set(QStringLiteral("kppp"), value(order, "KPPP"));
    sql::Query nalog(dbPath, QStringLiteral("select * from nalog where (kbk=:kbk) and (okato=:okato) and (kppp=:kppp)"),
                     params);
    // Only a single template can be compared field by field. With none or several there is nothing
    // definite to compare, and the decision is left to the user.
    const qint64 count = nalog.recordCount();
    if (count == 1) {
        nalog.first();
        OrderValues sample;
        for (const SampleField& f : kSampleFields)
            sample.insert(QString::fromLatin1(f.field), nalog.field(QString::fromLatin1(f.field)).asString());
        const QString report = taxSampleDifferences(sample, order);
        if (report.isEmpty())
            return true;
        dialogs.message(report, ui::MessageKind::Warning);
        // The question offers to cancel, so Yes makes the check fail and any other answer sends
        // the order despite the differences.
        return !yes(dialogs, QStringLiteral("Обнаружены отличия от налоговых образцов. Отменяем отправку?"));
    }
    const QString details = QStringLiteral("\n\n КБК ") + value(order, "KBK") + QStringLiteral("\n ОКТМО/ОКАТО ") +
                            value(order, "OKATO") + QStringLiteral("\n КПП ПЛАТЕЛЬЩИКА ") + value(order, "KPPP");
    const QString question =
        count == 0 ? QStringLiteral("В налоговых шаблонах не обнаружен образец. Отменяем отправку?")
                   : QStringLiteral("В налоговых шаблонах обнаружено несколько образцов. Отменяем отправку?");
    return !yes(dialogs, question + details);
}

// The bank on control of the payee's BIC, asked about; false when the user stops.
bool bankOnControlPasses(const QString& dbPath, ui::Dialogs& dialogs, const QString& bic)
{
    // The control list is optional: without its table, or without a row for this BIC, the check
    // passes silently.
    if (!dbf::Table::exists(dbPath, QStringLiteral("bc")))
        return true;
    sql::Params params;
    params.set(QStringLiteral("bic"), bic);
    sql::Query bc(dbPath, QStringLiteral("select * from bc where bic=:bic"), params);
    if (bc.isEmpty())
        return true;
    // If the BIC is listed more than once, only the first row is shown in the question.
    bc.first();
    return !yes(dialogs, QStringLiteral("БИК банка получателя в контрольном списке. Отменяем отправку?\n\n") +
                             bc.field(QStringLiteral("BIC")).asString() + u' ' +
                             bc.field(QStringLiteral("NMS")).asString() + u'\n' +
                             bc.field(QStringLiteral("COMM")).asString());
}

bool knownType(const QString& type)
{
    // The length test is essential because the bounds compare as text: "10" also lies between "1"
    // and "9".
    return type.size() == 1 && type >= u"1" && type <= u"9";
}

} // namespace

QString priorityRefusal(const QString& opl)
{
    const QString p = opl.trimmed();
    if (p == u"6")
        return QStringLiteral("С 14.12.13 Очередность Платежа 6 не применяется\nОперация отменена");
    if (p.isEmpty())
        return QStringLiteral("Не указана Очередность Платежа \nОперация отменена");
    return {};
}

QString quarterRefusal(const QDate& today, const QDate& requestDate, const QString& kv)
{
    const requests::Quarter now = requests::kvartal(today);
    // The year is worked out separately so that a request without a valid date leaves it blank in
    // the message. Such a request is refused in any quarter.
    const QString requestYear = requestDate.isValid() ? QString::number(requestDate.year()) : QString();
    // The date supplies only the year; the quarter is taken from KV. A date from another quarter
    // of this year therefore passes as long as KV equals the current quarter.
    if (requestDate.isValid() && requestDate.year() == today.year() && kv.trimmed() == now.cur_quarter)
        return {};
    return QStringLiteral("Отправка отменяется - это заявка другого квартала\nсегодня     ") + now.cur_quarter +
           QStringLiteral(" кв. ") + QString::number(today.year()) + QStringLiteral("г.\nа заявка от ") + kv.trimmed() +
           QStringLiteral(" кв. ") + requestYear + QStringLiteral("г.");
}

QString taxDetailsText(const OrderValues& order)
{
    // The values are joined without separators because the check only asks whether anything is
    // there: all blank gives an empty text, and a lone "SV" gives exactly "SV", which
    // passesSendingChecks treats as no details.
    QString joined;
    for (const QString& f : kTaxTemplateTaxFields)
        joined += order.value(f).toString().trimmed();
    return joined;
}

QString taxSampleDifferences(const OrderValues& sample, const OrderValues& order)
{
    QString report;
    for (const SampleField& f : kSampleFields) {
        const QString theirs = value(sample, f.field), ours = value(order, f.field);
        // Letter case is ignored in the comparison, but the report shows both values as they are
        // stored, the template's first and the order's second.
        if (text::upper(theirs) != text::upper(ours))
            report += QString::fromUtf8(f.label) + u'\n' + theirs + u'\n' + ours + u'\n';
    }
    // The heading is added only when something differs, because callers read an empty report as a
    // match.
    return report.isEmpty() ? report : QStringLiteral("Ошибка налог.рекв.") + report;
}

QString zr1AfterSending(const QString& zr1)
{
    const QString z = zr1.trimmed();
    bool number = false;
    const int n = z.toInt(&number);
    // Lowers a register-locked value by five: "5" becomes "0" and "7" becomes "2", both outside
    // the range lockedByRegister tests. The number flag keeps a value such as "5a" from being
    // converted.
    if (z >= u"5" && z < u"9" && number)
        return QString::number(n - 5);
    // The original text is returned untrimmed, so the caller's comparison sees no change and
    // leaves the field alone.
    return zr1;
}

QString undoRefusal(const QString& np, const QString& z, const QString& kl)
{
    // A part of a consolidated document is tested first because its message tells the user where
    // the sending can be undone; the later refusals offer no such way.
    if (np.trimmed() == u"-1")
        return QStringLiteral("Отмена запрещена - это часть сводного платежного документа.\nОтмена выполняется в "
                              "модуле ЗАЯВКИ К ОПЛАТЕ путем открепления от сводного документа");
    if (z.trimmed() != u"1")
        return QStringLiteral("Отмена запрещена - этот документ не был заявкой.\nоперация отменяется");
    if (!kl.trimmed().isEmpty())
        return QStringLiteral("Отмена запрещена - этот документ сквитован по выписке.\nоперация отменяется");
    return {};
}

std::optional<BankClientAccount> bankClientAccount(const QString& dbPath, const QString& account)
{
    sql::Params params;
    params.set(QStringLiteral("acc"), account.trimmed());
    sql::Query q(dbPath, QStringLiteral("select tp,path from koracc where acc=:acc"), params);
    // An unknown account differs from a known one with a blank type: sendOrder refuses the first,
    // but marks the order sent without a bank file for the second.
    if (q.isEmpty())
        return std::nullopt;
    q.first();
    return BankClientAccount{q.field(0).asString().trimmed(), q.field(1).asString().trimmed()};
}

OrderValues currentOrderValues(const ui::DataSource& order)
{
    OrderValues o;
    // Upper-casing the names lets the rest of the code look fields up in capitals whatever case
    // the table uses. Changing the returned copy does not change the order itself.
    for (int i = 0; i < order.fields().size(); ++i)
        o.insert(order.fields()[i].name.toUpper(), order.value(i));
    return o;
}

bool passesSendingChecks(const ui::WorkingState& state, ui::Dialogs& dialogs, const OrderValues& order,
                         const SendOptions& options)
{
    const QString ground = order.value(QStringLiteral("GROUND")).toString();
    // A zero VAT amount is accepted only when the purpose explains it with one of the two phrases
    // withNoVatPhrase and withoutVatPhrase append. An SNDS that is absent or does not convert also
    // reads as 0 and is treated the same way.
    if (state.dorn_mode && order.value(QStringLiteral("SNDS")).toDouble() == 0 &&
        !ground.contains(QStringLiteral("НДС не облагается")) && !ground.contains(QStringLiteral("Без НДС")) &&
        (options.lumaFilter || state.luma_mode)) {
        refuse(dialogs, QStringLiteral("Операция отменяется - Сумма НДС не определена (повторно рассчитайте НДС для "
                                       "назначения платежа)"));
        // The callback is optional. It runs after the message is closed, so the user lands where
        // the VAT has to be recalculated.
        if (options.focusVat)
            options.focusVat();
        return false;
    }
    const QString priority = priorityRefusal(value(order, "OPL"));
    if (!priority.isEmpty())
        return refuse(dialogs, priority);
    if (state.luma_mode) {
        if (value(order, "ID") == u"V")
            return refuse(dialogs,
                          QStringLiteral("Этот документ заблокирован. Для отправки сначала снимите блокировку"));
        // This question offers to continue, so anything but Yes stops the sending, unlike the
        // cancelling questions below.
        if (value(order, "ACCPOL").startsWith(QStringLiteral("40807")) &&
            !yes(dialogs, QStringLiteral("Получателем платежа является нерезидент.Продолжаем отправку?")))
            return false;
    }
    // Outside the central mode the request must belong to the current quarter, and there is no
    // question to override the refusal.
    if (!state.dorn_mode) {
        const QString quarter = quarterRefusal(text::today(), order.value(QStringLiteral("D1")).toDate(),
                                               order.value(QStringLiteral("KV")).toString());
        if (!quarter.isEmpty())
            return refuse(dialogs, quarter);
    }
    if (!bankOnControlPasses(state.db_path, dialogs, value(order, "BICBPOL")))
        return false;
    if ((state.dorn_mode || state.luma_mode) && state.right_order_status) {
        // The search is for "НДС" anywhere in the purpose, so "Без НДС" satisfies it too. Its
        // absence is only asked about, not refused.
        if (!ground.contains(QStringLiteral("НДС")) &&
            yes(dialogs, QStringLiteral("В назначении платежа не указан НДС. Отменяем отправку?")))
            return false;
        const QString status = value(order, "P101");
        // A blank or "0" status means the order is not a tax one, so filled tax fields contradict
        // it and stop the sending. Any other status sends the order to the template comparison
        // instead.
        if (status.isEmpty() || status == u"0") {
            const QString details = taxDetailsText(order);
            if (!details.isEmpty() && details != u"SV")
                return refuse(dialogs, QStringLiteral("У п.п. есть налоговые реквизиты но не указан статус п.п. "
                                                      "Операция отменяется\n") +
                                           details);
        } else if (!taxSamplesPass(state.db_path, dialogs, order)) {
            return false;
        }
    }
    return true;
}

bool sendOrder(const ui::WorkingState& state, ui::Dialogs& dialogs, ui::DataSource& order, const SendOptions& options)
{
    // Locked and re-read: another copy sending the same order waits here and then finds it sent. Every question is
    // asked with nothing else held; what goes into the bank's file is made before anything is written.
    order.edit();
    // Each early return below leaves the order in editing, and so may an exception. The guard
    // cancels it then, and does nothing once the order has been posted.
    const auto keep = qScopeGuard([&order] {
        if (order.editing())
            order.cancel();
    });
    // The copy is taken after edit(), so it holds the re-read values. All later corrections go
    // into it first and reach the order only inside the transaction, so a refusal leaves nothing
    // to undo.
    OrderValues o = currentOrderValues(order);
    if (value(o, "KVIT") == u"S" && !yes(dialogs, QStringLiteral("Документ уже отправлен.Повторить отправку ?")))
        return false;
    const QString payer = value(o, "ACCPL");
    const std::optional<BankClientAccount> account = bankClientAccount(state.db_path, payer);
    if (!account)
        return refuse(
            dialogs,
            QStringLiteral("Счет плательщика %1 не найден в справочнике счетов. Операция отменяется").arg(payer));
    const QString type = account->type;
    // The "SV" code is emptied before the bank's file is prepared, so neither the file nor the
    // stored order carries it.
    if (value(o, "KBK") == u"SV")
        o[QStringLiteral("KBK")] = QString();
    std::optional<BankClientFile> file;
    QString tableFolder;
    // A blank or "0" type skips the whole block: no confirmation, no folder and no file, and the
    // order is simply marked sent.
    if (!type.isEmpty() && type != u"0") {
        if (!knownType(type))
            return refuse(
                dialogs,
                QStringLiteral("Неизвестный тип клиент-банка \"%1\" у счета %2. Операция отменяется").arg(type, payer));
        if (!yes(dialogs, QStringLiteral("Отправляем документ в систему Клиент-Банк ?")))
            return false;
        if (account->path.isEmpty())
            return refuse(dialogs, QStringLiteral("Укажите в справочнике счетов путь , где формировать файл для "
                                                  "клиент-банка. Операция отменяется"));
        const QString folder = tables::bankClientFolder(payer, account->path);
        // The payment kind is emptied only when all four conditions hold: central mode, a payee
        // BIC starting with "0445", the word "ЭЛЕКТРОННО" in any letter case, and a type other
        // than "8".
        if (state.dorn_mode && value(o, "BICBPOL").startsWith(QStringLiteral("0445")) &&
            text::upper(value(o, "VPL")) == u"ЭЛЕКТРОННО" && type != u"8")
            o[QStringLiteral("VPL")] = QString();
        // For a table type only the folder is remembered, and the row is appended in the
        // transaction. For a file type the content is built now because it may ask the user
        // questions, which must not happen while the transaction is open.
        if (writesBankClientTable(type)) {
            tableFolder = folder;
        } else {
            BankClientOptions opt;
            opt.shortNumber = options.shortNumber;
            opt.code = options.code;
            opt.dorn = state.dorn_mode;
            opt.now = text::now();
            opt.ask = [&dialogs](const QString& question) { return yes(dialogs, question); };
            file = bankClientFile(o, type, folder, opt);
        }
    }
    // One step: the order in the bank's file (or table) once and marked sent, or in none and not marked, whatever
    // stops the program on the way.
    // The order first: the bank's folder is held only once the order is, never the other way round.
    // Refused, the order is shown as stored again, and the list stays on it though marking it sent took it out.
    order.writeKeepingRecord([&] {
        dbf::Transaction tx;
        // Only these two fields can have been corrected in the copy. Each is written back just
        // when it differs after trimming, so padding alone causes no change.
        for (const char* f : {"KBK", "VPL"})
            if (value(o, f) != order.value(QString::fromLatin1(f)).toString().trimmed())
                order.setValue(QString::fromLatin1(f), o.value(QString::fromLatin1(f)));
        // ZR1 is read from the order itself and lowered here, so a sent order no longer counts as
        // locked by a register: "6" is stored as "1".
        const QString zr1 = order.value(QStringLiteral("ZR1")).toString();
        if (zr1AfterSending(zr1) != zr1)
            order.setValue(QStringLiteral("ZR1"), zr1AfterSending(zr1));
        order.setValue(QStringLiteral("KVIT"), QStringLiteral("S"));
        order.post();
        // At most one of the two is set, and neither for an account without a bank-client type.
        // The table row is built from the copy, whose KVIT and ZR1 are still those from before the
        // sending.
        if (file)
            writeBankClientFile(*file);
        else if (!tableFolder.isEmpty())
            appendBankClientRow(o, type, tableFolder, state.db_path);
        // The commit comes last, after the bank's side is written, so an exception from that
        // writing leaves the sent mark uncommitted.
        tx.commit();
    });
    return true;
}

bool undoSending(ui::Dialogs& dialogs, ui::DataSource& order)
{
    // Reads from the data source at each call, so the same expression gives the listed value
    // before edit() and the re-read one after it.
    const auto text = [&order](const char* f) { return order.value(QString::fromLatin1(f)).toString(); };
    if (text("KVIT").trimmed() != u"S")
        return false;
    // Locked and re-read: another copy may have changed the order since it was listed.
    order.edit();
    const auto keep = qScopeGuard([&order] {
        if (order.editing())
            order.cancel();
    });
    // The first test spares a lock on an order that was plainly not sent. This one repeats it on
    // the re-read value, since another copy may already have taken the sending back.
    if (text("KVIT").trimmed() != u"S")
        return false;
    const QString refusal = undoRefusal(text("NP"), text("Z"), text("KL"));
    if (!refusal.isEmpty())
        return refuse(dialogs, refusal);
    // Only KVIT goes back, to "O". The KBK, VPL and ZR1 that sendOrder may have changed stay as
    // the sending left them.
    order.setValue(QStringLiteral("KVIT"), QStringLiteral("O"));
    order.post();
    // The reminder is needed because nothing here touches the bank's file or table: the document
    // handed over stays there until the user deletes it.
    dialogs.message(QStringLiteral("Отправка п.п. отменена , не забудьте удалить его в системе КЛИЕНТ-БАНК "));
    return true;
}

} // namespace orders
