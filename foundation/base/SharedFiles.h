#pragma once

#include "foundation/base/Exceptions.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>

// Files in folders that every user of the machine shares, such as the common data folder. Another
// user may have put a symbolic link there, so that a program opening the name writes into a file of
// the link's choosing, or a file of their own for the program to trust. These helpers never write
// through a link, and they say why they refuse a file or a folder.

// A shared folder or file that cannot be used safely, or a failed read or write of one; the German
// message names the file and the reason.
class ESharedFile : public Exception
{
public:
    using Exception::Exception;
};

// Whose file a reader accepts.
enum TSharedFileOwner
{
    soAnyUser,     // any owner; a symbolic link in the file's place is refused
    soTrustedUser, // root or this process's user, and not every user may write the file; a link
                   // is followed only when it belongs to one of them as well
};

// Whether owner is root or the process's effective user.
bool IsTrustedOwner(uid_t owner);

// Raises ESharedFile when another user could swap the files of folder: when the folder, a folder
// above it or a symbolic link on the way (also on the way of the folder's real path) belongs to a
// user other than root or this one, or when one of these folders may be written by others and lacks
// the sticky bit, which alone keeps them from renaming or removing files that are not theirs. The
// folder must exist.
void CheckSharedFolder(const QString &folder);

// The content of the regular file fileName, which may have at most maxSize bytes; nothing when there
// is no such file. Never blocks on a named pipe. Raises ESharedFile when the owner rule refuses it,
// when it is no regular file or larger, or when it cannot be read.
std::optional<QByteArray> ReadSharedFile(const QString &fileName, qint64 maxSize, TSharedFileOwner owner);

// Writes data to a new file in the folder of fileName and renames that over fileName: whatever was
// there, a symbolic link too, is replaced and never written through, and a failed write leaves it as
// it was. Everyone may read the new file. Raises ESharedFile.
void WriteSharedFile(const QString &fileName, const QByteArray &data);
