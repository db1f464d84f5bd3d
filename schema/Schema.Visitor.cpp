/*
 * Gives each Visit overload an empty body, so a traversal overrides just the overloads for the
 * items it handles and the others pass without effect. The bodies set nothing either: unless a
 * derived visitor changes FTableNotFound or FViewNotFound, both stay false and the walk is not
 * told to skip a table's or view's children.
 */
#include "schema/Schema.Visitor.h"

TSchemaVisitor::TSchemaVisitor() = default;
TSchemaVisitor::~TSchemaVisitor() = default;

void TSchemaVisitor::Visit(TSchema &)
{}
void TSchemaVisitor::Visit(TSchemaTable &)
{}
void TSchemaVisitor::Visit(TSchemaField &)
{}
void TSchemaVisitor::Visit(TSchemaForeign &)
{}
void TSchemaVisitor::Visit(TSchemaIndex &)
{}
void TSchemaVisitor::Visit(TSchemaIndexField &)
{}
void TSchemaVisitor::Visit(TSchemaValue &)
{}
void TSchemaVisitor::Visit(TSchemaRecord &)
{}
void TSchemaVisitor::Visit(TSchemaExample &)
{}
void TSchemaVisitor::Visit(TSchemaView &)
{}
void TSchemaVisitor::Visit(TSchemaColumn &)
{}
void TSchemaVisitor::Visit(TSchemaJoin &)
{}
void TSchemaVisitor::Visit(TSchemaParameter &)
{}
void TSchemaVisitor::Visit(TSchemaWhere &)
{}
void TSchemaVisitor::Visit(TSchemaGroup &)
{}
void TSchemaVisitor::Visit(TSchemaHaving &)
{}
void TSchemaVisitor::Visit(TSchemaOrder &)
{}
void TSchemaVisitor::Visit(TSchemaFieldClass &)
{}
void TSchemaVisitor::Visit(TSchemaLookup &)
{}
void TSchemaVisitor::Visit(TSchemaEnum &)
{}
void TSchemaVisitor::Visit(TSchemaHelpObject &)
{}
void TSchemaVisitor::Visit(TSchemaPropItem &)
{}
