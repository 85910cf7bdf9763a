// Article codes and the neighbour rules of the article tree.
#include "budget/article_tree.h"

namespace budget {

namespace {

bool allZeros(QStringView s)
{
    for (QChar c : s)
        if (c != u'0')
            return false;
    return true;
}

// The first `n` characters (none for n <= 0), as a prefix of a code is cut.
QString head(QStringView code, int n)
{
    return n <= 0 ? QString() : code.left(n).toString();
}

// Pairs "00" at the end of a code, counted from the last pair leftwards up to the first pair that is not "00".
int trailingZeroPairs(QStringView code)
{
    int pairs = 0;
    for (qsizetype end = code.size(); end >= 2 && pairs < 8; end -= 2) {
        if (code.mid(end - 2, 2) != u"00")
            break;
        ++pairs;
    }
    return pairs;
}

} // namespace

bool levelMatchesCode(QStringView code, int type)
{
    if (!isTotal(type))
        return true;
    return code.size() >= 2 * type && allZeros(code.right(2 * type));
}

bool hasParentRule(int type)
{
    return type == kLeaf || (type >= 1 && type <= 7);
}

Neighbour parentOf(QStringView code, int type)
{
    if (type == kLeaf) {
        const int z = trailingZeroPairs(code);
        return {head(code, kArticleCodeLength - 2 * (z + 1)) + QString(2 * (z + 1), u'0'), z + 1};
    }
    return {head(code, 15 - 2 * type) + QString(2 * (type + 1), u'0'), type + 1};
}

ChildRule childrenOf(QStringView code, int type)
{
    return {head(code, kArticleCodeLength - 2 * type), 2 * (type - 1), type - 1};
}

bool ChildRule::matches(QStringView code, int type) const
{
    if (type != level && type != kLeaf)
        return false;
    return code.startsWith(prefix) && code.size() >= zeros && allZeros(code.right(zeros));
}

} // namespace budget
