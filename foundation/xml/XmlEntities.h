#pragma once

#include <QByteArray>
#include <QString>

struct _xmlDoc;
typedef struct _xmlDoc xmlDoc;

// The parser keeps an entity's replacement text once, however often the document refers to it, but every
// read of the document (its text, XPath string values, a copy without references) expands each reference
// again. A document of a few kilobytes that refers many times to a large entity, or to entities that refer
// to one another, so stands for gigabytes. The readers of outside documents measure what the references
// stand for right after parsing, without expanding anything, and refuse a document beyond the bound.

// Characters that entity references may stand for in a document of size bytes: a million, and for a
// document of more than 200,000 bytes five times its size.
qint64 EntityExpansionLimit(qint64 size);

// The characters that the document's entity references stand for: the replacement texts, markup
// included, a reference inside an entity expanded each time the entity is; references in attribute values
// count too. An external entity, which the readers never load, stands for nothing. Saturates far above any
// limit. Linear in the size of the document and its entity declarations.
qint64 EntityExpansion(const xmlDoc *doc);

// Why a document of size bytes is refused: "Die Entitäten des Dokuments stehen für mehr als %1 Zeichen"
// with the limit; empty when its references stay within the limit.
QString EntityExpansionFault(const xmlDoc *doc, qint64 size);

// The document libxml2 reads from the bytes with the options (which must not substitute entities), or
// nullptr when it is malformed or refused for what its entity references stand for. For readers that need
// no reason; the caller frees the document.
xmlDoc *ReadBoundedXml(const QByteArray &bytes, const char *encoding, int options);
