// The printed register of requests: the labels of its two layouts (Treestr, landscape, and Treestrdorn, the
// central company's portrait layout) as the register sets them, and the layouts themselves over the rows of r1.
#pragma once

#include "requests/request_register.h"

#include <QDateTime>

namespace report {
struct Layout;
}

namespace requests {

struct RegisterLabels {
    bool dorn = false;            // Treestrdorn; otherwise Treestr
    bool luma = false;
    QString title;                // QRLabel1
    QString date;                 // QRLabel10
    QString subtitle;             // QRLabel12
    QString pageHeader;           // "Казначейство" or empty
    QString printed;              // date and time of printing
    QString numberCaption, termCaption, amountCaption, remainderCaption;
    bool dateUnderNumber = true;  // the date column shows D2; with "По получателю" it shows nothing
    QString termField;            // "srok", or "D2" with "По получателю"
    QString remainderFormat;      // r1's SUM0 display format
    QString l1, l2;               // totals in the row format
    QString totalLabel;           // QRLabel11
    // QRLabel13..QRLabel20 of the central layout: signers and the executor (luma mode only).
    QString firstPosition, firstName, secondPosition1, secondPosition2, secondName, thirdPosition, thirdName;
    QString executor;             // QRLabel16
};

// Position and name of a signer text "name : position" (FIO + " : " + DG): the parts after and before " : ".
struct Signer {
    QString position, name;
};
Signer splitSigner(const QString& signer);

RegisterLabels registerLabels(const RegisterOptions& o, const RegisterContext& c, const RegisterPrint& p,
                              const QString& userFio, const QDateTime& now);

// The layout over r1's fields (N, D2, srok, GROUND, NMPOL, OSN, R3, SUMZ, SUM0, TPOPL).
report::Layout registerLayout(const RegisterLabels& labels);

inline const QString kRegisterExcelRefusal =
    QStringLiteral("Выгрузка в EXCEL не реализована - сообщите разработчику ");

} // namespace requests
