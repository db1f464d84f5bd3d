#pragma once

#include "foundation/base/Exceptions.h"

#include <QString>

// The protection of the stored database password. The password itself is never written anywhere: with
// a Secret Service on the session bus it goes into the user's keychain and only an opaque token is
// kept; without one it is encrypted (AES-256-GCM) with a key of the user's own, kept in a file only the
// user can read. Either way the protected text is Base64 in lines of 76 characters, which the data-link
// file stores. Main thread only (the keychain is asked through the event loop).

// Wrong input of the password protection; the message names the argument ("UserData").
class EArgumentException : public Exception
{
public:
    using Exception::Exception;
};

// A protected password that does not resolve on this account: another user's, a lost key file, an
// entry removed from the keychain, damaged text. The caller asks for the password again.
class EPasswordLost : public Exception
{
public:
    using Exception::Exception;
};

// connection names the connection the password belongs to: the keychain holds one entry for each name,
// which the next password protected for it replaces. EArgumentException "UserData" for
// an empty password; the system's error when neither the keychain nor the key file can be had.
QString EncryptPassword(const QString &password, const QString &connection);
// EArgumentException "EncryptedData" for an empty text, EPasswordLost for one that does not resolve.
QString DecryptPassword(const QString &encrypted);
// Overwrites the text's characters with 0x55 and empties it.
void WipeString(QString &text);

// The file of the user's key; made with the first password protected without a keychain.
QString PasswordKeyFile();
