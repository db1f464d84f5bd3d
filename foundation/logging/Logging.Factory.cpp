/*
 * Picks the adapter that carries a log to its target and the builder that shapes the items for it,
 * and hands the adapter over to that builder.
 */
#include "foundation/logging/Logging.Factory.h"

#include "foundation/base/Exceptions.h"
#include "foundation/logging/Logging.Builders.h"
#include "foundation/logging/Logging.Files.h"
#include "foundation/logging/Logging.TetherAdapter.h"

TLogFactory::~TLogFactory() = default;

std::unique_ptr<TLogBuild> CreateLogBuilder(TLogTarget target, bool newFile, const TLogFileNames &names)
{
    // A slash is added only where it is missing, so "logs" and "logs/" both give "logs/"; an empty
    // folder leaves the bare file name.
    const QString folder =
        names.Folder.isEmpty() || names.Folder.endsWith(u'/') ? names.Folder : names.Folder + u'/';
    switch (target) {
    case targNetwork:
        return std::make_unique<TLogBuildRaw>(std::make_unique<TLogTetherAdapter>(names.Name));
    case targLogFile:
        return std::make_unique<TLogBuildRaw>(
            std::make_unique<TLogTagFileAdapter>(folder + names.TagFile, newFile));
    case targTextFile:
        return std::make_unique<TLogBuildText>(
            std::make_unique<TLogTextFileAdapter>(folder + names.TextFile, newFile));
    }
    throw ERangeError(QStringLiteral("Log-Ziel %1 ungültig").arg(int(target)));
}
