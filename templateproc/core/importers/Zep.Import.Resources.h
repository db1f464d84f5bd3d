#pragma once

#include "templateproc/core/store/Zep.Import.h"

#include <QLibrary>

#include <memory>

// "Res=MODULE": the resources a program module carries, as the Qt resources below ":/MODULE/" (MODULE
// is the file name without folder and extension). The processor's own modules carry theirs built in;
// another module is a shared library that registers its resources when it is loaded, found by its name
// or in the session's source folder, and kept loaded while the importer lives.
//
// A resource's type is the folder it lies in below ":/MODULE/" ("2110/Vorlage.xsl"); a resource directly
// in ":/MODULE/" is of type "23" (HTML) when it is an HTML page, else of type "10" (raw data). Without
// depth and selection only the entries of the types 23 and 2110 are listed below the root element;
// otherwise one "type" element per type holds its entries. A resource named by a number gets that
// number as "name"; a named one its name in lower case without extension, with "ext" its extension.
class TRes : public TImport
{
public:
    using TImport::TImport;
    QString ClassName() const override { return QStringLiteral("Res"); }
    QString GetRootName() const override { return QStringLiteral("res"); }
    // A module that is neither built in nor loadable raises EImportError "Datei "%s" nicht gefunden".
    void LoadData() override;
    xmlNode *Build(const QString &name) override;

private:
    QString FFolder;
    std::unique_ptr<QLibrary> FModule;
};
