/*
 * Holds a topic item's lines and passes on their changes. SetText, SetLines and PokeData set the
 * lines first and then call ValueChanged, which runs OnChange before the item goes to the topic's
 * PostItemChange.
 */
#include "foundation/dde/DDE.Item.h"

#include "foundation/dde/DDE.Bus.h"
#include "foundation/dde/DDE.ServerConv.h"
#include "foundation/logging/DDE.Logger.h"

TDdeServerItem::TDdeServerItem(TDdeServerConv &topic, const QString &name, const QStringList &lines)
    : FServerConv(topic), FName(name), FLines(lines)
{
    FServerConv.AddItem(*this);
}

TDdeServerItem::~TDdeServerItem()
{
    FServerConv.RemoveItem(*this);
}

QString TDdeServerItem::Text() const
{
    return FLines.isEmpty() ? QString() : FLines.first();
}

void TDdeServerItem::SetText(const QString &value)
{
    FLines = QStringList{value};
    ValueChanged();
}

void TDdeServerItem::SetLines(const QStringList &lines)
{
    // A single line "a\r\nb" and the lines "a" and "b" join to the same text, so the present split
    // stays.
    if (DdeText(lines) != WholeText())
        FLines = lines;
    ValueChanged();
}

QString TDdeServerItem::WholeText() const
{
    return DdeText(FLines);
}

void TDdeServerItem::Clear()
{
    FLines.clear();
}

void TDdeServerItem::PokeData(const QString &text)
{
    // An empty text gives one empty line here, where Clear leaves none.
    FLines = DdeLines(text);
    DdeLog::TServerLogger::LogTransfer(DdeLog::ltReceive, FName, Text());
    struct TEchoScope
    {
        // The destructor resets the flag, so it also falls when a handler throws.
        bool &Echo;
        explicit TEchoScope(bool &echo) : Echo(echo) { Echo = true; }
        ~TEchoScope() { Echo = false; }
    } echo(FPokeEcho);
    ValueChanged();
    // A copy: the handler may hand the item to another handler (a measuring window that closes).
    if (const auto handler = OnPokeData)
        handler(*this);
}

void TDdeServerItem::ValueChanged()
{
    if (OnChange)
        OnChange(*this);
    FServerConv.PostItemChange(*this);
}
