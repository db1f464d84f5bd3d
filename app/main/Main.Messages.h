#pragma once

#include <QString>

#include <functional>
#include <memory>

class QFileDialog;
class TMeas;
class TPropList;
class TMeasFile;

// The main window as other windows and plug-ins reach it: the program hands it to the windows it makes.
// Main thread only; holders never free the window through it.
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
    // The measurement the window shows.
    virtual TMeas &Meas() const = 0;
    // Hands a measurement filed by a box window to the series window, when one is open and the
    // measurement has a file.
    virtual void ForwardToSeries(TMeas &meas) = 0;
    // A file was moved on disk by a series: the open measurement follows it when it was that file, and
    // the history renames its entry.
    virtual void FileMoved(const QString &oldName, const QString &newName) = 0;
    // Asks to save a changed measurement, then shows the measurement file that creator makes for id;
    // false when the user refused (creator is not called then).
    virtual bool AssignMeasFile(int id, const std::function<std::unique_ptr<TMeasFile>(int id)> &creator) = 0;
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

// The accompanying note as the series windows fill and read it (the form look "Routing"): the opener
// fills the property list, sets template and subject, shows it modally and reads template and Dirty.
class IRoutingForm
{
public:
    virtual ~IRoutingForm() = default;
    virtual TPropList &PropList() const = 0;
    virtual const QString &Template() const = 0;
    virtual void SetTemplate(const QString &value) = 0;
    virtual void SetSubject(const QString &value) = 0;
    virtual bool Dirty() const = 0;
};
