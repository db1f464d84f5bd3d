#include "foundation/xml/SaxWriter.h"

#include "foundation/base/DeviceWrite.h"
#include "foundation/base/Exceptions.h"

#include <QCoreApplication>
#include <QIODevice>

#include <algorithm>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Output is handed to the device in pieces of about this size.
constexpr qsizetype FlushSize = 64 * 1024;

// Characters that XML 1.0 can carry at all: tab, line feed, carriage return and everything from
// the blank upwards except the surrogate halves and the two non-characters U+FFFE and U+FFFF.
bool IsXmlChar(char32_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c != 0xFFFE && c != 0xFFFF;
}

// Bytes that text carries as they are: printable ASCII but the markup characters, line feed and tab.
bool IsPlain(char c)
{
    return (c >= 0x20 && c != '&' && c != '<' && c != '>') || c == '\n' || c == '\t';
}

// Whether no byte has its high bit set. Numbers lists and packed rows run to megabytes: sixteen bytes
// are looked at in one step where the processor can.
bool IsAscii(const char *first, const char *last)
{
#if defined(__SSE2__)
    __m128i any = _mm_setzero_si128();
    for (; last - first >= 16; first += 16)
        any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i *>(first)));
    if (_mm_movemask_epi8(any) != 0)
        return false;
#endif
    return std::none_of(first, last, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The first byte from first on that is not plain, or last; ASCII bytes only.
const char *PlainEnd(const char *first, const char *last)
{
#if defined(__SSE2__)
    const auto same = [](__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    for (; last - first >= 16; first += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(first));
        const __m128i control = _mm_andnot_si128(_mm_or_si128(same(bytes, '\n'), same(bytes, '\t')),
                                                 _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)));
        const __m128i markup =
            _mm_or_si128(same(bytes, '&'), _mm_or_si128(same(bytes, '<'), same(bytes, '>')));
        const int found = _mm_movemask_epi8(_mm_or_si128(control, markup));
        if (found != 0)
            return first + __builtin_ctz(static_cast<unsigned>(found));
    }
#endif
    return std::find_if_not(first, last, IsPlain);
}

[[noreturn]] void RaiseBadChar(char32_t c)
{
    throw Exception(
        QCoreApplication::translate("SaxWriter", "Das Zeichen U+%1 kann nicht in XML geschrieben werden")
            .arg(static_cast<uint>(c), 4, 16, QLatin1Char('0'))
            .toUpper());
}

// Appends the text as UTF-8. The usual ASCII text goes over as it is; the rest is encoded in place, where a
// text with a letter beyond ASCII in every few characters (a dash between signs) went through a temporary
// for each piece between two escapes. A surrogate without its partner takes the library's way, which
// decides what becomes of it.
void AppendUtf8(QByteArray &buffer, QStringView text)
{
    const qsizetype start = buffer.size();
    buffer.resize(start + text.size());
    qsizetype i = 0;
    for (char *out = buffer.data() + start; i < text.size() && text[i].unicode() < 0x80; ++i)
        out[i] = static_cast<char>(text[i].unicode());
    if (i == text.size())
        return;
    // At most three bytes for a unit, four for a pair of surrogates.
    buffer.resize(start + i + 3 * (text.size() - i));
    char *const first = buffer.data() + start;
    char *out = first + i;
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            *out++ = static_cast<char>(u);
        } else if (u < 0x800) {
            *out++ = static_cast<char>(0xC0 | (u >> 6));
            *out++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (!QChar::isSurrogate(u)) {
            *out++ = static_cast<char>(0xE0 | (u >> 12));
            *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t c = QChar::surrogateToUcs4(u, text[++i].unicode());
            *out++ = static_cast<char>(0xF0 | (c >> 18));
            *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            buffer.resize(start + (out - first));
            buffer.append(text.mid(i).toUtf8());
            return;
        }
    }
    buffer.resize(start + (out - first));
}

// Elements come by the thousand where a text is marked up densely, so a tag goes into the buffer at once,
// its indentation included: a negative level keeps it on the current line, any other starts a line
// indented to that level. The markup around the name is known where a tag is written, its bytes are
// copied without a call. Names are ASCII nearly always and go over unit by unit; from the first letter
// beyond ASCII on, a name is encoded as text is.
template <std::size_t OpeningSize, std::size_t ClosingSize>
void AppendTag(QByteArray &buffer, int lineLevel, const char (&opening)[OpeningSize], QStringView name,
               const char (&closing)[ClosingSize])
{
    // The sizes count the terminating zeros.
    constexpr qsizetype markup = qsizetype(OpeningSize - 1 + ClosingSize - 1);
    const qsizetype blanks = lineLevel < 0 ? 0 : 2 * qsizetype(lineLevel);
    const qsizetype lineBreak = lineLevel < 0 ? 0 : 1;
    const qsizetype start = buffer.size();
    buffer.resize(start + lineBreak + blanks + markup + name.size());
    char *out = buffer.data() + start;
    if (lineBreak)
        *out++ = '\r';
    out = std::fill_n(out, blanks, ' ');
    out = std::copy_n(opening, OpeningSize - 1, out);
    const char16_t *const units = name.utf16();
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (units[i] >= 0x80) {
            buffer.truncate(out - buffer.data());
            AppendUtf8(buffer, name.sliced(i));
            buffer.append(closing, qsizetype(ClosingSize - 1));
            return;
        }
        *out++ = static_cast<char>(units[i]);
    }
    std::copy_n(closing, ClosingSize - 1, out);
}

} // namespace

TSAXWriter::TSAXWriter(bool noIndent, bool omitXmlDecl) : FIndent(!noIndent), m_omitXmlDecl(omitXmlDecl)
{}

TSAXWriter::~TSAXWriter() = default;

void TSAXWriter::setOutput(QIODevice *device)
{
    m_device = device;
}

void TSAXWriter::Flush()
{
    if (!m_device || m_buffer.isEmpty())
        return;
    if (!WriteAll(*m_device, m_buffer))
        throw Exception(
            QCoreApplication::translate("SaxWriter", "Das XML-Dokument kann nicht geschrieben werden: %1")
                .arg(m_device->errorString()));
    m_buffer.resize(0); // keeps the storage for the next piece
}

// Asked after every tag and every piece of text: a document kept in output() grows past the flush size
// with no device to hand it to, so the device is looked at first.
void TSAXWriter::FlushWhenFull()
{
    if (m_device && m_buffer.size() >= FlushSize)
        Flush();
}

void TSAXWriter::StartDocument()
{
    FLevel = 0;
    FLastLevel = 0;
    m_buffer.append("\xEF\xBB\xBF");
    if (!m_omitXmlDecl)
        m_buffer.append(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");
}

void TSAXWriter::EndDocument()
{
    Flush();
}

void TSAXWriter::StartElement(const QString &name, const QString &content)
{
    const int lineLevel = FIndent && FLevel > 0 ? FLevel : -1;
    FLastLevel = FLevel;
    ++FLevel;
    const int count = m_attributes.length();
    if (count == 0) {
        AppendTag(m_buffer, lineLevel, "<", name, ">");
    } else {
        AppendTag(m_buffer, lineLevel, "<", name, "");
        for (int i = 0; i < count; ++i) {
            AppendTag(m_buffer, -1, " ", m_attributes.getQName(i), "=\"");
            AppendEscaped(m_attributes.getValue(i), true);
            m_buffer.append('"');
        }
        m_buffer.append('>');
    }
    if (!content.isEmpty())
        AppendEscaped(content, false);
    m_attributes.clear();
    FlushWhenFull();
}

void TSAXWriter::EndElement(const QString &name)
{
    --FLevel;
    // More end tags than start tags: the surplus ones stand on lines without blanks.
    const int lineLevel = FIndent && FLevel < FLastLevel ? std::max(FLevel, 0) : -1;
    FLastLevel = FLevel;
    AppendTag(m_buffer, lineLevel, "</", name, ">");
}

void TSAXWriter::AddAttribute(const QString &qName, const QString &value)
{
    m_attributes.addAttribute(qName, value);
}

void TSAXWriter::Characters(QStringView chars)
{
    AppendEscaped(chars, false);
    FlushWhenFull();
}

void TSAXWriter::ProcessingInstruction(const QString &target, const QString &data)
{
    m_buffer.append("<?");
    m_buffer.append(target.toUtf8());
    if (!data.isEmpty()) {
        m_buffer.append(' ');
        m_buffer.append(data.toUtf8());
    }
    m_buffer.append("?>");
}

// Escapes so that a reader gets the text back exactly: a parser turns line ends into line feeds and
// white space in attribute values into blanks, so those characters go out as character references.
void TSAXWriter::Utf8Characters(QByteArrayView chars)
{
    // ASCII, the form of number lists and packed rows, is escaped byte by byte; other text takes the
    // checked way through UTF-16.
    if (!IsAscii(chars.data(), chars.data() + chars.size())) {
        Characters(QString::fromUtf8(chars));
        return;
    }
    // Written straight into room for the longest escape of every byte, a slice at a time so that the
    // room stays small; runs of bytes that go out as they are (a whole number list) are copied at once.
    constexpr qsizetype Slice = 16384;
    for (qsizetype first = 0; first < chars.size(); first += Slice) {
        const QByteArrayView slice = chars.sliced(first, std::min(Slice, chars.size() - first));
        const qsizetype used = m_buffer.size();
        m_buffer.resize(used + slice.size() * 5);
        char *out = m_buffer.data() + used;
        const auto put = [&out](std::string_view replacement) {
            out = std::copy(replacement.begin(), replacement.end(), out);
        };
        for (const char *c = slice.begin(); c != slice.end(); ++c) {
            const char *const plainEnd = PlainEnd(c, slice.end());
            out = std::copy(c, plainEnd, out);
            c = plainEnd;
            if (c == slice.end())
                break;
            switch (*c) {
            case '&':
                put("&amp;");
                break;
            case '<':
                put("&lt;");
                break;
            case '>':
                put("&gt;");
                break;
            case '\r':
                put("&#13;");
                break;
            default:
                m_buffer.truncate(used);
                RaiseBadChar(static_cast<char32_t>(*c));
            }
        }
        m_buffer.truncate(out - m_buffer.data());
    }
    FlushWhenFull();
}

void TSAXWriter::AppendEscaped(QStringView text, bool inAttribute)
{
    qsizetype plainStart = 0;
    // Escapes one after the other (a text of signs) leave nothing between them to append.
    const auto flushPlain = [&](qsizetype end) {
        if (end > plainStart)
            AppendUtf8(m_buffer, text.mid(plainStart, end - plainStart));
    };
    const char16_t *units = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = units[i];
        // The usual character needs nothing: it is found without the cases below.
        if (u >= 0x20 && u < 0x7F && u != u'&' && u != u'<' && u != u'>' && u != u'"')
            continue;
        const QChar c(u);
        const char *replacement = nullptr;
        switch (u) {
        case u'&':
            replacement = "&amp;";
            break;
        case u'<':
            replacement = "&lt;";
            break;
        case u'>':
            replacement = "&gt;";
            break;
        case u'\r':
            replacement = "&#13;";
            break;
        case u'"':
            replacement = inAttribute ? "&quot;" : nullptr;
            break;
        case u'\n':
            replacement = inAttribute ? "&#10;" : nullptr;
            break;
        case u'\t':
            replacement = inAttribute ? "&#9;" : nullptr;
            break;
        default:
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                ++i;
                continue;
            }
            if (!IsXmlChar(u))
                RaiseBadChar(u);
            continue;
        }
        if (!replacement)
            continue;
        flushPlain(i);
        m_buffer.append(replacement);
        plainStart = i + 1;
    }
    flushPlain(text.size());
}
