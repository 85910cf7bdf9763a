// The bill appendices 1 to 5: bills on the books at a date, bills maturing in a month or a quarter, the
// movements of a month and the redemptions since the start of the year, as workbooks from the templates
// vks/pr1.xls .. pr5.xls. The register vek_f is only read.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

namespace securities {

struct AppendixRun {
    int appendix = 1;                 // 1..5
    QDate reportDate;                 // X
    bool technicalColumns = false;    // booking dates and keys right of the table
    QString dbPath;                   // vek_f, vek_s and the templates in its folder vks
    QString localFolder;              // ~/qel: the work table goes into its db, the workbook beside it
    QString user;                     // the responsible executor
    QDateTime now;                    // written into A1
};

// Builds the appendix: the work table vek_f0 in localFolder/db made anew from the template, the rows
// selected, grouped and sorted there, then the workbook filled and saved as localFolder/prN.xlsx, whose path is
// returned. Messages (the period, a redemption deal not found) go to `message` in order. A missing template
// (workbook or vek_f0) is a platform::MessageError "Не найден шаблон …" before anything is written; a damaged
// vek_f or vek_s is the engine's error, and no workbook is saved.
QString buildAppendix(const AppendixRun& run, const std::function<void(const QString&)>& message);

// Group keys and sort keys of the appendices' rows.
inline constexpr char16_t grandTotalKey[] = u"яяяяяяяяяяя2";

} // namespace securities
