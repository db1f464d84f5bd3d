#pragma once

#include "templateproc/core/media/MimeMessage.h"
#include "templateproc/core/media/Zep.Media.h"

#include <QString>

#include <memory>

class ISessionServer;
class TProvider;

// Packs the result page and the media it refers to into one MIME multipart/related message, the content
// of an MHT archive. A packer is run once (Execute); its message then stays as it is. Used on the run's
// thread; the packers that read from the local HTTP server need it running on its own thread.
class TMhtPacker
{
public:
    TMhtPacker();
    virtual ~TMhtPacker();
    TMhtPacker(const TMhtPacker &) = delete;
    TMhtPacker &operator=(const TMhtPacker &) = delete;

    std::shared_ptr<TMimeMessage> Message() const { return FMessage; }
    virtual void Execute() = 0;
    // Writes the message, replacing the file only when complete.
    void SaveToFile(const QString &fileName) const;

protected:
    std::shared_ptr<TMimeMessage> FMessage;
};

// The page's HTML text as the message's only part.
class TMhtPackerHtml : public TMhtPacker
{
public:
    explicit TMhtPackerHtml(const QString &html) : FHtml(html) {}
    void Execute() override;

private:
    QString FHtml;
};

// The page as the local HTTP server serves it, with the pictures, style sheets and scripts it refers to.
class TMhtPackerUrl : public TMhtPacker
{
public:
    TMhtPackerUrl(const ISessionServer &server, const TMedium &target);
    void Execute() override;
    QString Url() const { return FUrl; }

private:
    QString FUrl;
};

class TMhtVisitor;

// Visits the target medium first, then every other medium of the provider in its order, then lets the
// visitor finish.
class TMhtPackerVis : public TMhtPacker
{
public:
    ~TMhtPackerVis() override;
    void Execute() override;

protected:
    TMhtPackerVis(std::shared_ptr<TProvider> provider, TMedium &target);

    std::shared_ptr<TProvider> FProvider;
    std::unique_ptr<TMhtVisitor> FVisitor;
    TMedium &FTarget;
};

// Every medium of the provider from memory, one part each.
class TMhtPackerPro : public TMhtPackerVis
{
public:
    TMhtPackerPro(std::shared_ptr<TProvider> provider, TMedium &target);
};

// The HTML media of the provider as the local HTTP server serves them.
class TMhtPackerSrv : public TMhtPackerVis
{
public:
    TMhtPackerSrv(std::shared_ptr<TProvider> provider, const ISessionServer &server, TMedium &target);
};

// The part of the packers that walks the media: references and archives are never packed, and a file
// medium is packed as the medium of its file's type.
class TMhtVisitor : public TMediaVisitor
{
public:
    explicit TMhtVisitor(TMhtPacker &packer) : FPacker(packer) {}
    using TMediaVisitor::Visit;
    void Visit(TLinkMedium &) override {}
    void Visit(TMhtMedium &) override {}
    void Visit(TFileMedium &medium) override;
    // After the last medium.
    virtual void After() {}

protected:
    TMhtPacker &FPacker;
};

// Each medium as a part of its own named by the medium's name: binary media in Base64, text and pages as
// 8-bit UTF-8; the target, visited first, is the main part.
class TMhtVisitorPro : public TMhtVisitor
{
public:
    using TMhtVisitor::TMhtVisitor;
    using TMhtVisitor::Visit;
    void Visit(TBinMedium &medium) override;
    void Visit(TTxtMedium &medium) override;
    void Visit(THtmlMedium &medium) override;

private:
    void AddPart(const TMedium &medium, const QString &defaultType, TMimeEncoding encoding,
                 const QByteArray &content);
};

// The first page from the server with everything it refers to; every later page as a part of its own,
// read from the server and named by the medium's name. Other media come in only as the pages refer to
// them.
class TMhtVisitorSrv : public TMhtVisitor
{
public:
    TMhtVisitorSrv(TMhtPacker &packer, const QString &url) : TMhtVisitor(packer), FUrl(url) {}
    using TMhtVisitor::Visit;
    void Visit(TBinMedium &) override {}
    void Visit(TTxtMedium &) override {}
    void Visit(THtmlMedium &medium) override;

private:
    bool FInBody = false;
    QString FUrl;
};

// Adds the page of the URL as main part, with the pictures, style sheets and scripts it refers to, each
// named by its full URL; a reference that cannot be read is left out, a page that cannot be read raises
// EZelError "Die Seite "%s" kann nicht gelesen werden".
void AddMhtmlBody(TMimeMessage &message, const QString &url);
