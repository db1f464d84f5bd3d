/*
 * Builds small element trees by hand and checks what the element classes answer and how the trees
 * are written. One helper makes an element that is closed and finalized under its parent, and a
 * second uses it for texts. Outside the dump and class switch tests the elements have a null
 * generator, so they are seen apart from any parsing. The roots mostly stand on the stack, while
 * their children come from new. The last two tests turn to child lists and also compare the count
 * of live pool blocks before and after.
 */
#include "MdTestKit.h"

#include "foundation/base/Exceptions.h"
#include "templateproc/markdown/Md.Attribute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace MdTest;

namespace {

// A closed, finalized element of class T under parent.
template <class T, class... Args>
T *Closed(TElement *parent, Args &&...args)
{
    // Start 1 and stop 2 are mere placeholders that make the element count as closed; args follow
    // the generator and the start position in the constructor of T. With a null parent the caller
    // would own the result.
    auto *element = new T(nullptr, 1, std::forward<Args>(args)...);
    if (parent)
        parent->Add(element);
    element->Close(2);
    element->Finalize();
    return element;
}

TString *Text(TElement *parent, const QString &text)
{
    return Closed<TString>(parent, text);
}

} // namespace

TEST(ElementTest, WritingFollowsTheStateOfEachElement)
{
    TBody body(nullptr, 1);
    body.Close(9);
    auto *emphasis = Closed<TEmphasis>(&body);
    emphasis->AddAttribute(new TTitleAttr(QString()));
    emphasis->AddAttribute(new TIdAttr(QStringLiteral("e")));
    emphasis->AddAttribute(new TCmdAttr(QStringLiteral("c")));
    Text(emphasis, QStringLiteral("a<"));
    Text(Closed<TQuote>(&body), QStringLiteral("q"));
    auto *canceled = Closed<TStrong>(&body);
    // Canceling takes away only the tags: the text added below is still written, as the s in the
    // expected output.
    canceled->Cancel();
    Text(canceled, QStringLiteral("s"));
    auto *ignored = Closed<TParagraph>(&body);
    Text(ignored, QStringLiteral("x"));
    ignored->Ignore();
    // The constructor with a name and a value makes a definition, which stays in the tree but is
    // not written.
    body.Add(new TString(nullptr, 1, QStringLiteral("name"), QStringLiteral("definition")));
    body.LastChild()->Close(2);
    // Made without the helper because it must stay neither closed nor finalized, like markup whose
    // end never came.
    auto *open = new TStrong(nullptr, 1);
    body.Add(open);
    Text(open, QStringLiteral("o"));
    Closed<TBreak>(&body);
    Closed<THorRule>(&body);
    // Of the three attributes only the id is written. Between em and br just qso remains: q from
    // the quote, s from the canceled strong and o from the open one, each without tags. The
    // ignored paragraph's x is missing, and br and hr get an end tag although they are leaves.
    EXPECT_EQ(WriteXml(&body), QStringLiteral("<body><em id=\"e\">a&lt;</em>qso<br></br><hr></hr></body>"));
}

TEST(ElementTest, NamesOfTheElementClasses)
{
    // Level 0 is raised to 1, so the name is still a valid heading.
    THeader zero(nullptr, 1, 0);
    THeader three(nullptr, 1, 3);
    EXPECT_EQ(zero.ElementName(), QStringLiteral("h1"));
    EXPECT_EQ(three.ElementName(), QStringLiteral("h3"));
    TRow row(nullptr, 1);
    auto *cell = new TCell(nullptr, 1);
    row.Add(cell);
    EXPECT_EQ(cell->ElementName(), QStringLiteral("td"));
    // The cell has no flag of its own: it asks its row, so setting the row's flag changes the name
    // of a cell added earlier.
    row.SetTabHeader(true);
    EXPECT_EQ(cell->ElementName(), QStringLiteral("th"));

    struct TTag
    {
        QString text;
        QString name;
        bool noEndTag;
    };
    // The name ends at the first blank or slash, and a slash at the very end means that no end tag
    // follows: "img src=x /" gives img without an end tag, "a href" gives a with one.
    for (const TTag &tag : {TTag{"br/", "br", true}, TTag{"a href=\"x\"", "a", false},
                            TTag{"img src=x /", "img", true}, TTag{"span", "span", false}}) {
        THtml html(nullptr, 1, tag.text);
        EXPECT_EQ(html.ElementName(), tag.name) << qPrintable(tag.text);
        EXPECT_EQ(html.NoEndTag(), tag.noEndTag) << qPrintable(tag.text);
        EXPECT_EQ(html.Empty(), !tag.noEndTag) << "an element without end tag is not empty";
    }

    TNewLine line(nullptr, 1);
    line.SetIndent(2);
    EXPECT_EQ(line.GetText(), QStringLiteral("\r\n    "));
    // Each level takes two blanks, so 60 levels would need 120; the limit cuts them to 80, and
    // with the two characters of the line break the size is 82.
    line.SetIndent(60);
    EXPECT_EQ(line.GetText().size(), 82) << "at most 80 blanks";
    EXPECT_EQ(TNbSpace(nullptr, 1).GetText(), QString(QChar(0x00A0)));
}

TEST(ElementTest, LeavesAndLinksRefuseWithGermanMessages)
{
    TBreak leaf(nullptr, 1);
    auto *child = new TString(nullptr, 1, QStringLiteral("a"));
    try {
        leaf.Add(child);
        FAIL() << "a leaf took a child";
    } catch (const Exception &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Element kann keine Unter-Elemente aufnehmen"));
    }
    // The refused child was never taken over, so it still belongs to the test.
    delete child;
    EXPECT_THROW(leaf.AsParent(), Exception);
    TParagraph paragraph(nullptr, 1);
    QString url;
    QString title;
    try {
        paragraph.SetLink(url, title);
        FAIL();
    } catch (const Exception &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Element kann keinen Link aufnehmen"));
    }
    try {
        paragraph.GetLink(url, title);
        FAIL();
    } catch (const Exception &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Element hat keinen Link"));
    }
    TBlockMacro macro(nullptr, 1);
    macro.SetLink(QStringLiteral("a.md"), QStringLiteral("ignored"));
    // The old value makes the last check meaningful: GetLink must overwrite the title, since a
    // block macro keeps the address but not the title given to SetLink.
    title = QStringLiteral("old");
    macro.GetLink(url, title);
    EXPECT_EQ(url, QStringLiteral("a.md"));
    EXPECT_TRUE(title.isEmpty());
}

TEST(ElementTest, ExpandGivesDeepCopies)
{
    TMacro macro(nullptr, 0, QStringLiteral("m"), TAsDefinition{});
    macro.AddAttribute(new TClassAttr(QStringLiteral("outer")));
    auto *paragraph = Closed<TParagraph>(&macro);
    paragraph->AddAttribute(new TAnyAttr(QStringLiteral("lang"), QStringLiteral("de")));
    auto *original = Text(paragraph, QStringLiteral("a"));
    auto *link = Closed<THyperlink>(paragraph);
    link->SetLink(QStringLiteral("u"), QStringLiteral("t"));

    TBody body(nullptr, 1);
    body.Close(2);
    auto *use = Closed<TInlineMacro>(&body);
    // Copies the children of the macro below use and its attributes onto use; the macro itself
    // stays unchanged and can be expanded again.
    use->Expand(&macro);
    ASSERT_EQ(use->ChildCount(), 1);
    auto *copy = dynamic_cast<TParagraph *>(use->FirstChild());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, paragraph);
    EXPECT_EQ(copy->Parent(), use);
    auto *copiedText = dynamic_cast<TString *>(copy->FirstChild());
    ASSERT_TRUE(copiedText);
    // Changing the copy shows whether the text is shared: the original must still read a.
    copiedText->SetValue(QStringLiteral("changed"));
    EXPECT_EQ(original->Value(), QStringLiteral("a")) << "the macro body stays as it was";
    // The inline macro writes no tag of its own, so the paragraph appears directly in the body and
    // the class outer does not show. It is checked on use itself below, as is the link target,
    // which the empty a element does not reveal.
    EXPECT_EQ(WriteXml(&body), QStringLiteral("<body><p lang=\"de\">changed<a></a></p></body>"));
    QString url;
    QString title;
    copy->LastChild()->GetLink(url, title);
    EXPECT_EQ(url + title, QStringLiteral("ut"));
    ASSERT_TRUE(use->Attributes());
    EXPECT_EQ(use->Attributes()->front()->Value(), QStringLiteral("outer"));
}

TEST(ElementTest, GetStringTakesOnlyDirectTextChildren)
{
    TParagraph paragraph(nullptr, 1);
    Text(Closed<TEmphasis>(&paragraph), QStringLiteral("x"));
    Text(&paragraph, QStringLiteral("a"));
    Closed<TSymbol>(&paragraph, QChar('b'));
    Closed<TBlank>(&paragraph);
    // The x lies inside the emphasis and is passed over; the text a, the symbol b and the blank
    // are direct children and give "ab ".
    EXPECT_EQ(paragraph.GetString(), QStringLiteral("ab "));
    // A macro reads one level deeper than a paragraph does: it takes the string of each paragraph
    // and joins them with a blank.
    TMacro macro(nullptr, 1);
    Text(Closed<TParagraph>(&macro), QStringLiteral("one"));
    Text(Closed<TParagraph>(&macro), QStringLiteral("two"));
    EXPECT_EQ(macro.GetString(), QStringLiteral("one two"));
}

// The trimming pass joins a run into room for the lengths the pieces measure: each piece writes exactly
// its text there, and never beyond the end of the room it is given.
TEST(ElementTest, TextPiecesWriteTheirMeasuredTextWithinTheRoom)
{
    TNewLine line(nullptr, 1);
    line.SetIndent(1);
    const TString string(nullptr, 1, QStringLiteral("abc"));
    const TSymbol symbol(nullptr, 1, QChar('*'));
    const TBlank blank(nullptr, 1);
    const TNbSpace space(nullptr, 1);
    for (const TElement *piece :
         std::initializer_list<const TElement *>{&string, &symbol, &blank, &space, &line}) {
        const QString text = piece->GetText();
        int length = -1;
        ASSERT_TRUE(piece->IsTextOnly(length)) << qPrintable(text);
        EXPECT_EQ(length, text.size()) << qPrintable(text);
        // Tried with exactly enough room and with one character too few; for the pieces of one
        // character the second room is 0, and nothing may be written.
        for (const qsizetype room : {text.size(), text.size() - 1}) {
            // One character longer than the text and filled with '#', so that a write past the
            // room shows up. For "abc" with room 2 the buffer must read "ab##".
            QString buffer(text.size() + 1, QChar('#'));
            QChar *const out = buffer.data();
            const QChar *end = piece->WriteText(out, out + room);
            EXPECT_EQ(end - out, room) << qPrintable(text);
            EXPECT_EQ(buffer, text.left(room) + QString(buffer.size() - room, QChar('#')))
                << qPrintable(text);
        }
    }
    // TrimEmpty deletes elements that call themselves empty, so a blank that did so would vanish
    // from between two words.
    EXPECT_FALSE(blank.Empty());
}

TEST(ElementTest, ConvertPutsTheTargetInPlace)
{
    TBody body(nullptr, 1);
    body.Close(9);
    Closed<TParagraph>(&body);
    auto *paragraph = Closed<TParagraph>(&body);
    paragraph->AddAttribute(new TIdAttr(QStringLiteral("p")));
    Text(paragraph, QStringLiteral("t"));
    auto *header = new THeader(nullptr, 1, 2);
    header->Close(2);
    // The header was not added to the body beforehand: Convert puts it where the paragraph stood
    // and hands it the attributes and children. The paragraph pointer is not used after this.
    paragraph->Convert(header);
    ASSERT_EQ(body.ChildCount(), 2);
    EXPECT_EQ(body.LastChild(), header);
    EXPECT_EQ(header->Parent(), &body);
    EXPECT_EQ(header->FirstChild()->Parent(), header);
    // The first paragraph still counts as a child but has no content, so it leaves no trace in the
    // output.
    EXPECT_EQ(WriteXml(&body), QStringLiteral("<body><h2 id=\"p\">t</h2></body>"));
}

TEST(ElementTest, CancelTypeSparesExemptClasses)
{
    TBody body(nullptr, 1);
    auto *outer = Closed<TEmphasis>(&body);
    auto *html = Closed<THtml>(outer, QStringLiteral("span"));
    auto *innerHtml = Closed<THtml>(html, QStringLiteral("span"));
    auto *inner = Closed<TEmphasis>(innerHtml);
    auto *strong = Closed<TStrong>(inner);
    // The search goes up through the ancestors and does not stop at the first match: inner and
    // outer are both canceled, although two html elements lie between them. The strong it starts
    // from has another type and stays.
    strong->CancelType(0, typeid(TEmphasis));
    EXPECT_TRUE(inner->Canceled());
    EXPECT_TRUE(outer->Canceled());
    EXPECT_FALSE(strong->Canceled());
    // Both html elements match the type asked for and still stay, as does the body below: these
    // classes are exempt from canceling.
    innerHtml->CancelType(0, typeid(THtml));
    EXPECT_FALSE(innerHtml->Canceled());
    EXPECT_FALSE(html->Canceled());
    body.CancelType(0, typeid(TBody));
    EXPECT_FALSE(body.Canceled());
}

TEST(ElementTest, ElementClassSwitchAddsTheClassFirst)
{
    TTestPaired generator(QChar('*'), nullptr, {}, QStringLiteral("asterisk"));
    // The switch is global and read when an element is constructed, so it is on only while the
    // first two are made. No check stands before it is turned off again, so a failing one cannot
    // leave it on for later tests.
    ElementClassEnabled = true;
    TEmphasis marked(&generator, 1);
    // Without a generator there is no name to take the class from, so the switch has no effect.
    TEmphasis unmarked(nullptr, 1);
    ElementClassEnabled = false;
    TEmphasis later(&generator, 1);
    ASSERT_TRUE(marked.Attributes());
    EXPECT_EQ(marked.Attributes()->front()->AttrName(), QStringLiteral("class"));
    EXPECT_EQ(marked.Attributes()->front()->Value(), QStringLiteral("asterisk"));
    EXPECT_FALSE(unmarked.Attributes());
    EXPECT_FALSE(later.Attributes());
}

TEST(ElementTest, DumpLinesOfAParsedTree)
{
    TKit kit;
    kit.AddStandard();
    kit.Parse(QStringLiteral("ab"));
    // Positions count from 1 and the stop lies one past the last character: the text ab fills 1
    // and 2 and reads [1,3]. Each level of depth adds four blanks.
    EXPECT_EQ(kit.Dump(), QStringList({
                              "[1,3] TBody <- TTestBody \u00BBab\u00AC\u00AB",
                              "    [1,3] TParagraph <- TTestLine \u00BBab\u00AC\u00AB",
                              "        [1,3] TText <- TTestText  = \"ab\"",
                          }));
    // An element that was never closed has no stop, so its line says open in place of the range.
    auto *open = new TStrong(kit.Text, 0);
    kit.Session().Body()->Add(open);
    EXPECT_EQ(kit.Dump().last(), QStringLiteral("    open TStrong <- TTestText \u00BB\u00AB"));
}

// A child list keeps its first children in itself and moves to blocks of the pool, and from 64 children
// to the heap, as it grows: adding at the end, inserting at the front and in the middle, removing, and
// replacing keep the order a plain vector keeps, the siblings follow, and freeing the parent gives every
// block back.
TEST(ElementTest, ChildListsKeepTheirOrderAsTheyGrowAndShrink)
{
    const std::size_t liveBefore = TElementPool::LiveBlocks();
    {
        TBlock parent(nullptr, 1);
        std::vector<TElement *> model;
        // Compares the list with the model by index, by sibling and by iterator, as these are
        // separate ways to read it. The first child must have no previous sibling.
        const auto expectSame = [&](int step) {
            ASSERT_EQ(parent.ChildCount(), int(model.size())) << step;
            for (std::size_t i = 0; i < model.size(); ++i) {
                ASSERT_EQ(parent.Elements()->At(int(i)), model[i]) << step << " at " << i;
                ASSERT_EQ(model[i]->PrevSibling(), i > 0 ? model[i - 1] : nullptr) << step << " at " << i;
            }
            EXPECT_TRUE(
                std::equal(parent.Elements()->begin(), parent.Elements()->end(), model.begin(), model.end()))
                << step;
        };
        // Five steps add three children net, as cases 2 and 3 keep the count, so 150 steps end at
        // 90 and pass the move to the heap at 64. The model already holds two elements when case 2
        // first needs a middle one.
        for (int step = 0; step < 150; ++step) {
            auto *child = new TText(nullptr, step + 1, step + 2);
            switch (step % 5) {
            case 0:
                parent.AddAt(0, child);
                model.insert(model.begin(), child);
                break;
            case 1:
                parent.AddAt(int(model.size() / 2), child);
                model.insert(model.begin() + std::ptrdiff_t(model.size() / 2), child);
                break;
            case 2: {
                // Takes out a child in the middle instead, keeping the new one.
                TElement *middle = model[model.size() / 2];
                // Remove only takes the child out of the list; the caller then owns it and has to
                // delete it.
                parent.Remove(middle);
                model.erase(model.begin() + std::ptrdiff_t(model.size() / 2));
                delete middle;
                parent.Add(child);
                model.push_back(child);
                break;
            }
            case 3: {
                TElement *old = model.front();
                // Replace frees the old child itself, unlike Remove, so old must not be deleted or
                // used afterwards.
                parent.Replace(old, child);
                model.front() = child;
                break;
            }
            default:
                parent.Add(child);
                model.push_back(child);
            }
            expectSame(step);
        }
        EXPECT_THROW(parent.Elements()->At(int(model.size())), std::out_of_range);
        EXPECT_THROW(parent.Elements()->At(-1), std::out_of_range);
        while (!model.empty()) {
            // Delete takes the element out of its parent and frees it; pop_back then drops a
            // pointer that is no longer valid. The negative step number marks the shrinking phase
            // in a failure message.
            model.back()->Delete();
            model.pop_back();
            expectSame(-int(model.size()));
        }
        // Filled again past 64 so that the parent's destructor, at the end of this block, has both
        // children and a grown list to free before the count is compared.
        for (int i = 0; i < 70; ++i)
            parent.Add(new TText(nullptr, i + 1, i + 2));
    }
    EXPECT_EQ(TElementPool::LiveBlocks(), liveBefore);
}

// Taking all elements out of a list (the trimming pass rebuilds lists so) hands over the elements in their
// order, wherever they were kept, and leaves the list empty and ready for new ones.
TEST(ElementTest, TakeAllLeavesAnEmptyList)
{
    const std::size_t liveBefore = TElementPool::LiveBlocks();
    // The counts run from an empty list to one far beyond 64, with 64 and 65 close to the move to
    // the heap.
    for (int count : {0, 1, 4, 5, 64, 65, 200}) {
        std::vector<std::unique_ptr<TElement>> owned;
        // With false the list does not own its elements; the unique pointers in owned free them at
        // the end of each round.
        TElementList list(false);
        for (int i = 0; i < count; ++i) {
            owned.push_back(std::make_unique<TText>(nullptr, i + 1, i + 2));
            list.Append(owned.back().get());
        }
        const TElementVector items = list.TakeAll();
        EXPECT_EQ(list.Count(), 0) << count;
        ASSERT_EQ(items.size(), std::size_t(count));
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(items[std::size_t(i)], owned[std::size_t(i)].get()) << count << " at " << i;
        // Appending the same elements again shows that the emptied list can still grow.
        for (TElement *element : items)
            list.Append(element);
        ASSERT_EQ(list.Count(), count);
        // For a count of 0 a null pointer is looked up, and the expected index 0 - 1 = -1 is the
        // answer for an element not found.
        EXPECT_EQ(list.IndexOf(owned.empty() ? nullptr : owned.back().get()), count - 1);
    }
    EXPECT_EQ(TElementPool::LiveBlocks(), liveBefore)
        << "a list that does not own its elements frees only its blocks";
}
