#pragma once

#include <vector>

// Answers the plain questions and messages of the dialog bus with the program's message boxes, and
// its form requests through the form manager, while the object lives. Main thread only.
class TDialogHandlerVcl
{
public:
    TDialogHandlerVcl();
    ~TDialogHandlerVcl();
    TDialogHandlerVcl(const TDialogHandlerVcl &) = delete;
    TDialogHandlerVcl &operator=(const TDialogHandlerVcl &) = delete;

private:
    std::vector<int> FSubscriptions;
};
