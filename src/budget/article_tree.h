// The budget article code and the tree it spells: a section digit and eight pairs of levels, the article
// types, and the neighbours (parent and children) of a row, as the structure check and the roll-up find them.
#pragma once

#include <QString>
#include <QStringView>

namespace budget {

// Seventeen digits: the section, then eight pairs, the highest level first; pairs after the last used one are "00".
inline constexpr int kArticleCodeLength = 17;
// The edit mask a code is shown and typed through; the separators are not stored (see ui::FieldFormat).
inline constexpr char kArticleCodeMask[] = "0-00-00-00-00-00-00-00-00;0";

// Article types `t`: 0 a leaf that documents are posted to, 9 a leaf outside the calculation, 1 to 8 a total
// of a level (8 the section total), -1 excluded from the calculation and from posting.
inline constexpr int kLeaf = 0;
inline constexpr int kLeafOutside = 9;
inline constexpr int kSectionTotal = 8;
inline constexpr int kExcluded = -1;

inline bool isLeaf(int type) { return type == kLeaf || type == kLeafOutside; }
inline bool isTotal(int type) { return type >= 1 && type <= kSectionTotal; }

// A total of type n (1 to 8) has its last 2n characters "0"; every other type passes.
bool levelMatchesCode(QStringView code, int type);

// A neighbour sought in the tree: the row whose code is `code` and whose type is `level`.
struct Neighbour {
    QString code;
    int level = 0;
};

// The parent of a leaf (type 0) or of a total of type 1 to 7: for a total of type n the row of type n+1 whose
// code is the first 15 - 2n characters and 2(n+1) zeros; for a leaf with z trailing pairs "00" the row of
// type z+1 with the first 17 - 2(z+1) characters and 2(z+1) zeros. Other types have no parent to seek.
bool hasParentRule(int type);
Neighbour parentOf(QStringView code, int type);

// The children of a total of type n (1 to 8): rows of type n-1 or 0 whose code begins with `prefix` (the
// first 17 - 2n characters) and ends with 2(n-1) zeros.
struct ChildRule {
    QString prefix;
    int zeros = 0;        // trailing zeros a child's code ends with
    int level = 0;        // the child total's type (n-1); leaves (0) are children too
    bool matches(QStringView code, int type) const;
};
ChildRule childrenOf(QStringView code, int type);

} // namespace budget
