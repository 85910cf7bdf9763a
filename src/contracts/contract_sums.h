// What was prepared and paid against a contract: the sums of the period
// collection docot, the rouble totals of the archives and current documents,
// the checks of a card against its stages, the recompute texts, and the values
// a contract writes into the request it is picked into.
#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace contracts {

// Contract sums (sumk) of the expense rows of docot: all rows prepared, the
// rows with KVIT "1" paid.
struct ContractSums {
    double prepared = 0;
    int preparedCount = 0;
    double paid = 0;
    int paidCount = 0;
};
// Sums of contract `code`, of stage `stage` only when it is not -1, over docot
// in `folder`. Throws dbf::Error.
ContractSums sumk(const QString& folder, qint64 code, qint64 stage);

// Rouble totals (getrurd): what the monthly archives paid and what the requests
// and documents in docz and doc hold, each amount times its rate, both rounded
// as the statements print them.
struct RoubleTotals {
    double archive = 0;
    double documents = 0;
};
// Stage 0 or less means the whole contract; archives from the month before
// `start` to tomorrow (missing ones are skipped). Throws dbf::Error naming
// table, record and field when a rate is not a number.
RoubleTotals getrurd(const QString& db, qint64 code, qint64 stage, const QDate& start);
// The rouble totals of several stages (key 0: the whole contract), each as getrurd gives it from its own start,
// over one pass of the archives and the current documents.
QHash<int, RoubleTotals> getrurdStages(const QString& db, qint64 code, const QHash<int, QDate>& starts);

// A stage as the checks see it.
struct StageSums {
    double plan = 0, prepared = 0, paid = 0, roubles = 0;
    bool start = false; // VAL "9"
};
struct HeadSums {
    double plan = 0, prepared = 0, paid = 0, roubles = 0;
};

// "Контроль": the findings in order (stages' totals differing by 0.01 or more
// from the head; no stages first).
QStringList controlFindings(const HeadSums& head, const QList<StageSums>& stages);
inline const char16_t kDuplicateFound[] = u"Этот договор задвоен (проверка по номеру договора и инн контрагента)";
// Whether register table `table` holds another head (code not `code`) with this
// number and taxpayer number.
bool duplicateInRegister(const QString& db, const QString& table, const QString& number, const QString& inn,
                         qint64 code);

// The recompute of a head ("?" of the head): the text shown, and whether the
// card agrees (within 0.009).
struct Recompute {
    QString text;
    bool agrees = false;
    double prepared = 0, paid = 0; // what the card is to hold
};
Recompute recomputeHead(const ContractSums& sums, double startPrepared, double startPaid, double cardPrepared,
                        double cardPaid);
// The recompute of a stage; a start stage only shows its text (`agrees` true).
Recompute recomputeStage(const ContractSums& sums, bool startStage, double cardPrepared, double cardPaid);

// What the pick of a contract writes into a request ("Указать в заявке").
struct PickSource {
    bool simplified = false;
    qint64 code = 0;
    QString currency;     // the contract's currency code
    QString number, date; // NDOG and DED "dd.mm.yyyy" of the head
    QString counterparty, inn;
    QString works, dop1; // TIPD and DOP1 of the head
    bool headHasCeiling = false;
    // the current stage, when there is one
    std::optional<int> stage;
    QString stageName, stageNumber, stageFrom, stageTo; // TIPD, NDOG, DST, R2
    bool stageStart = false;
    bool stageHasCeiling = false;
};
struct PickRequest {
    bool entryMode = false;
    QString currency; // VALZ
    QString kind;     // ZR1
    QString innpol, osn, zr2;
    bool withDocuments = false; // "Вкл в основание"
};
struct PickResult {
    qint64 kdg = 0;
    int edg = 0;
    QString vdg, kkdg;
    std::optional<QString> nmpol, innpol; // set when the request had no payee
    std::optional<QString> osn;           // outside the central mode
    QString overflowWarning;              // the ground was longer than 200 characters
};
// The refusal of a pick, in the order they are checked, or nothing.
std::optional<QString> pickRefusal(const PickSource& c, const PickRequest& r);
// The confirmation question.
QString pickQuestion(const PickSource& c);
// The request's payment kind word by ZR1.
QString paymentKind(const QString& zr1);
PickResult pickIntoRequest(const PickSource& c, const PickRequest& r, bool centralMode);

} // namespace contracts
