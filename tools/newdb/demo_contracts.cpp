// The demo folder's contract with its two stages, the spending limits with their mask rows and the investment
// article links: each limit's remainder already carries the prepared requests its masks count, as the posting
// of the central mode leaves it.
#include "demo.h"

#include "demo_data.h"
#include "platform/dbf/table.h"

#include <QVariant>
#include <initializer_list>
#include <utility>

namespace newdb {

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// What the prepared requests (every state from "А" on) booked into the articles a limit's masks count.
double prepared(const demo::LimitMask& mask)
{
    double sum = 0;
    for (const demo::Request& r : demo::requests) {
        const demo::Article& a = demo::expenseArticles[r.article];
        const auto starts = [](const char* value, const char* prefix) {
            return QByteArray(value).startsWith(QByteArray(prefix));
        };
        if (QByteArray(r.state).isEmpty() || !starts(a.tpb, mask.tpb) || !starts(a.centre, mask.zfo))
            continue;
        sum += r.amount;
    }
    return sum;
}

} // namespace

void addDemoContractsAndLimits(const QString& db, const QDate& today)
{
    const demo::Counterparty& supplier = demo::counterparties[demo::contractPayee];
    dbf::Table heads = dbf::Table::open(db, QStringLiteral("dgvr"));
    appendRow(heads, {{"RNUM", 1}, {"COD", demo::contractCode}, {"ET", 0}, {"OZ", false}, {"NDOG", s("7-КС")},
                   {"NMPOL", s(supplier.name)}, {"TIPD", s("Поставка силовых трансформаторов")},
                   {"DST", today.addMonths(-2)}, {"DED", today.addMonths(-2)}, {"SPLAN", 1200000.0},
                   {"SPOD", 0.0}, {"SOPL", 0.0}, {"FIOZ", s("Департамент капитального строительства")}, {"VD", 0},
                   {"VAL", s("0")}, {"R1", withInnCheckDigit(s(supplier.innBase))}, {"R2", s("до исп.обязат.")},
                   {"KLT", s("Иванова А.П.")}});
    dbf::Table stages = dbf::Table::open(db, QStringLiteral("edgvr"));
    const std::pair<const char*, double> stageList[] = {{"Поставка первой партии", 500000.0},
                                                        {"Поставка второй партии и шеф-монтаж", 700000.0}};
    for (int i = 0; i < 2; ++i)
        appendRow(stages, {{"COD", demo::contractCode}, {"ET", i + 1}, {"OZ", false}, {"NDOG", s("7-КС")},
                        {"NMPOL", s(supplier.name)}, {"TIPD", s(stageList[i].first)}, {"DST", today.addMonths(-2)},
                        {"SPLAN", stageList[i].second}, {"SPOD", 0.0}, {"SOPL", 0.0}, {"VD", 0}, {"VAL", s("0")},
                        {"R1", withInnCheckDigit(s(supplier.innBase))}, {"KLT", s("Иванова А.П.")}});
    dbf::Table journal = dbf::Table::open(db, QStringLiteral("aclog"));
    appendRow(journal, {{"DT", today.addMonths(-2)}, {"RG", 0}, {"NUM", demo::contractCode}, {"OZ", s("-1")}});

    dbf::Table limits = dbf::Table::open(db, QStringLiteral("limit"));
    dbf::Table masks = dbf::Table::open(db, QStringLiteral("limst"));
    for (const demo::Limit& l : demo::limitList) {
        double remainder = l.start;
        for (const demo::LimitMask& m : demo::limitMasks)
            if (m.idl == l.idl && QByteArray(m.dk) == "-")
                remainder -= prepared(m);
        appendRow(limits, {{"IDL", l.idl}, {"NML", s(l.name)}, {"SST", l.start}, {"DTST", today.addMonths(-2)},
                        {"STEK", remainder}});
    }
    for (const demo::LimitMask& m : demo::limitMasks)
        appendRow(masks, {{"IDL", m.idl}, {"DK", s(m.dk)}, {"TPB", s(m.tpb)}, {"ZFO", s(m.zfo)}});

    dbf::Table links = dbf::Table::open(db, QStringLiteral("limin"));
    for (const demo::InvestmentLink& k : demo::investmentLinks)
        appendRow(links, {{"S1", s(k.request)}, {"Z1", s(k.centre)}, {"P1", s("=")}, {"V1", s(k.activity)},
                       {"S2", s(k.main)}, {"Z2", s("1302")}, {"P2", s("0200000000")}, {"V2", s("42")}});
}

} // namespace newdb
