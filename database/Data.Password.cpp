/*
 * Turns a password into a storable text and back, the first decoded byte deciding the way back.
 * EncryptPassword tries StoreInKeychain while a Secret Service runs and otherwise uses Seal with
 * the key from UserKey; DecryptPassword reads the tag byte and goes to ReadFromKeychain or Open.
 * Tags, sizes, Entropy and the service name are all part of what is already stored, so changing
 * one makes earlier passwords unreadable.
 */
#include "database/Data.Password.h"

#include "dbaccess/Db.DataXml.h"
#include "foundation/base/Global.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// Bound to every encryption as additional data: a protected text is only read back by this program.
const unsigned char Entropy[32] = {0x4d, 0x6f, 0x72, 0x76, 0x9a, 0x13, 0xc7, 0x5e, 0x21, 0xe8, 0x0b,
                                   0x77, 0x3c, 0xd4, 0x68, 0xaf, 0x52, 0x19, 0xe3, 0x06, 0xb1, 0x8d,
                                   0x44, 0xf0, 0x2a, 0x95, 0x7b, 0xce, 0x60, 0x3f, 0x11, 0xd9};

// The first byte of the protected bytes says where the password is.
constexpr char KeychainTag = 'K';
constexpr char FileTag = 'F';
constexpr int TokenSize = 16;
constexpr int KeySize = 32;
// 12 bytes is the default IV length of GCM in OpenSSL, so neither Seal nor Open has to set it on
// the cipher context.
constexpr int IvSize = 12;
constexpr int TagSize = 16;

const QString KeychainService = QStringLiteral("Morvellant");

// OPENSSL_cleanse is used because an ordinary memset just before the buffer is released may be
// optimised away.
void Wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), std::size_t(bytes.size()));
    bytes.clear();
}

QByteArray RandomBytes(int count)
{
    QByteArray bytes(count, '\0');
    // RAND_bytes returns 1 only on success. Any other result must throw, or the zero-filled buffer
    // could end up as a key or an IV.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        throw EMorvellant(QStringLiteral("Keine Zufallszahlen für den Passwortschutz"));
    return bytes;
}

bool SecretServiceRunning()
{
    // Asked without starting one: a keychain that must be activated first may want to prompt.
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    // Without a session bus the interface is null, and a failed query yields false; both count as
    // no keychain.
    return bus && bus->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
}

// Runs a keychain job to its end; false when it failed or did not end within 10 s.
bool RunJob(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, [&finished] { finished = true; });
    job.start();
    // A job may finish inside start(), before the loop runs. The quit would then be lost and exec
    // would wait for the timer, so the flag is checked first. The flag also tells a finished job
    // from the 10 s timeout, since both end the loop.
    if (!finished)
        loop.exec();
    return finished && job.error() == QKeychain::NoError;
}

// The key file's key; a new one when create and none exists; empty when none can be had.
QByteArray UserKey(bool create)
{
    const QString fileName = PasswordKeyFile();
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        // One byte more than a key is requested so that an overlong file shows: it reads as 33
        // bytes and fails the size test instead of passing as a key cut to 32.
        QByteArray key = file.read(KeySize + 1);
        if (key.size() == KeySize)
            return key;
        Wipe(key);
        return {};
    }
    if (!create)
        return {};
    QDir().mkpath(QFileInfo(fileName).path());
    QByteArray key = RandomBytes(KeySize);
    // Written under a temporary name readable by the user alone, then linked into place so that a key
    // another instance made meanwhile wins and nobody reads a half-written file.
    const QByteArray temporary = QFile::encodeName(fileName + QStringLiteral(".%1").arg(getpid()));
    const int handle = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (handle < 0)
        throw EMorvellant(
            QStringLiteral("%1: %2").arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
    // A short write counts as failure. The fsync comes before the link, so the final name never
    // appears before the key's bytes have been flushed.
    const bool written =
        ::write(handle, key.constData(), std::size_t(key.size())) == KeySize && ::fsync(handle) == 0;
    ::close(handle);
    // link fails with EEXIST when the final name is taken, whereas rename would replace the other
    // instance's key and make everything sealed with it unreadable.
    const bool linked =
        written && ::link(temporary.constData(), QFile::encodeName(fileName).constData()) == 0;
    // Saved at once because the unlink that follows can overwrite errno.
    const int error = errno;
    ::unlink(temporary.constData());
    if (linked)
        return key;
    Wipe(key);
    // Another instance was faster, so its key is read and used. Passing false keeps this to one
    // further call, as that call cannot create a file.
    if (written && error == EEXIST)
        return UserKey(false);
    throw EMorvellant(QStringLiteral("%1: %2").arg(fileName, QString::fromLocal8Bit(std::strerror(error))));
}

using TCipher = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Lays out the result as tag byte, IV, ciphertext and GCM tag, 29 bytes more than the plain text.
// A password of 8 bytes gives 37: the tag byte at 0, the IV at 1 to 12, the ciphertext at 13 to 20
// and the GCM tag at 21 to 36. The IV is drawn anew for each call, because GCM must not see the
// same IV twice under one key.
QByteArray Seal(const QByteArray &plain, const QByteArray &key)
{
    const QByteArray iv = RandomBytes(IvSize);
    QByteArray sealed(1 + IvSize + plain.size() + TagSize, '\0');
    sealed[0] = FileTag;
    sealed.replace(1, IvSize, iv);
    auto *out = reinterpret_cast<unsigned char *>(sealed.data());
    TCipher cipher(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int length = 0;
    const bool done =
        cipher &&
        EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()),
                           reinterpret_cast<const unsigned char *>(iv.constData())) == 1 &&
        EVP_EncryptUpdate(cipher.get(), nullptr, &length, Entropy, sizeof Entropy) == 1 &&
        EVP_EncryptUpdate(cipher.get(), out + 1 + IvSize, &length,
                          reinterpret_cast<const unsigned char *>(plain.constData()),
                          int(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(cipher.get(), out + 1 + IvSize + length, &length) == 1 &&
        EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, TagSize, out + sealed.size() - TagSize) == 1;
    if (!done)
        throw EMorvellant(QStringLiteral("Das Passwort kann nicht verschlüsselt werden"));
    return sealed;
}

// The plain bytes; EPasswordLost when the key does not open them.
QByteArray Open(const QByteArray &sealed, const QByteArray &key)
{
    // Reverses the layout of Seal: 37 bytes leave 8 of text. Fewer than 29 bytes give a negative
    // size and are rejected before any offset is used.
    const int textSize = int(sealed.size()) - 1 - IvSize - TagSize;
    if (textSize < 0 || key.isEmpty())
        throw EPasswordLost(QStringLiteral("Das gespeicherte Passwort ist nicht lesbar"));
    const auto *in = reinterpret_cast<const unsigned char *>(sealed.constData());
    QByteArray plain(textSize, '\0');
    QByteArray tag = sealed.right(TagSize);
    TCipher cipher(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int length = 0;
    const bool done =
        cipher &&
        EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char *>(key.constData()), in + 1) == 1 &&
        EVP_DecryptUpdate(cipher.get(), nullptr, &length, Entropy, sizeof Entropy) == 1 &&
        EVP_DecryptUpdate(cipher.get(), reinterpret_cast<unsigned char *>(plain.data()), &length,
                          in + 1 + IvSize, textSize) == 1 &&
        EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(cipher.get(), reinterpret_cast<unsigned char *>(plain.data()) + length,
                            &length) == 1;
    // The tag is checked only in EVP_DecryptFinal_ex, so the bytes in plain are unverified until
    // then and are wiped on failure. A different key, altered bytes or another Entropy all end
    // here.
    if (!done) {
        Wipe(plain);
        throw EPasswordLost(QStringLiteral("Das gespeicherte Passwort ist nicht lesbar"));
    }
    return plain;
}

QString KeychainKey(const QByteArray &token)
{
    return QString::fromLatin1(token.toHex());
}

// The token of the connection's password in the keychain; empty when the keychain refused it. The
// token follows from the connection, so a new password replaces the connection's entry instead of
// leaving the old one behind.
QByteArray StoreInKeychain(const QByteArray &utf8, const QString &connection)
{
    // The first 16 bytes of the hash form the token, stored as 32 hex digits in the keychain
    // entry's key. With the tag byte in front the result has 17 bytes, or 24 Base64 characters.
    const QByteArray token =
        QCryptographicHash::hash(connection.toUtf8(), QCryptographicHash::Sha256).left(TokenSize);
    QKeychain::WritePasswordJob job(KeychainService);
    job.setKey(KeychainKey(token));
    job.setBinaryData(utf8);
    if (!RunJob(job))
        return {};
    return KeychainTag + token;
}

QByteArray ReadFromKeychain(const QByteArray &token)
{
    QKeychain::ReadPasswordJob job(KeychainService);
    job.setKey(KeychainKey(token));
    // The order matters: a token of the wrong length or an absent service is rejected before a job
    // is started.
    if (token.size() != TokenSize || !SecretServiceRunning() || !RunJob(job))
        throw EPasswordLost(QStringLiteral("Das gespeicherte Passwort ist nicht im Schlüsselbund"));
    return job.binaryData();
}

} // namespace

QString PasswordKeyFile()
{
    return UserDataFolder() + QStringLiteral("Connection.key");
}

QString EncryptPassword(const QString &password, const QString &connection)
{
    if (password.isEmpty())
        throw EArgumentException(QStringLiteral("UserData"));
    QByteArray utf8 = password.toUtf8();
    QByteArray protectedBytes;
    try {
        if (SecretServiceRunning())
            protectedBytes = StoreInKeychain(utf8, connection);
        // Still empty when no service runs and also when the keychain refused the password, so
        // both cases fall back to the key file.
        if (protectedBytes.isEmpty())
            protectedBytes = Seal(utf8, UserKey(true));
    } catch (...) {
        Wipe(utf8);
        throw;
    }
    Wipe(utf8);
    return Base64Lines(protectedBytes);
}

QString DecryptPassword(const QString &encrypted)
{
    if (encrypted.isEmpty())
        throw EArgumentException(QStringLiteral("EncryptedData"));
    // fromBase64 skips characters outside its alphabet by default, so the line breaks need no
    // removal.
    const QByteArray bytes = QByteArray::fromBase64(encrypted.toLatin1());
    QByteArray utf8;
    // The keychain branch drops the tag byte to get the bare token, while Open receives all bytes
    // because its offsets count from the tag.
    if (bytes.startsWith(KeychainTag))
        utf8 = ReadFromKeychain(bytes.mid(1));
    else if (bytes.startsWith(FileTag))
        utf8 = Open(bytes, UserKey(false));
    else
        throw EPasswordLost(QStringLiteral("Das gespeicherte Passwort ist nicht lesbar"));
    QString password = QString::fromUtf8(utf8);
    Wipe(utf8);
    return password;
}

void WipeString(QString &text)
{
    text.fill(QChar(0x55));
    text.clear();
}
