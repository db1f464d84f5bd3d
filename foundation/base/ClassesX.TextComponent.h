#pragma once

#include <QObject>
#include <QString>

// A text carried by a window as a child object named "TextComponent". Remote control leaves a file name
// in it before it triggers an action that opens a file dialog; the dialog takes the text as the user's
// choice (several names separated by "|") instead of asking, and marks it used by setting Valid to false.
class TTextComponent : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool Valid READ Valid WRITE SetValid)

public:
    explicit TTextComponent(QObject *owner = nullptr);

    QString Text() const { return FText; }
    void SetText(const QString &text) { FText = text; }
    // True while the text is not empty; setting false clears it, setting true changes nothing.
    bool Valid() const { return !FText.isEmpty(); }
    void SetValid(bool valid);

private:
    QString FText;
};
