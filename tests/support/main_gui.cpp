// Entry point of the widget test programs: always offscreen, never a real screen.
#include "platform/dbf/transaction.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Each test starts with no operation of an earlier test waiting to be told unfinished: a window's next handler would
// tell it, and the test's scripted dialogs would fail on it.
class UnfinishedForgotten : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { dbf::Transaction::takeUnfinished(); }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new UnfinishedForgotten);
    return RUN_ALL_TESTS();
}
