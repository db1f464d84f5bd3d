// The replication window imports table data from XML documents that another installation wrote or
// anyone edited. Any bytes read as table data into the result database's schema must end in rows or
// the schema's own error, never a crash, a leak or undefined behaviour. Rows that were read must be
// written as table data and read back to the same document, as a replication stores them and the next
// one reads them.
#include "database/Data.SchemaLoader.h"
#include "dbaccess/Db.DataXml.h"
#include "fuzz/FuzzEnvironment.h"
#include "schema/Schema.Schema.h"

#include <cstdint>
#include <memory>

namespace {

// The result database's schema as the program loads it, made once for the run; display texts are not
// part of table data, so the replication writes none.
TSchema &Schema()
{
    static TSchemaLoader loader;
    loader.Schema().AutoTitle = atNone;
    return loader.Schema();
}

// Every import starts from tables without rows, as the replication's does.
void ClearRows(TSchema &schema)
{
    for (TSchemaTable *table : schema.Tables())
        table->ClearExamples();
}

QByteArray Written(TSchema &schema)
{
    TSchemaToXml toXml;
    toXml.SetVisitor(std::make_unique<TVisitSchemaDataToXml>(toXml));
    toXml.WriteXmlDoc(schema);
    return toXml.Writer().Xml();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzEnvironment();
    Schema();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TSchema &schema = Schema();
    ClearRows(schema);
    try {
        TVisitSchemaDataFromXml(schema).LoadXml(
            QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const ESchema &) {
        return 0;
    }
    const QByteArray written = Written(schema);
    ClearRows(schema);
    TVisitSchemaDataFromXml(schema).LoadXml(written);
    FuzzCheck(Written(schema) == written);
    return 0;
}
