/*
 * Recognises TIFF data by its first four bytes, and builds and runs the file dialogs for pictures.
 * The file types pass through a chain: GraphicFilter turns extensions into pairs, GraphicOpenTypes
 * or GraphicSaveTypes reshapes them for the dialog, and DialogFilter writes them in Qt's syntax.
 * Opening and saving both end in ExecGraphicDialog. What has to last between calls is kept in
 * dynamic properties of the dialog itself, so each dialog remembers its own folder.
 */
#include "ui/controls/Imaging.Tiff.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QIODevice>
#include <QImageReader>
#include <QImageWriter>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Imaging.Tiff", text);
}

// The German description of a picture format.
QString Description(const QByteArray &extension)
{
    if (extension == "tif" || extension == "tiff")
        return Tr("TIFF-Grafiken");
    if (extension == "jpg" || extension == "jpeg")
        return Tr("JPEG-Grafikdatei");
    if (extension == "png")
        return Tr("Portable Network Graphics");
    if (extension == "bmp")
        return Tr("Bitmaps");
    if (extension == "gif")
        return Tr("GIF-Grafik");
    if (extension == "ico")
        return Tr("Symbole");
    // A format without a text of its own is named by its extension: "webp" gives "WEBP-Grafiken"
    // when untranslated.
    return Tr("%1-Grafiken").arg(QString::fromLatin1(extension).toUpper());
}

QString Prefix(const QString &description)
{
    // The result includes the parenthesis, so an empty one tells DialogFilter that the name
    // carries no mask.
    const qsizetype open = description.indexOf(u'(');
    return open < 0 ? QString() : description.left(open + 1);
}

// A Qt dialog filter: the description without its masks, then the masks in parentheses.
QString DialogFilter(const TFileType &type)
{
    // The mask in the name is dropped because a joined type still carries only its first one:
    // "TIFF-Grafiken (*.tif)" with the mask "*.tif;*.tiff" becomes "TIFF-Grafiken (*.tif *.tiff)".
    // Qt expects spaces between masks.
    const QString name = Prefix(type.name).isEmpty() ? type.name : Prefix(type.name).chopped(1).trimmed();
    return QStringLiteral("%1 (%2)").arg(name, QString(type.mask).replace(u';', u' '));
}

// The save dialog's types are built again on every use: they depend on the picture being saved.
bool RunWithTypes(QFileDialog &dialog, const QList<TFileType> &types, const QString &fileName,
                  QString &chosen)
{
    QStringList filters;
    for (const TFileType &type : types)
        filters << DialogFilter(type);
    dialog.setNameFilters(filters);
    const QFileInfo start(fileName);
    return ExecGraphicDialog(dialog, fileName.isEmpty() ? QString() : start.absolutePath(), fileName, chosen);
}

} // namespace

bool CanLoadTiff(QIODevice &device)
{
    // The device has to be seekable, since the position is set back before the second comparison
    // and at the end. The signatures are given with their length because each contains a zero
    // byte, which would otherwise end the string.
    const qint64 position = device.pos();
    const QByteArray first = device.read(4);
    bool tiff = first == QByteArrayView("II*\0", 4);
    if (!tiff && first.size() == 4) {
        device.seek(position);
        tiff = device.read(4) == QByteArrayView("MM\0*", 4);
    }
    device.seek(position);
    return tiff;
}

QList<TFileType> GraphicFilter(const QList<QByteArray> &formats)
{
    QList<TFileType> pairs;
    QStringList all;
    for (const QByteArray &format : formats) {
        const QString mask = QStringLiteral("*.") + QString::fromLatin1(format);
        pairs.append({QStringLiteral("%1 (%2)").arg(Description(format), mask), mask});
        all << mask;
    }
    // A single format gets no combined entry; GraphicSaveTypes relies on this same condition.
    if (pairs.size() > 1)
        pairs.prepend({QStringLiteral("%1 (%2)").arg(Tr("Alle Grafiken"), all.join(u';')), all.join(u';')});
    return pairs;
}

QList<TFileType> GraphicOpenTypes(const QList<TFileType> &filter)
{
    QList<TFileType> types;
    for (const TFileType &pair : filter) {
        // Only neighbours are joined, so the order of the formats matters. "TIFF-Grafiken (*.tif)"
        // followed by "TIFF-Grafiken (*.tiff)" becomes one type that keeps the first name.
        if (!types.isEmpty() && Prefix(types.last().name) == Prefix(pair.name))
            types.last().mask += u';' + pair.mask;
        else
            types.append(pair);
    }
    return types;
}

QList<TFileType> GraphicSaveTypes(const QList<TFileType> &filter)
{
    // Drops the first pair unseen, so a longer list must come from GraphicFilter, or a real type
    // is lost.
    return filter.size() > 1 ? filter.mid(1) : filter;
}

QList<QByteArray> ExtensionsOfFormat(const QByteArray &format)
{
    const QByteArray lower = format.toLower();
    // The first extension of a list becomes the first save type, which ExecSaveGraphic falls back
    // on.
    if (lower == "jpeg" || lower == "jpg")
        return {"jpg", "jpeg"};
    if (lower == "tiff" || lower == "tif")
        return {"tif", "tiff"};
    return {lower};
}

QString CompleteExtension(const QString &fileName, const TFileType &type)
{
    if (!QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    // Takes the first mask and cuts off "*.": "*.tif;*.tiff" gives "tif".
    return fileName + u'.' + type.mask.section(u';', 0, 0).mid(2);
}

bool ExecGraphicDialog(QFileDialog &dialog, const QString &startFolder, const QString &startName,
                       QString &fileName)
{
    // startFolder counts only while no folder is remembered; after that the dialog stays where the
    // user last went.
    if (dialog.property("DefaultFolder").toString().isEmpty() && !startFolder.isEmpty()) {
        dialog.setProperty("DefaultFolder", startFolder);
        dialog.setDirectory(startFolder);
    }
    dialog.selectFile(QFileInfo(startName).completeBaseName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().constFirst();
    const QString folder = QFileInfo(fileName).absolutePath();
    // Choosing from startFolder itself clears the memory, so the next call follows its own
    // startFolder again.
    dialog.setProperty("DefaultFolder", folder != startFolder ? folder : QString());
    return true;
}

bool ExecOpenGraphic(QFileDialog &dialog, QString &fileName)
{
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The property marks the filters as built, so the ones set here have to stay in place for
    // later calls.
    if (dialog.property("GraphicTypes").isNull()) {
        QList<QByteArray> formats = QImageReader::supportedImageFormats();
        QStringList filters;
        for (const TFileType &type : GraphicOpenTypes(GraphicFilter(formats)))
            filters << DialogFilter(type);
        dialog.setNameFilters(filters);
        dialog.setProperty("GraphicTypes", true);
    }
    const QString start = fileName;
    QString chosen;
    if (!ExecGraphicDialog(dialog, start.isEmpty() ? QString() : QFileInfo(start).absolutePath(), start,
                           chosen))
        return false;
    fileName = chosen;
    return true;
}

bool ExecSaveGraphic(QFileDialog &dialog, const QByteArray &format, QString &fileName)
{
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QList<TFileType> types = GraphicSaveTypes(GraphicFilter(ExtensionsOfFormat(format)));
    QString chosen;
    if (!RunWithTypes(dialog, types, fileName, chosen))
        return false;
    // RunWithTypes made one filter per type in the same order, so the filter's index is also the
    // type's. A filter that is not found gives -1, which becomes the first type.
    const qsizetype index = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
    fileName = CompleteExtension(chosen, types.value(std::max<qsizetype>(index, 0)));
    return true;
}
