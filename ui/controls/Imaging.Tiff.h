#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QFileDialog;
class QIODevice;

// Pictures through Qt's image plug-ins (TIFF through the image-formats plug-in package) and the file
// dialogs of the picture editor, with file types built from the formats the plug-ins read or write.

// Whether the device holds TIFF data at its position: "II*\0" (little-endian) or "MM\0*" (big-endian). A
// short read answers false; the position is the same afterwards in every case.
bool CanLoadTiff(QIODevice &device);

// One file type of a dialog: its display name and its masks ("*.tif;*.tiff").
struct TFileType
{
    QString name;
    QString mask;
    bool operator==(const TFileType &) const = default;
};

// The graphic filter of a set of formats, as pairs of description and mask: with several extensions a
// combined entry first ("Alle Grafiken"), then one pair per extension ("TIFF-Grafiken (*.tif)").
QList<TFileType> GraphicFilter(const QList<QByteArray> &formats);
// The open dialog's file types: consecutive pairs whose descriptions agree up to and including the first
// "(" become one type with the masks joined by ";".
QList<TFileType> GraphicOpenTypes(const QList<TFileType> &filter);
// The save dialog's file types: every pair but the combined entry (which only a filter of several pairs
// has).
QList<TFileType> GraphicSaveTypes(const QList<TFileType> &filter);
// The formats of a picture's kind ("jpeg" gives jpg and jpeg); for the picture editor's save dialog.
QList<QByteArray> ExtensionsOfFormat(const QByteArray &format);
// A chosen name without extension gets the extension of the chosen type's mask ("*.png" gives ".png").
QString CompleteExtension(const QString &fileName, const TFileType &type);

// Runs the dialog: its folder becomes startFolder when it has none yet, its file name startName without
// folder and extension. On confirm, fileName is the chosen file and the dialog remembers its folder when it
// differs from startFolder; answers whether the user confirmed. A cancelled dialog leaves fileName as it was.
bool ExecGraphicDialog(QFileDialog &dialog, const QString &startFolder, const QString &startName,
                       QString &fileName);
// Open: the dialog's file types are built on its first use from every format the plug-ins read; starts in
// the folder of fileName, which it replaces only when the user confirms.
bool ExecOpenGraphic(QFileDialog &dialog, QString &fileName);
// Save a picture of format: the file types are built again on each use from the picture's format; the
// chosen name gets the chosen type's extension when it has none; fileName changes only on confirm.
bool ExecSaveGraphic(QFileDialog &dialog, const QByteArray &format, QString &fileName);
