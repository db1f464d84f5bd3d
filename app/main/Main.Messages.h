#pragma once

#include <QString>

class QFileDialog;
class TMeas;

// The main window as other windows and plug-ins reach it. Main thread only; holders never free the
// window through it.
class IMainForm
{
public:
    virtual ~IMainForm() = default;
    // Shows the caption and the file state anew.
    virtual void RefreshView() = 0;
    // A file was renamed on disk: the caption follows and the history renames its entry.
    virtual void RenameFile(const QString &oldName, const QString &newName) = 0;
    // Reads the open file's folder anew into the folder list.
    virtual void UpdateDirList() = 0;
    // Asks to save a changed measurement, then loads fileName; false when the user refused.
    virtual bool LoadMeasFile(const QString &fileName) = 0;
    // Asks whether to save a changed measurement; false when the user cancelled or the save failed.
    virtual bool QuerySaveChanges() = 0;
};

// What remote control asks of a window beyond its actions and controls (the main window offers it).
// Main thread only.
class IRemoteProcess
{
public:
    virtual ~IRemoteProcess() = default;
    // Opens the file as the window opens the files it is given: a series in the series window, any
    // other in the measurement view.
    virtual void OpenFile(const QString &fileName) = 0;
    // The window's file dialog of that object name, made now when the window makes it on first use
    // only; nullptr when the window has none of that name.
    virtual QFileDialog *RemoteFileDialog(const QString &name) = 0;
};

// A window that shows the main window's measurement ("Details"): the main window hands it the
// measurement again whenever that changed. Main thread only.
class IMeasView
{
public:
    virtual ~IMeasView() = default;
    virtual void UpdateMeas(TMeas &meas) = 0;
};

// The main window; nullptr while there is none. Set and cleared by the main window itself.
extern IMainForm *MainFormIntf;
