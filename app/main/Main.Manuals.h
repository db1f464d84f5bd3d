#pragma once

#include <QAction>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;
class TDomDocument;
class TOptions;

// FileName when it names a folder; otherwise the program's folder with FileName.
QString ProgramFilePath(const QString &fileName);
// Starts the file with the program the desktop associates with it; whether that was started.
bool ShellOpenFile(const QString &fileName);

// The user manuals installed with the program, put into the main window's manuals menu. The list
// "Manuals.xml" in the installation folder's "Manuals/" names each manual (attribute "name", the action's
// object name) with one "file" element per language ("lang" "de" or "en", "title", "hint", "filename":
// the start of the manual's file name). Each manual gets an action of the window with the tag 900 + its
// position among the manuals. Main thread only.
class TManual
{
public:
    // Reads the list from folder (the installation folder's "Manuals/" by default); a missing or
    // unreadable list leaves no manuals. The options, when given, choose the language.
    explicit TManual(const TOptions *options = nullptr, const QString &folder = QString());
    ~TManual();
    TManual(const TManual &) = delete;
    TManual &operator=(const TManual &) = delete;

    // Makes, or renews the captions of, one action of window per manual that has a file in the current
    // language.
    void BuildActions(QWidget *window, int menuTag);
    // Places each manual action on every item of the bars that carries its tag; one without such an
    // item is appended to the menu whose menu action carries menuTag. That menu shows a disabled entry
    // "Kein Handbuch installiert" while it holds nothing else.
    void BuildMenu(QWidget *window, const QList<QWidget *> &bars, int menuTag);
    // Opens the manual of an action in the current language, English when that has none.
    void OpenManual(const QAction *action) const;
    // "de" for a German locale of the options (or of the user when the options leave it to the
    // user), else "en".
    QString Language() const;

    // How a manual's file is started; ShellOpenFile by default.
    std::function<bool(const QString &fileName)> OnOpen;

    const QString &PathName() const { return FPathName; }

private:
    void PlaceActions(QWidget *window, const QList<QWidget *> &bars, int menuTag);
    QString FindManualFile(const QString &name, const QString &language) const;

    const TOptions *FOptions;
    QString FPathName;
    std::unique_ptr<TDomDocument> FDocument;
    QPointer<QAction> FNoManual;
};

// The window's action whose object name is name (letter case counts); nullptr when there is none.
QAction *FindManualAction(QWidget *window, const QString &name);
