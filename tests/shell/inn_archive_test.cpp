// Taxpayer-number checks, archive naming and the one-month limit of archive viewing.
#include "tables/archive_names.h"
#include "shell/inn.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace {

// Compared in full, so the trailing space is part of the expected text.
const QString kLength = QStringLiteral("Ошибка ИНН - длина не 1,10 или 12 знаков ");
const QString kCheck = QStringLiteral("Ошибка ИНН (контрольный разряд или длина)");

QDate d(const char* text) { return QDate::fromString(QString::fromLatin1(text), QStringLiteral("dd.MM.yyyy")); }

} // namespace

TEST(Inn, Verdicts)
{
    struct Case {
        const char* inn;
        bool valid;
        QStringList messages;
    };
    // For 7707083893 the weights 2 4 10 3 5 9 4 6 8 give 267, and 267 mod 11 is 3, the last digit.
    // Eleven digits bring both messages, length first; an empty text and a lone dash pass. The
    // entry with an inner space has twelve characters, so it gets the check message alone.
    const Case cases[] = {
        {"7707083893", true, {}},             // valid ten digits
        {"7707083894", false, {kCheck}},      // last digit raised by one
        {"500100732259", true, {}},           // valid twelve digits
        {"500100732269", false, {kCheck}},    // eleventh digit changed
        {"500100732258", false, {kCheck}},    // twelfth digit changed
        {"77070838931", false, {kLength, kCheck}},
        {"", true, {}},
        {"-", true, {}},
        {"77O7083893", false, {kCheck}},      // a letter O in place of a zero: invalid, no crash
        {"5001007322 9", false, {kCheck}},
    };
    for (const auto& c : cases) {
        const auto verdict = shell::checkInn(QString::fromUtf8(c.inn));
        EXPECT_EQ(verdict.valid, c.valid) << c.inn;
        EXPECT_EQ(verdict.messages, c.messages) << c.inn;
    }
}

TEST(ArchiveList, CoversThePeriodAndTheFollowingMonth)
{
    QStringList made;
    // The period lies inside January, yet February is listed too. Payment names are padded with a
    // space to eight characters, the width of docp0601, while the callback gets them unpadded.
    const QString payments = tables::archiveList(tables::ArchiveKind::Payments, d("15.01.2006"), d("20.01.2006"),
                                                [&](const QString& base) { made << base; });
    EXPECT_EQ(payments, QStringLiteral("doc0601 ,doc0602 "));
    EXPECT_EQ(made, (QStringList{"doc0601", "doc0602"}));

    // A start on the 31st must not lose February, which has no such day.
    const QString receipts = tables::archiveList(tables::ArchiveKind::Receipts, d("31.01.2006"), d("31.03.2006"));
    EXPECT_EQ(receipts, QStringLiteral("docp0601,docp0602,docp0603,docp0604"));
    EXPECT_EQ(tables::archiveListNames(receipts), (QStringList{"docp0601", "docp0602", "docp0603", "docp0604"}));
    EXPECT_EQ(tables::archiveListNames(payments), (QStringList{"doc0601", "doc0602"}));

    // Across the year's end.
    EXPECT_EQ(tables::archiveList(tables::ArchiveKind::Payments, d("20.12.2006"), d("05.01.2007")),
              QStringLiteral("doc0612 ,doc0701 "));
}

TEST(ArchiveViewEnd, OneMonthLimit)
{
    struct Case {
        bool check;
        const char* start;
        const char* end;
        const char* expectedEnd;
        bool cut;
    };
    // The second row ends in March again, a year later, so comparing month numbers alone would let
    // it through. 29.02.2008 is the last day of its month and is kept; with the check off the end
    // comes back as given.
    const Case cases[] = {
        {true, "10.03.2006", "05.04.2006", "31.03.2006", true},
        {true, "10.03.2006", "05.03.2007", "31.03.2006", true},
        {true, "01.02.2008", "29.02.2008", "29.02.2008", false},
        {false, "10.03.2006", "05.04.2006", "05.04.2006", false},
    };
    for (const auto& c : cases) {
        const auto r = tables::archiveViewEnd(c.check, d(c.start), d(c.end));
        EXPECT_EQ(r.end, d(c.expectedEnd)) << c.start << " " << c.end;
        EXPECT_EQ(r.cut, c.cut) << c.start << " " << c.end;
    }
}
