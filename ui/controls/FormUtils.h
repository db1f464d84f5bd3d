#pragma once

#include "ui/controls/FormTypes.h"

#include <QPoint>
#include <QRect>
#include <QSize>

class QCloseEvent;

// Small helpers of forms: scaling between 96-dpi design units and a form's resolution, the close
// actions, and centring a dialog over the active form. Main thread only.

// value * the form's logical dots per inch / 96, rounded half away from zero.
int ScaleByForm(const QWidget *form, int value);
// Each dimension of size * 96 / the form's logical dots per inch, rounded the same way.
QSize UnscaleSizeByForm(const QWidget *form, QSize size);

// The form that stands for the program: closing it with caFree ends the application instead of
// freeing it. The form manager sets its first registered form; nullptr while there is none.
void SetMainForm(QWidget *form);
QWidget *MainForm();

// Called by a form in its closeEvent to choose what closing does; without a choice an accepted close
// frees a form of the form manager (and only hides other forms, as Qt does).
void SetCloseAction(QWidget *form, TCloseAction action);
// The action of a close event that went through the form: caNone when ignored, else the form's
// choice, else preset. Forgets the choice.
TCloseAction TakeCloseAction(QWidget *form, const QCloseEvent &event, TCloseAction preset);
// Marks that the form's user already agreed to its closing (ICloseQuery), so that its next close does not
// ask again; TakeCloseAgreed answers the mark and forgets it.
void MarkCloseAgreed(QWidget *form, bool agreed);
bool TakeCloseAgreed(QWidget *form);
// Carries out an action on a form whose close event is event: caNone and caMinimize keep the form
// open (caMinimize minimizes it), caHide lets it hide, caFree frees it later (the main form: quits the
// application).
void ApplyCloseAction(QWidget *form, QCloseEvent &event, TCloseAction action);
// Marks a form whose close events a form manager hook handles (TakeCloseAction and ApplyCloseAction
// with the preset caFree), so that CloseAndFreeForm leaves them to it.
void SetCloseHooked(QWidget *form, bool hooked);
// Delivers a close event to the form's own handling (its closeEvent) from an event filter of the form.
void DeliverCloseEvent(QWidget *form, QCloseEvent &event);

// Runs the form's close handling with the action preset to caFree and carries the action out:
// unless the form refused, it is freed later (the main form ends the application).
void CloseAndFreeForm(QWidget *form);

// The first place of a window's frame of that size: centred over the rectangle over (the frame of the
// window's owner, or the work area for a window without one), then moved as little as it takes to lie
// whole on the work area; a frame wider or higher than the work area starts at its left or top edge.
QPoint FirstFramePlace(QSize frame, const QRect &over, const QRect &area);

// Centres form over over: nothing when over is nullptr or form itself. The top-left is raised to at
// least the top-left of the work area of over's screen; right and bottom are not clamped.
void CenterOverForm(QWidget *form, const QWidget *over);
// The active window when there is one, else nullptr.
QWidget *ActiveFormForCentering();
void CenterOnActiveForm(QWidget *form);
