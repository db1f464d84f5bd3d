// JSON texts come from source files and from values of templates. Turning any text into the XML of the
// JSON importer must end in a document whose text reads back as XML, or in the importer's own error: no
// crash, no hang, no other exception.
#include "FuzzStore.h"

#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/importers/Zep.Import.Docs.h"
#include "templateproc/core/xml/XmlUtils.Document.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TJSON json(TFuzzStore::Instance().store);
    json.LoadText(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    TXMLDOMDocument *document = nullptr;
    try {
        document = json.GetDocument(QStringLiteral("json"));
    } catch (const EImportError &) {
        return 0;
    }
    const QByteArray xml = document->Xml();
    TXMLDOMDocument again;
    if (!again.LoadXml(xml) || again.Xml() != xml) {
        std::fprintf(stderr, "the JSON became XML that does not read back:\n%s\n", xml.constData());
        std::abort();
    }
    return 0;
}
