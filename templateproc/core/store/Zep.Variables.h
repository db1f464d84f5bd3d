#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "templateproc/core/base/Zep.Errors.h"

#include <QString>
#include <QVariant>

#include <memory>

// How a variable's value is handed to an XPath evaluation: decided from the value, as string literal, as
// literal XSLT content or as CDATA text.
MORV_ENUM(TVarType, vAuto, vString, vLiteral, vCData);

// A template variable used wrongly; names the rule parameter it concerns ("name", "type", or the one being
// evaluated).
class EVarError : public EZelError
{
public:
    static constexpr HRESULT Code = HRESULT(0x80040206u);
    EVarError(const QString &message, const QString &param) : EZelError(message), Param(param) {}
    int ErrorCode() const override { return Code; }
    QString Param;
};

// One declared variable. Shadowed by newer ones of the same name it stays reachable under a numbered
// context name ("x2", "x3", ...); covered when another variable bears that numbered name.
class TVariable
{
public:
    TVariable(const QString &name, const QVariant &value, int level, TVarType type)
        : FName(name), FValue(value), FLevel(level), FVarType(type)
    {}

    bool IsValid() const { return FCover == 0; }
    // The name plus FIndex + 1 while shadowed.
    QString ContextName() const;
    // The declared type, or for vAuto: vCData for a text with CR, LF, '<', '>', '"' or "'", else vString.
    TVarType VariableType();

    const QString &Name() const { return FName; }
    const QVariant &Value() const { return FValue; }
    void SetValue(const QVariant &value) { FValue = value; }
    int Level() const { return FLevel; }
    TVariable *Prev() const { return FPrev; }

private:
    friend class TVariables;

    QString FName;
    QVariant FValue;
    int FLevel;
    int FIndex = 0;
    int FCover = 0;
    TVariable *FNext = nullptr;
    TVariable *FPrev = nullptr;
    TVarType FVarType;
    bool FAuto = false;
};

// The scoped variables of one data store: every variable belongs to the nesting level of the element that
// declared it and goes when that level is left. Owns its variables.
class TVariables
{
public:
    TVariables() = default;
    ~TVariables();
    TVariables(const TVariables &) = delete;
    TVariables &operator=(const TVariables &) = delete;

    // The predefined literals quot, apos, lt, gt and nl on level 0, once.
    void Init();
    // Declares a variable; a name declared twice on one level raises EVarError.
    TVariable *Add(const QString &name, const QVariant &value, int level, TVarType type);
    // Removes the newest variables while they belong to the level.
    void Leave(int level);
    // Sets a rule result: a new variable when the newest of that name is a rule result of another level.
    void Apply(const QString &name, const QVariant &value, int level);
    void SetTo(const QString &name, const QVariant &value, int level);
    void Incr(const QString &name, int level);
    void Decr(const QString &name);
    // The value of the valid variable of that context name, else dflt.
    QVariant Find(const QString &name, const QVariant &dflt) const;
    // Whether any variable has that plain name.
    bool Find(const QString &name) const;
    // "$" followed by a name of 0-9, A-Z, a-z, '_' that does not start with a digit.
    static bool IsVariable(const QString &name);
    // Whether the name after its first character is a variable's context name.
    bool IsDefined(const QString &name) const;
    bool GetVar(const QString &name, QString &value) const;
    // A variable whose text does not start with "null:".
    bool HasValue(const QString &name) const;
    // Every "$name" replaced by the value's text; inserted text is not scanned again.
    QString Substitute(const QString &value, const QString &param) const;
    static TVarType DecodeType(const QString &name, const QString &value);
    static void CheckVarName(const QString &value);
    void Clear();

    TVariable *Top() const { return FTop; }
    const QVariant &Return() const { return FReturn; }

private:
    TVariable *FindPlain(const QString &name) const;
    TVariable *FindContext(const QString &name) const;
    bool OtherHasPlainName(const TVariable *from, const TVariable *except, const QString &name) const;

    TVariable *FTop = nullptr;
    QVariant FReturn;
};
