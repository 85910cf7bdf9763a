// Article codes and the neighbours of the article tree.
#include "budget/article_tree.h"

#include "support/gui_support.h"
#include "ui/display_format.h"

#include <gtest/gtest.h>

namespace {

// A code as typed through the article code mask, and a stored code as the mask shows it.
QString code(const char* typed)
{
    // The dashes drop out and 17 digits remain, one digit and then eight pairs; the levels in the
    // tests below are counted in those pairs.
    return ui::unmaskedText(QString::fromLatin1(budget::kArticleCodeMask), QString::fromLatin1(typed));
}

QString masked(const QString& stored)
{
    return ui::maskedText(QString::fromLatin1(budget::kArticleCodeMask), stored);
}

} // namespace

TEST(ArticleTree, CodeAndMask)
{
    const QString c = code("1-01-02-00-00-00-00-00-00");
    EXPECT_EQ(c, QStringLiteral("10102000000000000"));
    EXPECT_EQ(masked(c), QStringLiteral("1-01-02-00-00-00-00-00-00"));
    EXPECT_EQ(masked(QStringLiteral("1010200")), QStringLiteral("1010200")); // wrong length: as it is
}

TEST(ArticleTree, LevelAgainstCode)
{
    // Types 8, 7 and 1 need that many zero pairs at the end of the code. 1-01-02 followed by six
    // zero pairs fails as type 7 because its second pair is 02, while 1-01 followed by seven
    // passes.
    struct Case {
        const char* code;
        int type;
        bool ok;
    };
    const Case cases[] = {
        {"1-00-00-00-00-00-00-00-00", 8, true},
        {"1-01-00-00-00-00-00-00-00", 8, false}, // a section total with a digit after the section
        {"1-01-00-00-00-00-00-00-00", 7, true},
        {"1-01-02-00-00-00-00-00-00", 7, false},
        {"1-01-02-03-04-05-06-07-00", 1, true},
        {"1-01-02-03-04-05-06-07-08", 1, false},
        {"1-01-02-03-04-05-06-07-08", 0, true},  // leaves, 9 and -1 have no level test
        {"1-01-02-03-04-05-06-07-08", 9, true},
        {"1-01-02-03-04-05-06-07-08", -1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(budget::levelMatchesCode(code(c.code), c.type), c.ok) << c.code << " " << c.type;
}

TEST(ArticleTree, ParentOfLeavesAndTotals)
{
    // For a leaf the level comes from its code: the last non-zero pair is cleared and the trailing
    // zero pairs are counted. 1-01-02 with six zero pairs loses 02 and then has seven, so level 7.
    // A total has its parent one level above its own type, as type 6 gives 7.
    struct Case {
        const char* code;
        int type;
        const char* parent;
        int level;
    };
    const Case cases[] = {
        {"1-01-02-00-00-00-00-00-00", 0, "1-01-00-00-00-00-00-00-00", 7}, // six trailing pairs
        {"1-01-02-03-04-05-06-07-08", 0, "1-01-02-03-04-05-06-07-00", 1}, // deepest leaf
        {"1-01-00-00-00-00-00-00-00", 0, "1-00-00-00-00-00-00-00-00", 8},
        {"1-01-02-03-04-05-06-07-00", 1, "1-01-02-03-04-05-06-00-00", 2},
        {"1-01-00-00-00-00-00-00-00", 7, "1-00-00-00-00-00-00-00-00", 8},
        {"1-01-02-00-00-00-00-00-00", 6, "1-01-00-00-00-00-00-00-00", 7},
    };
    for (const Case& c : cases) {
        const budget::Neighbour p = budget::parentOf(code(c.code), c.type);
        EXPECT_EQ(masked(p.code), QString::fromLatin1(c.parent)) << c.code;
        EXPECT_EQ(p.level, c.level) << c.code;
    }
    for (int type : {0, 1, 7})
        EXPECT_TRUE(budget::hasParentRule(type));
    // 8 is the top level, so nothing stands above it; 9 and -1 lie outside the levels.
    for (int type : {8, 9, -1})
        EXPECT_FALSE(budget::hasParentRule(type));
}

TEST(ArticleTree, ChildrenOfTotals)
{
    struct Case {
        const char* total;
        int totalType;
        const char* row;
        int rowType;
        bool child;
    };
    // A child of a type 7 total is a type 6 total or a leaf ending in six zero pairs, and it must
    // begin with the total's own leading digits, here 1-01.
    const Case cases[] = {
        {"1-01-00-00-00-00-00-00-00", 7, "1-01-02-00-00-00-00-00-00", 6, true},
        {"1-01-00-00-00-00-00-00-00", 7, "1-01-02-00-00-00-00-00-00", 0, true},
        {"1-01-00-00-00-00-00-00-00", 7, "1-01-02-03-00-00-00-00-00", 0, false}, // ends without twelve zeros
        {"1-01-00-00-00-00-00-00-00", 7, "1-01-02-00-00-00-00-00-00", 5, false}, // wrong level
        {"1-01-00-00-00-00-00-00-00", 7, "1-02-02-00-00-00-00-00-00", 6, false}, // another branch
        {"1-01-02-03-04-05-06-07-00", 1, "1-01-02-03-04-05-06-07-08", 0, true},  // type 1: every leaf below
        {"1-00-00-00-00-00-00-00-00", 8, "1-04-00-00-00-00-00-00-00", 7, true},
    };
    for (const Case& c : cases) {
        // The rule is made from the total alone and then asked about a row, whose code and type
        // must both fit.
        const budget::ChildRule rule = budget::childrenOf(code(c.total), c.totalType);
        EXPECT_EQ(rule.matches(code(c.row), c.rowType), c.child) << c.total << " " << c.row << " " << c.rowType;
    }
}
