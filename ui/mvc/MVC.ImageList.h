#pragma once

#include "ui/controls/ImageList.Types.h"
#include "uicore/mvc/MVC.EntryTypes.h"

#include <memory>

class QPainter;

// The picture of a built-in list icon, 16 x 16 pixels on white.
QPixmap ListIconImage(TListIcon icon);

// Resolves entries' pictures in a view's image list, to which it adds the six built-in list icons.
class TImageListServer : public IImageListServer
{
public:
    // Without a list the server makes and owns one of its own.
    explicit TImageListServer(TImageList *images = nullptr);

    int ImageIndex(TEntry *entry) override;
    int ImageIndex(TEntryType *entryType, const QVariant &value) override;
    TImageList *GetImages() override { return FImages; }
    TImageList *Images() const { return FImages; }
    // The index at which the built-in icons start.
    int ImageOffset() const { return FImageOffset; }
    // Draws the entry's picture with its top left at (x, y), greyed when not enabled.
    void Draw(TEntry *entry, QPainter &painter, int x, int y, bool enabled);

private:
    int Resolve(TEntryType *entryType, const QString &name, int index) const;

    std::unique_ptr<TImageList> FOwnImages;
    TImageList *FImages;
    int FImageOffset = 0;
};
