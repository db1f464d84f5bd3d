#pragma once

#include "foundation/base/Global.h"

#include <QString>

// Payloads of the dialog messages that ask about records: deletion and discard questions, the
// database login and the comment-line editor.

enum TConfirm
{
    cfDelete,
    cfNoSave
};

// How many things a question is about, for a grammatical German question.
enum TQuant
{
    quNone,
    quOne,
    quSel,
    quAll
};

struct TConfirmMsg
{
    TConfirm Confirm = cfDelete;
    QString Subject;
    QString Name;
    TGender Gender = genNEU;
    TQuant Quant = quNone;
    int Count = 0;
    // The answer that the question is not to be asked again.
    bool NoMore = false;
};

struct TLogin
{
    static constexpr const char *TypeName = "TLogin";
    QString UserName;
    QString Password;
};

// Scoped: the box traffic log names a value ltNone as well.
enum class TLineType
{
    ltNone,
    ltSingle,
    ltDouble,
    ltFence
};

struct TRecordEdit
{
    static constexpr const char *TypeName = "TRecordEdit";
    QString Text;
    TLineType LineType = TLineType::ltNone;
};
