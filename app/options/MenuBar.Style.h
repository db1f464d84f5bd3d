#pragma once

#include <QProxyStyle>

// The menu bar's look: a menu with a picture shows the picture before its caption (the base styles
// show the picture alone, so the menu's name would be lost). Set on the menu bar, whose child it
// becomes; everything else is the application's style.
class TMenuBarStyle : public QProxyStyle
{
public:
    explicit TMenuBarStyle(QObject *parent);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
};
