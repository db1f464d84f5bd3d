/*
 * Provides the program's shared facts and small value types. Version and folders are gathered in
 * one step on the first request for any of them, and the accessors return parts of that one
 * object. Besides these there are the fixed-size short text, the general exception with its cause,
 * and the German prompts that choose an article by gender.
 */
#include "foundation/base/Global.h"

#include "foundation/base/CodePage.h"
#include "foundation/base/SpecialFolders.h"

#include <QCoreApplication>

QString InstanceName;
std::atomic<int> InstanceNumber{0};
QString InstallFolder;

namespace {

struct TProgramGlobals
{
    TVersion Version;
    QString VersionText;
    QString ProgramFolder;
    QString UserDataFolder;
    QString CommonDataFolder;
};

const TProgramGlobals &Globals()
{
    // The language lets one thread run this initialiser while others wait, and the object is const
    // afterwards, so the accessors need no lock and their references stay valid until the program
    // ends.
    static const TProgramGlobals globals = [] {
        TProgramGlobals g;
        ReadModuleVersion(QString(), g.Version);
        g.VersionText = GetShortVersionText();
        QString folder;
        GetSpecialFolder(sfProgramFolder, false, folder);
        g.ProgramFolder = folder + QLatin1Char('/');
        g.UserDataFolder = ProgramDataFolder(sfUserAppData);
        g.CommonDataFolder = SharedProgramDataFolder();
        return g;
    }();
    return globals;
}

QString GenderedText(const char *const (&texts)[3], const QString &noun, TGender gender)
{
    // The gender is used as an array index below, so the range test has to come first.
    if (gender < genNEU || gender > genFEM)
        return QString();
    return QCoreApplication::translate("Global", texts[gender]).arg(noun);
}

} // namespace

string64::string64(const QString &text)
{
    // The cut is made after the conversion to a single-byte code page, so it cannot split a
    // character. "Tür" is stored as length 3 and the bytes 54 FC 72 (hex), the rest staying zero.
    const QByteArray bytes = StringToWin1252(text).left(MaxLength);
    FBytes[0] = std::uint8_t(bytes.size());
    std::copy(bytes.begin(), bytes.end(), FBytes.begin() + 1);
}

QString string64::ToString() const
{
    return Win1252ToString(QByteArrayView(FBytes.data() + 1, FBytes[0]));
}

QByteArray string64::ToBytes() const
{
    return QByteArray(reinterpret_cast<const char *>(FBytes.data()), qsizetype(FBytes.size()));
}

string64 string64::FromBytes(QByteArrayView bytes)
{
    // The size is tested first, so the length byte is read only when there is one; the message
    // below makes the same distinction for empty input.
    if (bytes.size() != 64 || std::uint8_t(bytes[0]) > MaxLength)
        throw EConvertError(
            QCoreApplication::translate("Global", "Ungültiger kurzer Text: Länge %1 in %2 Bytes")
                .arg(bytes.isEmpty() ? 0 : std::uint8_t(bytes[0]))
                .arg(bytes.size()));
    string64 result;
    std::copy(bytes.begin(), bytes.end(), result.FBytes.begin());
    // Bytes beyond the length are no part of the text; clear them so that equal texts compare equal.
    std::fill(result.FBytes.begin() + 1 + result.FBytes[0], result.FBytes.end(), 0);
    return result;
}

EMorvellant::EMorvellant(QString message, std::exception_ptr inner)
    : Exception(std::move(message)), FInner(inner)
{}

const std::exception *EMorvellant::Inner() const
{
    // The pointer stays valid as long as this exception or a copy of it holds FInner. Through this
    // override StackAddresses() prefers the cause's stack.
    return ExceptionOf(FInner);
}

QString SelectPromptText(const QString &noun, TGender gender)
{
    // The order must match TGender: neuter, masculine, feminine. The macro only marks the texts
    // for translation; the lookup happens in GenderedText() at each call, so it follows the
    // translator installed then.
    static const char *const texts[3] = {
        QT_TRANSLATE_NOOP("Global", "Bitte wählen Sie ein %1 aus"),
        QT_TRANSLATE_NOOP("Global", "Bitte wählen Sie einen %1 aus"),
        QT_TRANSLATE_NOOP("Global", "Bitte wählen Sie eine %1 aus"),
    };
    return GenderedText(texts, noun, gender);
}

QString CreatePromptText(const QString &noun, TGender gender)
{
    static const char *const texts[3] = {
        QT_TRANSLATE_NOOP("Global", "Bitte erstellen Sie ein %1"),
        QT_TRANSLATE_NOOP("Global", "Bitte erstellen Sie einen %1"),
        QT_TRANSLATE_NOOP("Global", "Bitte erstellen Sie eine %1"),
    };
    return GenderedText(texts, noun, gender);
}

QString MeasurementCaption(int number)
{
    return QCoreApplication::translate("Global", "Messung %1").arg(number);
}

const TVersion &ProgramVersion()
{
    return Globals().Version;
}

const QString &ProgramVersionText()
{
    return Globals().VersionText;
}

std::uint16_t ProgramBuild()
{
    return Globals().Version.Build;
}

const QString &ProgramFolder()
{
    return Globals().ProgramFolder;
}

const QString &UserDataFolder()
{
    return Globals().UserDataFolder;
}

const QString &CommonDataFolder()
{
    return Globals().CommonDataFolder;
}
