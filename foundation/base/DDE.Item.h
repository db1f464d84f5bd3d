#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TDdeTopic;

// An item of a DDE topic (see DDE.Server.h): text lines that clients request, poke and watch. Every
// change through SetText or SetLines runs OnChange and is announced to the topic's listeners with the
// whole text; Clear empties the lines without either. A client's poke sets the lines from its text
// (split at its line breaks), runs the same change and then OnPokeData.
//
// The item registers itself with the topic for its lifetime under its name; the topic must outlive it
// and hold no other item of that name. Main thread only.
class TDdeServerItem
{
public:
    // The item starts with lines, quietly.
    TDdeServerItem(TDdeTopic &topic, const QString &name, const QStringList &lines = {});
    ~TDdeServerItem();
    TDdeServerItem(const TDdeServerItem &) = delete;
    TDdeServerItem &operator=(const TDdeServerItem &) = delete;

    const QString &Name() const { return FName; }
    TDdeTopic &Topic() const { return FTopic; }

    // The first line; empty without lines.
    QString Text() const;
    // The value becomes the one line.
    void SetText(const QString &value);
    const QStringList &Lines() const { return FLines; }
    // Copies the lines only when their text differs, yet announces the change in any case.
    void SetLines(const QStringList &lines);
    // The lines joined by line breaks, as clients receive them.
    QString WholeText() const;
    // Empties the lines quietly: no OnChange, no announcement.
    void Clear();

    // A client's poke: the lines from text, the change, then OnPokeData.
    void Poke(const QString &text);

    std::function<void(TDdeServerItem &item)> OnChange;
    std::function<void(TDdeServerItem &item)> OnPokeData;

private:
    void ValueChanged();

    TDdeTopic &FTopic;
    QString FName;
    QStringList FLines;
};
