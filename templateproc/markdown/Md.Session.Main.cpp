/*
 * Builds the sessions of a conversion and decides which of them the shared objects work for. The
 * main session owns the parser, the finders and both definition stores; sub-sessions borrow them
 * by pointer. These objects are bound to one session at a time, so creating a sub-session takes
 * them away from the current one, and Deploy on the earlier session has to run before that one
 * parses on. Include does this itself, while MacroSession and NewSubSession return with the new
 * sub-session still bound.
 */
#include "templateproc/markdown/Md.Session.Main.h"

#include "foundation/base/Exceptions.h"
#include "templateproc/markdown/Md.Define.h"
#include "templateproc/markdown/Md.Element.h"
#include "templateproc/markdown/Md.Finders.h"
#include "templateproc/markdown/Md.Parser.h"

#include <QFile>
#include <QStringDecoder>

namespace Markdown {

std::unique_ptr<TSubSession> TSubSession::CreateSub(TSession *Session)
{
    // The constructor is protected, so std::make_unique could not call it.
    std::unique_ptr<TSubSession> sub(new TSubSession());
    sub->FMain = Session->MainSession();
    sub->FFinders = &Session->Finders();
    sub->FParser = &Session->Parser();
    sub->FDefStoreInt = &Session->DefineStore();
    sub->FTrace = Session->Trace();
    sub->Statistics = Session->Statistics;
    // Needs the pointers set above, and rebinds the shared objects from Session to the new one.
    sub->Deploy();
    return sub;
}

void TSubSession::Deploy()
{
    FFinders->Init(this);
    FParser->Init(this);
    FDefStoreInt->Init(this);
    // Asked first because DefineStoreExt() would create a missing store.
    if (HasDefineStoreExt())
        DefineStoreExt().Init(this);
}

TElement *TSubSession::Include(const QString &Path)
{
    return FMain->Include(Path);
}

TElement *TSubSession::FindDefinition(TReference Reference, const QString &Name) const
{
    if (TElement *definition = FDefStoreInt->Find(Reference, Name))
        return definition;
    // Reads the store directly, so that a failed lookup does not create one.
    return HasDefineStoreExt() ? FMain->FOwnDefStoreExt->Find(Reference, Name) : nullptr;
}

TDefineStore &TSubSession::DefineStoreExt()
{
    auto &store = FMain->FOwnDefStoreExt;
    if (!store) {
        store = std::make_unique<TDefineStore>();
        // A store created after Deploy has not been bound to a session yet.
        store->Init(this);
    }
    return *store;
}

bool TSubSession::HasDefineStoreExt() const
{
    return FMain->FOwnDefStoreExt != nullptr;
}

TMainSession::TMainSession(std::unique_ptr<TFinders_> Finders) : FOwnFinders(std::move(Finders))
{
    // Must precede Deploy, which reaches the external store through FMain.
    FMain = this;
    FOwnParser = std::make_unique<TParser>();
    FOwnDefStoreInt = std::make_unique<TDefineStore>();
    FParser = FOwnParser.get();
    FFinders = FOwnFinders.get();
    FDefStoreInt = FOwnDefStoreInt.get();
    Deploy();
    FFinders->Build();
}

TMainSession::~TMainSession()
{
    // Sub-sessions go first, while what they point to still exists; the implicit destruction in
    // reverse order of declaration would free the stores, finders and parser before them.
    FSubSessions.clear();
    FMacroSessions.clear();
    FOwnDefStoreInt.reset();
    FOwnDefStoreExt.reset();
    FOwnFinders.reset();
    FOwnParser.reset();
    FBody.reset();
}

void TMainSession::Clear()
{
    TSession::Clear();
    if (FTrace)
        FTrace->clear();
    FSubSessions.clear();
    FDefStoreInt->Clear();
    // A macro session may have been the last one bound.
    Deploy();
}

TElement *TMainSession::Include(const QString &Path)
{
    // Read first, so that a file error leaves the main session deployed.
    const QString text = ReadSource(Path);
    TSubSession *sub = NewSubSession();
    sub->SetSource(text);
    // Has to run between NewSubSession and Deploy, while the generators are bound to the
    // sub-session.
    if (FFinders->BodyGenerator)
        FFinders->BodyGenerator->Start(QString());
    Deploy();
    return sub->Body();
}

TSubSession *TMainSession::MacroSession()
{
    FMacroSessions.push_back(CreateSub(this));
    return FMacroSessions.back().get();
}

TSubSession *TMainSession::NewSubSession()
{
    FSubSessions.push_back(CreateSub(this));
    return FSubSessions.back().get();
}

QString TMainSession::ReadSource(const QString &Path) const
{
    const bool absolute =
        Path.startsWith(QChar('/')) || Path.startsWith(QChar('\\')) || Path.contains(QChar(':'));
    // With source path "docs", "a/b.md" becomes "docs/a/b.md", while "C:/b.md" stays as it is.
    const QString fileName = absolute ? Path : FSourcePath + QChar('/') + Path;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EReadError(
            QStringLiteral("Datei \"%1\" kann nicht gelesen werden: %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    return decoder(bytes);
}

} // namespace Markdown
