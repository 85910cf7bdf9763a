// The period lists: collection from the archives, rows and totals, sort keys and the text files.
#include "requests/period_lists.h"

#include "platform/dbf/scan.h"
#include "platform/text/case.h"
#include "platform/text/dates.h"
#include "platform/text/numbers.h"
#include "requests/document_exports.h"
#include "requests/report_values.h"
#include "tables/archive_names.h"

#include <QHash>
#include <algorithm>
#include <map>

namespace requests {

namespace {

// Collects payment or receipt documents of a period from the archive tables and turns them into
// one sorted list with totals. Control runs from collectListDocuments, which scans each archive
// table, to buildPeriodList, which makes a row per document, sums roubles by several keys, appends
// total rows and sorts everything by the text key ground. That key alone decides where a total
// lands, so its parts and their order matter. The project and priority prefixes joined to texts
// during collection are split off again later, so both ends must agree on the marks. Fields absent
// from a table read as empty values.
QString textOf(const dbf::RecordView& r, int i)
{
    return i < 0 ? QString() : r.string(i).trimmed();
}

// An empty filter lets everything through. Otherwise the match is by beginning and case-sensitive,
// so article filter 05 accepts 0512, and a set filter rejects an empty field.
bool begins(const QString& value, const QString& prefix)
{
    return prefix.isEmpty() || value.startsWith(prefix);
}

// All keys within one table must have the same length, because the comparison runs over the length
// of the first key and indexes the second with it.
struct Sorted {
    QStringList key;
    ListDocument doc;
};

// Appends to out and sorts only the rows of this table, so documents of different archives stay in
// the order in which the tables are read.
void collectTable(const QString& dbPath, const QString& table, const PeriodListOptions& o,
                  std::vector<ListDocument>& out)
{
    dbf::Scan scan(dbPath, table);
    const dbf::Layout& l = scan.layout();
    const auto at = [&](const char* f) { return l.indexOf(QString::fromLatin1(f)); };
    std::vector<Sorted> rows;
    if (o.receipts) {
        const int d1 = at("D1"), d2 = at("D2"), np = at("NP"), sumz = at("SUMZ"), kurs = at("KURS"),
                  ground = at("GROUND"), innpl = at("INNPL"), nmpl = at("NMPL"), accpol = at("ACCPOL"),
                  bnkpol = at("BNKPOL"), kv = at("KV"), nbal = at("NBAL"), to = at("TO"), fioz = at("FIOZ"),
                  zfo = at("ZFO"), proekt = at("PROEKT"), viddt = at("VIDDT");
        scan.forEach([&](const dbf::RecordView& r) {
            const QString article = textOf(r, nbal), payer = textOf(r, nmpl);
            // A receipt without an article or payer is left out, and a table without D1 yields
            // nothing, since the period cannot be checked.
            if (article.isEmpty() || payer.isEmpty() || d1 < 0)
                return;
            const QDate date = r.date(d1).value_or(QDate());
            // Both ends of the period are included. An unreadable date was replaced by an invalid
            // one above and is rejected here.
            if (!date.isValid() || date < o.from || date > o.to)
                return;
            const QString purpose = textOf(r, ground), inn = textOf(r, innpl);
            if (!begins(article, o.article) || !begins(purpose, o.basis) || !begins(inn, o.inn) ||
                !begins(textOf(r, fioz), o.customer))
                return;
            // Department, project and activity filter only with dorn; without it their values are
            // ignored.
            if (o.dorn && (!begins(textOf(r, zfo), o.cfo) || !begins(textOf(r, proekt), o.project) ||
                           !begins(textOf(r, viddt), o.activity)))
                return;
            ListDocument d;
            d.d3 = date;
            d.d4 = d2 < 0 ? QDate() : r.date(d2).value_or(QDate());
            d.np = textOf(r, np);
            // Receipts take one number for both fields, whereas payments read n and np from
            // separate columns.
            d.n = d.np;
            d.sum = sumz < 0 ? std::nullopt : r.number(sumz);
            d.kurso = textOf(r, kurs);
            // The accent mark separates project from purpose; fillPeriodListSheet searches for it
            // to take the two apart.
            d.osn = o.luma ? textOf(r, proekt) + QStringLiteral("`\n") + purpose : purpose;
            d.innpol = inn;
            d.nmpol = payer;
            d.accpl = textOf(r, accpol);
            d.bnkpl = textOf(r, bnkpol);
            d.kv = textOf(r, kv);
            d.nbal = article;
            d.tbud = to < 0 ? std::nullopt : r.number(to);
            rows.push_back({{d.kv, d.nbal, d.accpl, payer}, d});
        });
    } else {
        const int d3 = at("D3"), d4 = at("D4"), np = at("NP"), sum = at("SUM"), kurso = at("KURSO"), osn = at("OSN"),
                  innpol = at("INNPOL"), nmpol = at("NMPOL"), accpl = at("ACCPL"), bnkpl = at("BNKPL"), kv = at("KV"),
                  nbal = at("NBAL"), tbud = at("TBUD"), fioz = at("FIOZ"), zfo = at("ZFO"), proekt = at("PROEKT"),
                  viddt = at("VIDDT"), fprog = at("FPROG"), kkdg = at("KKDG"), zz = at("ZZ"), kabpl = at("KABPL"),
                  n = at("N");
        // Chooses the last part of the sort key: the recipient's INN, or else the document number
        // and date.
        const bool byInn = o.dorn && !o.vayn;
        scan.forEach([&](const dbf::RecordView& r) {
            if (d3 < 0)
                return;
            const QDate paid = r.date(d3).value_or(QDate());
            if (!paid.isValid() || paid < o.from || paid > o.to)
                return;
            const QString article = textOf(r, nbal), basis = textOf(r, osn), inn = textOf(r, innpol);
            if (!begins(article, o.article) || !begins(basis, o.basis) || !begins(inn, o.inn) ||
                !begins(textOf(r, fioz), o.customer))
                return;
            if (o.dorn) {
                if (!begins(textOf(r, zfo), o.cfo) || !begins(textOf(r, proekt), o.project) ||
                    !begins(textOf(r, viddt), o.activity))
                    return;
                // Priority must match exactly, unlike the filters by beginning; "ВСЕ" switches the
                // check off.
                if (o.priority != u"ВСЕ" && textOf(r, fprog) != o.priority)
                    return;
            }
            ListDocument d;
            d.d3 = paid;
            d.d4 = d4 < 0 ? QDate() : r.date(d4).value_or(QDate());
            d.np = textOf(r, np);
            d.n = textOf(r, n);
            d.sum = sum < 0 ? std::nullopt : r.number(sum);
            d.kurso = textOf(r, kurso);
            // With dorn the priority is glued to the front of the basis; buildPeriodList moves it
            // from there into the form of payment.
            d.osn = o.dorn ? textOf(r, fprog) + basis : basis;
            d.innpol = inn;
            d.nmpol = textOf(r, nmpol);
            d.accpl = textOf(r, accpl);
            d.bnkpl = textOf(r, bnkpl);
            d.kv = textOf(r, kv);
            d.nbal = article;
            d.tbud = tbud < 0 ? std::nullopt : r.number(tbud);
            d.sumpr = textOf(r, proekt);
            d.pr2 = textOf(r, kkdg);
            d.offset = zz >= 0 && r.number(zz).value_or(0) == 1;
            QStringList key{d.kv, d.nbal, textOf(r, kabpl)};
            if (byInn)
                key << inn;
            else
                key << d.np << text::formatDate(d.d4, u"yyyymmdd");
            rows.push_back({key, d});
        });
    }
    // Parts are compared in turn and the first difference decides. buildPeriodList sorts again by
    // ground, so in its rows this order shows only between equal grounds.
    std::stable_sort(rows.begin(), rows.end(), [](const Sorted& a, const Sorted& b) {
        for (qsizetype i = 0; i < a.key.size(); ++i)
            if (const int c = text::compare1251(a.key[i], b.key[i]))
                return c < 0;
        return false;
    });
    for (Sorted& s : rows)
        out.push_back(std::move(s.doc));
}

// Numeric quarters pass through a number, so different spellings of the same value give one prefix
// and fall under one article total. Text that is not a number stays as it is.
QString quarterText(const QString& kv)
{
    // The quarter is a number in the payment archives ("1"), a text in the receipt archives.
    const std::optional<double> n = text::parseNumber(kv);
    return n ? text::formatGeneral(*n) : kv;
}

// The amount of the sort key: left-padded with zeros to 16 characters, a negative one to 15 digits after "-".
QString paddedAmount(const QString& r3)
{
    // Padding makes text order follow numeric order for amounts that are not negative: "150.00"
    // becomes "0000000000150.00" and sorts before "0000000001000.00". An empty amount becomes
    // sixteen zeros.
    if (r3.startsWith(u'-'))
        return u'-' + r3.mid(1).rightJustified(15, u'0');
    return r3.rightJustified(16, u'0');
}

QString listMoney(std::optional<double> v, const char16_t* pattern = u"#,#.00")
{
    return v ? text::formatNumber(*v, pattern) : QString();
}

// The total stays empty until a first value arrives, so a sum with no known amounts is distinct
// from a sum of zero.
void addSum(std::optional<double>& total, std::optional<double> v)
{
    if (v)
        total = total.value_or(0) + *v;
}

} // namespace

// Archive names are worked out for the whole period first, with the callback ensuring the tables
// it is handed, and only then is each listed table scanned.
std::vector<ListDocument> collectListDocuments(const QString& dbPath, const PeriodListOptions& o)
{
    const tables::ArchiveKind kind = o.receipts ? tables::ArchiveKind::Receipts : tables::ArchiveKind::Payments;
    const QString list = tables::archiveList(kind, o.from, o.to, [&](const QString& base) {
        tables::ensureArchiveTable(dbPath, tables::archiveTemplate(kind), base);
    });
    std::vector<ListDocument> docs;
    for (const QString& table : tables::archiveListNames(list))
        collectTable(dbPath, table, o, docs);
    return docs;
}

// Works in four passes: document rows, sums over those rows, total rows appended at the end, then
// one sort and the final choice of displayed amounts. The sums must be taken before the last pass,
// which overwrites sum0 with roubles.
PeriodList buildPeriodList(const std::vector<ListDocument>& docs, const PeriodListOptions& o,
                           const std::function<QString(const QString&)>& articleName,
                           const std::function<QString(const QString&)>& accountName)
{
    PeriodList out;
    std::vector<ListRow> rows;
    const bool priorityInForm = o.dorn && !o.receipts;
    for (const ListDocument& d : docs) {
        ListRow r;
        // noQuarters puts a space in place of the quarter, so the same article from different
        // quarters gets one key and one total, while the colon stays in second position.
        const QString prefix = o.noQuarters ? QStringLiteral(" :") : quarterText(d.kv) + u':';
        r.tp = QStringLiteral("3");
        r.sum0 = d.sum ? std::optional(round2(*d.sum)) : std::nullopt;
        r.d2 = text::formatDate(d.d4);
        // The row's osn takes the name of the other party, and the document's own osn goes into
        // nazn below.
        r.osn = d.nmpol;
        r.n = d.np;
        r.nbal = prefix + d.nbal;
        // Takes characters 18 to 20 of the account, the last three of a 20-digit one:
        // 40702810000000000123 gives "123" before the bank name.
        r.nmpol = d.accpl.mid(17, 3) + u' ' + d.bnkpl;
        r.acc = d.accpl;
        r.inn = d.innpol;
        r.nazn = d.osn;
        r.dp = o.receipts ? d.d3 : d.d4;
        r.d3 = d.d3;
        const std::optional<double> rate = d.kurso.isEmpty() ? std::nullopt : text::parseNumber(d.kurso);
        // Roubles need both an amount and a readable rate. An amount without a rate is reported in
        // withoutRate and adds nothing to the rouble totals; a document without an amount is not
        // reported.
        if (rate && d.sum) {
            r.srur = roubles(*d.sum, *rate);
            r.r3 = text::formatNumber(*r.srur, u"0.00");
        } else if (d.sum) {
            out.withoutRate << (o.receipts ? QStringLiteral("п.п. ") + d.np : QStringLiteral("заявка ") + d.n);
        }
        // Group key of the first three digits, filled up with fourteen zeros: article 0512 of
        // quarter 1 gives "1:05100000000000000".
        r.b2 = prefix + d.nbal.left(3) + QStringLiteral("00000000000000");
        r.deve = d.offset ? QStringLiteral("зачет") : QStringLiteral("ден.с-ва");
        // Moves the leading priority digit into the form: a nazn of "2Аванс" becomes "Аванс" and
        // the form "ден.с-ва 2". The empty check must come before the first character is read.
        if (priorityInForm && !r.nazn.isEmpty() && QStringView(u"123").contains(r.nazn[0])) {
            r.deve += u' ' + r.nazn[0];
            r.nazn.remove(0, 1);
        }
        // A missing value becomes -1, and the range check keeps the index within the three words;
        // other codes leave the type empty.
        const int tbud = d.tbud ? qRound(*d.tbud) : -1;
        const char16_t* const receiptForms[] = {u"ДЕНЬГИ", u"ВЕКС", u"ЗАЧЕТ"};
        const char16_t* const paymentForms[] = {u"ДОФИН", u"ТЕКУЩ", u"ЗАДОЛЖ"};
        if (tbud >= 0 && tbud <= 2)
            r.tpopl = QString::fromUtf16(o.receipts ? receiptForms[tbud] : paymentForms[tbud]);
        if (o.luma)
            r.osn = d.sumpr + QStringLiteral("`\n") + d.pr2 + u'^' + r.osn;
        // The article comes first, so its rows stay together, followed by the row type: 3 for
        // documents, 4 for account subtotals, 5 for the total, 6 for the separator. The account
        // then orders documents within the article.
        r.ground = r.nbal + QStringLiteral(" 3 ") + d.accpl + u' ';
        // The date is written year first so that text order is date order. Otherwise rows follow
        // number and rouble amount, read from r3 before the last pass replaces it.
        if (o.dorn && !o.vayn)
            r.ground +=
                (d.d3.isValid() ? text::formatDate(d.d3, u"yyyymmdd") : QStringLiteral("0")) + u' ' + r.n + u' ';
        else
            r.ground += r.n + u' ' + paddedAmount(r.r3);
        rows.push_back(r);
    }
    // Fixes the count before totals are appended, so the sums cover documents only.
    const size_t documents = rows.size();

    // Article totals and separators, groups of the first three digits, by distinct key.
    std::map<QString, std::optional<double>> articles, groups;
    std::map<QString, std::pair<std::optional<double>, std::optional<double>>> accounts; // sum0, srur
    std::map<std::pair<QString, QString>, std::pair<std::optional<double>, std::optional<double>>> articleAccounts;
    std::optional<double> grand;
    for (size_t i = 0; i < documents; ++i) {
        const ListRow& r = rows[i];
        // Indexing creates the entry even when the rouble amount is missing, so an article without
        // any rate still gets its total and separator.
        addSum(articles[r.nbal], r.srur);
        if (o.level7 && !r.b2.isEmpty())
            addSum(groups[r.b2], r.srur);
        addSum(grand, r.srur);
        if (!r.acc.isEmpty()) {
            addSum(accounts[r.acc].first, r.sum0);
            addSum(accounts[r.acc].second, r.srur);
        }
        auto& aa = articleAccounts[{r.nbal, r.acc}];
        addSum(aa.first, r.sum0);
        addSum(aa.second, r.srur);
    }
    const auto total = [](const QString& tp, const QString& nbal, const QString& ground) {
        ListRow t;
        t.tp = tp;
        t.nbal = nbal;
        t.nmpol = QStringLiteral("-------");
        t.ground = ground;
        t.inn = QStringLiteral("9999");
        return t;
    };
    for (const auto& [key, sum] : articles) {
        const QString article = key.mid(key.indexOf(u':') + 1);
        ListRow t = total(QStringLiteral("5"), kArticleTotal, key + QStringLiteral(" 5 9999"));
        t.osn = text::upper(articleName(article));
        t.srur = sum;
        rows.push_back(t);
        // Exactly one separator follows each article total; fillPeriodListSheet counts on that
        // when it starts the next block two rows below the total.
        ListRow gap;
        gap.tp = QStringLiteral("6");
        gap.ground = key + QStringLiteral(" 6 9999");
        gap.inn = QStringLiteral("9999");
        rows.push_back(gap);
    }
    // The zeros place a group row ahead of its longer articles: "1:05100000000000000 1 9999" sorts
    // before "1:0512 3". The caption keeps five characters, here "- 1:051".
    for (const auto& [key, sum] : groups) {
        ListRow t = total(QStringLiteral("1"), QStringLiteral("- ") + key.left(5), key + QStringLiteral(" 1 9999"));
        t.osn = text::upper(articleName(key.mid(key.indexOf(u':') + 1)));
        t.srur = sum;
        rows.push_back(t);
    }
    // The leading 8, and the 9 of the account totals, sort after articles whose prefix starts with
    // a space or a quarter from 1 to 4. The sum comes from documents, so article and group totals
    // are not counted twice.
    ListRow g = total(QStringLiteral("8"), kGrandTotal, QStringLiteral("8 9999"));
    g.srur = grand;
    rows.push_back(g);
    // These rows share one ground, so the stable sort leaves them in the order of the map, by
    // account.
    for (const auto& [acc, sums] : accounts) {
        ListRow t = total(QStringLiteral("9"), QStringLiteral("Всего по ") + acc, QStringLiteral("9 9999"));
        t.sum0 = sums.first;
        t.osn = accountName(acc);
        t.srur = sums.second;
        rows.push_back(t);
    }
    if (o.accounts)
        for (const auto& [key, sums] : articleAccounts) {
            // Accounts for which no rouble amount is known get no subtotal within the article.
            if (!sums.second)
                continue;
            ListRow t = total(QStringLiteral("4"), QStringLiteral("В т.ч.ПО СЧЕТУ ") + key.second,
                              key.first + QStringLiteral(" 4 9999"));
            t.sum0 = sums.first;
            t.osn = accountName(key.second);
            t.srur = sums.second;
            t.b2 = listMoney(sums.second, u"0.00");
            rows.push_back(t);
        }

    std::stable_sort(rows.begin(), rows.end(),
                     [](const ListRow& a, const ListRow& b) { return text::compare1251(a.ground, b.ground) < 0; });
    // Roubles into SUM0; the own amount stays beside them only when it differs by more than a rouble.
    for (ListRow& r : rows) {
        if (r.tp == u"6")
            continue;
        // Saved before sum0 is replaced: 100 at a rate of 90 shows 9000 with 100 beside it, while
        // 100 at a rate of 1 shows 100 alone.
        const std::optional<double> own = r.sum0;
        if (r.srur) {
            r.sum0 = round2(*r.srur);
            r.r3 = own && std::abs(*own - *r.sum0) > 1 ? text::formatNumber(*own, u"#,#.00") : QString();
        } else if (r.tp == u"3") {
            r.sum0.reset(); // no rate: no rouble amount; the own amount is shown beside
            r.r3 = listMoney(own);
        } else {
            r.r3.clear();
        }
    }
    out.rows = std::move(rows);
    return out;
}

QString periodListFileName(bool receipts)
{
    return receipts ? QStringLiteral("postyp.txt") : QStringLiteral("plateg.txt");
}

// Writes one tab-separated line per row, totals and separators included. The fields must keep the
// order of the headings, ten for receipts and nine for payments; r3 is written for receipts only.
QByteArray periodListText(const PeriodList& list, bool receipts)
{
    QStringList lines;
    lines << (receipts ? QStringLiteral("Наименование ст.бюджета\tТип\tНаименование плательщика\tНазначение платежа\t"
                                        "Сумма документа\tСумма в вал\t№ док\tДата док.\tБанк и счет получ.\t"
                                        "Дата зачисления")
                       : QStringLiteral("Наименование ст.бюджета\tФорма\tНаименование получателя\tНазначение\t"
                                        "Факт.опл. руб.\t№ док\tДата док.\tБанк плат.\tТип"));
    for (const ListRow& r : list.rows) {
        const QString purpose = replaceWithNext(r.nazn.trimmed(), u'\r');
        const QString amount = listMoney(r.sum0);
        QStringList f;
        if (receipts)
            f << r.nbal << r.tpopl << r.osn << purpose << amount << r.r3 << r.n << r.d2 << r.nmpol
              << text::formatDate(r.dp);
        else
            f << r.nbal << r.deve << r.osn << purpose << amount << r.n << r.d2 << r.nmpol << r.tpopl;
        lines << f.join(u'\t');
    }
    return textFileBytes(lines);
}

// The wording follows the date that collectTable filters by: D1 for receipts, D3 for payments.
QString periodListQuestion(const PeriodListOptions& o)
{
    return (o.receipts ? QStringLiteral("ФОРМИРУЕМ отчет по поступлениям ?  Выбор документов за период по дате п п ")
                       : QStringLiteral("ФОРМИРУЕМ отчет по платежам ?  Выбор документов за период по дате оплаты ")) +
           text::formatDate(o.from) + QStringLiteral(" - ") + text::formatDate(o.to) + QStringLiteral(" .ВЫ УВЕРЕНЫ?");
}

// Expects the withoutRate list, whose entries already carry "п.п." or "заявка" before the number.
QString withoutRateWarning(const QStringList& documents)
{
    return QStringLiteral("Курс документа не указан или не является числом, сумма в рублях не рассчитана и в итоги "
                          "не вошла: ") +
           documents.join(QStringLiteral(", "));
}

} // namespace requests
