// Payment document layout and a generator of realistic monthly archives for the benchmarks.
#include "paydoc_layout.h"

#include "platform/dbf/table.h"

#include <QDate>
#include <QStringList>
#include <random>

namespace benchdbf {

namespace {
// name:type[width]; F is F(20,4), S is N(6,0), D a date.
const char* const layout =
    "Z:C1 PRINT:C1 N:C10 NP:C6 KV:S NBAL:C17 NMBAL:C70 FIOZ:C80 VALZ:C3 SUMZ:F SUM0:F TPOPL:C1 VAL:C3 SUM:F "
    "SUMPR:C250 OSN:C200 GROUND:C200 VPL:C15 OPL:C1 NMPL:C80 INNPL:C12 ACCPL:C20 BNKPL:C80 BICBPL:C9 KABPL:C20 "
    "NMPOL:C160 INNPOL:C12 ACCPOL:C20 BNKPOL:C80 BICBPOL:C9 KABP:C20 R1:C25 R2:C10 R3:C150 KL:C20 KVIT:C1 "
    "FIOKV:C40 D1:D D2:D D3:D D4:D D5:D SUMPP:C20 SROKZ:C10 NDS:S TBUD:S PR2:C80 BUD:C40 KURSZ:C8 KURSO:C8 "
    "P101:C2 KPPP:C9 KPPL:C9 KBK:C25 OKATO:C11 P106:C2 P1071:C2 P1072:C2 P1073:C4 P108:C15 P109:C10 P110:C2 "
    "R10:C10 R20:C20 ZZ:S VAYN:C4 DEP:C4 ZFO:C8 PROEKT:C10 VIDDT:C2 TIPP:S ID:C7 NOMDOC:C5 NOMDOG:C7 "
    "KNNOMER:C5 SEMN:F SEMP:S DOGFIN:C30 SNDS:F KDG:F EDG:S VDG:C15 KKDG:C15 ZARB:C20 ZR1:C2 ZR2:C150 ZR3:C20 "
    "SPROG:F FPROG:C10 KPROG:C10";

// Picking a name takes one random draw whatever the list's length, so adding an entry changes the
// NMPOL values for a given seed but leaves the other fields as they were.
const QStringList payees = {
    QStringLiteral("ООО \"Ромашка\""),        QStringLiteral("АО \"Северный завод\""),
    QStringLiteral("ИП Петров Сергей Иванович"), QStringLiteral("ПАО \"Энергосбыт\""),
    QStringLiteral("ООО \"ТрансЛогистик\""),   QStringLiteral("УФК по г. Москве (ИФНС № 7)"),
    QStringLiteral("ЗАО \"Стройресурс\""),     QStringLiteral("ООО \"Канцмир\""),
};
const QStringList departments = {QStringLiteral("Бухгалтерия"), QStringLiteral("Отдел снабжения"),
                                 QStringLiteral("Служба главного инженера"), QStringLiteral("Транспортный цех"),
                                 QStringLiteral("Управление делами")};
} // namespace

// Turns the layout string into field definitions, in the string's order. Each item needs a colon
// and a type letter, since the letter is read without a check.
dbf::FieldList paydocFields()
{
    dbf::FieldList fields;
    // The string's pieces are joined by spaces, and empty parts are skipped so that a doubled
    // space does no harm.
    for (const QString& item : QString::fromLatin1(layout).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString name = item.section(QLatin1Char(':'), 0, 0);
        const QString type = item.section(QLatin1Char(':'), 1);
        switch (type[0].toLatin1()) {
        case 'F': fields << dbf::types::floating(name); break;
        case 'S': fields << dbf::types::smallInt(name); break;
        case 'D': fields << dbf::types::date(name); break;
        // Any letter other than F, S or D becomes text, with the digits after it as the width:
        // "N:C10" gives a text field N of 10 characters.
        default: fields << dbf::types::text(name, type.mid(1).toInt()); break;
        }
    }
    return fields;
}

void generateArchive(const QString& folder, const QString& name, int rows, unsigned seed, const QDate& month)
{
    dbf::Table::create(folder, name, paydocFields());
    dbf::Table t = dbf::Table::open(folder, name, dbf::OpenMode::Exclusive);
    // The standard fixes the sequence of mt19937, and the plain modulo in pick adds nothing
    // platform-dependent. The order of the pick calls is therefore part of the data: a call added
    // or moved shifts the values drawn after it.
    std::mt19937 rng(seed);
    // Gives 0 to n - 1; n must be above zero.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int i = 0; i < rows; ++i) {
        t.append();
        // Stays inside the month only if `month` is its first day: for 1 March the offset is 0 to
        // 30.
        const QDate paid = month.addDays(pick(month.daysInMonth()));
        // Whole kopecks divided by 100, from 0.00 to 999,999.99.
        const double amount = double(pick(100000000)) / 100.0;
        t.field("Z").set("1");
        // Numbers run without gaps from 1/24, so keyed finds can count on them. The field holds 10
        // characters, enough for 9,999,999 rows.
        t.field("N").set(QStringLiteral("%1/24").arg(i + 1));
        t.field("NP").set(QString::number(pick(9999) + 1));
        t.field("KV").set(1);
        // At most 300 different articles, each filling the 17 characters of NBAL: a draw of 2
        // gives 10015838, padded to 16 digits after the leading 1.
        t.field("NBAL").set(QStringLiteral("1%1").arg(pick(300) * 7919 + 10000000, 16, 10, QLatin1Char('0')));
        t.field("NMBAL").set(QStringLiteral("Статья бюджета движения денежных средств № %1").arg(pick(300)));
        t.field("FIOZ").set(departments[pick(departments.size())]);
        t.field("VALZ").set("RUR");
        t.field("SUMZ").set(amount);
        t.field("SUM0").set(0.0);
        t.field("TPOPL").set(QStringLiteral("П"));
        t.field("VAL").set("RUR");
        t.field("SUM").set(amount);
        t.field("OSN").set(QStringLiteral("Счёт № %1 от %2").arg(pick(5000)).arg(paid.addDays(-10).toString("dd.MM.yyyy")));
        t.field("GROUND").set(QStringLiteral("Оплата по договору поставки, в т.ч. НДС 20%"));
        t.field("VPL").set(QStringLiteral("ЭЛЕКТРОННО"));
        t.field("OPL").set("5");
        t.field("NMPL").set(QStringLiteral("АО \"Плательщик\""));
        t.field("INNPL").set("7701234567");
        t.field("ACCPL").set("40702810900000000001");
        t.field("NMPOL").set(payees[pick(payees.size())]);
        // The LL suffix keeps the sum in 64 bits; it doesn't fit a 32-bit int.
        t.field("INNPOL").set(QString::number(7700000000LL + pick(99999999)));
        t.field("ACCPOL").set(QStringLiteral("4070281%1").arg(pick(99999999), 13, 10, QLatin1Char('0')));
        t.field("BICBPOL").set("044525225");
        t.field("KVIT").set(QStringLiteral("1"));
        t.field("FIOKV").set(QStringLiteral("Иванова А.П."));
        // Up to 19 days before payment, so it can fall in the previous month, unlike D3.
        t.field("D1").set(paid.addDays(-pick(20)));
        t.field("D3").set(paid);
        t.field("D5").set(paid.addDays(-1));
        t.field("NDS").set(20);
        t.field("TBUD").set(pick(3));
        t.field("KURSZ").set("1");
        t.field("KURSO").set("1");
        t.field("ZZ").set(pick(10) == 0 ? 1 : 0);
        t.field("VAYN").set(QString::number(pick(40)));
        t.field("ZFO").set(QString::number(100 + pick(60)));
        t.field("PROEKT").set(QString::number(pick(25)));
        t.field("VIDDT").set(QString::number(pick(50)));
        // The 20% tax contained in a total is 20/120, or one sixth: 1,200 contains 200.
        t.field("SNDS").set(amount / 6);
        t.field("KDG").set(double(pick(2000)));
        // Gives -1 to 3, so values below 1 occur too.
        t.field("EDG").set(pick(5) - 1);
        t.post();
        // Drawn for each row, after the post, so the deletion marks a record already written. The
        // record stays in the file, and a scan of live records returns about 2% fewer than `rows`.
        if (pick(50) == 0)
            t.remove();
    }
}

} // namespace benchdbf
