/*
 * The tests check how a window is closed and freed, and how one window is placed over another.
 * TPlainForm turns a number into the outcome of a close event, so one table of cases can drive the
 * same CloseAndFreeForm call to different ends. The placement tests compare positions with a work
 * area: a fixed rectangle for FirstFramePlace, the primary screen's own for CenterOverForm.
 */
#include "ui/controls/FormUtils.h"

#include "testsupport/WaitFor.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// A window outside any form manager whose close event does what Action says: ignore it, or choose
// an action.
class TPlainForm : public QWidget
{
public:
    explicit TPlainForm(int action) : FAction(action) {}

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // A negative number refuses the close. With caFree the event stays accepted and no action
        // is set, so that case shows that freeing is the default.
        if (FAction < 0)
            event->ignore();
        else if (FAction != caFree)
            SetCloseAction(this, TCloseAction(FAction));
    }

private:
    int FAction;
};

} // namespace

TEST(FormUtilsTest, CloseAndFreeFormFreesAFormUnlessItChoosesOtherwise)
{
    const struct
    {
        int action;
        bool freed;
        bool visible;
    } cases[] = {{caFree, true, false}, {-1, false, true}, {caNone, false, true}, {caHide, false, false}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.action);
        QPointer<QWidget> form = new TPlainForm(row.action);
        form->show();
        CloseAndFreeForm(form);
        // A deleteLater takes effect only when its event is delivered, and no event loop runs
        // here. Without this line a form freed that way would still look alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(form.isNull(), row.freed);
        if (form) {
            EXPECT_EQ(form->isVisible(), row.visible);
            delete form;
        }
    }
}

// A frame centred over its owner's, moved only as far as it takes to lie whole on the work area.
TEST(FormUtilsTest, TheFirstFramePlaceLiesWholeOnTheWorkArea)
{
    // The lowest top for a frame 621 high is 30 + 970 - 621 = 379, so the frame whose owner lies
    // low ends there instead of at about 440.
    const QRect area(0, 30, 1600, 970);
    const struct
    {
        const char *Case;
        QSize Frame;
        QRect Over;
        QPoint Expected;
    } cases[] = {
        {"centred over its owner", {400, 300}, {100, 100, 800, 600}, {300, 250}},
        {"owner low on the screen", {902, 621}, {0, 500, 1600, 500}, {349, 379}},
        {"owner high and left", {400, 300}, {-500, -200, 400, 300}, {0, 30}},
        {"owner right", {400, 300}, {1500, 200, 400, 300}, {1200, 200}},
        {"no owner: on the work area", {902, 621}, area, {349, 204}},
        {"wider and higher than the work area", {1700, 1100}, {100, 100, 800, 600}, {0, 30}},
    };
    for (const auto &row : cases)
        EXPECT_EQ(FirstFramePlace(row.Frame, row.Over, area), row.Expected) << row.Case;
}

TEST(FormUtilsTest, CenterOverFormCentresAndKeepsTheTopLeftOnTheWorkArea)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Centring a 200 by 100 form over a 400 by 300 owner adds 100 to each coordinate. Only the
    // left and top edges are held: past the right and bottom the form stays outside the area.
    const struct
    {
        QPoint over;
        QPoint expected;
    } cases[] = {
        {{100, 100}, {200, 200}},
        {{area.left() - 300, area.top() - 250}, {area.left(), area.top()}},
        {{area.right() + 1, area.bottom() + 1}, {area.right() + 101, area.bottom() + 101}},
    };
    QWidget over;
    QWidget form;
    over.setGeometry(0, 0, 400, 300);
    form.setGeometry(0, 0, 200, 100);
    for (const auto &row : cases) {
        over.move(row.over);
        CenterOverForm(&form, &over);
        EXPECT_EQ(form.pos(), row.expected);
    }
    const QPoint before = form.pos();
    CenterOverForm(&form, nullptr);
    CenterOverForm(&form, &form);
    EXPECT_EQ(form.pos(), before);
}
