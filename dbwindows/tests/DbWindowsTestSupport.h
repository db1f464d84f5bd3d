#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// Runs action on the first modal dialog of class T that opens within 30 seconds, from the event loop
// the dialog runs in. A dialog that the action leaves open fails the test and is closed, so that its
// modal loop always ends.
void WhenModal(const std::function<bool(QWidget *)> &match, const std::function<void(QWidget *)> &action);

template <class T>
void WhenModal(const std::function<void(T *)> &action)
{
    WhenModal([](QWidget *widget) { return qobject_cast<T *>(widget) != nullptr; },
              [action](QWidget *widget) { action(static_cast<T *>(widget)); });
}

// Saves the window's picture under name when MORV_SCREENSHOTS names a folder.
void SaveShot(QWidget &window, const QString &name);
// Clicks the widget's centre with the left button.
void Click(QWidget *widget);
class QComboBox;
// Picks the item from the combo box's drop-down list by a click, as a user does (also the item already
// shown).
void Choose(QComboBox *combo, int index);
// Replaces the edit's text by typing.
void TypeInto(QWidget *edit, const QString &text);
