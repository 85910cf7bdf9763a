// The compound document (OLE2 structured storage) that holds a legacy .xls workbook: one stream of it read out,
// every sector number, chain and size checked against the file before it is followed.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace sheet {

struct CompoundStream {
    QString name;
    QByteArray bytes;
};

// The first stream of the file whose name is one of `names` (letter case ignored), in the order given; nothing
// when the file is no compound document, is damaged anywhere on the way, or holds none of them.
std::optional<CompoundStream> readCompoundStream(const QByteArray& file, const QStringList& names);

} // namespace sheet
