#pragma once

#include "foundation/base/Exceptions.h"
#include "foundation/base/Global.h"

#include <QByteArray>
#include <QPixmap>
#include <QPoint>
#include <QVariant>
#include <QWidget>

class QAction;
class QFileDialog;
class QLabel;
class QToolButton;

// A picture that cannot be read: a file that cannot be opened, or bytes no image plug-in accepts.
class EPictureError : public Exception
{
public:
    using Exception::Exception;
};

// A small tool window with a title bar of its own that shows one picture and loads it from a file, saves
// it to a file or clears it. It edits either the bytes of a picture (ImageData) or the path of a picture
// file (FileName). Closing only hides it; hiding reports whether the user changed the picture
// (EndDialog). Main thread only.
class TEditPicture : public QWidget
{
    Q_OBJECT

public:
    explicit TEditPicture(QWidget *parent = nullptr);

    // Names what the picture shows, in the word's grammatical gender ("aktuelles Bild").
    void SetCaption(const QString &value, TGender gender);

    // The picture in its own file format; a null variant for no picture. Writing a null variant, a value
    // that is no byte array or an empty one clears the picture; bytes that no plug-in reads raise
    // EPictureError and leave the changed mark as it was. Writing clears the changed mark.
    QVariant ImageData() const;
    void SetImageData(const QVariant &value);

    // The current picture file. Writing loads the picture from it (clears it for an empty name; a file that
    // cannot be read raises EPictureError and leaves the picture empty) and clears the changed mark.
    const QString &FileName() const { return m_fileName; }
    void SetFileName(const QString &value);

    // Where the window's top-left corner is to stand (screen coordinates), from the next fitting on.
    QPoint Position() const { return m_position; }
    void SetPosition(const QPoint &position) { m_position = position; }

    bool Changed() const { return m_changed; }
    bool HasPicture() const { return !m_bytes.isEmpty(); }
    QLabel *Image() const { return m_image; }
    QWidget *TitleBarPanel() const { return m_titleBar; }

    // The actions (also on the title-bar buttons and keys).
    void ActionLoadExecute();
    void ActionSaveExecute();
    void ActionClearExecute();

    // The file dialogs the actions run; tests answer them.
    QFileDialog *OpenDialog() const { return m_openDialog; }
    QFileDialog *SaveDialog() const { return m_saveDialog; }

    // The title-bar colours.
    static QColor TitleColor() { return QColor(218, 59, 1); }
    static QColor InactiveTitleColor() { return QColor(224, 224, 224); }
    // The icon a title-bar button shows ("Open", "Save", "Clear", white with "_W"), as it is chosen for the
    // window being active or not.
    static QString IconName(const QString &name, bool active);

signals:
    void EndDialog(bool changed);

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LoadFromFile(const QString &fileName);
    void ShowBytes(const QByteArray &bytes);
    void ClearPicture();
    void FitWindow();
    void PaintTitleBar(bool active);
    QToolButton *AddTitleButton(const QString &icon, const QString &hint, QAction *action);

    QWidget *m_titleBar;
    QLabel *m_titleCaption;
    QLabel *m_image;
    QAction *m_actionLoad, *m_actionSave, *m_actionClear;
    QFileDialog *m_openDialog, *m_saveDialog;
    QPoint m_position;
    bool m_changed = false;
    bool m_noKill = false;
    QString m_fileName;
    QByteArray m_bytes;
    QByteArray m_format;
};
