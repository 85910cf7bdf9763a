// A requests window over a temporary database folder with the tables the reports read, the report dialogs
// created, HOME pointing inside (so ~/qel is the test's) and no program to show documents with.
#pragma once

#include "platform/dbf/table.h"
#include "requests/twnd_z.h"
#include "support/gui_support.h"
#include "support/temp_home.h"
#include "ui/workstation.h"

#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace reportstest {

using Values = std::initializer_list<std::pair<const char*, QVariant>>;

class NoShell : public requests::ShellLink {
public:
    void logsin(int) override {}
    void logsout(int) override {}
    void sbudp(int) override {}
};

class ReportsTest : public ::testing::Test {
protected:
    ReportsTest();
    ~ReportsTest() override;

    // Appends a record with these field values to a table of the database folder (or another folder).
    void add(const QString& table, Values values, const QString& folder = {});
    // Shows the window in `mode` (and, for modes below 4, on `list` of its selector).
    void open(int mode, int list = -1);
    // An empty template of that name (a workbook with one sheet) in the database folder.
    void makeTemplate(const QString& name);
    QString local(const QString& name) const;   // a file of ~/qel/db
    QByteArray read(const QString& path) const;
    // The file's text in code page 1251.
    QString readText(const QString& path) const;
    // The pages of the last preview as pdftotext -layout reads them.
    QStringList previewText(const QString& name);

    testsupport::TempHome home;
    QString db;
    testsupport::TestDialogs dialogs;
    NoShell shell;
    ui::Workstation ws;
    std::unique_ptr<Twnd_z> window;
};

} // namespace reportstest
