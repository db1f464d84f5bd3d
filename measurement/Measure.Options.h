#pragma once

#include "foundation/base/ClassesX.Enums.h"

#include <QString>

#include <array>

// What the options dialog calls the box settings: how uploaded measurements are named and filed.
MORV_ENUM(TSensFlag, sfSnInFileName, sfAutoDelete, sfChangeRule, sfOpenLast, sfMoveFile, sfCompress,
          sfBlockPath, sfDatePath, sfPrevUpload);
using TSensFlags = TEnumSetOf<TSensFlag>;

// The sections of the text export.
MORV_ENUM(TExpFlag, efHeader, efCompany, efProperties, efSensor, efResults, efData);
using TExpFlags = TEnumSetOf<TExpFlag>;

// The result export.
MORV_ENUM(TExportFormat, expCSV, expQDAS);
MORV_ENUM(TExportSep, esSemicolon, esComma, esTab, esPipe);
MORV_ENUM(TExpDecSep, dsComma, dsPeriod);
MORV_ENUM(TExportDate, edDate, edStamp);
MORV_ENUM(TExpAutoMode, xamUpload, xamFix);

struct TExportOptions
{
    TExportFormat Format = expCSV;
    bool AutoExport = false; // export the results after every upload
    bool MultiLines = false;
    bool Header = false;
    TExportDate DateForm = edDate;
    TExportSep ValSeperator = esSemicolon;
    TExpDecSep DecSeperator = dsComma;
    TExpAutoMode AutoMode = xamUpload;
    bool LabelImport = false; // take the file name from an imported label
    QString DefaultName;      // preset file name without path
    QString ManuPath;         // file of the last manual export
    QString FixPath;          // file of the automatic export in xamFix mode
    bool MenuValid = false;   // not stored
};

// The five header lines of the tester in printed protocols.
using TUserInfo = std::array<QString, 5>;

struct TUser
{
    TUserInfo Info;
    QString Logo;      // the logo picture of the protocol
    qint32 Margin = 0; // margin around the logo in percent (0 to 40)
};

// The program options that the measurement layer reads: where and under which names measurements are
// filed, what the text export writes and the result export's settings. The program's options hold
// them; the result export writes back the file the user chose and has the program save it.
struct TMeasOptions
{
    TSensFlags SensFlags;
    QString SensPath;    // the folder of the measurement files
    TUser User;          // the company lines of the text export and of printed protocols
    TExpFlags ExpFlags;  // the sections of the text export
    qint32 ExpDelta = 0; // the step of the text export's samples in ms
    TExportOptions ExportOpt;
};

// The options of the running program, for a measurement document that was given none
// (TMeasFile::SetOptions); nullptr until the program sets them. The program sets them once they are
// loaded and takes them back before they go. Main thread only.
const TMeasOptions *ProgramMeasOptions();
void SetProgramMeasOptions(const TMeasOptions *options);
