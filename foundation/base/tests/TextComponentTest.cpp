#include "foundation/base/ClassesX.ComponentText.h"
#include "foundation/base/ClassesX.TextComponent.h"
#include "foundation/base/Exceptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(TextComponent, ValidFollowsTheText)
{
    QObject form;
    auto *component = new TTextComponent(&form);
    EXPECT_EQ(form.findChild<TTextComponent *>(QStringLiteral("TextComponent")), component);
    EXPECT_FALSE(component->Valid());
    component->setProperty("Text", QStringLiteral("a.xml|b.xml"));
    EXPECT_TRUE(component->property("Valid").toBool());
    component->SetValid(true);
    EXPECT_EQ(component->Text(), QStringLiteral("a.xml|b.xml"));
    component->SetValid(false);
    EXPECT_EQ(component->Text(), QString());
}

TEST(ComponentText, WritesTheObjectTreeAsText)
{
    QTemporaryDir dir;
    QObject root;
    root.setObjectName(QStringLiteral("Layout"));
    auto *component = new TTextComponent(&root);
    component->SetText(QStringLiteral("Datei 'eins'"));
    const QString fileName = dir.filePath(QStringLiteral("layout.txt"));
    SaveComponentText(root, fileName);
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("object Layout: QObject\n"
                                                                "  object TextComponent: TTextComponent\n"
                                                                "    Text = 'Datei ''eins'''\n"
                                                                "    Valid = True\n"
                                                                "  end\n"
                                                                "end\n"));
    EXPECT_THROW(SaveComponentText(root, dir.filePath(QStringLiteral("fehlt/layout.txt"))), EWriteError);
}
