#pragma once

class IMainForm;
class TOptions;
class TFormLook;
class TFormManager;

// The named windows of the measuring program: each registered once with the form manager under its
// name, with whether it may reopen at program start, its modality and the start handler that decides
// between modal and not or refuses the start. A window class built later binds itself to its name by
// setting the look's FormClass. Main thread only.
class TDialogs
{
public:
    TDialogs() = delete;

    // Registers every named window; a second call raises the form manager's error for the first
    // name. The measuring and upload windows ask main (when given) to save a changed measurement first,
    // the upload window only where the options (when given) open the last upload afterwards.
    static void RegisterDialogs(TFormManager &manager, IMainForm *main = nullptr,
                                const TOptions *options = nullptr);

    // Whether the sensor logger, the watch window or the debug window exists.
    static bool MonitorFormLoaded(TFormManager &manager);
    // The start handlers.
    static void BoxFormStart(TFormLook *&look);
    static void MeasureFormStart(TFormLook *&look, IMainForm *main);
    static void UploadFormStart(TFormLook *&look, IMainForm *main, const TOptions *options);
    static void SeriesFormStart(TFormLook *&look);
    static void SeriesDefineStart(TFormLook *&look);
};
