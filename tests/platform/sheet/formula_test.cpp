// Formula text: R1C1 into A1, references moved by inserted and deleted rows, shared formulas translated.
#include "platform/sheet/error.h"
#include "platform/sheet/formula.h"

#include "platform/sheet/print_qstring.h"

#include <gtest/gtest.h>

using namespace sheet;

// Checks the rewriting of formula text: its letter case, R1C1 references turned into A1 ones,
// references moved with inserted or deleted rows, shared formulas translated and sheets renamed.
// Each function takes text and returns new text, with no workbook needed. String literals stay as
// they are.
TEST(Formula, Normalized)
{
    EXPECT_EQ(normalizeFormula(u"c8-e8-f8"), QStringLiteral("=C8-E8-F8"));
    EXPECT_EQ(normalizeFormula(u"=sum(e8:e9)&\"abc\"&'лист a'!b2"), QStringLiteral("=SUM(E8:E9)&\"abc\"&'лист a'!B2"));
}

TEST(Formula, RelativeR1C1BecomesA1)
{
    // Row and column belong to the cell holding the formula, and bracketed offsets count from it:
    // at (7, 5), which is E7, R[-3]C is E4. A number without brackets is absolute and gets a $, so
    // R5C in column 4 becomes D$5.
    const struct { const char* r1c1; int row, col; const char* a1; } cases[] = {
        {"=SUM(R[-3]C:R[-1]C)", 7, 5, "=SUM(E4:E6)"},
        {"=RC[-1]-RC[-2]", 12, 7, "=F12-E12"},
        {"=R1C1+R[1]C[1]", 5, 5, "=$A$1+F6"},
        {"=R5C+RC3", 2, 4, "=D$5+$C2"},
        {"=ROUND(RC[1],2)", 3, 1, "=ROUND(B3,2)"},
        {"=\"RC\"&RC[1]", 3, 1, "=\"RC\"&B3"},
        {"=sum(r[-2]c:r[-1]c)", 9, 14, "=SUM(N7:N8)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r1c1ToA1(QString::fromUtf8(c.r1c1), c.row, c.col), QString::fromUtf8(c.a1)) << c.r1c1;
    EXPECT_THROW(r1c1ToA1(u"=R[-5]C", 3, 1), Error);
}

TEST(Formula, RowsInsertedAndDeleted)
{
    // A positive count inserts rows before row "at"; a negative one deletes rows starting with it.
    // When rows 5 and 6 go, E6:E9 loses its first row and the other three move up by two, giving
    // E5:E7.
    const struct { const char* formula; bool sameSheet; int at, count; const char* expected; } cases[] = {
        // insertion before row 5 of two rows
        {"=A4+A5+$B$9", true, 5, 2, "=A4+A7+$B$11"},
        {"=SUM(E4:E6)", true, 5, 2, "=SUM(E4:E8)"},       // a range across the insertion grows
        {"=Лист1!A5+A5", false, 5, 2, "=Лист1!A7+A5"},      // another sheet's formula: only named references
        {"='Лист1'!A5+'Лист 1'!A5", false, 5, 2, "='Лист1'!A7+'Лист 1'!A5"},
        {"=Другой!A5", true, 5, 2, "=Другой!A5"},
        {"=LOG10(A5)&\"A5\"", true, 5, 1, "=LOG10(A6)&\"A5\""},
        // deletion of rows 5..6
        {"=A4+A7", true, 5, -2, "=A4+A5"},
        {"=A5+1", true, 5, -2, "=#REF!+1"},
        {"=SUM(E4:E8)", true, 5, -2, "=SUM(E4:E6)"},
        {"=SUM(E5:E6)", true, 5, -2, "=SUM(#REF!)"},
        {"=SUM(E6:E9)", true, 5, -2, "=SUM(E5:E7)"},
        {"=SUM(E2:E5)", true, 5, -2, "=SUM(E2:E4)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shiftRows(QString::fromUtf8(c.formula), QStringLiteral("Лист1"), c.sameSheet, c.at, c.count),
                  QString::fromUtf8(c.expected))
            << c.formula << " at " << c.at << " count " << c.count;
    // Sheet names match whatever their letter case.
    EXPECT_EQ(shiftRows(u"=лист1!A5", QStringLiteral("Лист1"), false, 1, 1), QStringLiteral("=лист1!A6"));
}

TEST(Formula, SharedFormulaTranslated)
{
    // Two rows down and one column right, for the parts without a $: C$1 becomes D$1 and $D1
    // becomes $D3.
    EXPECT_EQ(translateFormula(u"=A1+$B$1+C$1+$D1", 2, 1), QStringLiteral("=B3+$B$1+D$1+$D3"));
    // Two rows up from row 2 would be row 0, which no sheet has.
    EXPECT_EQ(translateFormula(u"=A2", -2, 0), QStringLiteral("=#REF!"));
}

TEST(Formula, SheetRenamed)
{
    // The new name holds a space, so it is quoted even where the old one was not. Лист11 merely
    // begins with the old name and must stay.
    const struct { const char* formula; const char* expected; } cases[] = {
        {"=Лист1!A1+лист1!B2", "='ДДС 1'!A1+'ДДС 1'!B2"},
        {"='Лист1'!$1:$6", "='ДДС 1'!$1:$6"},
        {"=Лист11!A1&\"Лист1!A1\"", "=Лист11!A1&\"Лист1!A1\""},
        {"=SUM(A1:A3)", "=SUM(A1:A3)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(renameSheet(QString::fromUtf8(c.formula), QStringLiteral("Лист1"), QStringLiteral("ДДС 1")),
                  QString::fromUtf8(c.expected));
}
