/*
 * Labels that hand on the clicks of a watcher object and turn their border style into a QFrame
 * style.
 */
#include "ui/controls/StaticText.h"

#include "ui/controls/ControlEvents.h"

TStaticText::TStaticText(QWidget *parent) : TStaticText(QString(), parent)
{}

TStaticText::TStaticText(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    // Keeps one pixel between the text and the frame, whichever border is drawn.
    setMargin(1);
    connect(new TClickWatcher(this), &TClickWatcher::Clicked, this, &TStaticText::Clicked);
}

void TStaticText::SetBorderStyle(TBorderStyle style)
{
    FBorderStyle = style;
    switch (style) {
    case sbsNone:
        setFrameStyle(QFrame::NoFrame);
        break;
    case sbsSingle:
        setFrameStyle(QFrame::Box | QFrame::Plain);
        break;
    case sbsSunken:
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        break;
    }
}
