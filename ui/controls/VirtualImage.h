#pragma once

#include <QWidget>

class TImageList;

// Shows one picture of an image list, chosen by index or by name, scaled down to fit and centred,
// never enlarged. Choosing by one of the two keeps the other in step; a name the list lacks shows
// nothing.
class TVirtualImage : public QWidget
{
    Q_OBJECT

public:
    explicit TVirtualImage(QWidget *parent = nullptr);

    TImageList *Images() const { return FImages; }
    // Not owned; it must outlive the image or be replaced first. The chosen name is looked up anew.
    void SetImages(TImageList *images);
    // -1 for none.
    int ImageIndex() const { return FIndex; }
    void SetImageIndex(int index);
    QString ImageName() const { return FName; }
    void SetImageName(const QString &name);

    QSize sizeHint() const override;

signals:
    // Left button pressed and released over the image.
    void Clicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool HasPicture() const;

    TImageList *FImages = nullptr;
    int FIndex = -1;
    QString FName;
};
