#pragma once

#include <QLineEdit>

class QAction;
class TImageList;

// A line edit with a button at its right end whose pictures for the normal, hot and pressed state come
// from an image list. The button is hidden until someone shows it.
class TButtonedEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TButtonedEdit(QWidget *parent = nullptr);

    TImageList *Images() const { return FImages; }
    // Not owned; it must outlive the edit or be replaced first.
    void SetImages(TImageList *images);
    // Picture indexes of the button per state; -1 for none.
    void SetButtonImages(int normal, int hot, int pressed);
    QAction *RightButton() const { return FButton; }

signals:
    void RightButtonClick();

private:
    void UpdateIcon();

    TImageList *FImages = nullptr;
    int FNormal = -1;
    int FHot = -1;
    int FPressed = -1;
    QAction *FButton;
};
