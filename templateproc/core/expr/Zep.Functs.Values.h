#pragma once

#include "templateproc/core/expr/Zep.Functs.Item.h"

// The functions that compute a value of their own from their arguments. A function whose argument is
// missing yields nothing unless stated otherwise; "named after argument 1" means its name is that
// argument's name.
namespace Functs {

// value (the empty name): the value of argument 1, named after it; read as a value it is looked up again.
class TValue : public TFunctItem
{
public:
    using TFunctItem::TFunctItem;
    TFunctItem *Bind(TContext *context) override;
};

// parse: the value of argument 1 parsed as an expression and evaluated; the result's text.
class TParse : public TValue
{
public:
    using TValue::TValue;
    ~TParse() override;
    void Validate() override;
    TFunctItem *Bind(TContext *context) override;

private:
    std::unique_ptr<TFunctItem> FTree;
};

// sequel: the values of arguments 2 and further joined with the text of argument 1 ("," when missing);
// missing arguments are skipped, empty values after the first non-empty one leave their separator.
class TSequel : public TFunctItem
{
public:
    using TFunctItem::TFunctItem;
    bool IsSequel() override { return true; }
    TFunctItem *Bind(TContext *context) override;

protected:
    virtual void AddItem(TFunctItem *item);
    void Append(const QString &text);

private:
    QString FSeparator;
    QString FResult;
};

// sequel of language 2.0: node lists and the lists of list, set and sort add one text per element.
class TSequel2 : public TSequel
{
public:
    using TSequel::TSequel;

protected:
    void AddItem(TFunctItem *item) override;
};

// equal: the XML of the nodes both arguments select is the same.
class TEqual : public TReturn
{
public:
    using TReturn::TReturn;
    // The value before the argument's last conversion, else its data.
    TData *DataOf(TFunctItem *item) override;
    TFunctItem *Bind(TContext *context) override;
};

// filter: argument 1 looked up with the text of argument 2 as XSLT match pattern.
class TFilter : public TReturn
{
public:
    using TReturn::TReturn;
    TFunctItem *Bind(TContext *context) override;
};

// format: the value of argument 1 formatted under the current formats, or under the format text of
// argument 2.
class TFormat : public TReturn
{
public:
    using TReturn::TReturn;
    TFunctItem *Bind(TContext *context) override;
};

// findText: the first match of the regular expression of argument 2's text in the value of argument 1.
class TRegExp : public TReturn
{
public:
    using TReturn::TReturn;
    TFunctItem *Bind(TContext *context) override;
};

// extern: what the data plug-in reads for the value of argument 1.
class TExtern : public TReturn
{
public:
    using TReturn::TReturn;
    TFunctItem *Bind(TContext *context) override;
};

// javaScript: the text a script gives for a call, with the value of argument 3 as page body when given.
class TScript : public TReturn
{
public:
    using TReturn::TReturn;
    TFunctItem *Bind(TContext *context) override;
};

// rank: the ranking text of the rule named by the value of argument 1.
class TRank : public TReturn
{
public:
    using TReturn::TReturn;
    TFunctItem *Bind(TContext *context) override;
};

// A node made of the value of argument 1; its text is the node's content as XML.
class TReturnNode : public TReturn
{
public:
    using TReturn::TReturn;
    TFunctItem *Bind(TContext *context) override;

protected:
    virtual xmlNode *ParseText(const QString &text) = 0;
};

// parseXml: the value wrapped in an element "temp-XML" and parsed.
class TParseXml : public TReturnNode
{
public:
    using TReturnNode::TReturnNode;

protected:
    xmlNode *ParseText(const QString &text) override;
};

// parseMd: the element "markdown" made of the value; its node list is that element's children.
class TParseMd : public TReturnNode
{
public:
    using TReturnNode::TReturnNode;
    TNodeListRef AsNodes() override;

protected:
    xmlNode *ParseText(const QString &text) override;
};

// The conversions asText, asValue, number, float, boolean, xml, node and nodes: the argument is converted
// in place and the function's data is the argument's new data; named after the argument.
class TCasting : public TReturn
{
public:
    using TReturn::TReturn;
    TData *GetData() override;
    TFunctItem *Bind(TContext *context) override;

protected:
    virtual void Cast(TFunctItem *argument);

private:
    TFunctItem *FArgument = nullptr;
};

} // namespace Functs
