// The cash statement of the paper register: the papers of one type that were in
// the cash desk when a period began, every movement into and out of it in the
// period, and the papers whose depository dates are missing, written into a
// copy of the workbook template vekvip.xls.
#pragma once

#include "securities/paper_reports.h"

namespace securities {

// Movement code of a paper in the period (in_vip): incoming 1 when DPO is in
// the period, plus 2 when a depository paper came back (DED) in it; outgoing 1
// for DRO, plus 2 for DSD.
int cashMovement(int direction, const PaperField& paper, const QDate& d1, const QDate& d2);
// A depository paper without DSD or DED whose DRO lies in the period: listed in
// red ("100").
bool cashMovementIncomplete(const PaperField& paper, const QDate& d1, const QDate& d2);
// Whether the paper was in the cash desk at the start of d1 (in_ost), and
// whether it is listed in blue ("10").
bool cashOpening(const PaperField& paper, const QDate& d1);
bool cashOpeningIncomplete(const PaperField& paper, const QDate& d1);

struct CashStatementRun {
    int type = 0;
    QString dbPath;     // the register tables, etvek and the template vekvip.xls
    QString workFolder; // ~/qel/db: vekotc.dbf and the workbook vipvek1.xlsx
    QDate d1, d2;
    IssuerChoice chooseIssuer;
};

// Builds the statement and returns the path of the saved workbook. The engine's
// error (naming table, record and field) stops it before any workbook is
// written; a missing template or a workbook held by another program is the
// sheet layer's error, and an old workbook is kept.
QString buildCashStatement(const CashStatementRun& run);

} // namespace securities
