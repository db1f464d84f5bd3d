// Markdown texts come from template sources that anyone can edit. Converting any text must end in an
// XHTML document that an XML parser reads: no crash, no hang, no exception but the one of an included
// file that cannot be read.
#include "foundation/base/Exceptions.h"
#include "templateproc/markdown/Md.Markdown.h"

#include <QTemporaryDir>

#include <libxml/parser.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Only one converter may exist at a time; relative includes look into an empty folder.
    static Markdown::TMarkdown converter;
    static const QTemporaryDir folder = [] {
        QTemporaryDir dir;
        converter.SetIncludePath(dir.path());
        return dir;
    }();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QString xhtml;
    try {
        xhtml = converter.Transform(text);
    } catch (const EReadError &) {
        return 0;
    }
    const QByteArray bytes = xhtml.toUtf8();
    xmlDoc *doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "markdown.xhtml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) {
        std::fprintf(stderr, "the converter wrote no well-formed XML:\n%s\n", bytes.constData());
        std::abort();
    }
    xmlFreeDoc(doc);
    return 0;
}
