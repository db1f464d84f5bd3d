#pragma once

#include "schema/Schema.Factory.h"

#include <QMap>

#include <memory>
#include <vector>

// A schema description as a tree of elements, fed to a schema factory in document order as a reader of
// the long layout does, with a visitor that reads the attributes the tests use and records references
// as placeholders.
struct TElement
{
    QString Tag;
    QString Name;
    QMap<QString, QString> Attrs;
    std::vector<TElement> Children;
};

class TElementVisitor;

// Builds the schema described by root; the factory's errors are left in Factory.
class TElementBuild
{
public:
    TElementBuild();
    ~TElementBuild();
    std::unique_ptr<TSchema> Build(const TElement &root);
    TSchemaFactory &Factory() { return *FFactory; }
    QStringList Errors() const;

private:
    void Read(const TElement &element, const QString &parentTag);
    TElementVisitor *FVisitor;
    std::unique_ptr<TSchemaFactory> FFactory;
};
