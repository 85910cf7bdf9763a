// The record layouts shared by several subsystems, field by field in stored order.
// Which files use which layout is in create.h (tables made at installation) and names.h (families by period).
#pragma once

#include "tables/field.h"

namespace tables {

// Shell
extern const Layout settingsRecord;    // DATA: business date, counters, exchange folders
extern const Layout userRecord;        // nms: users, passwords, forty rights
extern const Layout operationLog;      // lg<yymm>
extern const Layout periodCollection;  // docot, the work table of the local folder
extern const Layout registerJournal;   // tabnr
extern const Layout registerSigners;   // fiorst: signers of the registers of requests

// Documents and budget
extern const Layout paydocRecord;      // docz, doc, doc<yymm>, docdel, etdoc
extern const Layout receiptRecord;     // docp, docp<yymm>, etdocp
extern const Layout financeFile;       // finfile and depfin/depfin: documents for the finance department
extern const Layout budgetRow;         // b<yyyy><q>, bp<yyyy><q>, etbud
extern const Layout accountRecord;     // koracc
extern const Layout accountHistory;    // arxkacc

// Report work tables of the local folder (made anew for each report, see work_table.h)
extern const Layout reportDocuments;   // zdoc: documents a report collects (paydoc_record and three more fields)
extern const Layout registerRows;      // reestr: the register's documents before grouping
extern const Layout registerPrint;     // r1 and r2: the printed rows of registers and period lists
extern const Layout articleRecode;     // zplk: recode table of article groups (database folder)

// Bank statements
extern const Layout statementLine;     // <ACC> (an account's loaded statement) and the pool zelto005
extern const Layout statementBalance;  // o<ACC>: date and balances of an account's loaded statement
extern const Layout statementSettings; // NVIP: files and positions of the statement formats

// Payment schedule
extern const Layout schedulePeriods;   // gppn: the four weeks of each month
extern const Layout paymentSchedule;   // gp: plan and booked amounts per week and centre

// Contracts and limits
extern const Layout contractRecord;    // dgvr, dgvr<n>, their archives (+"a") and stage tables ("e"+)
extern const Layout contractJournal;   // aclog: where each contract lives
extern const Layout contractRegisters; // acrst: the registers of contracts
extern const Layout contractCodes;     // acnum: the next contract code
extern const Layout contractSearch;    // dgvrtmp: heads found over every register (local folder)
extern const Layout contractStatement; // tmpdg: rows of a contract's statement and payment report (local folder)
extern const Layout limits;            // limit
extern const Layout limitMasks;        // limst: which articles, centres, projects and activities a limit counts
extern const Layout investmentLinks;   // limin: request articles covered by a main investment article
extern const Layout projectStatement;  // shod, the work table of the project statement in the local folder

// Reference books
extern const Layout bankDirectory;     // BNKSEEK
extern const Layout bankList;          // bank/BANKRU.DBF, the list the bank directory is refreshed from
extern const Layout placeKinds;        // TNP
extern const Layout banksOnControl;    // bc
extern const Layout counterparty;      // kl, kla
extern const Layout departments;       // dep
extern const Layout businessUnits;     // bizp
extern const Layout currencies;        // VAL
extern const Layout dailyRates;        // valdn
extern const Layout payers;            // spl
extern const Layout taxpayersOnControl;// finn, finn0
extern const Layout paymentPriorities; // prioritet
extern const Layout textList;          // spre, sprn, sprb, sprdep, sprruk, sprsot, sprvidr, spretap
extern const Layout standardTexts;     // prim, prim1, prim2: standard notes, bases and return reasons
extern const Layout preparationStats;  // stat: the time each preparation of a request took
extern const Layout kbkDirectory;      // kbkf
extern const Layout okatoDirectory;    // okato
extern const Layout responsibilityCentres; // ЦФО_Казн in spr<yyyy>
extern const Layout projects;          // Проекты_Казн in spr<yyyy>
extern const Layout activityKinds;     // VIDDT_Казн in spr<yyyy>

// Payment orders
extern const Layout orderTemplates;    // sablon
extern const Layout taxTemplates;      // nalog
extern const Layout orderRegisterRows; // rst: the general register of orders (local folder)
extern const Layout dailyRegisterParams; // drgalt: the daily register's accounts, placements and signatures
extern const Layout dailyPlacements;   // dr1galt, dr2galt: further placements of the daily register

// Plan files the central budget loads (made elsewhere; read by these names or positions)
extern const Layout findepPlan;        // findep in spr<yyyy>: the finance department's plan and dictionaries
extern const Layout budgetingPlan;     // a budgeting-system plan in <exchange>/bud
extern const Layout financeStructure;  // the finance department's article structure in <exchange>
extern const Layout structureTable;    // s1: article structure by code and name
extern const Layout planEntries;       // inplan<yyyy><m> of the plan folder: departments' plan entries

// Budget load from the budgeting system
extern const Layout budgetAmountsFile; // <K><yyyy><q><M> in in_out, and the converters' rbud
extern const Layout correspondenceTable; // t_bnew: budgeting-system article -> treasury article, with accumulators

// Plan folder (inplan) and the planning installation's database folder
extern const Layout departmentRequests; // docdpz<ND>, the template docdepz and the approval mailbox docinout
extern const Layout departmentPlan;    // bdds<yyyy>: a department's plan of the year by article and month
extern const Layout yearPlanRows;      // t_pl: the local work table of the yearly plan report
extern const Layout planEmployees;     // podp: heads and executors of department requests
extern const Layout payeeTemplates;    // klp: payees of department requests
extern const Layout purposeTemplates;  // nazn: payment purposes
extern const Layout contractTemplates; // dogov: contracts

// Securities
extern const Layout paperRecord;       // vek1..vek3, veka1..veka3, etvek, vekb: bills and deposit certificates
extern const Layout billRecord;        // vek_f: second-generation bills
extern const Layout billWorkCopy;      // vek_f0: the appendices' work copy of vek_f (wider R1 for sort keys)
extern const Layout billIssuers;       // v_emit: issuers and counterparties of bill deals
extern const Layout billDeals;         // vek_s: deals with bills
extern const Layout depositDeals;      // depo: deposit placement deals
extern const Layout depositOperations; // top: archive operations found for deposit deals (local folder)
extern const Layout depositReportRows; // depo_tmp: the deposit report's deals for its summaries (local folder)

// Every layout above, for code that walks them all.
std::span<const Layout* const> allLayouts();

} // namespace tables
