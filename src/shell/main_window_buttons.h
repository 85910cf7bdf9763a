// The main window's pages and buttons as data, and the page layout a user's rights and modes give them.
// Pure: no widget, so the rules for every kind of user are tested alone.
#pragma once

#include "shell/user_rights.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <span>

namespace shell {

// Pages of PageControl1, in order.
inline constexpr std::array<const char*, 6> kMainPages = {"TabSheet1", "TabSheet2", "TabSheet3", "ts4", "ts5", "TS6"};
inline constexpr std::array<const char*, 6> kMainPageTitles = {
    "Исходящие документы", "Выписки и поступления", "Бюджет и Настройки",
    "Векселя и Деп.серт.", "Бюджет ДДС",         "АРМ ФИЛИАЛА"};

// How a button reaches what it opens.
enum class Opening {
    Show,    // the target window, not waiting for it
    Modal,   // the target window, waiting for it
    Action,  // work of the main window itself (documents, performance test, locks, presence list, exit)
    Later,   // an operation of a later subsystem: the button stays disabled until it is built
};

struct MainButton {
    const char* name;     // objectName and handler stem: "Button2" -> Button2Click
    const char* caption;
    int page;             // index into kMainPages; -1 outside the pages
    const char* group;    // branch page only: "main" or "extra" (Дополнительные операции и настройки)
    const char* target;   // instance name of the window it opens ("a+b": it needs both, opens a); empty for actions
    Opening opening;
};

// Every button of the main window, page by page in the order they are laid out.
std::span<const MainButton> mainButtons();
const MainButton* findMainButton(QStringView name);

// The main window's layout for one user.
struct MainLayout {
    QSet<QString> visible;      // buttons and pages shown
    QSet<QString> disabled;     // buttons shown but disabled by a mode
    QString activePage;
    QString settingsPageTitle;  // title of TabSheet3
    bool branch = false;
    // What each hidden switch reveals for this user: never more than the user's rights allow.
    QStringList headerReveals;  // double-click on the header panel
    QStringList panel4Reveals;  // click on the bottom panel Panel4
    QStringList label4Reveals;  // double-click on "Дополнительные операции и настройки": buttons and pages
};

// The layout for the logged-in user: the buttons the login's rights show (userSettings), then the page rules.
MainLayout mainLayout(const UserRecord& user);

// What the branch processing window shows of the statement lines: expenses or receipts. The opener applies
// the columns; the window filters its statement-line table Tabv by `filter` when shown (fc_receipts).
struct BranchProcessingView {
    QString filter;
    QStringList visibleColumns;
    QStringList hiddenColumns;
};
BranchProcessingView branchProcessingView(bool receipts);

} // namespace shell
