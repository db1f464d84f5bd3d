/*
 * Keeps the lines of one DDE item, with setters and pokes meeting in ValueChanged, which runs the
 * local handler and then sends the topic's signal.
 */
#include "foundation/base/DDE.Item.h"

#include "foundation/base/DDE.Server.h"

TDdeServerItem::TDdeServerItem(TDdeTopic &topic, const QString &name, const QStringList &lines)
    : FTopic(topic), FName(name), FLines(lines)
{
    FTopic.AddItem(*this);
}

TDdeServerItem::~TDdeServerItem()
{
    FTopic.RemoveItem(*this);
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
    // The joined texts are compared, so one line holding a line break equals the same text in two
    // lines, and the stored split stays.
    if (lines.join(QLatin1Char('\n')) != WholeText())
        FLines = lines;
    ValueChanged();
}

QString TDdeServerItem::WholeText() const
{
    return FLines.join(QLatin1Char('\n'));
}

void TDdeServerItem::Clear()
{
    FLines.clear();
}

void TDdeServerItem::Poke(const QString &text)
{
    // An empty poke leaves one empty line, not an empty list.
    FLines = DdeLines(text);
    ValueChanged();
    // A copy: the handler may hand the item to another handler (a measuring window that closes).
    if (const auto handler = OnPokeData)
        handler(*this);
}

void TDdeServerItem::ValueChanged()
{
    if (OnChange)
        OnChange(*this);
    // The text is read after OnChange, so clients get whatever the handler left in the lines.
    emit FTopic.Advise(FName, WholeText());
}
