#pragma once

#include "templateproc/markdown/Md.Generator.Block.h"

namespace Markdown {

// "hr": three or more of '*', '-' or '_' (one character kind per rule) after a blank line, with at
// most two blanks or one tab between them.
class THorRuleGenerator : public TSingleBlockGenerator
{
public:
    QString ElementClass() const override;
    TCharSet StartChars() const override;
    bool CanDetect(int &Cursor, TElement *Parent) override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;

private:
    // The rule characters from the cursor: true for three or more; the cursor ends behind the last one.
    bool CheckRule(int &Cursor, TElement *Parent);

    QChar FKey;
};

} // namespace Markdown
