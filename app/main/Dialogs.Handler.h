#pragma once

#include <vector>

// Answers the plain questions and messages of the dialog bus with the program's message boxes, its
// form requests through the form manager and its requests for a file to save under with the save
// dialog "MsgSaveDialog", while the object lives. Main thread only.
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
