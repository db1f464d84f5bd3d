#include "foundation/base/ClassesX.ComThread.h"

void TComThread::Execute()
{}

void TComThread::run()
{
    struct TEnd
    {
        std::atomic<bool> &Ended;
        ~TEnd() { Ended.store(true, std::memory_order_release); }
    } end{FEnded};
    Execute();
}

void TComThread::Join()
{
    wait();
    // Read only for its order: it was set when the thread's work had ended.
    static_cast<void>(FEnded.load(std::memory_order_acquire));
}
