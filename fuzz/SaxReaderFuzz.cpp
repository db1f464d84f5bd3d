// XML documents come from files that anyone can edit. Reading arbitrary bytes through the binding, and
// updating them, must end either normally or with the binding's own error: no crash, no leak, no
// other exception. A document that reads without error must also update without error.
#include "foundation/base/Exceptions.h"
#include "foundation/xml/SaxError.h"
#include "foundation/xml/tests/SaxSampleFormat.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

using namespace SaxSample;

// Reads the document; answers false when the binding refused it.
bool Read(const QByteArray &document)
{
    TMessung messung;
    TBound<TSampleSax::TContentReader> reader(messung, QStringLiteral("fuzz"));
    QBuffer source;
    source.setData(document);
    source.open(QIODevice::ReadOnly);
    try {
        reader.ReadDocument(source);
        return true;
    } catch (const ESaxError &) {
        return false;
    }
}

void Update(const QByteArray &document, bool readable)
{
    TMessung messung = MakeSample(2, 2);
    TBound<TSampleSax::TContentUpdater> updater(messung, QStringLiteral("fuzz"));
    updater.ElementHandler().SetFilter(TSampleSax::TElements{elemKopf});
    QBuffer source;
    source.setData(document);
    source.open(QIODevice::ReadOnly);
    QByteArray result;
    QBuffer target(&result);
    target.open(QIODevice::WriteOnly);
    try {
        updater.UpdateDocument(source, target);
    } catch (const ESaxError &e) {
        if (readable && e.code() == ESaxError::SaxUnexpected)
            std::abort(); // the update failed on a document that reads fine
        return;
    }
    if (!readable)
        return;
    // What the update wrote reads again.
    if (!Read(result))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray document(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    Update(document, Read(document));
    return 0;
}
