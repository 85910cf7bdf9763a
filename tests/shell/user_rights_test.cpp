// Rights F1..F40 and the settings a login derives from them, on a table of users.
#include "shell/user_rights.h"
#include "support/gui_support.h"

#include <gtest/gtest.h>

using shell::UserRecord;
using shell::userSettings;

namespace {

// Builds user records from right numbers and checks what userSettings makes of them: modes, flags,
// and separate maps for the visibility and enabling of buttons. A button missing from a map is one
// the login leaves alone, and the tests tell that apart from hidden or disabled. The last tests
// call userTag and rightCaption directly. Rights are numbered from 1 and stored from index 0, so a
// number given here must lie in 1 to 40.
UserRecord userWith(std::initializer_list<int> rights, const char* vks = "", int type = 0)
{
    UserRecord u;
    u.fio = QStringLiteral("Иванов И.И.");
    u.vks = QString::fromLatin1(vks);
    u.type = type;
    for (int n : rights)
        u.f[size_t(n - 1)] = true;
    return u;
}

// Visibility of a main-window button: its entry, or "untouched" when the login leaves it as designed.
const char* shown(const shell::UserSettings& s, const char* button)
{
    // Looks the key up with find, because reading a missing entry with value() would give false
    // and look like "hidden".
    const auto it = s.visible.find(QStringLiteral("wnd_main.") + button);
    return it == s.visible.end() ? "untouched" : (*it ? "visible" : "hidden");
}

} // namespace

TEST(UserRights, ModesAndDerivedSettings)
{
    struct Case {
        const char* what;
        UserRecord u;
        int orgKind;
        int budgetScale;
        bool scheduleEdit;
        int billsAccess;
        const char* innControl; // Button68 "Контроль ИНН"
        const char* deals;      // Button58 "Сделки"
        const char* schedule;   // Button47 "График платежей"
    };
    // F21 makes the central company, and org_kind is then 1 for type 0 and 2 for type 1; adding
    // F35 cancels that, leaving -1. The text in vks becomes the bills level: "9" gives 9 and also
    // turns schedule editing off, "x" gives 0. F31 alone lowers the budget scale from 1000 to 1.
    const Case cases[] = {
        {"nothing", userWith({}), -1, 1000, true, 0, "hidden", "hidden", "hidden"},
        {"central company", userWith({21, 40}, "2", 1), 2, 1000, true, 2, "visible", "visible", "hidden"},
        {"central without deals", userWith({21}, "", 0), 1, 1000, true, 0, "visible", "hidden", "hidden"},
        {"central subsidiary", userWith({21, 35, 40}), -1, 1000, true, 0, "hidden", "hidden", "hidden"},
        {"schedule viewer", userWith({}, "9"), -1, 1000, false, 9, "hidden", "hidden", "visible"},
        {"users right", userWith({14}), -1, 1000, true, 0, "hidden", "hidden", "visible"},
        {"regional branch", userWith({31}), -1, 1, true, 0, "hidden", "hidden", "hidden"},
        {"level not a number", userWith({}, "x"), -1, 1000, true, 0, "hidden", "hidden", "hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = userSettings(c.u);
        EXPECT_EQ(s.org_kind, c.orgKind);
        // The -1 in the table stands for a kind the login did not set, so the flag must agree with
        // it.
        EXPECT_EQ(s.org_kind_set, c.orgKind != -1);
        EXPECT_EQ(s.budget_scale, c.budgetScale);
        EXPECT_EQ(s.schedule_edit, c.scheduleEdit);
        EXPECT_EQ(s.bills_access, c.billsAccess);
        EXPECT_STREQ(shown(s, "Button68"), c.innControl);
        EXPECT_STREQ(shown(s, "Button58"), c.deals);
        EXPECT_STREQ(shown(s, "Button47"), c.schedule);
        EXPECT_EQ(s.enabled.value("wnd_main.Button47"), s.dorn_mode);
    }
}

TEST(UserRights, BillButtons)
{
    const auto none = userSettings(userWith({}));
    for (const char* b : {"Button22", "Button23", "Button24"})
        EXPECT_STREQ(shown(none, b), "hidden") << b;
    EXPECT_STREQ(shown(none, "Button25"), "untouched");

    const auto central = userSettings(userWith({21}, "1"));
    for (const char* b : {"Button22", "Button23", "Button24", "Button25"}) {
        EXPECT_STREQ(shown(central, b), "untouched") << b;
        // The default is true, so a missing entry fails the check: the buttons must be disabled
        // explicitly, while their visibility is left untouched.
        EXPECT_FALSE(central.enabled.value(QStringLiteral("wnd_main.") + b, true)) << b;
    }
    EXPECT_STREQ(shown(central, "Button64"), "visible");
    EXPECT_STREQ(shown(central, "Button65"), "visible");
}

TEST(UserRights, RightsShowButtonsAndSetFlags)
{
    const auto s = userSettings(userWith({6, 13, 17, 18, 33, 34, 21}));
    for (const char* b : {"Button13", "Button20", "Button17", "Button42", "Button19", "Button29", "Button34"})
        EXPECT_STREQ(shown(s, b), "visible") << b;
    for (const char* b : {"Button2", "Button8", "Button10", "Button57"})
        EXPECT_STREQ(shown(s, b), "hidden") << b;
    EXPECT_TRUE(s.visible.value("wnd_rpp.BitBtn5"));
    // Again the default is the opposite of the expected value, so only a stored false passes.
    EXPECT_FALSE(s.visible.value("wnd_kv.BitBtn4", true));
    EXPECT_TRUE(s.right_edit_budget);
    EXPECT_TRUE(s.right_budget_overrun);
    EXPECT_TRUE(s.right_send_orders);
    // F17 alone does not give this right; the larger set above does.
    EXPECT_FALSE(userSettings(userWith({17})).right_send_orders);
    EXPECT_TRUE(s.presence_on);
    EXPECT_TRUE(s.no_summary_payee); // F23 off
    EXPECT_FALSE(userSettings(userWith({23})).no_summary_payee);
}

TEST(UserRights, PresenceNameOfDisplayName)
{
    struct Case {
        const char* fio;
        const char* tag;
    };
    // Dots are dropped, and each space or slash becomes an underscore, so two spaces give two.
    // "../../etc/x" first loses its dots, leaving "//etc/x", and ends as "__etc_x", a name without
    // path separators.
    const Case cases[] = {
        {"Иванов И.И.", "Иванов_ИИ"},
        {"Петров  П. П.", "Петров__П_П"},
        {"../../etc/x", "__etc_x"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell::userTag(QString::fromUtf8(c.fio)), QString::fromUtf8(c.tag)) << c.fio;
    EXPECT_EQ(userSettings(userWith({})).user_tag, "Иванов_ИИ");
}

TEST(UserRights, DealsCaption)
{
    EXPECT_EQ(shell::rightCaption(40), "АРМ казна");
    // The optional second argument switches the caption of right 40; left out, it gives the
    // general one.
    EXPECT_EQ(shell::rightCaption(40, true), "Сделки");
    EXPECT_EQ(shell::rightCaption(1), "ввод заявок");
}
