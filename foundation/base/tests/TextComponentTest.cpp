/*
 * Checks a component that holds a text, and the writer that turns a tree of QObjects into indented
 * text. The writer goes through the properties known to Qt's meta-object system, so classes under
 * test need Q_OBJECT and declared properties. Each object gives a block with its name and class,
 * its properties and then its children.
 */
#include "foundation/base/ClassesX.ComponentText.h"
#include "foundation/base/ClassesX.TextComponent.h"
#include "foundation/base/Exceptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Numbers of the narrower and wider kinds that a component's published properties may hold.
class TNumbers : public QObject
{
    Q_OBJECT
    Q_PROPERTY(short Small MEMBER Small)
    Q_PROPERTY(char Letter MEMBER Letter)
    Q_PROPERTY(float Ratio MEMBER Ratio)
    Q_PROPERTY(qulonglong Big MEMBER Big)

public:
    using QObject::QObject;
    // The values sit where a wrong conversion shows: a negative short, a char that must not appear
    // as a letter, a fraction that binary floats hold exactly, and the largest unsigned 64-bit
    // number, which would come out as -1 if treated as signed.
    short Small = -5;
    char Letter = 'A';
    float Ratio = 0.5F;
    qulonglong Big = 18446744073709551615ULL;
};

} // namespace

TEST(TextComponent, ValidFollowsTheText)
{
    QObject form;
    auto *component = new TTextComponent(&form);
    // The component is found under this name without the test having set it, so construction
    // assigns it. The form owns the component and deletes it.
    EXPECT_EQ(form.findChild<TTextComponent *>(QStringLiteral("TextComponent")), component);
    EXPECT_FALSE(component->Valid());
    // Setting the text through the property system must have the same effect as calling SetText.
    component->setProperty("Text", QStringLiteral("a.xml|b.xml"));
    EXPECT_TRUE(component->property("Valid").toBool());
    // Valid is true exactly while there is a text here. Setting it to true keeps the text, and
    // setting it to false clears it.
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
    // Each level is indented by two spaces, and a quote inside a text is doubled. The object name
    // appears in the opening line and not again among the properties.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("object Layout: QObject\n"
                                                                "  object TextComponent: TTextComponent\n"
                                                                "    Text = 'Datei ''eins'''\n"
                                                                "    Valid = True\n"
                                                                "  end\n"
                                                                "end\n"));
    // The missing folder is not created; the failure arrives as an exception.
    EXPECT_THROW(SaveComponentText(root, dir.filePath(QStringLiteral("fehlt/layout.txt"))), EWriteError);
}

// Every integer is written as its digits, a short and a char (a number of one byte) alike, as an int is;
// no number is quoted as a text.
TEST(ComponentText, WritesNumbersOfEveryWidthAsNumbers)
{
    QTemporaryDir dir;
    TNumbers numbers;
    numbers.setObjectName(QStringLiteral("Numbers"));
    const QString fileName = dir.filePath(QStringLiteral("numbers.txt"));
    SaveComponentText(numbers, fileName);
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The char holds 'A' and is written as its code 65. The order of the lines is that of the
    // property declarations.
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("object Numbers: TNumbers\n"
                                                                "  Small = -5\n"
                                                                "  Letter = 65\n"
                                                                "  Ratio = 0.5\n"
                                                                "  Big = 18446744073709551615\n"
                                                                "end\n"));
}

#include "TextComponentTest.moc"
