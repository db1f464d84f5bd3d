/*
 * Maps each logger type to the one factory instance of its protocol.
 */
#include "app/main/Logging.Loggers.h"

#include "box/protocol/Sensor.LogFactory.h"
#include "foundation/logging/Logging.Factories.h"

TLogFactory &LoggerFactory(TLoggerType logger)
{
    switch (logger) {
    case logSensor:
        return TLogFactorySensor::Instance();
    case logFile:
        return TLogFactoryFile::Instance();
    case logDDE:
        return TLogFactoryDDE::Instance();
    case logData:
        return TLogFactoryData::Instance();
    case logRemote:
        return TLogFactoryRemote::Instance();
    }
    // Reached only by a number cast to TLoggerType that matches none of the cases above.
    throw ERangeError(QStringLiteral("Logger %1 ungültig").arg(int(logger)));
}
