/*
 * Reads Shift and Control from the keyboard's present state, not from the last event.
 */
#include "ui/dialogs/StartupKeys.h"

#include <QGuiApplication>

TStartupKeys StartupKeysFromKeyboard()
{
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    return {modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier)};
}
