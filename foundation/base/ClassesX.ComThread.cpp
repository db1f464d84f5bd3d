#include "foundation/base/ClassesX.ComThread.h"

void TComThread::Execute()
{}

void TComThread::run()
{
    Execute();
}
