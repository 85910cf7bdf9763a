// The budget posting every money movement of a document books through: the article's row of the quarter table,
// the contract and its stage, and in the central mode the spending limits, all changed together or not at all.
// Also the creation of a missing article row and the classification rule of restricted users.
#pragma once

#include <QString>
#include <optional>

namespace ui {
class Dialogs;
struct WorkingState;
}

namespace budget {

// What a posting books: "1" prepared, "2" paid, "3" both.
enum class PostingKind { Prepared, Paid, Both };
// The kind for its text "1", "2" or "3"; nothing for any other text.
std::optional<PostingKind> postingKindOf(const QString& text);

// One booking, with the document's own values. Written with designated initializers, so every value is named:
//   budget::addbddg(ws.state, ws.dialogs(), {.month = q.quarter_month, .table = q.budget_table, .funds = 1,
//                   .article = nbal, ..., .kind = budget::PostingKind::Prepared, .amount = sumz, .rate = kursz});
struct Posting {
    int month = 1;          // 1 to 3 the month within the quarter; 4 to 6 the same again (the reconciliation
                            // passes 6 for the whole quarter); the plan of months 1..month counts as remainder
    QString table{};        // quarter table b<yyyy><q> or bp<yyyy><q>
    int offset = 0;         // the document's ZZ: not 0 books into the offset columns
    int funds = 1;          // the document's TBUD: 0 additional financing, 1 current, 2 debt
    int bills = 0;          // 1 for a payment by bill
    QString article{};      // NBAL
    QString zfo{};          // ZFO
    QString proekt{};       // PROEKT
    QString viddt{};        // VIDDT
    QString businessUnit{}; // the document's VAYN (the row's DEP)
    QString contract{};     // KDG; empty: no contract
    QString stage{};        // EDG; empty or "-1": no stage
    PostingKind kind = PostingKind::Prepared;
    bool interactive = false;  // ask about an overrun instead of only telling
    double amount = 0;      // in the document's currency; negative reverses an earlier booking
    double rate = 1;        // to roubles
    // A correction of what the document has booked already (the rounding kopecks of a split, the revaluation a part
    // gives back): no overrun is asked or told, and an article missing from the table or doubled there books nothing,
    // which is told, instead of refusing.
    bool correction = false;
};

// The rouble sum of an amount: the amount to kopecks times the rate to four decimals, to kopecks.
double roubles(double amount, double rate);

// Books the posting. Reads db_path, dorn_mode, vayn_mode, budget_scale, right_simple_control and
// ar_copy_counter of the state; sets post_overrun (0 before the overrun checks, the article's overrun in
// thousands after them) and, in the central mode, inv_limit_found, inv_limit_plan, inv_limit_prepared.
// Returns true when booked; false when refused, after the refusal's messages, with nothing written: a table
// that cannot be opened, locked or written, a missing or doubled article, contract or stage, an archived
// contract, or No to an overrun question. Questions are asked before any row is locked; every message is shown once
// the operation's transaction has ended (limit warnings only when it was committed).
bool addbddg(ui::WorkingState& state, ui::Dialogs& dialogs, const Posting& posting);

// A new article row for a correction, when the quarter table has none with this article, ЦФО, project and kind
// of activity: t 0, KV the quarter, VAYN and DEP "0", S1T and S2TR the rouble sum. Returns false after
// "Операция отменяется: В таблице бюджета найдено несколько статей " when such rows exist. Throws dbf::Error
// when the table cannot be read or written.
struct NewArticle {
    QString table;
    QString quarter;
    QString article;
    QString zfo;
    QString proekt;
    QString viddt;
    double amount = 0;
    double rate = 1;
};
bool createst(const QString& dbPath, ui::Dialogs& dialogs, const NewArticle& row);
inline constexpr char16_t kSeveralArticles[] = u"Операция отменяется: В таблице бюджета найдено несколько статей ";

// The classification rule of users with the restricted budget right (true for everyone else): the kind of
// activity must be "05" or "42", "05" needs one of the two operating projects and "42" forbids them. Every
// failed rule shows its message.
bool budluma(const ui::WorkingState& state, ui::Dialogs& dialogs, const QString& viddt, const QString& proekt);

} // namespace budget
