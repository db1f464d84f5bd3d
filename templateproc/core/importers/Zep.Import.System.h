#pragma once

#include "foundation/registry/HiveFolders.h"
#include "templateproc/core/store/Zep.Import.h"

class TRegistry;

// Importers that describe parts of the running system: a registry key with its values (and subkeys when
// deep), a folder listing, and the namespace prefixes the store knows.

// "Reg=KEY": an element named after the key with one "value" element per value; subkeys as "key"
// elements when deep or selected. A key that cannot be opened imports nothing.
class TReg : public TImport
{
public:
    using TImport::TImport;
    QString ClassName() const override { return QStringLiteral("Reg"); }
    QString GetRootName() const override { return QStringLiteral("reg"); }
    void LoadText(const QString &text) override;
    xmlNode *Build(const QString &name) override;

private:
    static void WriteValues(TRegistry &registry, xmlNode *element, const QString &keyName);
    static void WriteSubKeys(TRegistry &registry, xmlNode *element, const QString &keyPath);

    HKEY FRoot = HKEY_CURRENT_USER;
    QString FPath;
};

// "Dir=FOLDER" or "Dir=FOLDER/PATTERN": one "entry" element per matching file or folder, sorted by name;
// matching subfolders are descended into when deep or selected.
class TDir : public TImport
{
public:
    using TImport::TImport;
    QString ClassName() const override { return QStringLiteral("Dir"); }
    QString GetRootName() const override { return QStringLiteral("dir"); }
    void LoadData() override;
    xmlNode *Build(const QString &name) override;

private:
    void WriteFolder(const QString &folder, xmlNode *parent, bool deep) const;

    QString FPattern;
};

// "Namespace=": one "entry" element per prefix of the store with its URI.
class TNsList : public TImport
{
public:
    using TImport::TImport;
    QString ClassName() const override { return QStringLiteral("NsList"); }
    QString GetRootName() const override { return QStringLiteral("namespace"); }
    void LoadText(const QString &) override {}
    xmlNode *Build(const QString &name) override;
};
