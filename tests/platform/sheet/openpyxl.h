// Runs Debian's openpyxl on a workbook and returns what it read (see openpyxl_dump.py).
#pragma once

#include <QJsonArray>
#include <QString>

// One object per sheet: name, cells (by A1 name: v, f, fmt, bold, italic, size, color, fill, wrap, h, border,
// comment), merges, widths, hiddenColumns, columnLevels, rowLevels, hiddenRows, heights. Empty on failure,
// with the checker's error output in *error.
QJsonArray openpyxlDump(const QString& path, QString* error);
