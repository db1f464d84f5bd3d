#pragma once

#include <QPixmap>
#include <QString>

#include <vector>

class TEntry;
class TEntryType;

// The pictures of a list view, by index and optionally by name. A list that finds its pictures by
// name resolves an entry's image name before its image index.
class TImageList
{
public:
    explicit TImageList(bool byName = false) : FByName(byName) {}

    bool FindsByName() const { return FByName; }
    int Count() const { return int(FImages.size()); }
    // Appends a picture and answers its index.
    int Add(const QPixmap &image, const QString &name = {});
    // The index of the picture of that name, without regard to case; -1 when there is none.
    int IndexOfName(const QString &name) const;
    const QPixmap &Image(int index) const { return FImages[size_t(index)].Image; }
    const QString &Name(int index) const { return FImages[size_t(index)].Name; }

private:
    struct TNamedImage
    {
        QPixmap Image;
        QString Name;
    };
    bool FByName;
    std::vector<TNamedImage> FImages;
};

// How a view finds the picture of an entry, or of a type's value, in its image list.
class IImageListServer
{
public:
    virtual ~IImageListServer() = default;
    virtual int ImageIndex(TEntry *entry) = 0;
    virtual int ImageIndex(TEntryType *entryType, const QVariant &value) = 0;
    virtual TImageList *GetImages() = 0;
};
