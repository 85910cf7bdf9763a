// Values written straight into raw records of a layout, for code that builds a whole table in memory and hands
// the records to Table::replaceRecords instead of appending them one by one through a cursor.
#pragma once

#include "platform/dbf/layout.h"

#include <QByteArray>
#include <QString>

namespace dbf {

// A record of the layout with every field blank (not deleted).
QByteArray blankRecord(const Layout& layout);

// Sets field `field` of `record` (a raw record of `layout`) from text, as Field::set(QString) does for the
// types a directory holds: C is encoded in the layout's code page and cut to the width, N and F take the number
// the text holds, D a date "dd.mm.yyyy"; an empty text blanks a field of any type. Throws Error naming `file`,
// the field and what is wrong (a number that is not one or does not fit, a type text cannot go into).
void writeField(const Layout& layout, char* record, int field, const QString& value, const QString& file);

} // namespace dbf
