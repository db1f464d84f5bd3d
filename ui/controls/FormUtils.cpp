/*
 * Scales sizes, places windows and carries the outcome of a form's close event to the code that
 * acts on it. The chosen action, the user's agreement and the hook mark travel as dynamic
 * properties of the form, so they vanish with it. A close goes through DeliverCloseEvent,
 * TakeCloseAction and ApplyCloseAction in that order; CloseAndFreeForm sets up this path for a
 * form without a hook.
 */
#include "ui/controls/FormUtils.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QScreen>

#include <algorithm>

namespace {

const char *const CloseActionProperty = "morvCloseAction";
const char *const CloseHookedProperty = "morvCloseHooked";
const char *const CloseAgreedProperty = "morvCloseAgreed";

QPointer<QWidget> &MainFormSlot()
{
    // The QPointer turns null when the form is destroyed, so MainForm() never answers a dangling
    // pointer.
    static QPointer<QWidget> form;
    return form;
}

int MulDiv(int value, int numerator, int denominator)
{
    // The product is taken in 64 bits so it cannot overflow before the division. Half the
    // denominator is added away from zero: 15 at 120 dpi gives (1800 + 48) / 96 = 19, and -15
    // gives -19.
    const qint64 product = qint64(value) * numerator;
    const qint64 half = denominator / 2;
    return int(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

int Dpi(const QWidget *form)
{
    const int dpi = form->logicalDpiX();
    // The fallback also keeps UnscaleSizeByForm from dividing by zero.
    return dpi > 0 ? dpi : 96;
}

} // namespace

int ScaleByForm(const QWidget *form, int value)
{
    return MulDiv(value, Dpi(form), 96);
}

QSize UnscaleSizeByForm(const QWidget *form, QSize size)
{
    return {MulDiv(size.width(), 96, Dpi(form)), MulDiv(size.height(), 96, Dpi(form))};
}

void SetMainForm(QWidget *form)
{
    MainFormSlot() = form;
}

QWidget *MainForm()
{
    return MainFormSlot();
}

void SetCloseAction(QWidget *form, TCloseAction action)
{
    form->setProperty(CloseActionProperty, int(action));
}

TCloseAction TakeCloseAction(QWidget *form, const QCloseEvent &event, TCloseAction preset)
{
    const QVariant chosen = form->property(CloseActionProperty);
    // Cleared before the event is tested, so a choice made in a refused close does not leak into
    // the next one. Setting an invalid QVariant removes the property.
    form->setProperty(CloseActionProperty, QVariant());
    if (!event.isAccepted())
        return caNone;
    // isValid() separates "no choice" from a chosen caNone, as both would read as 0 through
    // toInt().
    return chosen.isValid() ? TCloseAction(chosen.toInt()) : preset;
}

void MarkCloseAgreed(QWidget *form, bool agreed)
{
    form->setProperty(CloseAgreedProperty, agreed ? QVariant(true) : QVariant());
}

bool TakeCloseAgreed(QWidget *form)
{
    const bool agreed = form->property(CloseAgreedProperty).toBool();
    form->setProperty(CloseAgreedProperty, QVariant());
    return agreed;
}

void ApplyCloseAction(QWidget *form, QCloseEvent &event, TCloseAction action)
{
    switch (action) {
    case caNone:
        event.ignore();
        break;
    case caMinimize:
        event.ignore();
        form->showMinimized();
        break;
    case caHide:
        event.accept();
        break;
    case caFree:
        event.accept();
        // The main form is not freed here, as quitting ends the program. Other forms go by
        // deleteLater because their close event is still being handled.
        if (form == MainForm())
            QCoreApplication::quit();
        else
            form->deleteLater();
        break;
    }
}

void SetCloseHooked(QWidget *form, bool hooked)
{
    form->setProperty(CloseHookedProperty, hooked ? QVariant(true) : QVariant());
}

void DeliverCloseEvent(QWidget *form, QCloseEvent &event)
{
    // Drops a choice made before this close, so that TakeCloseAction sees only what this event's
    // handling sets.
    form->setProperty(CloseActionProperty, QVariant());
    // QWidget::event is protected; through the base class it is the widget's own event handling.
    static_cast<QObject *>(form)->event(&event);
}

namespace {

// Catches the close event of a form that no hook handles, to carry out the action its closeEvent
// chose, with caFree as the preset.
class TCloseWatch : public QObject
{
public:
    explicit TCloseWatch(QWidget *form) : FForm(form) { form->installEventFilter(this); }
    ~TCloseWatch() override
    {
        if (FForm)
            FForm->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != FForm || event->type() != QEvent::Close)
            return false;
        auto &close = static_cast<QCloseEvent &>(*event);
        // The form's own closeEvent may delete it; the guarded copy then reads null and no action
        // is applied.
        QPointer<QWidget> form = FForm;
        DeliverCloseEvent(form, close);
        if (form)
            ApplyCloseAction(form, close, TakeCloseAction(form, close, caFree));
        // The event was already delivered above; true keeps Qt from delivering it a second time.
        return true;
    }

private:
    QPointer<QWidget> FForm;
};

} // namespace

void CloseAndFreeForm(QWidget *form)
{
    if (form->property(CloseHookedProperty).toBool()) {
        form->close();
        return;
    }
    // close() delivers its event before it returns, so a watch on the stack is enough. It removes
    // its filter on leaving the scope.
    TCloseWatch watch(form);
    form->close();
}

QPoint FirstFramePlace(QSize frame, const QRect &over, const QRect &area)
{
    QRect placed(QPoint(), frame);
    placed.moveCenter(over.center());
    // The cap at the far edge comes first and the near edge wins. With an area from 0 to 1920, a
    // length of 400 starting at 1700 moves to 1520; a length of 2000 is capped to -80 or less and
    // then raised to 0.
    const auto fit = [](int start, int length, int low, int span) {
        return std::max(low, std::min(start, low + span - length));
    };
    return {fit(placed.left(), frame.width(), area.left(), area.width()),
            fit(placed.top(), frame.height(), area.top(), area.height())};
}

void CenterOverForm(QWidget *form, const QWidget *over)
{
    if (!over || over == form)
        return;
    // Without a screen the rectangle stays invalid and the clamping below is skipped.
    const QRect area = over->screen() ? over->screen()->availableGeometry() : QRect();
    const QRect outer = over->frameGeometry();
    const QRect own = form->frameGeometry();
    // The difference may be negative: a form 800 wide over one 600 wide at left 500 lands at 400.
    int left = outer.left() + (outer.width() - own.width()) / 2;
    int top = outer.top() + (outer.height() - own.height()) / 2;
    if (area.isValid()) {
        left = qMax(left, area.left());
        top = qMax(top, area.top());
    }
    form->move(left, top);
}

QWidget *ActiveFormForCentering()
{
    return QApplication::activeWindow();
}

void CenterOnActiveForm(QWidget *form)
{
    CenterOverForm(form, ActiveFormForCentering());
}
