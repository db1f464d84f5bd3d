#pragma once

#include "foundation/base/StreamToText.h"
#include "templateproc/core/base/Zep.FileTypes.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class QIODevice;
class TMediaVisitor;
class TMimeMessage;
class TXMLDOMDocument;

// How a newly registered medium matches the one already registered under its name.
enum TLinkResult
{
    lrNone, // two definitions: compared as such
    lrNew,  // the new one refers to the existing definition, which took over its references
    lrOld,  // the existing one was a reference and the new one defines it, taking over its references
    lrSame, // two references from the same place: the existing one counts one more
    lrBoth, // two references from different places: the new one is chained behind the existing one
};

// A named piece of a run's output (page, picture, style sheet, file) as the provider holds it: defined
// once, referred to any number of times. The content is read as a stream or as text, built on demand,
// and can be dropped with Clean once it is stored in a file, from which it is read again when needed.
//
// Threads: the run's thread creates, changes and reads media; the local HTTP server's threads only call
// ServeStream. Content is built, served, loaded and cleaned under the medium's own lock, and every
// reader the server gets is its own, so cleaning a medium never frees what a request still reads.
class TMedium
{
public:
    // An empty name raises ERuleError "Das Medium darf hier nicht unbenannt sein"; a name given as an
    // absolute path is cut to its file name, a relative one keeps its folders.
    explicit TMedium(const QString &name);
    virtual ~TMedium();
    TMedium(const TMedium &) = delete;
    TMedium &operator=(const TMedium &) = delete;

    QString Name() const { return FName; }
    // The content as this medium's own stream, built on first use and kept until Clean; callers that
    // hold it keep it alive past Clean.
    std::shared_ptr<QIODevice> AsStream();
    QString AsString();
    // A reader of the content of the server's own, opened at position 0; counts one access.
    std::unique_ptr<QIODevice> ServeStream();
    // The file the medium was last saved to or loaded from; empty while it lives in memory only.
    QString Stored() const { return FStored; }
    // Takes the other's stored file while this medium has none.
    void SetStored(const TMedium &other);
    int RefCount() const { return GetRefCount(); }
    int DefCount() const { return FDefCount; }
    bool IsError() const { return FIsError; }
    void SetIsError(bool value) { FIsError = value; }
    // Bytes; characters for text media.
    qint64 Size() const { return GetSize(); }
    int Access() const { return FAccess; }

    // Copies the whole content into stream.
    virtual void SaveToStream(QIODevice &stream);
    // Replaces the content by the whole stream.
    void LoadFromStream(QIODevice &stream);
    // Writes the content to the file, replacing it only when complete, and remembers it as Stored.
    virtual void SaveToFile(const QString &fileName);
    // Reads the content from the file; Stored stays as it is.
    virtual void LoadFromFile(const QString &fileName);
    // Drops the content; it is read again from Stored when needed.
    void Clean();

    // Called on the registered medium when a definition meets it.
    virtual TLinkResult Relink(TMedium &other);
    // Called on the registered medium when a reference meets it.
    virtual TLinkResult Combine(TMedium &other);
    virtual bool SameContent(TMedium &other);
    virtual bool SameFile(const TMedium &other) const;
    virtual void SetEncoding(TTextEncoding encoding);
    // Whether other defines the same content; counts one more definition when it does.
    virtual bool IsEqual(TMedium &other);
    // How this new medium matches the registered one.
    virtual TLinkResult IsLink(TMedium &registered);
    virtual bool IsHtml() const { return false; }
    virtual void Accept(TMediaVisitor &visitor) = 0;

    void AddRefCount(int count) { FRefCount += count; }

protected:
    virtual std::shared_ptr<QIODevice> GetAsStream() = 0;
    virtual QString GetAsString() = 0;
    virtual int GetRefCount() const { return FRefCount; }
    virtual qint64 GetSize() const { return FSize; }
    virtual void DoLoadFromStream(QIODevice &stream) = 0;
    virtual void DoClean();

    QString FName;
    std::shared_ptr<QIODevice> FStream;
    QString FStored;
    int FRefCount = 0;
    int FDefCount = 1;
    bool FIsError = false;
    qint64 FSize = 0;
    std::atomic<int> FAccess = 0;
    std::recursive_mutex FContentLock;
};

// A reference to a medium that is not defined yet. References to one name made from different places
// form a chain; the chain counts all of them.
class TLinkMedium : public TMedium
{
public:
    // path: where the reference was made.
    TLinkMedium(const QString &name, const QString &path);
    ~TLinkMedium() override;

    QString Path() const { return FPath; }
    TLinkMedium *Link() const { return FLink.get(); }
    // The references counted on this link alone.
    int Count() const { return FRefCount; }

    TLinkResult Relink(TMedium &other) override;
    // Takes other over into the chain when it answers lrBoth (the provider then lets go of it).
    TLinkResult Combine(TMedium &other) override;
    TLinkResult IsLink(TMedium &registered) override;
    void Accept(TMediaVisitor &visitor) override;

protected:
    // A reference has no content: reading raises ERuleError "Medium "%s" nicht gefunden".
    std::shared_ptr<QIODevice> GetAsStream() override;
    QString GetAsString() override;
    int GetRefCount() const override;
    void DoLoadFromStream(QIODevice &stream) override;

    QString FPath;
    std::unique_ptr<TLinkMedium> FLink;
};

// Binary content.
class TBinMedium : public TMedium
{
public:
    TBinMedium(const QString &name, const QByteArray &binary);
    // The bytes, read from Stored when they were cleaned.
    QByteArray Binary();
    void Accept(TMediaVisitor &visitor) override;

protected:
    virtual QByteArray GetBinary();
    std::shared_ptr<QIODevice> GetAsStream() override;
    // The bytes in Base64, lines of 76 characters ended by CR LF.
    QString GetAsString() override;
    void DoLoadFromStream(QIODevice &stream) override;
    void DoClean() override;

    QByteArray FBinary;
};

// A picture whose bytes (PNG) are made from it on demand.
class TImgMedium : public TBinMedium
{
public:
    TImgMedium(const QString &name, const QImage &image);
    void SaveToStream(QIODevice &stream) override;

protected:
    QByteArray GetBinary() override;
    void DoClean() override;

    QImage FImage;
};

// Text content written in an encoding; its stream starts with the encoding's byte-order mark.
class TTxtMedium : public TMedium
{
public:
    TTxtMedium(const QString &name, const QString &text, TTextEncoding encoding = teUtf16LE);
    QString Text() { return AsString(); }
    TTextEncoding Encoding() const { return FEncoding; }
    // teUnknown keeps the encoding.
    void SetEncoding(TTextEncoding encoding) override;
    void Accept(TMediaVisitor &visitor) override;

protected:
    std::shared_ptr<QIODevice> GetAsStream() override;
    QString GetAsString() override;
    // Reads the encoding from the byte-order mark (none: Windows-1252).
    void DoLoadFromStream(QIODevice &stream) override;
    void DoClean() override;

    QString FText;
    TTextEncoding FEncoding;
};

// An HTML or XML page held as a document.
class THtmlMedium : public TTxtMedium
{
public:
    THtmlMedium(const QString &name, std::shared_ptr<TXMLDOMDocument> document, TTextEncoding encoding);
    ~THtmlMedium() override;
    // With a document: the document's text, in UTF-8 with its byte-order mark for teUtf8; a file that
    // cannot be written raises EZelError "Die Datei "%s" kann nicht erstellt werden".
    void SaveToFile(const QString &fileName) override;
    bool IsHtml() const override { return true; }
    void Accept(TMediaVisitor &visitor) override;

protected:
    QString GetAsString() override;
    void DoClean() override;

    std::shared_ptr<TXMLDOMDocument> FDocument;
};

// A page with what it embeds, packed as a MIME message.
class TMhtMedium : public TTxtMedium
{
public:
    TMhtMedium(const QString &name, std::shared_ptr<TMimeMessage> message);
    ~TMhtMedium() override;
    void SaveToFile(const QString &fileName) override;
    void Accept(TMediaVisitor &visitor) override;

protected:
    // The message's bytes as written: its 8-bit parts hold UTF-8, which no single-byte code page keeps.
    std::shared_ptr<QIODevice> GetAsStream() override;
    QString GetAsString() override;
    void DoClean() override;

    std::shared_ptr<TMimeMessage> FMessage;
};

// A PDF held in a stream, which it owns.
class TPdfMedium : public TTxtMedium
{
public:
    TPdfMedium(const QString &name, std::shared_ptr<QIODevice> stream);

protected:
    QString GetAsString() override;
};

// A medium that lives in a file and is read only when its content is asked for.
class TFileMedium : public TMedium
{
public:
    // A missing file raises EZelError "Die Mediumdatei "%s" kann nicht gefunden werden".
    TFileMedium(const QString &name, const QString &fileName);
    ~TFileMedium() override;

    QString FileName() const { return FFileName; }
    // The medium of the file's type that reads the content (see Medium).
    TMedium &GetMedium() { return Medium(); }
    // Copies the file unless the target is the file itself or has the same modification time.
    void SaveToFile(const QString &fileName) override;
    // Only takes the new file name.
    void LoadFromFile(const QString &fileName) override;
    bool SameContent(TMedium &other) override;
    bool SameFile(const TMedium &other) const override;
    bool IsEqual(TMedium &other) override;
    bool IsHtml() const override;
    void Accept(TMediaVisitor &visitor) override;

protected:
    // The medium of the file's type that reads the content: HTML pages, text types, else binary.
    TMedium &Medium();
    std::shared_ptr<QIODevice> GetAsStream() override;
    QString GetAsString() override;
    qint64 GetSize() const override;
    void DoLoadFromStream(QIODevice &stream) override;

    QString FFileName;
    std::unique_ptr<TMedium> FMedium;
};

// Double dispatch over the kinds of media: pictures are visited as binary media, PDFs as text media.
class TMediaVisitor
{
public:
    virtual ~TMediaVisitor() = default;
    virtual void Visit(TLinkMedium &medium) = 0;
    virtual void Visit(TBinMedium &medium) = 0;
    virtual void Visit(TTxtMedium &medium) = 0;
    virtual void Visit(THtmlMedium &medium) = 0;
    virtual void Visit(TMhtMedium &medium) = 0;
    virtual void Visit(TFileMedium &medium) = 0;
};

// A visitor that reacts to references only.
class TLinkVisitor : public TMediaVisitor
{
public:
    void Visit(TBinMedium &) override {}
    void Visit(TTxtMedium &) override {}
    void Visit(THtmlMedium &) override {}
    void Visit(TMhtMedium &) override {}
    void Visit(TFileMedium &) override {}
};

// The bytes of a text in an encoding, after its byte-order mark (none for Windows-1252).
QByteArray EncodeWithPreamble(const QString &text, TTextEncoding encoding);
