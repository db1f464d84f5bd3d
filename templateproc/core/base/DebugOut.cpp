/*
 * Sends a text and its newline to standard error, ignoring a failed write.
 */
#include "templateproc/core/base/DebugOut.h"

#include <unistd.h>

void DebugOut(const QString &text)
{
    const QByteArray line = text.toUtf8() + '\n';
    const ssize_t written = ::write(STDERR_FILENO, line.constData(), std::size_t(line.size()));
    Q_UNUSED(written);
}
