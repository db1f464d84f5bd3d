#pragma once

#include "templateproc/core/base/Zep.Param.Types.h"
#include "templateproc/core/xml/XmlUtils.Enum.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class TDomDocument;

// The values of evaluated expressions and their conversions: what a template writer gets when a node is
// used as a number, a text as a Boolean or a list as text. A value that is not valid converts to the empty
// text, false, 0, 0.0, a null variant, no node and no node list. Conversions never fail: a text that reads
// as nothing gives the neutral value of the target kind. Numbers are read and written in the machine
// format ("." or "," as decimal separator), whatever the user's locale.

// The error of expression syntax and evaluation.
class EFunctError : public EParamError
{
public:
    static constexpr HRESULT Code = HRESULT(0x80040205u);
    using EParamError::EParamError;
    int ErrorCode() const override { return Code; }
};

// The order of a sort key; names "ascending", "descending", "asc", "desc", the empty text ascending.
MORV_ENUM(TOrder, oAscending, oDescending);

class TOrderStrings : public TEnumStrings<TOrder, TEnumFilterPrefixLow, TOrderStrings>
{
protected:
    void FillNames() override;
    // EFunctError ""%s" ist ungültiges Ordnungskriterium" for the parameter parOrder.
    void NotFound(const QString &text) override;
};

class TData
{
public:
    virtual ~TData();

    bool IsValid() const { return FIsValid; }

    virtual bool IsSingle() const { return false; }
    virtual bool IsNode() const { return false; }
    virtual QString FetchText() = 0;
    virtual QString FetchReport();
    virtual bool FetchBoolean();
    virtual int FetchNumber();
    virtual double FetchFloat();
    virtual QVariant FetchVariant() = 0;
    virtual QVariant FetchCompare();
    virtual xmlNode *FetchNode() = 0;
    virtual TNodeListRef FetchNodeList() = 0;

    // Decimal digits with an optional sign, or hexadecimal digits behind "$" or "0x"; 32 bits.
    static bool IsNumber(const QString &text, int &value);
    // "," as decimal separator, else "."; no digit grouping; blanks around are allowed.
    static bool IsFloat(const QString &text, double &value);
    // An ISO date with an optional time of day, or a time of day alone, as day count since 1899-12-30.
    static bool IsDateTime(const QString &text, double &value);

protected:
    bool FIsValid = false;
};

using TDataPtr = std::unique_ptr<TData>;

// The values that are one thing: they make a text node of their text on request, owned by a document
// that the value keeps until it goes.
class TDataSingle : public TData
{
public:
    ~TDataSingle() override;
    bool IsSingle() const override { return true; }
    xmlNode *FetchNode() override;
    TNodeListRef FetchNodeList() override;

private:
    std::unique_ptr<TDomDocument> FDom;
};

class TDataString : public TDataSingle
{
public:
    explicit TDataString(const QString &value);
    // The source's text; not valid when the source is null or not valid or the text is empty.
    static std::unique_ptr<TDataString> CreateFrom(TData *source);

    QString FetchText() override { return FValue; }
    QVariant FetchVariant() override;
    QVariant FetchCompare() override;

    // Trimmed, lower-cased, one of "false", "falsch", "no", "nein", "off", "f", "0" or "true", "wahr",
    // "yes", "ja", "on", "t", "1"; texts of 7 or more characters are no Boolean word.
    static bool ScanBool(const QString &text, bool &value);
    // A Boolean word gives its value; any other text is true unless it is empty after trimming.
    static bool FetchBool(const QString &text);

private:
    QString FValue;
};

class TDataBool : public TDataSingle
{
public:
    explicit TDataBool(bool value);
    static std::unique_ptr<TDataBool> CreateFrom(TData *source);

    QString FetchText() override;
    bool FetchBoolean() override;
    int FetchNumber() override;
    double FetchFloat() override;
    QVariant FetchVariant() override;

private:
    bool FValue = false;
};

class TDataNumb : public TDataSingle
{
public:
    explicit TDataNumb(int value);
    static std::unique_ptr<TDataNumb> CreateFrom(TData *source);

    QString FetchText() override;
    bool FetchBoolean() override;
    int FetchNumber() override;
    double FetchFloat() override;
    QVariant FetchVariant() override;

private:
    int FValue = 0;
};

class TDataFloat : public TDataSingle
{
public:
    explicit TDataFloat(double value);
    static std::unique_ptr<TDataFloat> CreateFrom(TData *source);

    // Up to 15 significant digits with "." as decimal separator.
    QString FetchText() override;
    bool FetchBoolean() override;
    int FetchNumber() override;
    double FetchFloat() override;
    QVariant FetchVariant() override;

private:
    double FValue = 0;
};

class TDataNode : public TDataSingle
{
public:
    explicit TDataNode(xmlNode *value);
    static std::unique_ptr<TDataNode> CreateFrom(TData *source);

    bool IsNode() const override { return true; }
    // All descendant text.
    QString FetchText() override;
    QString FetchReport() override;
    QVariant FetchVariant() override;
    xmlNode *FetchNode() override;
    TNodeListRef FetchNodeList() override;

protected:
    xmlNode *FValue = nullptr;
};

// A node whose text is its content as XML.
class TXmlNode : public TDataNode
{
public:
    using TDataNode::TDataNode;
    QString FetchText() override;
};

class TDataNodeList : public TData
{
public:
    explicit TDataNodeList(TNodeListRef value);
    static std::unique_ptr<TDataNodeList> CreateFrom(TData *source);

    QString FetchText() override;
    QString FetchReport() override;
    QVariant FetchVariant() override;
    xmlNode *FetchNode() override;
    TNodeListRef FetchNodeList() override;

private:
    TNodeListRef FValue;
};

// A list of values that belong to others.
class TDataList : public TData
{
public:
    explicit TDataList(std::vector<TData *> list);

    const std::vector<TData *> &List() const { return FList; }
    // Takes the values anew (their owners may have replaced them).
    void Assign(std::vector<TData *> list);
    QString FetchText() override;
    QString FetchReport() override;
    QVariant FetchVariant() override;
    QVariant FetchCompare() override;
    xmlNode *FetchNode() override;
    TNodeListRef FetchNodeList() override;

private:
    std::vector<TData *> FList;
};

// The content of the node as XML: every child serialised, joined without separator.
QString NodeContentXml(xmlNode *node);
// The node serialised as XML.
QString NodeXml(xmlNode *node);
// All descendant text of the node.
QString NodeText(xmlNode *node);
