// A field as a layout declares it, and the physical types used for the logical types of the layouts.
#pragma once

#include <QList>
#include <QString>

namespace dbf {

// type is the dBase type letter: C N F D L M I O @ +.
struct FieldDef {
    QString name;
    char type = 'C';
    int width = 0;
    int decimals = 0;

    bool operator==(const FieldDef&) const = default;
};

using FieldList = QList<FieldDef>;

// Physical forms of the logical types: text -> C(width), float -> F(20,4), small integer -> N(6,0),
// integer -> N(11,0), logical -> L, date -> D, memo -> M.
namespace types {
inline FieldDef text(const QString& name, int width) { return {name, 'C', width, 0}; }
inline FieldDef floating(const QString& name) { return {name, 'F', 20, 4}; }
inline FieldDef smallInt(const QString& name) { return {name, 'N', 6, 0}; }
inline FieldDef integer(const QString& name) { return {name, 'N', 11, 0}; }
inline FieldDef logical(const QString& name) { return {name, 'L', 1, 0}; }
inline FieldDef date(const QString& name) { return {name, 'D', 8, 0}; }
inline FieldDef memo(const QString& name) { return {name, 'M', 10, 0}; }
inline FieldDef numeric(const QString& name, int width, int decimals) { return {name, 'N', width, decimals}; }
} // namespace types

} // namespace dbf
