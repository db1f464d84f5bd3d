/*
 * Exercises interface handles handed out by objects that keep no reference count. The object is
 * owned by a std::unique_ptr, by the stack or by nobody, QueryInterface gives out TIntRef handles
 * to it, and the tests compare what the handles do while it lives and after it is freed. Using or
 * releasing a handle too late must raise an Exception, whose text lostMessage turns into a
 * comparable string. The last test covers the default answers of the text and dispatch base
 * classes.
 */
#include "foundation/base/ClassesX.IntObject.h"
#include "foundation/base/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class ICounter
{
public:
    virtual int Next() = 0;

protected:
    // Protected and not virtual: a counter cannot be deleted through ICounter, so freeing stays
    // with the owner of the whole object or with IFreeInstance.
    ~ICounter() = default;
};

class TCounter : public TNoRefCountIntObject, public ICounter
{
public:
    int Next() override { return ++FValue; }

private:
    int FValue = 0;
};

class TTitle : public TTextObject
{
public:
    void SetText(const QString &text) override { FText = text; }
    QString GetText() override { return FText; }
    bool GetValid() override { return !FText.isEmpty(); }

private:
    QString FText;
};

// Gives an empty string when the action raises nothing, so comparing with QString() checks that it
// stayed silent. An exception of another type passes through and fails the test.
QString lostMessage(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &error) {
        return error.message();
    }
    return QString();
}

} // namespace

TEST(IntObject, HandlesWorkWhileTheObjectLives)
{
    auto owner = std::make_unique<TCounter>();
    TIntRef<ICounter> counter = owner->QueryInterface<ICounter>();
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->Next(), 1);
    EXPECT_EQ((*counter).Next(), 2);
    EXPECT_TRUE(counter.IsValid());
    EXPECT_FALSE(owner->QueryInterface<IText>()); // the object offers no IText: empty handle
}

TEST(IntObject, UseOrReleaseAfterTheOwnerFreedTheObjectIsReported)
{
    auto owner = std::make_unique<TCounter>();
    TIntRef<ICounter> counter = owner->QueryInterface<ICounter>();
    // Two handles on one object, because use and release after the free are separate paths and
    // both must report.
    TIntRef<ICounter> second = counter;
    owner.reset();
    EXPECT_FALSE(counter.IsValid());
    EXPECT_EQ(lostMessage([&] { counter->Next(); }),
              QStringLiteral("Interface für TCounter nicht mehr gültig"));
    EXPECT_EQ(lostMessage([&] { second.reset(); }),
              QStringLiteral("Interface für TCounter nicht mehr gültig"));
    EXPECT_FALSE(second); // cleared all the same
    // The failed release above has emptied the handle, so there is no lost object left to report.
    EXPECT_EQ(lostMessage([&] { second.reset(); }), QString());
}

TEST(IntObject, ClearedReferenceThenFreeRaisesNothing)
{
    auto owner = std::make_unique<TCounter>();
    TIntRef<ICounter> counter = owner->QueryInterface<ICounter>();
    // Released while the object still lives, so the owner frees an object that no handle refers
    // to.
    counter.reset();
    EXPECT_NO_THROW(owner.reset());
    EXPECT_THROW(counter->Next(), Exception); // an empty handle is no interface
}

TEST(IntObject, ReleaseThroughIFreeInstanceFreesTheObject)
{
    // Held by a plain pointer on purpose: Release frees the object, and a smart pointer would
    // delete it a second time.
    auto *object = new TCounter;
    TIntRef<ICounter> counter = object->QueryInterface<ICounter>();
    TIntRef<IFreeInstance> freeInstance = object->QueryInterface<IFreeInstance>();
    freeInstance->Release();
    EXPECT_FALSE(counter.IsValid());
}

TEST(IntObject, TextObjectAndDispatchDefaults)
{
    TTextObject plain;
    // The base class drops the text it is given, yet still calls itself valid; TTitle overrides
    // all three methods.
    plain.SetText(QStringLiteral("x"));
    EXPECT_EQ(plain.GetText(), QString());
    EXPECT_TRUE(plain.GetValid());

    TTitle title;
    // Declared after title, so the handle is destroyed before the object it refers to.
    TIntRef<IText> text = title.QueryInterface<IText>();
    text->SetText(QStringLiteral("Kraft"));
    EXPECT_EQ(title.GetText(), QStringLiteral("Kraft"));

    TNoRefCountDispObject dispatch;
    int count = 1;
    QVariant result;
    QList<int> ids;
    EXPECT_EQ(dispatch.GetTypeInfoCount(count), E_NOTIMPL);
    EXPECT_EQ(dispatch.GetIDsOfNames({QStringLiteral("a")}, ids), E_NOTIMPL);
    EXPECT_EQ(dispatch.Invoke(1, {}, result), E_NOTIMPL);
    EXPECT_EQ(dispatch.GetTypeInfo(0, result), E_NOTIMPL);
}
