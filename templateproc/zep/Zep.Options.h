#pragma once

#include "foundation/base/ClassesX.Enums.h"

// The options of a processor, numbered as the automation interface numbers them (1 to 44).
MORV_ENUM(TOption, optNothing, optUseMSXML40, optPresWhiteSpace, optCreateFiles, optCreateReports,
          optInputPath, optOutputPath, optReportPath, optProviderPath, optSourceOutFile, optPrintTemplate,
          optSourceDocument, optSourceXML, optZelVersion, optProcVersion, optAppVersion, optDefaultValue,
          optFormatString, optExecuteTime, optTimeStamp, optSourceAsUtc, optBrowserText, optInvokeHttpServer,
          optServerPresent, optShowErrors, optErrorTemplate, optErrorBrowser, optErrorOutFile,
          optReportTemplate, optReportBrowser, optReportOutFile, optDebugOptions, optNoSkip, optMediaPath,
          optTemplatePath, optIncludePath, optPluginPath, optDefaultTarget, optCatalogOutFile,
          optSessionOutFile, optTextAsStringValue, optMaxNesting, optMaxLevel, optCommandTimeout,
          optCommandOutputLimit, optReserved);

// The names of messages: the value names without "opt" (SourceXML).
using TOptionStrings = TEnumStrings<TOption, TEnumFilterPrefix>;
