// Source documents are XML files that anyone can edit. Loading any bytes as a source file must end in a
// document whose text loads again to the same text, or in the loader's own error: no crash, no hang, no
// other exception.
#include "FuzzInputFile.h"
#include "FuzzStore.h"

#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/xml/XmlUtils.Document.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TStore &store = TFuzzStore::Instance().store;
    static const QString fileName = TFuzzStore::Instance().folder.filePath(QStringLiteral("source.xml"));
    if (!FuzzInputFile(fileName, data, size))
        std::abort();
    const std::unique_ptr<TXMLDOMDocument> document = store.CreateDom();
    QString fullName;
    try {
        store.LoadDocFile(QStringLiteral("Quell-Datei"), *document, fullName, fileName);
    } catch (const EDomError &) {
        return 0;
    }
    const QByteArray xml = document->Xml();
    const std::unique_ptr<TXMLDOMDocument> again = store.CreateDom();
    if (!again->LoadXml(xml) || again->Xml() != xml) {
        std::fprintf(stderr, "a loaded source document does not load again from its text:\n%s\n",
                     xml.constData());
        std::abort();
    }
    return 0;
}
