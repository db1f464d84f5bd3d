#pragma once

#include <QHashFunctions>
#include <QString>

#include <functional>
#include <list>
#include <memory>
#include <unordered_map>

struct _xmlNode;
typedef struct _xmlNode xmlNode;
struct _xmlDoc;
typedef struct _xmlDoc xmlDoc;
struct _xsltSecurityPrefs;

// Whether a stylesheet may read the local file of the path, as libxslt resolved it (a relative path against
// the working folder, where the parser opens it).
using TReadPermission = std::function<bool(const QString &path)>;

// Evaluates stylesheets of the form that source evaluation builds (text output, global variables, one
// template with one value-of) on a node, through libxslt. A stylesheet is compiled once per key and kept with
// a transformation context for the document it last ran on, so that evaluating it again costs only the
// XPath evaluation and the output text. Clear() must be called before a document the cache ran on
// is freed. Used by one thread.
//
// A stylesheet reads only local files that mayRead permits (through document()), nothing from the network,
// and writes nothing (no xsl:document, no extension element that writes or makes folders); the documents it
// reads get no entity substitution and no document type definition loaded. A refused access fails the
// evaluation with libxslt's message among the details.
class TXsltEvaluator
{
public:
    // Compiled stylesheets kept at most; the least recently used goes first.
    static constexpr std::size_t MaxCached = 256;

    // Without mayRead no file is read.
    explicit TXsltEvaluator(TReadPermission mayRead = {});
    ~TXsltEvaluator();
    TXsltEvaluator(const TXsltEvaluator &) = delete;
    TXsltEvaluator &operator=(const TXsltEvaluator &) = delete;

    // The text output of the stylesheet applied to node. A stylesheet that is not well-formed raises
    // EDomError ("Transformation"); one that does not compile or fails while it runs raises EZelError with
    // the processor's messages as details.
    QString Evaluate(const QString &stylesheet, xmlNode *node);
    // The same for the stylesheet that make() builds, which is called only when no stylesheet of the key
    // is kept: a caller whose stylesheet follows from a short key saves building and hashing its text. The
    // key must determine the stylesheet.
    QString Evaluate(const QString &key, const std::function<QString()> &make, xmlNode *node);
    void Clear();

private:
    struct TEntry;
    TEntry &Prepare(const QString &key, const std::function<QString()> &make, xmlDoc *document);

    struct TSecurityDeleter
    {
        void operator()(_xsltSecurityPrefs *prefs) const;
    };

    TReadPermission FMayRead;
    std::unique_ptr<_xsltSecurityPrefs, TSecurityDeleter> FSecurity;
    std::list<std::unique_ptr<TEntry>> FRecent;
    std::unordered_map<QString, std::list<std::unique_ptr<TEntry>>::iterator> FIndex;
};
