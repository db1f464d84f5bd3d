/*
 * Gives the component its fixed object name and makes Valid a one-way reset.
 */
#include "foundation/base/ClassesX.TextComponent.h"

TTextComponent::TTextComponent(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("TextComponent"));
}

void TTextComponent::SetValid(bool valid)
{
    if (!valid)
        FText.clear();
}
