// Inside of a workbook shared by the model and the file readers and writers (not for report code).
#pragma once

#include "platform/sheet/workbook.h"
#include "platform/sheet/zip_package.h"

#include <QByteArray>
#include <QHash>
#include <unordered_map>

namespace sheet {

struct StyleHash {
    size_t operator()(const Style& s) const { return hashStyle(s); }
};


struct WorkbookData {
    std::vector<std::unique_ptr<Sheet>> sheets;
    std::vector<Style> styles;                       // index = the file's cell format number
    std::unordered_map<Style, uint32_t, StyleHash> styleIndex;
    size_t fileStyleCount = 0;                       // styles the package's styles part already holds
    std::vector<Part> parts;                         // the package as read; a skeleton for a new workbook
    QStringList sharedStrings;                       // the package's string table
    std::vector<bool> plainSharedString;             // entry is plain text (may be reused for new cells)
    bool date1904 = false;
    bool sheetsChanged = false;                      // added or renamed
    bool formulasWritten = false;
    QString path;

    Sheet& makeSheet(const QString& name);
    void checkSheetName(const QString& name, const Sheet* except) const;
    uint32_t intern(const Style& s);
    Part* findPart(const QString& name);
    double dateToSerial(const QDate& d) const;
    QDate serialToDate(double serial) const;
};

// File layers.
// The refusal of a workbook file the readers cannot make sense of.
QString damaged(const QString& path);
void readXlsx(WorkbookData& book, const QString& path);
void readXls(WorkbookData& book, const QString& path);
void writeXlsx(WorkbookData& book, const QString& path);
// A package for a new workbook (no sheets yet).
std::vector<Part> skeletonPackage();

} // namespace sheet
