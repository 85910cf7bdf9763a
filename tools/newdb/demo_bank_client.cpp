// The demo folder's bank-client folders: the own account writes the 1C exchange file, two more accounts write the
// tagged text and the bank's dBase table, each with an order ready to send; their banks' statements come in the
// older 1C text and the IMPEX text.
#include "demo.h"
#include "demo_data.h"
#include "platform/dbf/table.h"
#include "utf8.h"

#include <QDir>
#include <QFileInfo>

namespace newdb {

// Points the first koracc row at its exchange folder, then adds two more accounts, each with its
// own folder and one order in doc. The own account's INN and the payee found in kl are read once
// and reused for both senders, so the orders differ only in sender account, number, amounts and
// R2. It needs the rows that addOwnAccount and addCounterparties write, and addDemoData calls it
// before bookDemoDocuments and addDemoStatements, which work on the documents and accounts present
// by then.
void addDemoBankClient(const QString& folder, const QDate& today)
{
    // The folder paths built from this are stored in koracc, so it is made absolute; a relative
    // path would depend on the current directory of whichever program reads it later.
    const QString work = QFileInfo(folder).absoluteFilePath();
    const QString db = QDir(work).filePath(QStringLiteral("db"));
    const auto bankFolder = [&work](const char* name) {
        const QString path = QDir(work).filePath(QStringLiteral("bank/") + QLatin1String(name));
        QDir().mkpath(path);
        return path;
    };
    dbf::Table accounts = dbf::Table::open(db, QStringLiteral("koracc"));
    accounts.first();
    accounts.edit();
    accounts.field("PATH").set(bankFolder("1c"));
    accounts.post();
    // Read while the own account's row is still current, because appendRow below moves the same
    // table to new rows.
    const QString inn = accounts.field("INN").asString();

    // A payee whose bank is not on control.
    dbf::Table kl = dbf::Table::open(db, QStringLiteral("kl"));
    // The empty body is intended: the loop only moves kl to the first counterparty outside the
    // second bank. The cursor has to stay there, since both orders read their payee fields from
    // that row.
    for (kl.first(); !kl.eof() && kl.field("BICBPOL").asString() == s(demo::banks[1].bic); kl.next()) {
    }
    const demo::Bank& bank = demo::banks[2];
    const QString bankName = s(bank.name) + s(" Г.") + s(bank.place);
    dbf::Table doc = dbf::Table::open(db, QStringLiteral("doc"));
    const struct {
        const char* type;
        const char* folder;
        const char* account;
        const char* number;
        double sum;
        int code;            // the format its bank's statements come in
        const char* opening; // the balance a month ago
    } senders[] = {
        {"1", "text", "40702810000000004004", "901", 36000.0, 91, "350000,00"},
        {"6", "dbf", "40702810000000005005", "902", 12000.0, 92, "180000,00"},
    };
    // The words for SUMPR are chosen further down by comparing the sum with 36000, so changing a
    // sum or adding a sender means changing the words too.
    for (const auto& a : senders) {
        // Computed once for both the koracc row and the order's ACCPL, so that the two match, key
        // digit included.
        const QString acc = withAccountKey(s(bank.bic), s(a.account));
        appendRow(accounts, {{"TP", s(a.type)},
                             {"NAME", bankName},
                             {"ACC", acc},
                             {"VAL", s("RUR")},
                             {"SUM3", s(a.opening)},
                             {"N", a.code},
                             {"R4", 0},
                             {"BIC", s(bank.bic)},
                             {"KC", s(bank.corrAccount)},
                             {"INN", inn},
                             {"NMPL", s(demo::companyName)},
                             {"KPPP", s(demo::companyKpp)},
                             {"PATH", bankFolder(a.folder)}});
        // The sum already includes 20% tax, so the tax is a sixth of it: 36000 gives 6000 and
        // 12000 gives 2000.
        const double vat = a.sum / 6;
        // R2 joins the account's TP and N, giving 191 and 692. KPPL takes the payee's R2, where
        // addCounterparties stored the KPP.
        appendRow(doc, {{"KVIT", s("O")},
                        {"VAL", s("RUR")},
                        {"NP", s(a.number)},
                        {"SUM", a.sum},
                        {"SNDS", vat},
                        {"D4", today},
                        {"VPL", s("ЭЛЕКТРОННО")},
                        {"OPL", s("5")},
                        {"GROUND", s("Оплата по договору 7 за услуги связи.\r\nВ т.ч. НДС (20%) ") +
                                       QString::number(vat, 'f', 2).replace(u'.', u',') + s(" руб.")},
                        {"SUMPR", a.sum == 36000.0 ? s("Тридцать шесть тысяч рублей 00 копеек")
                                                   : s("Двенадцать тысяч рублей 00 копеек")},
                        {"SUMPP", QString::number(a.sum, 'f', 0) + u'='},
                        {"NOMDOC", s("1")},
                        {"FIOZ", s("Казначейство")},
                        {"BNKPL", bankName},
                        {"ACCPL", acc},
                        {"BICBPL", s(bank.bic)},
                        {"KABPL", s(bank.corrAccount)},
                        {"INNPL", inn},
                        {"NMPL", s(demo::companyName)},
                        {"KPPP", s(demo::companyKpp)},
                        {"R2", s(a.type) + QString::number(a.code)},
                        {"NMPOL", kl.field("NMPOL").asString()},
                        {"INNPOL", kl.field("INNPOL").asString()},
                        {"KPPL", kl.field("R2").asString()},
                        {"ACCPOL", kl.field("ACCPOL").asString()},
                        {"BNKPOL", kl.field("BNKPOL").asString()},
                        {"BICBPOL", kl.field("BICBPOL").asString()},
                        {"KABP", kl.field("KABP").asString()}});
    }
}

} // namespace newdb
