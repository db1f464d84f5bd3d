/*
 * Gives a line edit a clickable action at its trailing end. Both setters store their values and
 * rebuild the whole icon through UpdateIcon.
 */
#include "ui/controls/ButtonedEdit.h"

#include "ui/controls/ImageList.Types.h"

#include <QAction>
#include <QIcon>

TButtonedEdit::TButtonedEdit(QWidget *parent) : QLineEdit(parent), FButton(new QAction(this))
{
    FButton->setVisible(false);
    addAction(FButton, QLineEdit::TrailingPosition);
    connect(FButton, &QAction::triggered, this, &TButtonedEdit::RightButtonClick);
}

void TButtonedEdit::SetImages(TImageList *images)
{
    FImages = images;
    UpdateIcon();
}

void TButtonedEdit::SetButtonImages(int normal, int hot, int pressed)
{
    FNormal = normal;
    FHot = hot;
    FPressed = pressed;
    UpdateIcon();
}

void TButtonedEdit::UpdateIcon()
{
    QIcon icon;
    const auto add = [&](int index, QIcon::Mode mode) {
        // An index outside the list, such as the initial -1, adds no picture, so the setters may
        // be called in either order.
        if (FImages && index >= 0 && index < FImages->Count())
            icon.addPixmap(FImages->Image(index), mode);
    };
    add(FNormal, QIcon::Normal);
    add(FHot, QIcon::Active);
    add(FPressed, QIcon::Selected);
    FButton->setIcon(icon);
}
