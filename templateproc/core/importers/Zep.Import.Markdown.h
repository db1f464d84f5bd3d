#pragma once

#include "templateproc/core/importers/Zep.Import.Docs.h"

namespace Markdown {
class TMarkdown;
}

// The one Markdown converter of the process, created on first use. Options and macros that sources set
// stay in force for every later conversion of every store. Used by the thread that runs the sessions.
Markdown::TMarkdown &MarkdownEngine();

// Markdown text or file as the converter's XHTML, root "body". An engine without options gets the
// XHTML namespace first. A text that is no XML after conversion raises EDomError ("Datenquelle").
class TMarkdn : public TTextDoc
{
public:
    using TTextDoc::TTextDoc;
    QString ClassName() const override { return QStringLiteral("Markdn"); }
    QString GetRootName() const override { return QStringLiteral("body"); }
    TXMLDOMDocument *GetDocument(const QString &name) override;
    // The converted document with its root element renamed; the caller owns it.
    std::unique_ptr<TXMLDOMDocument> TakeDocument(const QString &name);
};

// "MD.Macros=": "ø" clears the converter's macros; any other text is an XPath from the store's root whose
// elements give a macro each, named by their attribute "Name", their text the macro's body. Adds nothing
// to the store and writes no catalogue entry.
class TMdMacros : public TImport
{
public:
    using TImport::TImport;
    QString ClassName() const override { return QStringLiteral("MdMacros"); }
    void LoadText(const QString &text) override { FMacroSelect = text; }
    void Execute(TOrigin origin, const TAddSource &source) override;

private:
    QString FMacroSelect;
};

// "MD.Options=": the converter's options as text ("NoTrimEmpty, TrimFormat"); an unknown name raises
// EEnumError. Adds nothing to the store.
class TMdOptions : public TImport
{
public:
    using TImport::TImport;
    QString ClassName() const override { return QStringLiteral("MdOptions"); }
    void LoadText(const QString &text) override { FOptions = text; }
    void Execute(TOrigin origin, const TAddSource &source) override;

private:
    QString FOptions;
};
