/*
 * Constructor and destructor are defined here because unique_ptr needs the complete TUploadDlgs,
 * which the header only declares.
 */
#include "boxwindows/BoxWindows.h"

#include "boxwindows/Upload.Dlgs.h"

TBoxWindows::TBoxWindows(TOptions &options, TMeas &meas, IBoxPlugIns *plugIns, TFormDDELookup formDDE)
    : FOptions(options), FMeas(meas), FPlugIns(plugIns), FFormDDE(std::move(formDDE)),
      FUploadDlgs(std::make_unique<TUploadDlgs>(options))
{}

TBoxWindows::~TBoxWindows() = default;
