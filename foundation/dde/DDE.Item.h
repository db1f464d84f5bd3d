#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TDdeServerConv;

// An item of a DDE topic (see DDE.ServerConv.h): text lines that clients request, poke and advise. Every
// change through SetText or SetLines runs OnChange and is announced to the clients that hold an advise
// link on the item; Clear empties the lines without either. A client's poke sets the lines from its text
// (split at its line breaks), runs the same change and then OnPokeData; while these run, PokeEcho is
// set, so that the traffic log tells the change a poke made from one the program made.
//
// The item registers itself with the topic for its lifetime under its name; the topic must outlive it
// and hold no other item of that name. Main thread only.
class TDdeServerItem
{
public:
    // The item starts with lines, quietly.
    TDdeServerItem(TDdeServerConv &topic, const QString &name, const QStringList &lines = {});
    ~TDdeServerItem();
    TDdeServerItem(const TDdeServerItem &) = delete;
    TDdeServerItem &operator=(const TDdeServerItem &) = delete;

    const QString &Name() const { return FName; }
    TDdeServerConv &ServerConv() const { return FServerConv; }

    // The first line; empty without lines.
    QString Text() const;
    // The value becomes the one line.
    void SetText(const QString &value);
    const QStringList &Lines() const { return FLines; }
    // Copies the lines only when their text differs, yet announces the change in any case.
    void SetLines(const QStringList &lines);
    // The lines joined by CR LF, as clients receive them.
    QString WholeText() const;
    // Empties the lines quietly: no OnChange, no announcement.
    void Clear();

    // A client's poke: the lines from text, the change, then OnPokeData, with PokeEcho set meanwhile.
    void PokeData(const QString &text);
    bool PokeEcho() const { return FPokeEcho; }
    // An announcement of the change went out: a later one is the program's own again.
    void EchoSent() { FPokeEcho = false; }

    std::function<void(TDdeServerItem &item)> OnChange;
    std::function<void(TDdeServerItem &item)> OnPokeData;

private:
    void ValueChanged();

    TDdeServerConv &FServerConv;
    QString FName;
    QStringList FLines;
    bool FPokeEcho = false;
};
