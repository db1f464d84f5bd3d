#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QWidget;

namespace Local {

class TProp;

// The element a click at pos (in widget's coordinates) lands on: the action of the menu item or tool
// button there, else the deepest widget there, disabled ones too, where Qt's inner parts (the viewport
// of a list, the tab bar of a tab widget, the edit of a spin box) stand for their control; widget itself
// when no child is there.
QObject *ElementAt(QWidget *widget, const QPoint &pos);

// The form or frame an element belongs to: the nearest window (not a pop-up menu) or frame above it, the
// element itself when it is a window with nothing above it; nullptr for an action without a widget.
QWidget *OwnerModule(QObject *element);

// Sets text through set. Qt keeps an element's old string when the new one has the same wording; the
// element must hold the given string itself, by which the table of resource texts recognises it.
template <class Get, class Set>
void SetHeld(Get get, Set set, const QString &text)
{
    if (const QString old = get(); old == text && old.constData() != text.constData())
        set(QString());
    set(text);
}

// A text of a control by its class: Get is empty for a control that has none of this kind.
struct TTextAccess
{
    std::function<QString()> Get;
    std::function<void(const QString &)> Set;
};
struct TLinesAccess
{
    std::function<QStringList()> Get;
    // Lines beyond the control's places are dropped; places without a line become empty where the
    // control has a fixed number of them (status panels, axis titles) and stay as they were otherwise.
    std::function<void(const QStringList &)> Set;
};

// Label, button, check and radio box: their text; a labelled control: its caption label; group box: its
// title; page of a tab widget: its tab; window: its title; chart: the first line of its title.
TTextAccess CaptionOf(QWidget *control);
// Plain and rich text edit: the lines of the text; list, combo box: the items; tab widget and tab bar:
// the tabs; status bar: the texts of its labels in order; table: the column titles, then the row titles
// (those of a shown header only); chart: the titles of its axes that are not empty, left, bottom, right,
// top.
TLinesAccess LinesOf(QWidget *control);

// Caption, hint and lines of the control into prop; the other fields stay.
void ReadControl(QWidget *control, TProp &prop);
// The caption, the hint and, when prop has lines, the lines of prop onto the control.
void WriteControl(QWidget *control, const TProp &prop);

} // namespace Local
