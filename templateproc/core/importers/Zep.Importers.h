#pragma once

#include "templateproc/core/store/Zep.Import.h"

// The built-in importers of the data store: which importer reads a value, a source text (by its prefix,
// "Text=", "Json=", "Reg=" ...) and a file (by its type). Stateless; one for the process.
const IImporters &BuiltinImporters();
