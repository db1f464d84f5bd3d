#pragma once

#include <QLabel>

// A line of text in an optional border that reports clicks.
class TStaticText : public QLabel
{
    Q_OBJECT

public:
    // sbsSingle: a thin line; sbsSunken: the text sits lower than its surroundings.
    enum TBorderStyle
    {
        sbsNone,
        sbsSingle,
        sbsSunken
    };

    explicit TStaticText(QWidget *parent = nullptr);
    explicit TStaticText(const QString &text, QWidget *parent = nullptr);

    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle style);

signals:
    // Left button pressed and released over the text.
    void Clicked();

private:
    TBorderStyle FBorderStyle = sbsNone;
};
