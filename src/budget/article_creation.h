// Article creation: a leaf row for a classification the quarter table has no row for, added so that two copies
// creating the same article at once end with one row.
#pragma once

#include <QString>

namespace budget {

// A row is one article by its code together with its ЦФО, project and activity kind.
struct ArticleKey {
    QString article, zfo, proekt, viddt;
};

struct NewLeaf {
    QString quarter;       // KV
    ArticleKey key;
    QString name;          // NMB; may stay empty
    bool zeroAmounts = false;   // S1T and S2TR set to 0 (otherwise blank)
};

inline constexpr char16_t kArticleExists[] = u"Такая статья уже есть";

// True when quarter table `table` in `folder` has a row with exactly this code and classification (trailing blanks
// aside). Throws dbf::Error.
bool articleExists(const QString& folder, const QString& table, const ArticleKey& key);

// Appends the leaf (t 0, DEP and VAYN "0", the quarter, code, classification and name) unless a row with the same
// code and classification exists; the check and the append run while this copy holds the table's appends, so
// another copy cannot add the same row in between. Returns false, writing nothing, when the row exists. Throws
// dbf::Error when the table cannot be read or written (or its appends are held past the wait).
bool addLeaf(const QString& folder, const QString& table, const NewLeaf& leaf);

} // namespace budget
