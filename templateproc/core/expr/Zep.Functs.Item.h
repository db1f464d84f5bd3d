#pragma once

#include "templateproc/core/expr/Zep.Funct.Source.h"
#include "templateproc/core/expr/Zep.Funct.Types.h"
#include "templateproc/core/expr/Zep.Functs.Args.h"
#include "templateproc/core/expr/Zep.Functs.Names.h"

#include <functional>

// A node of a parsed expression and, once evaluated, the holder of its value. Rules read an evaluated item
// through the public conversions (AsText, AsValue, AsNumber ...), which fall back to the rule's default
// parameter when the value is missing and write each step to the transformation report.
namespace Functs {

using TDefaultItem = std::function<TFunctItem *(TContext *context)>;
using TDemandItem = std::function<TFunctItem *(TParamName name)>;

class TFunctItem
{
public:
    TFunctItem(const QString &expr, TFunction funct, const TExprFrame &frame);
    virtual ~TFunctItem();
    TFunctItem(const TFunctItem &) = delete;
    TFunctItem &operator=(const TFunctItem &) = delete;

    // Elements of the item seen as a list.
    virtual int GetCount() { return 1; }
    virtual TFunctItem *GetItem(int index);
    virtual TFunctItem *GetList() { return this; }
    virtual int GetPosition() { return FIndex; }
    virtual TFunctItem *Evaluate(TContext *context);
    virtual TData *GetData() { return FData.get(); }
    virtual QString AsCleanText();
    virtual QString GetText();
    // The text trimmed and looked up as a path.
    virtual QString GetValue();
    virtual bool IsSequel() { return false; }
    virtual TFunctItem *FindSequel() { return nullptr; }
    virtual QString Content() const;
    virtual QVariant GetVariant();
    virtual QVariant AsCompare();
    virtual xmlNode *GetNode();
    virtual TNodeListRef AsNodes();
    virtual TFunctItem *GetNodeSet();
    virtual QString GetName();
    virtual TAttrs GetAttrs();
    virtual void Validate() {}
    virtual TData *DataOf(TFunctItem *item);
    // Computes the item's data from its arguments; the item, another item or nullptr (nothing).
    virtual TFunctItem *Bind(TContext *context);
    virtual void AdjustContext() {}
    virtual bool IsEmpty() const { return false; }
    virtual bool HasLabel() { return false; }
    virtual void SetCallback(const TDefaultItem &dflt, const TDemandItem &demand);
    virtual QString FunctionName() const;
    virtual QString ParamContent() { return Content(); }
    virtual bool IsNull() const { return false; }

    static TFunctItem *Evaluation(TFunctItem *item, TContext *context);
    // Writes the parameter name into the frame of the item and of all its arguments.
    void SetParam(TParamName param);
    // Marks the item and all its arguments unbound.
    void Unbind();
    // The parse tree to the report, arguments before their owner.
    void ReportParser();

    // The public conversions.
    QString AsText();
    QString AsPath() { return AsText(); }
    QString AsFile() { return AsText(); }
    QString AsValue();
    QString AsFinal();
    QVariant AsVariant();
    QVariant AsVarValue();
    int AsNumber();
    double AsFloat();
    bool AsBool();
    QString AsXML();
    xmlNode *AsFinalNode();
    xmlNode *AsNode();
    TNodeListRef AsNodeList();
    TFunctItem *AsNodeSet();
    TFunctItem *AsList();
    TAttrs AsAttrs();
    bool AsDefined();
    bool AsDefined(xmlNode *&node);

    // Parse-time set-up.
    void SetSlice(int position, int length);
    int SlicePosition() const { return FParPos; }
    void SetArguments(std::unique_ptr<TArguments> arguments) { FArguments = std::move(arguments); }
    TArguments *Arguments() const { return FArguments.get(); }
    void SetOwner(TFunctItem *owner) { FOwner = owner; }
    TFunctItem *Owner() const { return FOwner; }
    void SetRepetition(int repetition) { FRepetition = repetition; }
    int Repetition() const { return FRepetition; }
    void SetIndex(int index) { FIndex = index; }
    void SetNameFunct(TFunctItem *item) { FNameFunct = item; }

    int Index() const { return FIndex; }
    int Count() { return GetCount(); }
    TFunction Funct() const { return FFunct; }
    const QString &Expr() const { return FExpr; }
    bool Valid() const { return FValid; }
    const TExprFrame &Frame() const { return FFrame; }
    TContext *Context() const { return FFrame.Context; }
    IExprSource *Source() const { return FFrame.Source; }
    TFunctItem *DefItem() const { return FDefItem; }
    TData *DataInput() const { return FDataInput.get(); }
    const TDefaultItem &DefaultCallback() const { return FDefault; }
    const TDemandItem &DemandCallback() const { return FDemand; }
    TArgumentEnumerator Args(int first = 0) const { return TArgumentEnumerator(FArguments.get(), first); }

protected:
    // The new data becomes the current one, the current one the input of the last conversion.
    void SetData(TDataPtr data);
    // The argument when it exists and is bound with data, or its evaluation; nullptr when it is missing.
    TFunctItem *Present(int index);
    TFunctItem *Present(TFunctItem *argument);
    TFunctItem *Arg(int index) const;
    // The path value of a text under this item's frame, then the owner's context restored.
    QString LookUp(const QString &path, const QString &filter = QString());
    QString DataText();
    void ReportEval();
    void ReportConv(const QString &kind, TData *previous);
    [[noreturn]] void RaiseNoData();

    TFunction FFunct;
    QString FExpr;
    TFunctItem *FDefItem = nullptr;
    std::unique_ptr<TFunctItem> FNodeSet;
    int FIndex = 0;
    int FRepetition = 1;
    std::unique_ptr<TArguments> FArguments;
    int FParPos = 0;
    int FParLen = 0;
    TDataPtr FDataInput;
    bool FValid = false;
    TDataPtr FData;
    TDefaultItem FDefault;
    TDemandItem FDemand;
    TFunctItem *FOwner = nullptr;
    TExprFrame FFrame;
    TFunctItem *FNameFunct = nullptr;

private:
    // Runs the conversion on this item and, when the value is missing afterwards, on the default item.
    template <class F>
    auto WithDefault(F conversion) -> decltype(conversion(this));
};

// A plain text part; evaluates to its text with the escaping backslashes removed.
class TConstant : public TFunctItem
{
public:
    using TFunctItem::TFunctItem;
    // A constant of a text value that is no slice of an expression.
    TConstant(const QString &text, const TExprFrame &frame);
    TFunctItem *Bind(TContext *context) override;
    bool IsEmpty() const override;
    QString Content() const override;

private:
    QString FText;
    bool FOwnText = false;
};

// concat: the texts of the present arguments joined.
class TConcat : public TFunctItem
{
public:
    using TFunctItem::TFunctItem;
    QString AsCleanText() override;
    // The only sequence function among arguments that are otherwise blank constants; absent arguments
    // count as blank.
    TFunctItem *FindSequel() override;
    TFunctItem *Bind(TContext *context) override;
};

// An unparsed expression: its value is its whole text.
class TExpression : public TFunctItem
{
public:
    using TFunctItem::TFunctItem;
    TFunctItem *Bind(TContext *context) override;
};

// A function whose result is a value of its own, not looked up again as a path.
class TReturn : public TFunctItem
{
public:
    using TFunctItem::TFunctItem;
    QString GetValue() override { return GetText(); }
    xmlNode *GetNode() override;
    TNodeListRef AsNodes() override;
};

// A function that returns one of its arguments; it keeps a text copy of the result's data.
class TTransparent : public TFunctItem
{
public:
    using TFunctItem::TFunctItem;
    TFunctItem *Evaluate(TContext *context) override;
};

} // namespace Functs
