// Work over several tables on threads of their own, taken in the tables' order: results in order whatever order
// the threads finish in, a failure thrown in its turn after every result before it, nothing taken after it.
#include "platform/dbf/in_order.h"

#include <QList>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>

TEST(InOrder, ResultsInOrderAndAFailureInItsTurn)
{
    struct Case {
        int count;
        int threads;
        int failing; // -1 none
    } cases[] = {{0, 4, -1}, {1, 4, -1}, {20, 1, -1}, {20, 4, -1}, {20, 4, 0}, {20, 4, 7}, {20, 2, 19}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " tables, " << c.threads << " threads, failing " << c.failing);
        std::atomic<int> reading{0}, mostAtOnce{0};
        QList<int> taken;
        const auto read = [&](qsizetype i) {
            const int now = ++reading;
            mostAtOnce = std::max(mostAtOnce.load(), now);
            // The early tables are the slow ones, so later ones finish first.
            std::this_thread::sleep_for(std::chrono::milliseconds(i % 4 == 0 ? 5 : 0));
            --reading;
            if (i == c.failing)
                throw std::runtime_error("table " + std::to_string(i));
            return int(i) * 10;
        };
        const auto take = [&](qsizetype i, int&& result) {
            EXPECT_EQ(result, int(i) * 10);
            taken << int(i);
        };
        QList<int> expected;
        for (int i = 0; i < (c.failing < 0 ? c.count : c.failing); ++i)
            expected << i;
        if (c.failing < 0) {
            dbf::inOrder(c.count, read, take, c.threads);
        } else {
            try {
                dbf::inOrder(c.count, read, take, c.threads);
                ADD_FAILURE() << "no failure";
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(std::string(e.what()), "table " + std::to_string(c.failing));
            }
        }
        EXPECT_EQ(taken, expected);
        EXPECT_LE(mostAtOnce.load(), c.threads);
    }
    EXPECT_GE(dbf::readerThreads(), 1);
    EXPECT_LE(dbf::readerThreads(), 4);
}
