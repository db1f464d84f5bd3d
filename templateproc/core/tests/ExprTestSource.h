#pragma once

#include "templateproc/core/base/Zep.Context.h"
#include "templateproc/core/expr/Zep.Funct.Explore.h"

#include "foundation/xml/XmlDom.h"

#include <QMap>

#include <memory>
#include <ostream>
#include <vector>

// Shows texts readably in failed expectations.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// A data source for expression tests over a real libxml2 document: paths are XPath expressions evaluated
// at the context's source node, "$name" reads a variable, quoted texts are literals. Report terms are
// collected.
class TExprTestSource : public IExprSource
{
public:
    struct TTerm
    {
        TTermType Type;
        TParamName Param;
        QString Value;
        QString Result;
    };

    explicit TExprTestSource(const QByteArray &xml, TZelVers version = vers30);
    ~TExprTestSource();

    // A frame whose context is the root context at the document element.
    TExprFrame Frame(TParamName param = parValue);
    TContext &Root() { return FRoot; }
    xmlNode *Select(const QString &path);

    // Parses and evaluates expr at the document element.
    Functs::TFunctItem *Eval(const QString &expr, TParamName param = parValue);

    QMap<QString, QString> Variables;
    std::vector<TTerm> Terms;
    bool Report = false;
    QMap<QString, QString> Plugin;
    int XPathCount = 0;

    QString Value(const QString &text, const TExprFrame &frame, const QString &filter) override;
    xmlNode *Node(const QString &text, const TExprFrame &frame) override;
    TNodeListRef Nodes(const QString &text, const TExprFrame &frame) override;
    QString NodeLabel(xmlNode *node, const TExprFrame &frame) override;
    QString FormatValue(const QString &value, TContext *context) override;
    xmlNode *ParseXml(const QString &text) override;
    xmlNode *ParseMd(const QString &text) override;
    bool IsVariable(const QString &text) override;
    bool IsDefined(const QString &text) override;
    bool HasValue(const QString &text) override;
    bool ExternRead(const QString &value, QString &text) override;
    TZelVers Version() override { return FVersion; }
    int DebugSwitches() override { return 0x8000; }
    bool HasReport() override { return Report; }
    void AddTerm(TTermType type, TParamName param, const QString &value, const QString &result) override;
    Functs::TFunctItem *NullItem(const TExprFrame &frame) override;
    const Functs::TFunctTable &Functions() override;

private:
    std::vector<xmlNode *> SelectNodes(const QString &path, xmlNode *at);

    std::unique_ptr<TDomDocument> FDoc;
    std::vector<std::unique_ptr<TDomDocument>> FFragments;
    TContext FRoot;
    TZelVers FVersion;
    std::unique_ptr<TNull> FNull;
    std::vector<Functs::TItemPtr> FTrees;
};
