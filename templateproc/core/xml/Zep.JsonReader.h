#pragma once

#include <QString>

#include <vector>

// Reads a JSON text (RFC 8259) token by token in the order of the text, so that keys keep their order.
// Malformed text raises EImportError naming the position. Nesting deeper than MaxDepth is refused.
class TJsonReader
{
public:
    enum TToken
    {
        tkEnd,
        tkStartObject,
        tkEndObject,
        tkStartArray,
        tkEndArray,
        tkString,
        tkNumber,
        tkTrue,
        tkFalse,
        tkNull,
    };
    static constexpr int MaxDepth = 512;

    explicit TJsonReader(const QString &text) : FText(text) {}

    // The next token; tkEnd after the top-level value.
    TToken Next();
    // The key of the token's member; empty for array members and the top-level value.
    const QString &Key() const { return FKey; }
    // Whether the token is a member of an array.
    bool InArray() const { return FInArray; }
    // The text of a string (unescaped) or of a number (as written).
    const QString &Text() const { return FValue; }
    // The nesting depth after the token: 0 once the top-level value is complete.
    int Depth() const { return int(FStack.size()); }

private:
    [[noreturn]] void Fail() const;
    void SkipBlanks();
    QString ReadString();
    QString ReadNumber();
    void Expect(const char *word);
    TToken ReadValue();

    QString FText;
    qsizetype FPos = 0;
    std::vector<QChar> FStack; // '{' or '['
    bool FNeedComma = false;
    bool FDone = false;
    QString FKey;
    QString FValue;
    bool FInArray = false;
};
