// The demo data set of `newdb --demo`: a few of everything a first look needs, consistent with itself.
#pragma once

#include "tables/archive_names.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>

namespace dbf {
class Table;
}

namespace newdb {

// The demo folder's user of the central company mode, its user outside that mode, and the fixed password of its
// users (a throwaway folder, so the password is printed on every run).
inline const char* const demoLogin = "DEMO";
inline const char* const demoPassword = "DEMO";
inline const char* const branchDemoLogin = "DEMO2";
// The user of the regional-branch mode (its budget in roubles, the branch reports and indicator balances).
inline const char* const regionDemoLogin = "DEMO3";
// The user of the branch workstation (the engineering-subsidiary mode with its departments).
inline const char* const workstationDemoLogin = "DEMO4";
// The user of the engineering subsidiary's head office (its mode without a department), who splits receipts by a
// register.
inline const char* const subsidiaryDemoLogin = "DEMO6";
// The department users of the plan folder: department 2, which enters requests, and department 4, which approves
// them.
inline const char* const departmentDemoLogin = "DEP2";
inline const char* const approverDemoLogin = "DEP4";

// The stored form of the demo password, made once for every demo user of every folder the program makes: each hash
// of a password takes a fifth of a second and 64 MB by design, and the demo users share their printed password.
const QByteArray& demoPasswordHash();

// Fills a working folder just made by makeInstallation: departments, business units, currencies with today's
// rates, banks, counterparties, the own account, the year's dictionaries, the current quarter's budgets with
// plans, payment requests in every state and the demo user. Throws dbf::Error.
void addDemoData(const QString& folder, const QDate& today);

// Bank statements: the accounts of the further statement formats, every account's history of last month's
// statements made from the demo's documents (arxkacc, and the account's state after the last one), and one
// statement of today per account with a reader, in vipiski/ of the working folder, named by the account's VIP or
// its NVIP row: the own account's 1C text pays the sent order. Runs after every other writer of documents.
void addDemoStatements(const QString& folder, const QDate& today);

// The documents of the current quarter's archives and the classified receipts in work booked into the quarter's
// budgets, as their postings would have booked them (demo_booking.cpp). Runs after every writer of documents.
void bookDemoDocuments(const QString& db, const QDate& today);

// The document identifier counter R2 of the settings record moved past every ID the archives hold, so that the
// next archived document never takes one of them (demo_booking.cpp).
void moveIdentifierCounter(const QString& db);

// The bill register, its issuers and deals (the database folder `db`). Throws dbf::Error.
void addDemoBills(const QString& db, const QDate& today);

// The first register of bills and deposit certificates (vek1..vek3 and their archives) and the reference books
// of its pickers. Throws dbf::Error.
void addDemoPapers(const QString& db, const QDate& today);

// The bill cash desk: a second document to be paid by bills in doc, the act's bill list VEK, and the signatories of the
// cash orders in sprruk and sprsot. Throws dbf::Error.
void addDemoCashDesk(const QString& db, const QDate& today);

// The deposit deals at every stage, their lists, and the deposit payments and receipts of last month and this
// month in the archives (made when missing). Throws dbf::Error.
void addDemoDeposits(const QString& db, const QDate& today);

// What the requests window's reports need: the registers' signers, a dollar account beside the rouble one, a
// month of archived payments (also in arxdoc) and receipts on both with opening balances and daily rates,
// prepared salary and social-tax requests with their recipients and control sums. Needs the rest written first.
void addDemoReports(const QString& db, const QDate& today);

// The two months before this one as archives of payments and receipts, requests deleted from docz as payment
// leaves them, the mail module's folder (SRN) with a stand-in rfc.sh and a file waiting in the accounting
// folder (SBX). Needs the reference books and requests written first.
void addDemoExchange(const QString& folder, const QDate& today);

// Receipts: incoming lines in the operations pool (one on the dollar account), receipts in work classified and not,
// export marks on last month's receipt archive and the register workbook reestr/reestr.xlsx. Needs the budgets and
// the exchange written first.
void addDemoReceipts(const QString& folder, const QDate& today);

// The contract with its two stages and its journal row, and the investment article links.
void addDemoContractsAndLimits(const QString& db, const QDate& today);

// The spending limits with their mask rows, set at the quarter's start: each consumed by what the current quarter's
// leaves under its masks prepared, with the demo's remainder left. Runs after bookDemoDocuments.
void addDemoLimits(const QString& db, const QDate& today);

// The payment priorities of the articles, standard notes, bases and return reasons, the payers of receipts
// and the taxpayers on control with the workbook inn/inn.xlsx they are loaded from.
void addDemoEntryBooks(const QString& db, const QDate& today);

// Rouble orders made by hand (a tax payment with its tax fields, a numbered order blocked) and the KBK and
// OKATO directories with codes of every kind and type. Needs the accounts and counterparties written first.
void addDemoOrders(const QString& db, const QDate& today);

// Currency orders (to prepare, marked for printing, sent), and in the register folder nalog a text and a dBase
// tax register, the engineering subsidiary's salary and tax workbooks and the parent company's tax workbook, with
// the base requests their totals use up.
void addDemoTaxRegisters(const QString& db, const QDate& today);

// What the daily register of orders reads: a blocked order marked for printing, yesterday's receipts, the
// register's accounts, placements and signature lines; and the journal's first register numbers. The own
// account's balance is the statements' (addDemoStatements).
void addDemoDailyRegister(const QString& db, const QDate& today);

// The department requests of the plan folder: department codes and counters, employees, templates, the year's
// plans, department 2's requests in every state (one waiting in the approval mailbox), the minimum rates and the
// department users DEP2 and DEP4. Needs the reference books and budgets written first.
void addDemoPlanning(const QString& folder, const QDate& today);

// The budget's plan sources: the previous quarter's tables, findep, a plan and a structure file in the exchange
// folder (set to "obmen" of the demo folder when the settings name none), and s1. Needs the budgets first.
void addDemoBudgetPlans(const QString& folder, const QDate& today);

// What the budget execution report needs beyond the current quarter: this year's earlier quarter tables with a
// business unit numbered above 9, payments in those quarters and a row of the recode table zplk
// (demo_budget_reports.cpp). Runs after the plan sources.
void addDemoExecutionReport(const QString& db, const QDate& today);

// Requests paid in parts and consolidated, deleted requests and a department request of two new positions
// (demo_parts.cpp); runs after the requests and the department requests are written.
void addDemoParts(const QString& folder, const QDate& today);
// A ВИРС request file in the settings' import folder (SIM).
void addDemoVirsFile(const QString& db);
// Requests prepared for the regional branch, a branch ЦФО and a branch's archive in the exchange folder, and the
// contract registers of the accounting-data preparation (demo_branch.cpp); runs after the exchange folder is set.
void addDemoBranch(const QString& folder, const QDate& today);

// The corrections and the branch workstation: export marks and a ВИРС number on last month's archived payments,
// the branch's fixed article lists, expense lines that match the demo ВИРС file and a receipt line to classify.
void addDemoCorrections(const QString& folder, const QDate& today);

// The budgeting system's amounts files of the current quarter in in_out, the correspondence table t_bnew and a
// receipts plan row absent from the receipts file; payments of today for the fact check, plan workbooks for the
// converters and an opening balance of the summary report (demo_budget_load.cpp). Needs the budgets first.
void addDemoBudgetLoad(const QString& folder, const QDate& today);

// The departments' rows of the payment schedule gp with the plan folder's week book, and two agency contracts with
// stages and payments (demo_schedule.cpp). The contracts run after the demo's registers.
void addDemoSchedule(const QString& folder, const QDate& today);
void addDemoAgencyContracts(const QString& db, const QDate& today);
// Plan input and the plan load: a section of expense leaves of every kind of activity in this quarter's budget,
// this quarter's entries of departments 2 and 3 on it (some blocked), department 3's plan blocked
// (demo_plan_input.cpp). Runs after the budgets and the plan entries are written.
void addDemoPlanInput(const QString& folder, const QDate& today);
// The bank-client folders under bank/ of the working folder: the own account's 1C exchange file, and accounts
// of the tagged text and of the bank's dBase table each with an order ready to send (demo_bank_client.cpp).
void addDemoBankClient(const QString& folder, const QDate& today);

// The short instruction documents the main window opens from the database folder `db` (demo_instructions.cpp).
void addDemoInstructions(const QString& db);

// Values of one row by field name, as the demo writers give them.
using RowValues = std::initializer_list<std::pair<const char*, QVariant>>;
// Appends one row to an open table. Throws dbf::Error.
void appendRow(dbf::Table& table, RowValues values);
// The monthly archive of `kind` for the month of `date`, made from its template when the month has none yet.
dbf::Table openArchive(const QString& db, tables::ArchiveKind kind, const QDate& date);

// The first day of the quarter of `today`, and the day `days` before today but not before that first day: the
// demo's recent documents stay in the quarter its budget holds.
QDate quarterStart(const QDate& today);
QDate daysBackInQuarter(const QDate& today, int days);

// The company's own rouble account and its dollar account as koracc holds them, their keys included.
QString ownAccount();
QString dollarAccount();
// An account with its control key (ninth character) set so that the key check against the BIC passes.
QString withAccountKey(const QString& bic, const QString& account);
// A ten-digit taxpayer number: nine digits followed by their check digit.
QString withInnCheckDigit(const QString& nineDigits);

} // namespace newdb
