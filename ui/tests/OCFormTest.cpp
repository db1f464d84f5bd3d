/*
 * Shows a dialog with an Ok and a Cancel button and checks their texts, sizes, places and results.
 * UpdatePanelOC colours the dialog and reveals the button panel, so tests that click or measure
 * the buttons call it before showing the form.
 */
#include "ui/controls/OCForm.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(FormOC, ButtonsAtTheBottomRight)
{
    TFormOC form;
    UpdatePanelOC(form, QColor(0xF0, 0xF4, 0xF8));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.size(), QSize(304, 185));
    QPushButton *ok = form.ButtonOk();
    QPushButton *cancel = form.ButtonCancel();
    EXPECT_EQ(ok->objectName(), QStringLiteral("ButtonOk"));
    EXPECT_EQ(cancel->objectName(), QStringLiteral("ButtonCancel"));
    EXPECT_EQ(ok->text(), QStringLiteral("&Ok"));
    EXPECT_EQ(ok->toolTip(), QStringLiteral("Änderungen übernehmen"));
    EXPECT_EQ(cancel->text(), QStringLiteral("A&bbrechen"));
    EXPECT_EQ(cancel->toolTip(), QStringLiteral("Änderungen verwerfen"));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->size(), QSize(75, 25));
    EXPECT_EQ(cancel->size(), QSize(75, 25));

    // Mapped to the form, because a widget's own position is relative to its parent.
    const QRect okAt(ok->mapTo(&form, QPoint()), ok->size());
    const QRect cancelAt(cancel->mapTo(&form, QPoint()), cancel->size());
    // QRect::right() is left + width - 1, hence the added 1.
    EXPECT_EQ(cancelAt.right() + 1 + 6, okAt.left()) << "6 pixels between the buttons";
    EXPECT_EQ(cancelAt.top(), okAt.top());
    EXPECT_GT(okAt.right(), 304 - 30);
    EXPECT_GT(okAt.bottom(), 185 - 30);
    EXPECT_EQ(form.PanelOC()->height(), 45);
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0xF0, 0xF4, 0xF8));

    form.resize(500, 300);
    // The form grows by 196 and 115 pixels, so buttons that follow the corner pass the limits of
    // 150 and 100. The wait lets the layout catch up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ok->mapTo(&form, QPoint()).x() > okAt.x() + 150; }));
    EXPECT_GT(ok->mapTo(&form, QPoint()).y(), okAt.y() + 100) << "anchored right and bottom";
}

TEST(FormOC, PanelHiddenUntilTheDialogIsShownAsTheProgramShowsIt)
{
    TFormOC form;
    EXPECT_TRUE(form.PanelOC()->isHidden());
    UpdatePanelOC(form, Qt::white);
    EXPECT_FALSE(form.PanelOC()->isHidden());
}

TEST(FormOC, OkAcceptsCancelAndEscapeReject)
{
    const struct
    {
        bool ok;
        int result;
    } cases[] = {{true, QDialog::Accepted}, {false, QDialog::Rejected}};
    for (const auto &c : cases) {
        TFormOC form;
        UpdatePanelOC(form, Qt::white);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // Connected before the click, or the signal would be missed.
        QSignalSpy finished(&form, &QDialog::finished);
        QTest::mouseClick(c.ok ? form.ButtonOk() : form.ButtonCancel(), Qt::LeftButton);
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.at(0).at(0).toInt(), c.result);
    }
    TFormOC form;
    form.show();
    form.activateWindow();
    // The key press needs an active window to reach the dialog reliably.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
}

} // namespace
