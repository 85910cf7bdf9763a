// The daily register with balances: parameters, sources and the sheet.
#include "orders/daily_register.h"

#include "platform/dbf/table.h"
#include "platform/files/paths.h"
#include "platform/message_error.h"
#include "platform/sheet/workbook.h"
#include "platform/sql/query.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "tables/names.h"

#include <cmath>
#include <map>

namespace orders {

namespace {

using Kopecks = qint64;

// Amounts add up in kopecks, so a sum of many orders never drifts off the total by rounding.
Kopecks kopecks(double amount)
{
    // The amount is first rounded to two decimals, then scaled, and the second rounding removes
    // what binary fractions leave behind: 0.29 * 100 comes out just under 29, and cutting it to an
    // integer would lose a kopeck.
    return std::llround(text::roundHalfAway(amount, 2) * 100);
}

QString fieldName(const char* stem, int i)
{
    return QString::fromLatin1(stem) + QString::number(i);
}

// The key goes into the SQL text as a column name, so it comes only from these fixed literals.
// Counterparty and bank differ by side to match the columns the two readers pass to readDocuments,
// so the sheet is sorted by what it shows.
QString sortKey(DailySort sort, bool receipts)
{
    switch (sort) {
    case DailySort::Number:
        return QStringLiteral("np");
    case DailySort::Applicant:
        return QStringLiteral("fioz");
    case DailySort::Counterparty:
        return receipts ? QStringLiteral("nmpl") : QStringLiteral("nmpol");
    case DailySort::Bank:
        return receipts ? QStringLiteral("bnkpol") : QStringLiteral("bnkpl");
    }
    return QStringLiteral("np");
}

// Receipts and write-offs keep the sum, name, bank and account in different columns, so the caller
// names them. The values fill DailyDocument by position: reordering its members means reordering
// them here too.
QList<DailyDocument> readDocuments(sql::Query& q, const char* sum, const char* name, const char* bank,
                                   const char* account)
{
    QList<DailyDocument> docs;
    for (q.first(); !q.eof(); q.next())
        docs << DailyDocument{q.field("NP").asString(),     q.field("FIOZ").asString(), q.field(name).asString(),
                              q.field("GROUND").asString(), q.field(bank).asString(),   q.field(account).asString(),
                              q.field(sum).asDouble()};
    return docs;
}

// Writes the register's cells from row 10 down, keeping the next free row.
class RegisterSheet {
public:
    RegisterSheet(sheet::Sheet& s) : s_(s) {}

    // Held by reference, so the sheet must outlive this object. It is open to writeBlock, which
    // sets the running number as a numeric cell past text().
    sheet::Sheet& s_;
    // The list starts at 10 because row 9 above it takes the total when the receipts are left out.
    int row = 10;

    // An empty value is not written, so whatever the cell already holds stays; wrapping is applied
    // even then.
    void text(int r, int c, const QString& value, bool wrap = false)
    {
        if (!value.isEmpty())
            s_.set(r, c, value);
        if (wrap)
            s_.format(sheet::Range(r, c), [](sheet::Style& st) { st.wrap = true; });
    }
    // Without a value the cell gets only its number format, so an unknown balance stays empty
    // instead of showing as 0,00.
    void money(int r, int c, std::optional<Kopecks> value)
    {
        if (value)
            s_.set(r, c, double(*value) / 100);
        moneyFormat(r, c);
    }
    void moneyFormat(int r, int c)
    {
        s_.format(sheet::Range(r, c),
                  [](sheet::Style& st) { st.numberFormat = sheet::fileNumberFormat(QStringLiteral("# ##0,00")); });
    }
    void bold(const sheet::Range& range)
    {
        s_.format(range, [](sheet::Style& st) { st.bold = true; });
    }
    // An empty range draws nothing. With no bank listed and no receipts, the balances block asks
    // for rows 10 to 9.
    void frame(int top, int left, int bottom, int right)
    {
        if (bottom >= top)
            s_.setBorders({top, left, bottom, right}, sheet::Sheet::All, sheet::BorderWeight::Thin);
    }
};

// Turnovers of one block by the slots' accounts: a document counts into every slot of its account (so into every empty
// slot when it has none) and once into the grand total.
struct Turnovers {
    std::array<Kopecks, kDailySlots> slot{};
    Kopecks total = 0;

    // The given accounts must already be trimmed, since only the document's side is trimmed here.
    // A document whose account is in no slot enters the total alone, and one whose account stands
    // in two slots is added to both; addsUp() shows either case.
    void add(const std::array<QString, kDailySlots>& accounts, const DailyDocument& d)
    {
        const Kopecks k = kopecks(d.sum);
        for (int i = 0; i < kDailySlots; ++i)
            if (accounts[size_t(i)] == d.account.trimmed())
                slot[size_t(i)] += k;
        total += k;
    }
    // A gap of exactly 100 kopecks still passes and 101 does not.
    bool addsUp() const
    {
        Kopecks bySlots = 0;
        for (Kopecks k : slot)
            bySlots += k;
        return std::llabs(total - bySlots) <= 100;
    }
};

// The texts are UTF-8 literals, decoded with fromUtf8 when written. Both blocks below are filled
// by position, so the order of the members matters.
struct Block {
    const char* title;
    const char* applicant;
    const char* counterparty;
    const char* bank;
    const char* mismatch;
};

const Block kReceipts{"Поступления ", "Получатель плат.", "Контрагент", "Банк получ.",
                      "Ошибка - обороты по банкам и ИТОГОВЫЕ СУММЫ ПОСТУПЛЕНИЙ "
                      "рассчитаны неверно"};
const Block kWriteOffs{"Списания ", "Заявитель плат.", "Получатель", "Банк плат.",
                       "Ошибка - обороты по банкам и ИТОГОВЫЕ СУММЫ СПИСАНИЙ рассчитаны неверно"};

// One block of documents: title, header, rows, the slots' "Всего" rows and the "ИТОГО" row, framed.
Turnovers writeBlock(RegisterSheet& w, const Block& b, const QDate& date, const QList<DailyDocument>& docs,
                     const std::array<QString, kDailySlots>& accounts, const std::array<QString, kDailySlots>& banks,
                     QStringList& messages)
{
    // Two rows stay empty above the title. With w.row at 20 the title is in 22, the header in 23
    // and the first document in 24; two documents and one "Всего" row then put "ИТОГО" in 28 and
    // leave w.row at 29.
    const int title = w.row + 2;
    w.text(title, 3, QString::fromUtf8(b.title) + text::formatDate(date));
    w.bold(sheet::Range(title, 3));
    const int header = title + 1;
    const char* heads[] = {"№", "№ п.п.", b.applicant, b.counterparty, "Сумма, руб", "Назначение п.п.", b.bank};
    for (int c = 0; c < 7; ++c)
        w.text(header, c + 1, QString::fromUtf8(heads[c]));
    Turnovers t;
    int r = header;
    int number = 0;
    for (const DailyDocument& d : docs) {
        ++r;
        w.s_.set(r, 1, ++number);
        w.text(r, 2, d.NP);
        w.text(r, 3, d.FIOZ, true);
        w.text(r, 4, d.name, true);
        w.money(r, 5, kopecks(d.sum));
        w.text(r, 6, d.GROUND, true);
        w.text(r, 7, d.bank, true);
        t.add(accounts, d);
    }
    // A mismatch only adds a message; the block is still written in full.
    if (!t.addsUp())
        messages << QString::fromUtf8(b.mismatch);
    ++r; // one row left empty
    // A slot without turnover or without a bank name gets no row, but its documents remain in the
    // "ИТОГО" sum, which comes from t.total and not from the rows listed here.
    for (int i = 0; i < kDailySlots; ++i)
        if (t.slot[size_t(i)] != 0 && !banks[size_t(i)].isEmpty()) {
            ++r;
            w.text(r, 2, QStringLiteral("Всего"));
            w.money(r, 5, t.slot[size_t(i)]);
            w.text(r, 7, banks[size_t(i)], true);
        }
    ++r;
    w.text(r, 2, QStringLiteral("ИТОГО"));
    w.money(r, 5, t.total);
    w.text(r, 7, QStringLiteral("Итого по банкам"), true);
    w.frame(header, 1, r, 7);
    // The next block takes its place from this row, so blocks must be written in their order on
    // the sheet.
    w.row = r + 1;
    return t;
}

} // namespace

QStringList refreshDailyBalances(dbf::Table& drgalt, const QString& dbPath)
{
    std::map<QString, QString> balances; // the first koracc row of each account,
                                         // as a query by account gives
    {
        // emplace ignores a key already present, which is what keeps the first row of an account.
        // The inner scope ends this table object before drgalt is edited.
        dbf::Table koracc = dbf::Table::open(dbPath, QStringLiteral("koracc"));
        for (koracc.first(); !koracc.eof(); koracc.next())
            balances.emplace(koracc.field(QStringLiteral("ACC")).asString().trimmed(),
                             koracc.field(QStringLiteral("SUM3")).asString().trimmed());
    }
    QStringList notNumbers;
    drgalt.first();
    if (drgalt.eof())
        return notNumbers;
    // All slots are changed within one edit and stored by the single post() after the loop.
    drgalt.edit();
    for (int i = 1; i <= kDailySlots; ++i) {
        const QString account = drgalt.field(fieldName("AC", i)).asString().trimmed();
        if (account.isEmpty())
            continue;
        dbf::Field balance = drgalt.field(fieldName("S", i));
        const auto found = balances.find(account);
        const std::optional<double> value = found == balances.end() ? std::nullopt : text::parseNumber(found->second);
        // Three cases leave no value: an account not found, an empty SUM3 and a SUM3 that does not
        // parse. Only the last is reported, and an account standing in two slots is then reported
        // twice.
        if (found != balances.end() && !found->second.isEmpty() && !value)
            notNumbers << account;
        // Blank and zero are kept apart: readDailyParams turns a blank into a missing balance,
        // which the register shows as an empty cell.
        if (value)
            balance.set(*value);
        else
            balance.setBlank();
    }
    drgalt.post();
    return notNumbers;
}

DailyParams readDailyParams(const QString& dbPath)
{
    DailyParams p;
    // Reads the numbered fields of the table's current record, so the caller must position the
    // table first. The count is a parameter because drgalt holds eight placements and the other
    // two tables five each.
    const auto placements = [&](dbf::Table& t, int count) {
        for (int i = 1; i <= count; ++i) {
            const QString name = t.field(fieldName("BR", i)).asString();
            if (!name.trimmed().isEmpty())
                p.placements << DailyPlacement{name, t.field(fieldName("DT", i)).asString(),
                                               t.field(fieldName("SS", i)).asDouble()};
        }
    };
    dbf::Table main = dbf::Table::open(dbPath, QStringLiteral("drgalt"));
    main.first();
    if (!main.eof()) {
        for (int i = 1; i <= kDailySlots; ++i) {
            // Field numbers start at 1 and array indexes at 0: AC1, BK1 and S1 go to accounts[0].
            const size_t k = size_t(i - 1);
            p.signatures[k] = main.field(fieldName("NM", i)).asString();
            DailySlot& slot = p.accounts[k];
            slot.account = main.field(fieldName("AC", i)).asString().trimmed();
            slot.bank = main.field(fieldName("BK", i)).asString();
            const dbf::Field balance = main.field(fieldName("S", i));
            if (!balance.isBlank())
                slot.balance = balance.asDouble();
        }
        placements(main, kDailySlots);
    }
    for (const char* name : {"dr1galt", "dr2galt"}) {
        dbf::Table more = dbf::Table::open(dbPath, QString::fromLatin1(name));
        more.first();
        if (!more.eof())
            placements(more, 5);
    }
    return p;
}

QList<DailyDocument> readDailyReceipts(const QString& dbPath, const QDate& day, DailySort sort)
{
    const QString archive = tables::receiptArchiveName(day);
    // Checked before the query so that the user gets a message with the full path of the missing
    // archive.
    if (!dbf::Table::exists(dbPath, archive))
        throw platform::MessageError(QStringLiteral("Не найден архив поступлений ") +
                                     files::join(dbPath, archive + QStringLiteral(".dbf")));
    // Table and column names cannot be bound as parameters, so they are joined into the text; the
    // day is bound as a value.
    sql::Query q(dbPath,
                 QStringLiteral("select * from ") + archive +
                     QStringLiteral(" where (d1 = :day) and (valz = 'RUR') and "
                                    "(nbal not like '10305%') and "
                                    "(nbal not like '10301%') order by ") +
                     sortKey(sort, true),
                 sql::Params().set(QStringLiteral("day"), day));
    // A receipt counts on the payee's account, a write-off on the payer's (ACCPL in
    // readDailyWriteOffs).
    return readDocuments(q, "SUMZ", "NMPL", "BNKPOL", "ACCPOL");
}

QList<DailyDocument> readDailyWriteOffs(const QString& dbPath, bool onlyMarked, DailySort sort)
{
    // The optional condition and the order clause each begin with a blank, which keeps the joined
    // words apart.
    sql::Query q(dbPath, QStringLiteral("select * from doc where (kvit = 'O') and (id = 'V')") +
                             (onlyMarked ? QStringLiteral(" and (print = 'X')") : QString()) +
                             QStringLiteral(" order by ") + sortKey(sort, false));
    return readDocuments(q, "SUM", "NMPOL", "BNKPL", "ACCPL");
}

// Neither choice.onlyMarked nor choice.sort is read here: both lists must arrive already filtered
// and sorted. Below the fixed cells everything is laid out downwards, each part starting from the
// w.row left by the one before.
QStringList fillDailyRegister(sheet::Sheet& s, const DailyParams& p, const DailyChoice& choice,
                              const QList<DailyDocument>& receipts, const QList<DailyDocument>& writeOffs)
{
    RegisterSheet w(s);
    QStringList messages;
    const auto signature = [&](int i) { return p.signatures[size_t(i - 1)]; };

    w.text(6, 3, QStringLiteral("Реестр платежных поручений на ") + text::formatDate(choice.registerDate));
    w.text(2, 2, signature(1), true);
    w.text(2, 6, signature(3), true);
    w.text(4, 1, signature(2));
    w.text(4, 6, signature(4));

    // Incoming balances.
    Kopecks balances = 0;
    // A skipped slot is left out of this total as well as of the list. An unknown balance is
    // listed with an empty cell and counts as zero.
    for (const DailySlot& slot : p.accounts) {
        const QString bank = slot.bank.trimmed();
        if (bank.isEmpty() || (bank.startsWith(u'_') && !choice.receipts))
            continue;
        w.text(w.row, 3, slot.bank);
        const std::optional<Kopecks> k = slot.balance ? std::optional(kopecks(*slot.balance)) : std::nullopt;
        w.money(w.row, 4, k);
        balances += k.value_or(0);
        ++w.row;
    }
    w.moneyFormat(9, 4);
    // With three banks in rows 10 to 12, the total goes to row 13 inside the frame and w.row
    // becomes 14; without receipts it goes to row 9 above the frame and w.row stays 13.
    if (choice.receipts) {
        w.bold({w.row, 3, w.row, 5});
        w.text(w.row, 3, QStringLiteral("Итого входящий остаток на утро ") + text::formatDate(choice.registerDate),
               true);
        w.money(w.row, 4, balances);
        ++w.row;
    } else {
        w.text(9, 3, QStringLiteral("ИТОГО"));
        w.money(9, 4, balances);
    }
    w.frame(10, 3, w.row - 1, 4);

    // Placements.
    const int heading = w.row + 1;
    // The heading row also carries the total, so it is filled after the loop has summed the rows
    // under it. Without placements r stays on the heading and the frame covers that row alone.
    int r = heading;
    Kopecks placed = 0;
    for (const DailyPlacement& pl : p.placements) {
        ++r;
        w.text(r, 3, pl.name);
        w.money(r, 4, kopecks(pl.amount));
        w.text(r, 5, pl.term);
        placed += kopecks(pl.amount);
    }
    w.text(heading, 3, QStringLiteral("На размещ.всего"));
    w.text(heading, 5, QStringLiteral("Срок размещен."));
    w.money(heading, 4, placed);
    w.bold({heading, 3, heading, 5});
    w.frame(heading, 3, r, 5);
    w.row = r + 1;

    // The slots of this run: a "_" name is no name for the turnover and outgoing lines.
    std::array<QString, kDailySlots> accounts, banks;
    // The account is kept even where the "_" name is dropped, so its turnover still counts in the
    // cross-check though it gets no line.
    for (int i = 0; i < kDailySlots; ++i) {
        const DailySlot& slot = p.accounts[size_t(i)];
        accounts[size_t(i)] = slot.account.trimmed();
        banks[size_t(i)] = slot.bank.trimmed().startsWith(u'_') ? QString() : slot.bank.trimmed();
    }
    if (choice.receipts)
        writeBlock(w, kReceipts, choice.receiptsDate, receipts, accounts, banks, messages);
    // Only the write-offs' turnovers are kept, for the outgoing balances below.
    const Turnovers out = writeBlock(w, kWriteOffs, choice.registerDate, writeOffs, accounts, banks, messages);

    // Planned outgoing balances; receipts do not enter them.
    r = w.row + 1;
    w.text(r, 2, QStringLiteral("Исходящий плановый остаток"));
    const int first = r + 1;
    Kopecks incoming = 0;
    for (int i = 0; i < kDailySlots; ++i) {
        const DailySlot& slot = p.accounts[size_t(i)];
        const Kopecks balance = slot.balance ? kopecks(*slot.balance) : 0;
        // Added before the name check, so the closing total includes the balances of slots that
        // get no line, just as out.total includes all write-offs.
        incoming += balance;
        if (banks[size_t(i)].isEmpty())
            continue;
        ++r;
        // A balance of 1000.00 with write-offs of 250.50 gives 100000 - 25050 = 74950 kopecks,
        // shown as 749.50. An unknown balance counts as zero, so the result is then minus the
        // turnover.
        w.money(r, 5, balance - out.slot[size_t(i)]);
        w.text(r, 7, banks[size_t(i)], true);
    }
    ++r;
    w.money(r, 5, incoming - out.total);
    w.text(r, 7, QStringLiteral("Итого по банкам"), true);
    ++r;
    w.text(r, 7, QStringLiteral("Итого на размещении"), true);
    // The placed sum is shown for information beside the balances and is not added to the total
    // above.
    w.money(r, 5, placed);
    w.frame(first, 5, r, 7);

    // Signatures.
    r += 2;
    // These signatures are placed relative to r because the height of the sheet depends on the
    // data; the first four have fixed cells at the top.
    w.text(r, 2, signature(5));
    w.text(r, 7, signature(6));
    w.text(r + 2, 2, signature(7));
    w.text(r + 2, 7, signature(8));
    w.text(r + 4, 2, QStringLiteral("Исполнитель ") + choice.userFio);
    return messages;
}

} // namespace orders
