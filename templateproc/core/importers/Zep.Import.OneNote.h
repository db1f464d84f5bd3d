#pragma once

#include "templateproc/core/importers/OneNote.h"
#include "templateproc/core/importers/Zep.Import.Docs.h"

// Content of the notebook application: "OneNoteCat=" imports the hierarchy XML (notebooks, section
// groups, sections, pages) of a part of the user's notebooks, "OneNote=" the XML of one page. Objects are
// named by object id ("{...}") or by a path of names separated by '/', where "*" stands for all (or, for a
// page, the page on screen). The store declares the link's prefix "one" for selections. A named object
// that does not exist imports nothing.
class TOneNote : public TDoc
{
public:
    using TDoc::TDoc;
    // Connects to the application.
    void LoadText(const QString &text) override;
    TXMLDOMDocument *GetDocument(const QString &name) override;

protected:
    // The id the first node that the XPath selects in the hierarchy of the parent (all notebooks when
    // empty) holds.
    bool FindId(const QString &parentId, const QString &xpath, OneNote::THierarchyScope scope, QString &id);
    bool FindNotebook(const QString &name, QString &id);
    bool FindSectionGroup(const QString &name, const QString &notebookId, QString &id);
    bool FindSection(const QString &name, const QString &notebookId, QString &id);
    bool FindGroupSection(const QString &name, const QString &groupId, QString &id);
    bool FindPage(const QString &name, const QString &sectionId, QString &id);
    void Fetch(const QString &id, OneNote::THierarchyScope scope);
    // The text before the first '/' trimmed; path becomes the rest.
    static QString SplitPath(QString &path);

    std::unique_ptr<OneNote::TOneNote> FOneNote;
    QString FText;
};

class TOneNoteCatalog : public TOneNote
{
public:
    using TOneNote::TOneNote;
    QString ClassName() const override { return QStringLiteral("OneNoteCatalog"); }
    void LoadText(const QString &text) override;

private:
    void SelectNotebook(QString path);
    void SelectGroupOrSection(const QString &path, const QString &notebook);
    void SelectSection(QString path, const QString &parent, bool inGroup);
    void SelectPage(const QString &path, const QString &section);
};

class TOneNotePage : public TOneNote
{
public:
    using TOneNote::TOneNote;
    QString ClassName() const override { return QStringLiteral("OneNotePage"); }
    void LoadText(const QString &text) override;

private:
    bool FindCurrentPage(QString &id);
    bool FindPagePath(QString path, QString &id);
};
