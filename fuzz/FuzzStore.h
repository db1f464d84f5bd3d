#pragma once

#include "templateproc/core/importers/Zep.Importers.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/store/Zep.Store.h"

#include <QTemporaryDir>

// The template processor's store over a session whose template folder is an empty temporary folder, made
// once for all inputs of a fuzz target.
struct TFuzzStore
{
    TFuzzStore()
    {
        session.TemplatePath().SetByCall(folder.path());
        store.Init();
    }

    static TFuzzStore &Instance()
    {
        static TFuzzStore instance;
        return instance;
    }

    QTemporaryDir folder;
    TSession session;
    TStore store{session, BuiltinImporters()};
};
