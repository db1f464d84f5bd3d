/*
 * Reads the four settings of the automatic log from the registry and, when asked to, starts that
 * log through its factory. Failures after the reading end in the error report.
 */
#include "app/main/Logging.Auto.h"

#include "app/main/Logging.Loggers.h"
#include "foundation/diagnostics/ErrorLog.h"
#include "foundation/diagnostics/ExceptionHook.h"
#include "foundation/registry/Registry.h"

QString TAutoLog::RegistryKey()
{
    return QStringLiteral("\\Software\\Quarnetix\\Morvellant\\Debug\\AutoLog");
}

void TAutoLog::Execute()
{
    QString logger;
    QString target;
    qint32 newFile = 0;
    qint32 automatic = 0;
    {
        // The key is opened for reading and not created. The block ends the registry object's life
        // before the log starts.
        TRegistry registry(KEY_READ);
        if (!registry.OpenKey(RegistryKey(), false))
            return;
        registry.ReadString(QStringLiteral("Logger"), logger);
        registry.ReadString(QStringLiteral("Target"), target);
        registry.ReadInteger(QStringLiteral("NewFile"), newFile);
        registry.ReadInteger(QStringLiteral("Auto"), automatic);
    }
    if (automatic == 0)
        return;
    // Decoding stands inside the try as well, because an unknown name raises.
    try {
        const TLoggerType type = TLoggerNames::Decode(logger);
        const TLogTarget where = TLogTargetStrings::Decode(target);
        LoggerFactory(type).CreateLog(where, newFile != 0);
    } catch (...) {
        if (TErrorLog *log = GlobalErrorLog()) {
            log->Add(std::current_exception(), {QStringLiteral("AutoLog=%1/%2").arg(logger, target)});
            log->Save();
        }
    }
}
