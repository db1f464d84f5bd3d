#pragma once

#include "measurement/Files.Meas.h"

struct TMeasOptions;
class TPropList;
class TResults;

// The measurement document with its export as a tab-separated text file in sections like an INI
// file, for spreadsheets and other tools.
class TMeasureFile : public TMeasFile
{
public:
    using TMeasFile::TMeasFile;

    // The measurement's properties, name and value per item.
    virtual void GetPropList(TPropList &list) = 0;

    // Writes the sections chosen by options.ExpFlags in the Windows-1252 code page with CR LF line
    // ends: header, company (options.User.Info), properties, box data per present slot, results
    // (rows and columns of results), and the samples of every row from the limit Tmin to Tmax in
    // steps of options.ExpDelta ms. Numbers and dates follow the user's locale. The lines go to the
    // file as they are made; the file replaces an old one only when it was written completely.
    // EMorvellant when it cannot be written, or when data are asked for with a step that is not above
    // 0 or with more sample lines than a spreadsheet shows (1048576; then nothing is written).
    void SaveToTextFile(const QString &fileName, const TResults &results, const TMeasOptions &options);
};
