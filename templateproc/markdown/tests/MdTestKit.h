#pragma once

#include "templateproc/markdown/Md.Block.Body.h"
#include "templateproc/markdown/Md.Elements.h"
#include "templateproc/markdown/Md.Finders.h"
#include "templateproc/markdown/Md.Generator.Attribute.h"
#include "templateproc/markdown/Md.Generator.Block.h"
#include "templateproc/markdown/Md.Generator.Inline.h"
#include "templateproc/markdown/Md.Inline.Text.h"
#include "templateproc/markdown/Md.Session.Main.h"
#include "templateproc/markdown/Md.Statistics.h"

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

// Small generators that drive the framework in its tests, independent of the converter's own generators:
// a body, one-line paragraphs, indented code, text, characters, blanks, paired inline markup, a bullet
// list and attribute blocks.
namespace MdTest {

using namespace Markdown;

// The document body under the kit's own name, so that traces and element dumps tell the kit's root apart.
class TTestBody : public TBodyGenerator
{
};

// A paragraph of one line; it ends where its line ends.
class TTestLine : public TSectionGenerator
{
public:
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
    bool BlockEnd(int &Cursor, TElement *Element) override;
};

// Lines indented by a tab or four blanks; each line is read by the block-code finder.
class TTestCode : public TCodeBlockGenerator
{
public:
    TGeneratorFlags Flags() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
};

// "- " items of a bullet list: the item generator and its delegate.
class TTestItem : public TBlockGenerator
{
public:
    TGeneratorFlags Flags() const override;
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
};

class TTestList : public TDelegateGenerator
{
public:
    explicit TTestList(TGenerator *Item) : FItem(Item) {}
    TGenerator *CreateItemGenerator() override { return FItem; }
    TElement *CreateElement(int StartPos) override;

private:
    TGenerator *FItem;
};

// The converter's text generator under the kit's name, which traces and finder tests show.
class TTestText : public TTextGenerator
{
};

// A run of code text up to the delimiters in force.
class TTestTextRun : public TTestText
{
public:
    bool Detect(int &Cursor, TElement *Parent) override;
};

// The converter's character generator under the kit's name.
class TTestChar : public TCharGenerator
{
};

// Blanks and tabs not followed by the line end become one blank.
class TTestSpace : public TSingleGenerator
{
public:
    TGeneratorFlags Flags() const override;
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TElement *CreateElement(int StartPos) override;
};

// Swallows control characters and succeeds at the end sentinel without moving; counts its detections.
class TTestUndef : public TPseudoGenerator
{
public:
    bool Detect(int &Cursor, TElement *Parent) override;
    int Detections = 0;
};

// Paired markup with one character on each side, "_" or "*" style: the opener must be followed by a
// non-white character other than itself, the closer must follow a non-white character.
class TTestPaired : public TInlineGenerator
{
public:
    using TFactory = std::function<TElement *(TGenerator_ *, int)>;
    TTestPaired(QChar Key, TFactory Factory, TGeneratorFlags Flags = {},
                const QString &ElementClass = QString());
    TGeneratorFlags Flags() const override;
    QString ElementClass() const override;
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    bool CheckEnd(int &Cursor, TElement *Element) override;
    TElement *CreateElement(int StartPos) override;

private:
    QChar FKey;
    TFactory FFactory;
    TGeneratorFlags FFlags;
    QString FElementClass;
};

// "{...}" at the end of a line: its attributes go to the enclosing element.
class TTestAttribs : public TAttributesGenerator
{
public:
    TElement *CreateElement(int StartPos) override;
    // A canceled block is given up, so its characters are read again as text.
    bool IsValidElement(TElement *Element) override;
    void CloseElement(int &Cursor, TElement *Element) override;
};

// "#name" inside an attribute block.
class TTestIdAttrib : public TAttributeGenerator
{
public:
    TCharSet StartChars() const override;
    bool Detect(int &Cursor, TElement *Parent) override;
    TAttribute *CreateAttribute() override;

private:
    QString FValue;
};

// The five lists, empty until a test fills them.
class TTestLists : public TGeneratorsList_
{
public:
    TTestLists();
};

// The six finders over the test lists, in the registry's order.
class TTestFinders : public TFinders_
{
public:
    TTestFinders();
    TGenerator_F *MacroGenerator() override { return nullptr; }
    TTestLists &Lists() { return static_cast<TTestLists &>(*GeneratorsList); }
};

// A converter made of test generators: fill the lists, then Open and Parse.
class TKit
{
public:
    TKit();
    ~TKit();

    // The common set: body, line paragraphs, indented code, text, characters, blanks and control
    // characters.
    void AddStandard();
    template <class T, class... Args>
    T *Add(TGenerators *List, Args &&...args)
    {
        return static_cast<T *>(List->Add(new T(std::forward<Args>(args)...)));
    }
    TGenerators *Inline() const { return FFinders->GeneratorsList->InlineGenerators; }
    TGenerators *Block() const { return FFinders->GeneratorsList->BlockGenerators; }
    TGenerators *BlockCode() const { return FFinders->GeneratorsList->BlockCodeGenerators; }
    TGenerators *Attribute() const { return FFinders->GeneratorsList->AttributeGenerators; }
    TGenerators *Delegate() const { return FFinders->GeneratorsList->DelegateGenerators; }

    // Creates the session; the lists are registered with the finders now.
    void Open();
    // Parses the source into the session's body; opens first when needed.
    TElement *Parse(const QString &Source);
    // The body written without declaration and indentation.
    QString Xml() const;
    QStringList Dump() const;

    TMainSession &Session() { return *FSession; }
    TFinders_ &Finders() { return FSession ? FSession->Finders() : *FFinders; }
    TStatistics Statistics;
    TTestBody *Body = nullptr;
    TTestUndef *Undef = nullptr;
    TTestText *Text = nullptr;
    TTestChar *Char = nullptr;

private:
    TTestFinders *FFinders = nullptr;
    std::unique_ptr<TTestFinders> FOwnFinders;
    std::unique_ptr<TMainSession> FSession;
};

// The element tree written as XML without declaration.
QString WriteXml(const TElement *Element);

} // namespace MdTest
