/*
 * Holds the named pieces of a run's output and turns each into a stream, a text or a file. The
 * public readers of TMedium take FContentLock and call the protected Get methods, which build the
 * content on first use and keep it in FStream, FText or FBinary. Clean empties these, and the
 * binary and text kinds then read their content again from FStored. When a new medium meets a
 * registered one of its name, IsLink dispatches to Relink or Combine to settle references, while
 * IsEqual compares two definitions.
 */
#include "templateproc/core/media/Zep.Media.h"

#include "foundation/base/CodePage.h"
#include "foundation/base/PathUtils.h"
#include "foundation/base/SaveWhole.h"
#include "templateproc/core/base/StreamUtils.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/media/MimeMessage.h"
#include "templateproc/core/xml/XmlUtils.Document.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Zep.Media", text);
}

constexpr qint64 CopyBufferSize = 1024 * 1024;

// Gives "img/a.png" back unchanged, but cuts "C:/out/a.png" to "a.png". The colon test sends names
// with a drive or scheme to the cut; one without a slash stays whole, as lastIndexOf then yields
// -1 and mid starts at 0.
QString MediumName(const QString &name)
{
    if (name.isEmpty())
        throw ERuleError(Tr("Das Medium darf hier nicht unbenannt sein"));
    if (IsRelativePath(name) && !name.contains(QLatin1Char(':')))
        return name;
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

std::shared_ptr<QIODevice> BufferOver(const QByteArray &bytes)
{
    auto buffer = std::make_shared<QBuffer>();
    // The data must be set before open, because QBuffer ignores setData while it is open.
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

// The whole stream from its start; its position is put back.
QByteArray AllBytes(QIODevice &stream)
{
    // The stream may be one that callers share, so their read position must survive this.
    const qint64 position = stream.pos();
    stream.seek(0);
    QByteArray bytes = stream.readAll();
    stream.seek(position);
    return bytes;
}

[[noreturn]] void RaiseCannotCreate(const QString &fileName, std::exception_ptr reason = nullptr)
{
    throw EZelError(Tr("Die Datei \"%1\" kann nicht erstellt werden").arg(fileName), std::move(reason));
}

// The content is put together in memory and written at once: the writers (an image's encoder among
// them) take a write cut short by a full disk as the end of their output, and the file would be
// replaced by the cut content.
void WriteFile(const QString &fileName, const std::function<void(QIODevice &)> &write)
{
    QBuffer content;
    content.open(QIODevice::WriteOnly);
    write(content);
    // SaveWhole hands back an error text instead of throwing; it travels along as the reason of
    // the EZelError.
    if (const auto error = SaveWhole(fileName, content.data()))
        RaiseCannotCreate(fileName, std::make_exception_ptr(Exception(*error)));
}

QString DecodeText(const QByteArray &bytes, TTextEncoding &encoding)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    // The caller's former encoding is dropped, so it cannot influence the detection; the one found
    // is handed back through the reference.
    encoding = teUnknown;
    return StreamToTextEnc(std::move(buffer), encoding);
}

} // namespace

QByteArray EncodeWithPreamble(const QString &text, TTextEncoding encoding)
{
    switch (encoding) {
    case teUtf8:
        return "\xEF\xBB\xBF" + text.toUtf8();
    case teUtf16LE:
    case teUtf16BE: {
        QByteArray bytes = encoding == teUtf16LE ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        // Goes by UTF-16 code units, so a surrogate pair is written as two units in their order.
        // "A" (0x0041) becomes 41 00 in little endian and 00 41 in big endian. An empty text
        // yields the byte-order mark alone.
        for (QChar c : text) {
            const char high = char(c.unicode() >> 8);
            const char low = char(c.unicode() & 0xFF);
            bytes += encoding == teUtf16LE ? low : high;
            bytes += encoding == teUtf16LE ? high : low;
        }
        return bytes;
    }
    case teUnknown:
    case teAnsi:
        break;
    }
    return StringToWin1252(text);
}

// TMedium

TMedium::TMedium(const QString &name) : FName(MediumName(name))
{}

TMedium::~TMedium() = default;

std::shared_ptr<QIODevice> TMedium::AsStream()
{
    // The lock covers building the stream, not the caller's later reading. All holders share one
    // stream and thus one position.
    std::lock_guard lock(FContentLock);
    return GetAsStream();
}

QString TMedium::AsString()
{
    std::lock_guard lock(FContentLock);
    return GetAsString();
}

std::unique_ptr<QIODevice> TMedium::ServeStream()
{
    std::lock_guard lock(FContentLock);
    const std::shared_ptr<QIODevice> stream = GetAsStream();
    std::unique_ptr<QIODevice> reader;
    // A file is opened a second time by its name, which gives the request its own position without
    // loading the content. Any other stream is copied into a buffer of its own.
    if (auto *file = qobject_cast<QFile *>(stream.get())) {
        reader = std::make_unique<QFile>(file->fileName());
        reader->open(QIODevice::ReadOnly);
    } else {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(AllBytes(*stream));
        buffer->open(QIODevice::ReadOnly);
        reader = std::move(buffer);
    }
    // Counted last, so a medium whose content cannot be built adds no access. The counter is
    // atomic because Access reads it without the lock.
    ++FAccess;
    return reader;
}

void TMedium::SetStored(const TMedium &other)
{
    if (FStored.isEmpty())
        FStored = other.FStored;
}

void TMedium::SaveToStream(QIODevice &stream)
{
    // The shared pointer keeps the stream alive even if Clean runs before the lock is taken again.
    const std::shared_ptr<QIODevice> source = AsStream();
    std::lock_guard lock(FContentLock);
    source->seek(0);
    while (!source->atEnd()) {
        const QByteArray block = source->read(CopyBufferSize);
        // An empty read also ends the loop; a source that fails without reaching its end would
        // otherwise keep it running forever.
        if (block.isEmpty() || stream.write(block) != block.size())
            break;
    }
}

void TMedium::LoadFromStream(QIODevice &stream)
{
    std::lock_guard lock(FContentLock);
    DoLoadFromStream(stream);
}

void TMedium::SaveToFile(const QString &fileName)
{
    // SaveToStream is virtual, so a derived medium's own way of writing is used here. FStored
    // changes only after success; when writing fails it still names the earlier file, from which
    // cleaned content can be read.
    WriteFile(fileName, [this](QIODevice &file) { SaveToStream(file); });
    FStored = fileName;
}

void TMedium::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EZelError(Tr("Die Mediumdatei \"%1\" kann nicht gefunden werden").arg(fileName));
    LoadFromStream(file);
}

void TMedium::Clean()
{
    std::lock_guard lock(FContentLock);
    DoClean();
}

void TMedium::DoClean()
{
    FStream.reset();
}

// Two definitions met: neither takes over references, and the caller has to compare them.
TLinkResult TMedium::Relink(TMedium &)
{
    return lrNone;
}

TLinkResult TMedium::Combine(TMedium &other)
{
    // This medium is the definition, so it takes over all references the link stands for,
    // including those chained behind it.
    FRefCount += other.RefCount();
    return lrNew;
}

bool TMedium::SameContent(TMedium &other)
{
    // Each call locks and releases its own medium, so the two content locks are not held together
    // here.
    const std::shared_ptr<QIODevice> mine = AsStream();
    const std::shared_ptr<QIODevice> theirs = other.AsStream();
    return StreamsEqual(*mine, *theirs);
}

bool TMedium::SameFile(const TMedium &) const
{
    return false;
}

void TMedium::SetEncoding(TTextEncoding)
{}

bool TMedium::IsEqual(TMedium &other)
{
    // Asks the other medium, whose override decides how it may be compared; a TFileMedium, for
    // one, answers false. The additional definition is counted on this medium, not on the other.
    const bool equal = other.SameContent(*this);
    if (equal)
        ++FDefCount;
    return equal;
}

TLinkResult TMedium::IsLink(TMedium &registered)
{
    // Double dispatch: the new medium is a definition here, and the registered one's type decides
    // the result. TLinkMedium overrides this to call Combine instead.
    return registered.Relink(*this);
}

// TLinkMedium

TLinkMedium::TLinkMedium(const QString &name, const QString &path) : TMedium(name), FPath(path)
{
    // A link defines nothing but is itself one reference, the reverse of the starting counts in
    // TMedium.
    FDefCount = 0;
    FRefCount = 1;
}

TLinkMedium::~TLinkMedium() = default;

std::shared_ptr<QIODevice> TLinkMedium::GetAsStream()
{
    throw ERuleError(Tr("Medium \"%1\" nicht gefunden").arg(FName));
}

QString TLinkMedium::GetAsString()
{
    throw ERuleError(Tr("Medium \"%1\" nicht gefunden").arg(FName));
}

void TLinkMedium::DoLoadFromStream(QIODevice &)
{
    throw ERuleError(Tr("Medium \"%1\" nicht gefunden").arg(FName));
}

int TLinkMedium::GetRefCount() const
{
    // Adds up the chain recursively: three links counting 2, 1 and 1 give 4 on the first.
    return FRefCount + (FLink ? FLink->RefCount() : 0);
}

TLinkResult TLinkMedium::Relink(TMedium &other)
{
    // RefCount covers the whole chain, so the new definition receives the references from every
    // place at once.
    other.AddRefCount(RefCount());
    return lrOld;
}

TLinkResult TLinkMedium::Combine(TMedium &other)
{
    // The cast relies on Combine being called with a link, as TLinkMedium::IsLink does by passing
    // itself.
    auto &link = static_cast<TLinkMedium &>(other);
    if (link.FPath == FPath) {
        ++FRefCount;
        return lrSame;
    }
    // Passes the link on until a path matches or the chain ends. With A and B chained, another
    // link from B fails to match A, reaches B, raises its count to 2 and gives lrSame.
    if (FLink)
        return FLink->Combine(other);
    // Ownership moves here through a plain pointer. After lrBoth the caller must release its own
    // pointer, or the link is deleted twice; after lrSame it still owns the link.
    FLink.reset(&link);
    return lrBoth;
}

TLinkResult TLinkMedium::IsLink(TMedium &registered)
{
    return registered.Combine(*this);
}

void TLinkMedium::Accept(TMediaVisitor &visitor)
{
    visitor.Visit(*this);
}

// TBinMedium

TBinMedium::TBinMedium(const QString &name, const QByteArray &binary) : TMedium(name), FBinary(binary)
{
    FSize = FBinary.size();
}

QByteArray TBinMedium::Binary()
{
    std::lock_guard lock(FContentLock);
    return GetBinary();
}

QByteArray TBinMedium::GetBinary()
{
    // Empty bytes count as cleaned, so content that really is empty is read from the file at each
    // call. LoadFromFile takes the lock again, which works because the mutex is recursive.
    if (FBinary.isEmpty() && !FStored.isEmpty())
        LoadFromFile(FStored);
    return FBinary;
}

std::shared_ptr<QIODevice> TBinMedium::GetAsStream()
{
    if (!FStream)
        FStream = BufferOver(GetBinary());
    return FStream;
}

QString TBinMedium::GetAsString()
{
    const QByteArray encoded = GetBinary().toBase64();
    QString text;
    // 100 bytes give 136 Base64 characters, hence lines of 76 and 60. The line break stands
    // between lines, none follows the last.
    for (qsizetype at = 0; at < encoded.size(); at += 76) {
        if (at > 0)
            text += QStringLiteral("\r\n");
        text += QLatin1String(encoded.mid(at, 76));
    }
    return text;
}

void TBinMedium::DoLoadFromStream(QIODevice &stream)
{
    FBinary = AllBytes(stream);
    FSize = FBinary.size();
    // The cached stream still holds the former bytes; dropping it makes the next GetAsStream build
    // a new one.
    FStream.reset();
}

void TBinMedium::DoClean()
{
    TMedium::DoClean();
    FBinary.clear();
}

void TBinMedium::Accept(TMediaVisitor &visitor)
{
    visitor.Visit(*this);
}

// TImgMedium

TImgMedium::TImgMedium(const QString &name, const QImage &image)
    : TBinMedium(name, QByteArray()), FImage(image)
{}

QByteArray TImgMedium::GetBinary()
{
    // Encodes once, straight into FBinary, and sets FSize, which is 0 until then. Once Clean has
    // dropped the picture, the base method reads the bytes from FStored.
    if (!FImage.isNull() && FBinary.isEmpty()) {
        QBuffer buffer(&FBinary);
        buffer.open(QIODevice::WriteOnly);
        FImage.save(&buffer, "PNG");
        FSize = FBinary.size();
    }
    return TBinMedium::GetBinary();
}

void TImgMedium::SaveToStream(QIODevice &stream)
{
    std::lock_guard lock(FContentLock);
    if (FImage.isNull())
        return;
    // The stream need not start at 0, so the size is the distance its position moved. FBinary is
    // not filled on this path.
    const qint64 start = stream.pos();
    FImage.save(&stream, "PNG");
    FSize = stream.pos() - start;
}

void TImgMedium::DoClean()
{
    TBinMedium::DoClean();
    FImage = QImage();
}

// TTxtMedium

TTxtMedium::TTxtMedium(const QString &name, const QString &text, TTextEncoding encoding)
    : TMedium(name), FText(text), FEncoding(encoding)
{
    FSize = FText.size();
}

void TTxtMedium::SetEncoding(TTextEncoding encoding)
{
    if (encoding != teUnknown)
        FEncoding = encoding;
}

std::shared_ptr<QIODevice> TTxtMedium::GetAsStream()
{
    // GetAsString is virtual, so derived media supply their text here and share the encoding step.
    if (!FStream)
        FStream = BufferOver(EncodeWithPreamble(GetAsString(), FEncoding));
    return FStream;
}

QString TTxtMedium::GetAsString()
{
    // As with binary media, empty means cleaned: the text is read again if a file is known.
    if (FText.isEmpty() && !FStored.isEmpty())
        LoadFromFile(FStored);
    return FText;
}

void TTxtMedium::DoLoadFromStream(QIODevice &stream)
{
    // FEncoding takes the encoding found in the bytes, so a stream built later is written in that
    // one.
    FText = DecodeText(AllBytes(stream), FEncoding);
    FSize = FText.size();
    FStream.reset();
}

void TTxtMedium::DoClean()
{
    TMedium::DoClean();
    FText.clear();
}

void TTxtMedium::Accept(TMediaVisitor &visitor)
{
    visitor.Visit(*this);
}

// THtmlMedium

THtmlMedium::THtmlMedium(const QString &name, std::shared_ptr<TXMLDOMDocument> document,
                         TTextEncoding encoding)
    : TTxtMedium(name, QString(), encoding), FDocument(std::move(document))
{}

THtmlMedium::~THtmlMedium() = default;

QString THtmlMedium::GetAsString()
{
    // The document is turned into text once, and FText serves later calls. After Clean both are
    // gone and the base method falls back to FStored.
    if (FText.isEmpty() && FDocument) {
        FText = QString::fromUtf8(FDocument->Xml());
        FSize = FText.size();
    }
    return TTxtMedium::GetAsString();
}

void THtmlMedium::SaveToFile(const QString &fileName)
{
    std::unique_lock lock(FContentLock);
    if (!FDocument) {
        // The base method takes the lock itself while copying; released here, it is not held while
        // the file is written.
        lock.unlock();
        TTxtMedium::SaveToFile(fileName);
        return;
    }
    // The lock stays held through both branches, so Clean cannot drop the document during writing.
    // Only UTF-8 is put together here; for other encodings the document writes the file itself.
    if (FEncoding == teUtf8) {
        WriteFile(fileName, [this](QIODevice &file) {
            file.write("\xEF\xBB\xBF");
            file.write(FDocument->Xml());
        });
    } else {
        try {
            FDocument->Save(fileName);
        } catch (const std::exception &) {
            RaiseCannotCreate(fileName);
        }
    }
    // Now the file's size in bytes; building or reloading the text later sets FSize to characters
    // again.
    FSize = QFileInfo(fileName).size();
    FStored = fileName;
}

void THtmlMedium::DoClean()
{
    TTxtMedium::DoClean();
    FDocument.reset();
}

void THtmlMedium::Accept(TMediaVisitor &visitor)
{
    visitor.Visit(*this);
}

// TMhtMedium

TMhtMedium::TMhtMedium(const QString &name, std::shared_ptr<TMimeMessage> message)
    : TTxtMedium(name, QString(), teAnsi), FMessage(std::move(message))
{}

TMhtMedium::~TMhtMedium() = default;

std::shared_ptr<QIODevice> TMhtMedium::GetAsStream()
{
    // The message's bytes become the stream directly. The base method then finds FStream set and
    // returns it without encoding any text.
    if (!FStream && FMessage)
        FStream = BufferOver(FMessage->Text());
    return TTxtMedium::GetAsStream();
}

QString TMhtMedium::GetAsString()
{
    if (FText.isEmpty() && FMessage) {
        // Latin-1 maps each byte to one character, so FSize equals the byte count, and a UTF-8
        // letter of two bytes shows as two characters.
        FText = QString::fromLatin1(FMessage->Text());
        FSize = FText.size();
    }
    return TTxtMedium::GetAsString();
}

void TMhtMedium::SaveToFile(const QString &fileName)
{
    std::unique_lock lock(FContentLock);
    if (!FMessage) {
        lock.unlock();
        TTxtMedium::SaveToFile(fileName);
        return;
    }
    // TMimeMessage does its own replacing of the file; if it throws, FSize and FStored keep their
    // former values.
    FMessage->SaveToFile(fileName);
    FSize = QFileInfo(fileName).size();
    FStored = fileName;
}

void TMhtMedium::DoClean()
{
    TTxtMedium::DoClean();
    FMessage.reset();
}

void TMhtMedium::Accept(TMediaVisitor &visitor)
{
    visitor.Visit(*this);
}

// TPdfMedium

TPdfMedium::TPdfMedium(const QString &name, std::shared_ptr<QIODevice> stream)
    : TTxtMedium(name, QString(), teAnsi)
{
    // Here FStream is the content itself, not a cache that could be rebuilt from another member.
    FStream = std::move(stream);
    FSize = FStream ? FStream->size() : 0;
}

QString TPdfMedium::GetAsString()
{
    // The text is decoded from the stream, whose position AllBytes puts back; FSize keeps the
    // stream's size in bytes.
    if (FText.isEmpty() && FStream)
        FText = DecodeText(AllBytes(*FStream), FEncoding);
    return TTxtMedium::GetAsString();
}

// TFileMedium

TFileMedium::TFileMedium(const QString &name, const QString &fileName) : TMedium(name), FFileName(fileName)
{
    // Checked early so that a wrong name fails at creation. The file can still vanish later, so
    // GetAsStream checks again on opening.
    if (!QFileInfo::exists(fileName))
        throw EZelError(Tr("Die Mediumdatei \"%1\" kann nicht gefunden werden").arg(fileName));
}

TFileMedium::~TFileMedium() = default;

TMedium &TFileMedium::Medium()
{
    if (!FMedium) {
        switch (TFileTypeStrings::FileType(FFileName, ftNone)) {
        case ftHtml:
        case ftHta:
            // Without a document, the page's text comes from the file loaded below.
            FMedium = std::make_unique<THtmlMedium>(FName, nullptr, teUtf8);
            break;
        case ftText:
        case ftXml:
        case ftMht:
        case ftPdf:
        case ftXps:
        case ftSvg:
        case ftCss:
        case ftJs:
            FMedium = std::make_unique<TTxtMedium>(FName, QString());
            break;
        default:
            FMedium = std::make_unique<TBinMedium>(FName, QByteArray());
            break;
        }
        // A copy saved earlier is preferred to the original file.
        FMedium->LoadFromFile(FStored.isEmpty() ? FFileName : FStored);
    }
    return *FMedium;
}

std::shared_ptr<QIODevice> TFileMedium::GetAsStream()
{
    if (!FStream) {
        // The file itself is the stream, so its content is not loaded. ServeStream recognizes the
        // QFile and opens another by its name.
        auto file = std::make_shared<QFile>(FFileName);
        if (!file->open(QIODevice::ReadOnly))
            throw EZelError(Tr("Die Mediumdatei \"%1\" kann nicht gefunden werden").arg(FFileName));
        FStream = std::move(file);
    }
    return FStream;
}

QString TFileMedium::GetAsString()
{
    return Medium().AsString();
}

qint64 TFileMedium::GetSize() const
{
    // Takes the cheapest source at hand: the open stream, then the loaded medium, whose size may
    // be in characters, then the file on disk. FSize serves only when there is no file name.
    if (FStream)
        return FStream->size();
    if (FMedium)
        return FMedium->Size();
    if (FFileName.isEmpty())
        return FSize;
    return QFileInfo(FFileName).size();
}

void TFileMedium::SaveToFile(const QString &fileName)
{
    // A target that does not exist has an invalid time, which differs from the source's, so it is
    // copied. FStored is set even when the copy is skipped.
    if (fileName != FFileName && QFileInfo(fileName).lastModified() != QFileInfo(FFileName).lastModified()) {
        QFile source(FFileName);
        if (!source.open(QIODevice::ReadOnly))
            throw EZelError(Tr("Die Mediumdatei \"%1\" kann nicht gefunden werden").arg(FFileName));
        // The blocks limit single reads only; WriteFile still gathers the whole file in memory
        // before writing.
        WriteFile(fileName, [&source](QIODevice &file) {
            while (!source.atEnd())
                file.write(source.read(CopyBufferSize));
        });
    }
    FStored = fileName;
}

void TFileMedium::LoadFromFile(const QString &fileName)
{
    FFileName = fileName;
}

void TFileMedium::DoLoadFromStream(QIODevice &)
{}

bool TFileMedium::SameContent(TMedium &)
{
    // File media are not compared by content; IsEqual goes through SameFile instead, which spares
    // reading them.
    return false;
}

bool TFileMedium::SameFile(const TMedium &other) const
{
    const auto *file = dynamic_cast<const TFileMedium *>(&other);
    // Compares the names as written: two spellings of one path count as different files.
    return file && file->FFileName == FFileName;
}

bool TFileMedium::IsEqual(TMedium &other)
{
    const bool equal = other.SameFile(*this);
    if (equal)
        ++FDefCount;
    return equal;
}

bool TFileMedium::IsHtml() const
{
    // Decided by the file name alone, so the content need not be loaded.
    const TFileType type = TFileTypeStrings::FileType(FFileName, ftNone);
    return type == ftHtml || type == ftHta;
}

void TFileMedium::Accept(TMediaVisitor &visitor)
{
    visitor.Visit(*this);
}
