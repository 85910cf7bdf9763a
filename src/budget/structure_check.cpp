// The structure check: the neighbours are sought among the table's rows read once, not by a query per row.
#include "budget/structure_check.h"

#include "budget/article_tree.h"
#include "platform/dbf/scan.h"
#include "ui/dialogs.h"

#include <QSet>
#include <algorithm>

namespace budget {

namespace {

// Reads a quarter table into rows sorted by code, then walks the rows it is given and looks up
// their neighbours among all rows of the table. For each row the level is tested against the code
// first, then the parent, then for a total its children, and last the organisation code of a leaf.
// A parent is an exact code and type, found in a hash set, while children are matched by a rule
// and need a pass over the table.
const QString kCheckLineEnd = QStringLiteral("\r\n");

struct Neighbours {
    QSet<QString> rows;   // code + "|" + type of every row
    // Held by reference, so the list passed in must outlive this object.
    const QList<StructureRow>& table;

    explicit Neighbours(const QList<StructureRow>& t) : table(t)
    {
        // The type is part of the key, so a row with the right code but another type does not
        // count as the neighbour.
        for (const StructureRow& r : t)
            rows.insert(r.code + u'|' + QString::number(r.type));
    }
    bool has(const Neighbour& n) const { return rows.contains(n.code + u'|' + QString::number(n.level)); }
    bool hasChild(const ChildRule& rule) const
    {
        return std::any_of(table.begin(), table.end(),
                           [&](const StructureRow& r) { return rule.matches(r.code, r.type); });
    }
};

// The neighbour a row lacks, if any: its parent, or for a total with a parent its children.
std::optional<Neighbour> missingNeighbour(const StructureRow& row, const Neighbours& n, ui::Dialogs& dialogs)
{
    // A type without a parent rule leaves here, so its children are not sought either.
    if (!hasParentRule(row.type))
        return std::nullopt;
    const Neighbour parent = parentOf(row.code, row.type);
    if (!n.has(parent)) {
        // A leaf gets no warning here, but it is still returned as a fault, so the caller's
        // question appears for it too.
        if (row.type != kLeaf)
            dialogs.message(QStringLiteral("У статьи ") + row.code
                                + QStringLiteral(" не обнаружена вышестоящая статья (эта статья не будет включена в "
                                                 "расчет показателей бюджета)"),
                            ui::MessageKind::Warning);
        return parent;
    }
    if (row.type == kLeaf)
        return std::nullopt;
    const ChildRule children = childrenOf(row.code, row.type);
    if (n.hasChild(children))
        return std::nullopt;
    dialogs.message(QStringLiteral("У статьи ") + row.code
                        + QStringLiteral(" не обнаружена нижестоящая статья (на этой статье при расчете всегда "
                                         "будет 0 )"),
                    ui::MessageKind::Warning);
    // The code returned here is only the prefix the children would share, not a whole article
    // code; the caller prints it in its question.
    return Neighbour{children.prefix, children.level};
}

} // namespace

QList<StructureRow> structureRows(const QString& dbPath, const QString& table)
{
    const dbf::Scan scan(dbPath, table);
    const int t = scan.fieldIndex(u"t"), tpb = scan.fieldIndex(u"TPB"), dep = scan.fieldIndex(u"DEP");
    QList<StructureRow> rows;
    scan.forEach([&](const dbf::RecordView& r) {
        // A row with no number in the type field is taken as type 0.
        rows.append({r.string(tpb), int(r.number(t).value_or(0)), r.string(dep)});
    });
    // The sort is stable, so rows with equal codes keep the order of the scan.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const StructureRow& a, const StructureRow& b) { return a.code < b.code; });
    return rows;
}

bool checkStructure(const QList<StructureRow>& walk, const QList<StructureRow>& table, bool organisationCodes,
                    ui::Dialogs& dialogs)
{
    const Neighbours neighbours(table);
    const auto goOn = [&](const QString& question) { return dialogs.ask(question) == ui::Answer::Yes; };
    for (const StructureRow& row : walk) {
        if (!levelMatchesCode(row.code, row.type)
            && !goOn(QStringLiteral("статья ") + row.code
                     + QStringLiteral(" введена неверно - не совпадает уровень и код")))
            return false;
        // For a total the warning from missingNeighbour is shown before this question; No ends the
        // walk without the closing message.
        if (const auto missing = missingNeighbour(row, neighbours, dialogs);
            missing
            && !goOn(QStringLiteral("статья ") + row.code
                     + QStringLiteral(" введена неверно - нет соответствующей статьи соседнего уровня ") + missing->code
                     + u' ' + QString::number(missing->level) + kCheckLineEnd + QStringLiteral(" Продолжаем проверку ?")))
            return false;
        // The size is tested first because at(0) needs a non-empty string. isDigit also accepts
        // digits of other scripts, so the bound of 128 leaves only 0 to 9: "5A" passes, "A5" does
        // not.
        if (organisationCodes && row.type == kLeaf && !(row.dep.size() > 0 && row.dep.at(0).isDigit()
                                                        && row.dep.at(0).unicode() < 128)) {
            dialogs.message(QStringLiteral("Укажите в бюджете КОД ОРГАНИЗАЦИИ , к которой относится эта статья "),
                            ui::MessageKind::Warning);
            return false;
        }
    }
    dialogs.message(QStringLiteral("Проверка структуры завершена"));
    return true;
}

} // namespace budget
