/*
 * Keeps template variables as a linked stack, newest at FTop and older ones through FPrev, and
 * replaces "$name" in texts. Add pushes a variable and renumbers the ones it shadows; Leave pops a
 * level and takes exactly those changes back, so levels must be left innermost first. Writers such
 * as Apply, SetTo and Incr look for the newest variable of the plain name, while GetVar, HasValue
 * and Substitute go by the context name and skip covered variables.
 */
#include "templateproc/core/store/Zep.Variables.h"

#include "foundation/base/VariantKinds.h"

#include <QCoreApplication>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Zep.Variables", text);
}

bool IsNameChar(QChar c)
{
    // ASCII only, so an umlaut ends a name in Substitute and makes it invalid in CheckVarName.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
}

bool IsName(QStringView name)
{
    if (name.isEmpty() || name.front().isDigit())
        return false;
    return std::all_of(name.begin(), name.end(), IsNameChar);
}

// Counting changes only integer values; texts and numbers of other kinds stay as they are.
void StepInteger(TVariable &variable, int delta)
{
    // The result is stored as a 64-bit integer, whatever integer type the value had before.
    if (IsIntegral(variable.Value()))
        variable.SetValue(variable.Value().toLongLong() + delta);
}

const QString ParName = QStringLiteral("name");
const QString ParType = QStringLiteral("type");

} // namespace

QString TVariable::ContextName() const
{
    // FIndex counts the newer variables of the same name: 0 gives "x", 1 gives "x2", 2 gives "x3".
    return FIndex == 0 ? FName : FName + QString::number(FIndex + 1);
}

TVarType TVariable::VariableType()
{
    if (FVarType != vAuto)
        return FVarType;
    // The decision replaces vAuto in the member, so the value is examined once and later calls
    // return the stored type. Values that are not texts become vString.
    FVarType = vString;
    if (FValue.typeId() == QMetaType::QString) {
        const QString text = FValue.toString();
        for (const QChar c : text)
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('<') ||
                c == QLatin1Char('>') || c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                FVarType = vCData;
                break;
            }
    }
    return FVarType;
}

TVariables::~TVariables()
{
    Clear();
}

void TVariables::Init()
{
    // Any existing variable stops the setup, so this must run on an empty list, before the first
    // declaration of a run.
    if (FTop)
        return;
    const std::pair<const char *, const char *> predefined[] = {
        {"quot", "&quot;"}, {"apos", "&apos;"}, {"lt", "&lt;"}, {"gt", "&gt;"}, {"nl", "&#13; &#10;"}};
    // Being on level 0, these can be shadowed from deeper levels: after a declaration of "lt" on
    // level 1 the literal is reached as "lt2".
    for (const auto &[name, value] : predefined)
        Add(QLatin1String(name), QString::fromLatin1(value), 0, vLiteral);
}

bool TVariables::OtherHasPlainName(const TVariable *from, const TVariable *except, const QString &name) const
{
    for (const TVariable *v = from; v; v = v->FPrev)
        if (v != except && v->FName == name)
            return true;
    return false;
}

TVariable *TVariables::Add(const QString &name, const QVariant &value, int level, TVarType type)
{
    // Names are not checked here; that is CheckVarName's part.
    for (TVariable *v = FTop; v; v = v->FPrev) {
        if (v->FName == name) {
            if (v->FLevel == level)
                throw EVarError(Tr("Die Variable \"%1\" darf hier nicht überladen werden").arg(name),
                                ParName);
            // The index goes up before the cover test, which needs the new context name. With x
            // and x2 declared, another x on a deeper level turns the first x into "x2", which the
            // real x2 covers.
            ++v->FIndex;
            if (OtherHasPlainName(FTop, v, v->ContextName()))
                ++v->FCover;
        } else if (v->FIndex > 0 && v->ContextName() == name) {
            ++v->FCover;
        }
    }
    auto *variable = new TVariable(name, value, level, type);
    variable->FPrev = FTop;
    if (FTop)
        FTop->FNext = variable;
    FTop = variable;
    // Leave does not touch FReturn, so the value can still be read after the variable's level is
    // gone.
    if (name == QLatin1String("return"))
        FReturn = value;
    return variable;
}

void TVariables::Leave(int level)
{
    // Stops at the first variable of another level, even if older ones of this level lie below it.
    // Pointers to the removed variables become invalid.
    while (FTop && FTop->FLevel == level) {
        TVariable *top = FTop;
        // Mirror image of Add: the cover is tested while the old index still holds, and only then
        // does the index go down.
        for (TVariable *v = top->FPrev; v; v = v->FPrev) {
            if (v->FName == top->FName) {
                if (OtherHasPlainName(top->FPrev, v, v->ContextName()))
                    --v->FCover;
                --v->FIndex;
            } else if (v->FIndex > 0 && v->ContextName() == top->FName) {
                --v->FCover;
            }
        }
        FTop = top->FPrev;
        delete top;
        // The new top still points to the variable just deleted, so its forward link is cut.
        if (FTop)
            FTop->FNext = nullptr;
    }
}

TVariable *TVariables::FindPlain(const QString &name) const
{
    for (TVariable *v = FTop; v; v = v->FPrev)
        if (v->FName == name)
            return v;
    return nullptr;
}

TVariable *TVariables::FindContext(const QString &name) const
{
    // Covered variables are skipped, so with a declared x2 and a shadowed x, "x2" finds the
    // declared one.
    for (TVariable *v = FTop; v; v = v->FPrev)
        if (v->IsValid() && v->ContextName() == name)
            return v;
    return nullptr;
}

void TVariables::Apply(const QString &name, const QVariant &value, int level)
{
    // A variable not yet marked as a rule result is overwritten in place, whatever its level, and
    // marked below. The next Apply from another level then adds a new variable, and the marked one
    // becomes "x2".
    TVariable *variable = FindPlain(name);
    if (!variable)
        variable = Add(name, value, level, vAuto);
    else if (variable->FAuto && variable->FLevel != level)
        variable = Add(name, value, level, vAuto);
    else
        variable->FValue = value;
    variable->FAuto = true;
}

void TVariables::SetTo(const QString &name, const QVariant &value, int level)
{
    // An existing variable keeps its level and type; the level passed in counts only for a new
    // one.
    if (TVariable *variable = FindPlain(name))
        variable->FValue = value;
    else
        Add(name, value, level, vString);
}

void TVariables::Incr(const QString &name, int level)
{
    // A missing variable starts at 1, so two calls on an unknown name give 1 and then 2. Decr, by
    // contrast, ignores a missing one.
    if (TVariable *variable = FindPlain(name))
        StepInteger(*variable, 1);
    else
        Add(name, 1, level, vString);
}

void TVariables::Decr(const QString &name)
{
    if (TVariable *variable = FindPlain(name))
        StepInteger(*variable, -1);
}

QVariant TVariables::Find(const QString &name, const QVariant &dflt) const
{
    const TVariable *variable = FindContext(name);
    return variable ? variable->FValue : dflt;
}

bool TVariables::Find(const QString &name) const
{
    return FindPlain(name) != nullptr;
}

bool TVariables::IsVariable(const QString &name)
{
    return name.startsWith(QLatin1Char('$')) && IsName(QStringView(name).mid(1));
}

bool TVariables::IsDefined(const QString &name) const
{
    return FindContext(name.mid(1)) != nullptr;
}

bool TVariables::GetVar(const QString &name, QString &value) const
{
    // Cleared first, so a failed call leaves an empty text and not the caller's old one.
    value.clear();
    if (!IsVariable(name))
        return false;
    const TVariable *variable = FindContext(name.mid(1));
    if (!variable)
        return false;
    value = variable->FValue.toString();
    return true;
}

bool TVariables::HasValue(const QString &name) const
{
    if (!IsVariable(name))
        return false;
    const TVariable *variable = FindContext(name.mid(1));
    // The prefix is compared without regard to case, so "NULL:" also means no value, whereas an
    // empty text does count as one.
    return variable && !variable->FValue.toString().startsWith(QLatin1String("null:"), Qt::CaseInsensitive);
}

QString TVariables::Substitute(const QString &value, const QString &param) const
{
    QString text = value;
    qsizetype at = text.indexOf(QLatin1Char('$'));
    while (at >= 0) {
        qsizetype end = at + 1;
        // Takes the longest run of name characters: "$xy" asks for xy, not x. After a digit, or
        // with nothing usable behind the "$", the name stays empty and the error below is raised.
        if (end < text.size() && !text.at(end).isDigit())
            while (end < text.size() && IsNameChar(text.at(end)))
                ++end;
        const QString name = text.mid(at + 1, end - at - 1);
        const TVariable *variable = name.isEmpty() ? nullptr : FindContext(name);
        if (!variable)
            throw EVarError(Tr("Eine passende Variable kann in \"%1\" nicht gefunden werden").arg(text),
                            param);
        const QString inserted = variable->FValue.toString();
        text.replace(at, end - at, inserted);
        // The search goes on behind the inserted text. With x = 12, "a$x-b" becomes "a12-b" and
        // continues at index 3, so a "$" inside a value is never expanded.
        at = text.indexOf(QLatin1Char('$'), at + inserted.size());
    }
    return text;
}

TVarType TVariables::DecodeType(const QString &name, const QString &value)
{
    if (value.isEmpty())
        return vAuto;
    static const std::pair<const char *, TVarType> names[] = {{"auto", vAuto},       {"string", vString},
                                                              {"literal", vLiteral}, {"cData", vCData},
                                                              {"text", vString},     {"lit", vLiteral}};
    // The comparison is case-sensitive: "cData" is accepted, "cdata" raises the error.
    for (const auto &[text, type] : names)
        if (value == QLatin1String(text))
            return type;
    throw EVarError(Tr("Die Variable \"%1\" definiert einen ungültigen Typ: \"%2\"").arg(name, value),
                    ParType);
}

void TVariables::CheckVarName(const QString &value)
{
    if (value.isEmpty())
        throw EVarError(Tr("Eine Variable darf nicht unbenannt sein"), ParName);
    if (!IsName(value))
        throw EVarError(Tr("Eine Variable darf nicht \"%1\" genannt werden").arg(value), ParName);
}

void TVariables::Clear()
{
    // Indexes and covers need no upkeep here because the whole list goes. Afterwards FTop is
    // nullptr, so Init can set up the literals again.
    while (FTop) {
        TVariable *top = FTop;
        FTop = top->FPrev;
        delete top;
    }
}
