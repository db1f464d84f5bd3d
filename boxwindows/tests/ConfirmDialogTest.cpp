// The confirmation question's wording and layout.
#include "boxwindows/Confirm.Dialog.h"
#include "ui/tests/Screenshot.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

// The subject stays "Messung" for every gender, so the texts show that only the article changes,
// even where the result is not good German. With quOne the count is ignored: 5 still gives the
// singular. With quSel, 0 and 1 give the singular and 2 the plural; with quAll, 1 gives the
// singular and 12 the plural. quNone yields an empty text, and cfNoSave names neither subject nor
// count.
TEST(ConfirmDialog, TheQuestionFollowsCountAndGender)
{
    struct Case
    {
        TConfirm confirm;
        TQuant quant;
        int count;
        TGender gender;
        const char *text;
    };
    const Case cases[] = {
        {cfDelete, quOne, 5, genFEM, "Soll die Messung \"M 7\" gelöscht werden?"},
        {cfDelete, quOne, 1, genMAL, "Soll der Messung \"M 7\" gelöscht werden?"},
        {cfDelete, quSel, 1, genNEU, "Soll das selektierte Messung gelöscht werden?"},
        {cfDelete, quSel, 0, genFEM, "Soll die selektierte Messung gelöscht werden?"},
        {cfDelete, quSel, 2, genFEM, "Sollen alle 2 selektierten Messung gelöscht werden?"},
        {cfDelete, quAll, 1, genMAL, "Soll der Messung gelöscht werden?"},
        {cfDelete, quAll, 12, genNEU, "Sollen alle 12 Messung gelöscht werden?"},
        {cfDelete, quNone, 3, genNEU, ""},
        {cfNoSave, quOne, 1, genFEM, "Die Änderungen gehen verloren. Fortfahren?"},
    };
    for (const Case &c : cases) {
        TConfirmMsg msg;
        msg.Confirm = c.confirm;
        msg.Quant = c.quant;
        msg.Count = c.count;
        msg.Gender = c.gender;
        msg.Subject = QStringLiteral("Messung");
        msg.Name = QStringLiteral("M 7");
        EXPECT_EQ(TFormConfirm::Message(msg), QString::fromUtf8(c.text)) << c.text;
    }
}

TEST(ConfirmDialog, TheDialogGrowsWithItsMessageAndAsksAfreshEachTime)
{
    TFormConfirm form;
    TConfirmMsg msg;
    msg.Quant = quOne;
    msg.Gender = genFEM;
    msg.Subject = QStringLiteral("Messreihe");
    msg.Name = QStringLiteral("Tür 1");
    form.SetRequest(msg);
    // Ticked between two requests, so the later check proves that SetRequest itself clears the
    // box.
    form.CheckBoxNoMore().setChecked(true);
    const int shortHeight = form.height();
    // Each of the 400 letters becomes the four characters "Tür ", which gives 1600 characters with
    // spaces where the text can wrap.
    msg.Name = QString(400, QLatin1Char('x')).replace(QLatin1Char('x'), QStringLiteral("Tür "));
    form.SetRequest(msg);
    EXPECT_GT(form.height(), shortHeight);
    EXPECT_FALSE(form.NoMore()) << "every request starts unchecked";
    EXPECT_EQ(form.CheckBoxNoMore().text(), QStringLiteral("Diese Frage für Messreihe nicht mehr stellen"));
    // Checked with the long message, where a fixed position of the buttons would overlap the text:
    // the message comes first, then the buttons, then the check box.
    EXPECT_GE(form.ButtonYes().y(), form.ConfirmMessage().geometry().bottom());
    EXPECT_GT(form.CheckBoxNoMore().y(), form.ButtonYes().y());
    EXPECT_TRUE(form.ButtonYes().isDefault());
    msg.Name = QStringLiteral("Tür 1");
    form.SetRequest(msg);
    form.show();
    Keep(form, "Confirm");
}
