// RTF comes from files, the clipboard, the registry and remote control. Reading any bytes must end in a
// document or in the reader's own error: no crash, no hang, no other exception. A document that was
// read must also write, and what was written must read back to the same RTF (the writer's form is a
// fixed point of the codec).
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Text documents need the fonts of a GUI application; the offscreen platform serves without a display.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument document;
    try {
        ReadRtf(bytes, document);
    } catch (const ERtfError &) {
        return 0;
    }
    const QByteArray written = WriteRtf(document);
    QTextDocument again;
    ReadRtf(written, again);
    if (WriteRtf(again) != written) {
        std::fprintf(stderr, "written RTF does not read back to itself:\n%s\n", written.constData());
        std::abort();
    }
    return 0;
}
