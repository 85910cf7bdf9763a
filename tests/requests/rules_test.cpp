// The store and delete rules of a request.
#include "requests/request_rules.h"

#include <gtest/gtest.h>

using namespace requests;

// Checks the two rules a request is stored and deleted by, and the texts that go with deletion.
// The mode decides whether storing stamps the author. A deletion is first turned into a plan,
// which says whether to ask the user and whether to copy the record to docdel. The functions are
// called with plain values, so no table or window is needed.
TEST(RequestRules, OnlyEntryModeStampsTheAuthor)
{
    for (int mode : {0, 2, 3, 4, 5})
        EXPECT_EQ(storeStampsAuthor(mode), mode == 0) << mode;
}

TEST(RequestRules, DeletePlan)
{
    struct Case {
        const char* what;
        DeleteContext context;
        bool ask, copy;
    };
    // A number of blanks counts as no number. Without a number the copy depends on the department
    // request and on central mode, while a numbered request is copied in either mode.
    const Case cases[] = {
        {"numbered request", {false, true, false, "12/06", "", false}, true, true},
        {"numbered, central company mode", {false, true, false, "12/06", "", true}, true, true},
        {"no number, no department request", {false, true, false, "  ", "", false}, true, false},
        {"no number, from a department request", {false, true, false, "", "77", false}, true, true},
        {"no number, department request, central mode", {false, true, false, "", "77", true}, true, false},
        {"in docdel itself", {false, true, true, "12/06", "77", false}, true, false},
        {"silent deletion", {true, true, false, "12/06", "", false}, false, false},
        {"confirmation cleared by a move", {false, false, false, "12/06", "", false}, false, false},
    };
    for (const Case& c : cases) {
        const DeletePlan plan = planDelete(c.context);
        EXPECT_EQ(plan.ask, c.ask) << c.what;
        EXPECT_EQ(plan.copyToDocdel, c.copy) << c.what;
    }
}

TEST(RequestRules, QuestionAndDeletedMark)
{
    EXPECT_EQ(deleteQuestion("12/06"), "Удаляем заявку ? Номер 12/06");
    EXPECT_EQ(deletedBy("Иванов И.И."), "--Иванов И.И.");
    // The mark is cut to 42 characters in all, prefix included, so a 50-letter name loses its end.
    EXPECT_EQ(deletedBy(QString(50, u'ж')).size(), 42);
}
