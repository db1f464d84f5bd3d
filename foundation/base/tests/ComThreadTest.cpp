/*
 * Checks that starting the thread object runs Execute on that thread, not on the caller's.
 */
#include "foundation/base/ClassesX.ComThread.h"

#include <gtest/gtest.h>

namespace {
class TWorker : public TComThread
{
public:
    QThread *ranOn = nullptr;

protected:
    void Execute() override
    {
        TComThread::Execute();
        ranOn = QThread::currentThread();
    }
};
} // namespace

TEST(ComThread, RunsExecuteOnItsOwnThread)
{
    TWorker worker;
    worker.start();
    // ranOn may be read only after the thread has ended.
    ASSERT_TRUE(worker.wait(10000));
    EXPECT_EQ(worker.ranOn, &worker);
}
