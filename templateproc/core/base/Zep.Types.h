#pragma once

#include "foundation/base/ClassesX.Enums.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// The vocabulary of the template processor: the small enumerations and records that travel between
// session, store, rules and output, the interfaces behind the client events, the name table of source
// file types and a few text helpers. Nodes are libxml2 nodes owned by their document.

struct _xmlNode;
typedef struct _xmlNode xmlNode;

// Language version of a template; its names are "1.0", "2.0" and "3.0".
MORV_ENUM(TZelVers, vers10, vers20, vers30);
// When the error page is shown.
MORV_ENUM(TShowError, seNone, seExec, seAll);
// Whether output files are written.
MORV_ENUM(TCreateFiles, cfAuto, cfEver, cfNever);
// The kind of a progress event.
MORV_ENUM(TProgType, progIdle, progCount, progStep, progPos, progInfo);
// How output elements are tidied; tidyNone means not at all.
MORV_ENUM(TTidy, tidyNone, tidyEmpty, tidyIdle, tidyFlat, tidyAll);
// What happens to an element after its rules ran.
MORV_ENUM(TPostTidy, poTidyNone, poTidyRemove, poTidyReplace);
// Which nodes the tidy mode of a context reaches.
MORV_ENUM(TRange, rangeInherited, rangeDescOrSelf, rangeDescendant, rangeChOrSelf, rangeChild, rangeSelf);
// The kind of a produced document.
MORV_ENUM(TMimeType, mimeXml, mimeHtml, mimeText);
MORV_ENUM(TOutMode, omAll, omSingle, omNoFile);
// Inheritance exclusions of a nested run.
MORV_ENUM(TInhType, inhNoPath, inhNoProv);
using TInhTypes = TEnumSetOf<TInhType>;
// The type of a data-source file, found by its extension (TSrcTypeStrings).
MORV_ENUM(TSrcFileType, stNull, stTxtFile, stXmlFile, stHtmFile, stIniFile, stRtfFile, stBinFile, stSqlFile,
          stMdbFile, stCsvFile, stXlsFile, stUdlFile, stDsnFile, stMdFile, stJsonFile);

// The stop state of a run. Scoped: the SAX element states of the foundation use the same value names.
enum class TStop
{
    sNone,
    sBreak,
    sHalt,
    sExit,
    sAbort,
};

struct TAttr
{
    QString Name;
    QString Value;
};
using TAttrs = std::vector<TAttr>;

// One source to add to a run.
struct TAddSource
{
    QString Name;
    QVariant Value;
    TAttrs Attrs;
    QString Select; // an XPath selection
    bool Deep = false;
    QString Input;    // the file name as the caller passed it
    QString ExpInput; // the file name expanded against the source folder
    xmlNode *Target = nullptr;
    QString OutFile;
};

// What the processing instructions of a document say.
struct TProcInstr
{
    QString ProgId;
    QString Template;
    QString Plugin;
    bool IsMsoApp = false;
    bool IsXml = false;
};

struct TProgInfo
{
    TSrcFileType DocType = stNull;
    QString Template;
    QString Plugin;
};

// The words for false and true, in this order.
using TBoolStrings = std::array<QString, 2>;
// The default words: "false", "true".
const TBoolStrings &DefaultBoolStrings();

// The information a client's source handler gets about the place of the request; implemented by the
// expression evaluation.
class IZelInfo
{
public:
    virtual QString GetRule() = 0;
    virtual xmlNode *GetSource() = 0;
    virtual QString GetPath() = 0;
    virtual QVariant Parameter(const QString &name, const QVariant &dflt) = 0;
    virtual QVariant Variable(const QString &name, const QVariant &dflt) = 0;
    virtual QVariant Value(const QString &expression, const QVariant &dflt) = 0;
    virtual void Error(const QString &message) = 0;

protected:
    ~IZelInfo() = default;
};

// A rule that hands a source record to a nested processor.
class IAddSource
{
public:
    virtual TAddSource GetSource() = 0;

protected:
    ~IAddSource() = default;
};

enum TRuleType : int;

// The rule that created a context.
class IRule
{
public:
    virtual QString GetRuleName() = 0;
    virtual QString GetFriendlyName() = 0;
    virtual TRuleType GetRuleType() = 0;
    virtual QVariant GetParameter(const QString &name, const QVariant &dflt) = 0;

protected:
    ~IRule() = default;
};

// The client events of a run. A handler may change the values it gets by reference.
using TOnGetSource = std::function<void(const QString &value, QVariant &result, IZelInfo *info)>;
using TOnProgress = std::function<void(TProgType prog, const QVariant &value, bool &abort)>;
using TOnTransform = std::function<void(int level, const QString &templateFile, const QString &target)>;
using TOnErrors = std::function<void(int level, int count)>;
using TOnSaveFile = std::function<void(int level, const QString &fileName)>;
struct TLogPage;
class TXMLDOMDocument;
// Renders a log into an HTML page through a nested run of the processor: the page, or nullptr when the run
// failed (its errors then went to the calling session's error log).
using TRenderLog = std::function<std::unique_ptr<TXMLDOMDocument>(const TLogPage &page)>;

// Template names of the rule framework's tables: prefix cut, first letter lowered (tidyEmpty: "empty"),
// compared case-sensitively; an empty text is the first value.
class TZelFilter : public TEnumFilterPrefixLow
{
public:
    TEnumFindOptions Options() const override;
};

// The same names for option values (rangeDescendant: "descendant"); an empty text names no value.
class TZelOptionFilter : public TEnumFilterPrefixLow
{
public:
    TEnumFindOptions Options() const override;
};

// Extensions of source files: the identifier without its first two and last four characters,
// upper-cased, behind a dot (stXmlFile: ".XML", stNull: "."). Case-insensitive; an empty or unknown
// text is stNull.
class TSrcTypeFilter : public TEnumFilter
{
public:
    QString Filter(const QString &identifier) const override;
    TEnumFindOptions Options() const override;
};

// The source file types by extension, with the further extensions of each type (".XSD", ".HTML" ...).
class TSrcTypeStrings : public TEnumStrings<TSrcFileType, TSrcTypeFilter, TSrcTypeStrings>
{
protected:
    void FillNames() override;
};

// True when the name starts, in any case, with "res://", "http://", "https://", "ftp://" or "file://".
bool IsUrlName(const QString &name);
// True when the name starts, in any case, with "null:".
bool IsNullName(const QString &name);
// The message of the exception being handled; empty outside a handler.
QString ExceptMessage();
// "1.0", "2.0" or "3.0" exactly; any other text raises EZelError.
TZelVers StrToZelVers(const QString &text);
// "1.0", "2.0" or "3.0".
QString ZelVersName(TZelVers version);
QString UpperFirst(const QString &text);
// The file name of a path without folder and without its last extension. A dot inside a folder name
// is no extension: "/data.d/file" gives "file".
QString ExtractBaseName(const QString &path);
// "yyyy-MM-ddTHH:mm:ss.zzz" of the time as it is given (no zone conversion).
QString IsoTimeStamp(const QDateTime &time);
// The type of a file by its extension; false (and type stNull) when the extension is none of the table.
bool SrcFileTypeOf(const QString &fileName, TSrcFileType &type);
