/*
 * Tests how exceptions record their call stack and how the recorded addresses become text or XML.
 * ThrowFromHere and WrapIt supply known frames, and OwnMap loads the map of the running test
 * program so that these frames can be found by name. SetStackTracing chooses the content, the form
 * and the greatest depth, while SetStackResolver installs the function that turns an address into
 * unit, symbol and line. Both settings outlast a test, which is why the fixture resets them.
 */
#include "foundation/diagnostics/StackTrace.h"

#include "foundation/base/Global.h"
#include "foundation/diagnostics/MapFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Written by ThrowFromHere just before it throws and read by the test that looks for this line in
// the trace.
int ThrowLine = 0;

// Must not be inlined: the tests look for this function as a frame of its own.
[[gnu::noinline]] void ThrowFromHere()
{
    // The throw has to stay on the very next line, or the line number expected in the trace is
    // wrong.
    ThrowLine = __LINE__ + 1;
    throw EMorvellant(QStringLiteral("innen"));
}

[[gnu::noinline]] void WrapIt()
{
    try {
        ThrowFromHere();
    } catch (...) {
        // The inner exception can be picked up only inside the handler, where
        // std::current_exception() still refers to it.
        throw EMorvellant(QStringLiteral("außen"), std::current_exception());
    }
}

// Stack tracing is process-wide: every test leaves it off again.
class StackTraceTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // Runs after a failed ASSERT too. The resolver has to go as well, since it may hold a
        // pointer to a map that belonged to the finished test.
        SetStackTracing(stmModuleList, stfXml, 0);
        SetStackResolver({});
    }

    // The map the build wrote beside this test program.
    static std::unique_ptr<TMap> OwnMap()
    {
        // Without binding the symbol names stay whole, as the map gives them, and no owner types
        // are added.
        TMapFile reader({.NoBinding = true});
        reader.Load(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                    QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
                    QStringLiteral(".map"));
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(reader.Errors().empty()) << qPrintable(reader.Errors().front().ErrorText());
        return reader.TakeMap();
    }
};

} // namespace

TEST_F(StackTraceTest, ExceptionsRecordTheirStackOnlyWhileTracingIsOn)
{
    try {
        ThrowFromHere();
    } catch (const EMorvellant &e) {
        // Checks the state without tracing: the exception carries neither addresses nor text.
        EXPECT_TRUE(e.StackAddresses().empty());
        EXPECT_TRUE(e.StackTrace().isEmpty());
    }
    SetStackTracing(stmAddresses, stfText, 3);
    try {
        ThrowFromHere();
    } catch (const EMorvellant &e) {
        // The call stack is deeper than the limit of 3, so the limit decides the count.
        EXPECT_EQ(e.StackAddresses().size(), 3u);
    }
}

TEST_F(StackTraceTest, TheTraceResolvesToUnitSymbolAndLineOverTheProgramsMap)
{
    const auto map = OwnMap();
    SetStackTracing(stmModuleList, stfText, 40);
    // The lambda holds a plain pointer; map keeps the ownership and must live as long as traces
    // are resolved through it.
    const TMap *resolverMap = map.get();
    SetStackResolver([resolverMap](std::uint64_t address, const TCodeModule &module, bool xml) {
        return ResolveAddress(*resolverMap, address, module, xml);
    });
    try {
        WrapIt();
        // Reached only if WrapIt returns without throwing.
        FAIL();
    } catch (const EMorvellant &e) {
        // The outer exception shows where the first failure happened.
        const std::exception *inner = e.Inner();
        ASSERT_NE(inner, nullptr);
        // The outer exception carries the addresses of the inner one instead of its own, so the
        // trace leads to ThrowFromHere and not to the handler in WrapIt.
        EXPECT_EQ(e.StackAddresses(), dynamic_cast<const Exception *>(inner)->StackAddresses());
        // Each line of the text form ends with a line feed, which would otherwise leave an empty
        // last entry.
        const QStringList lines = e.StackTrace().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const auto throwing = std::find_if(lines.begin(), lines.end(), [](const QString &line) {
            return line.contains(QStringLiteral("ThrowFromHere"));
        });
        ASSERT_NE(throwing, lines.end()) << qPrintable(lines.join(QLatin1Char('\n')));
        // Only the constructors of the exception come before the throwing function, which is shown
        // with the line of its throw, followed by its caller.
        for (auto line = lines.begin(); line != throwing; ++line)
            EXPECT_TRUE(line->contains(QStringLiteral("EMorvellant::EMorvellant("))) << qPrintable(*line);
        // The number in brackets is the source line; what follows the plus sign depends on the
        // build and is left unchecked.
        EXPECT_TRUE(throwing->contains(
            QStringLiteral(" StackTraceTest.(anonymous namespace)::ThrowFromHere() [%1] + ").arg(ThrowLine)))
            << qPrintable(*throwing);
        // Guards the access to the next line: the throwing function could be the last one in the
        // trace.
        ASSERT_NE(throwing + 1, lines.end());
        EXPECT_TRUE(
            (throwing + 1)->contains(QStringLiteral("StackTraceTest.(anonymous namespace)::WrapIt()")))
            << qPrintable(*(throwing + 1));
        // An address has at least eight hexadecimal digits and may have more.
        EXPECT_TRUE(lines[0].contains(QRegularExpression(QStringLiteral("^[0-9a-f]{8,}h "))));
    }

    // The XML form escapes what the symbol names hold.
    SetStackTracing(stmModuleList, stfXml, 40);
    try {
        ThrowFromHere();
    } catch (const EMorvellant &e) {
        const QString xml = e.StackTrace();
        EXPECT_TRUE(xml.startsWith(QStringLiteral("<stack><item>")));
        EXPECT_TRUE(xml.endsWith(QStringLiteral("</item></stack>")));
        EXPECT_TRUE(xml.contains(QStringLiteral("ThrowFromHere()")));
    }
}

TEST_F(StackTraceTest, WithoutResolverModuleOffsetsAndTheModulesMet)
{
    // One address from the program and one from the Qt library; the ASSERTs below make sure that
    // they really lie in different modules.
    const auto inProgram = reinterpret_cast<std::uintptr_t>(&ThrowFromHere);
    const auto inQt = reinterpret_cast<std::uintptr_t>(&qVersion);
    const TCodeModule program = CodeModuleOf(inProgram);
    const TCodeModule qt = CodeModuleOf(inQt);
    ASSERT_TRUE(program.Program);
    ASSERT_FALSE(qt.Program);
    ASSERT_TRUE(qt.FileName.startsWith(QStringLiteral("libQt6Core.so")));
    // The program's address comes twice, yet the list at the end of the trace names each module
    // once, in the order first met: the program, then Qt.
    const TAddresses addresses = {inProgram, inQt, inProgram};

    const QString base = QString::number(program.Base, 16);
    // Item addresses are offsets from the module's base, padded to eight digits, while the base
    // itself is written without padding.
    const QString offset = QStringLiteral("%1").arg(inProgram - program.Base, 8, 16, QLatin1Char('0'));
    const QString programName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString xml = StackTraceText(addresses, stmModuleList, stfXml);
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<stack><item module=\"%1\" addr=\"%2\"/>").arg(base, offset)));
    EXPECT_TRUE(xml.endsWith(
        QStringLiteral("<module addr=\"%1\" name=\"%2\"/><module addr=\"%3\" name=\"%4\"/></stack>")
            .arg(base, programName, QString::number(qt.Base, 16), qt.FileName)))
        << qPrintable(xml);

    // One line for each address, the repeated one included, and no module list behind them.
    EXPECT_EQ(StackTraceText(addresses, stmModuleOffsets, stfText)
                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                  .size(),
              3);
    // The text form pads 0x1234 to eight digits and ends the line; the XML form below writes the
    // bare digits.
    EXPECT_EQ(StackTraceText({0x1234}, stmAddresses, stfText), QStringLiteral("00001234\n"));
    EXPECT_EQ(StackTraceText({0x1234}, stmAddresses, stfXml),
              QStringLiteral("<stack><item>1234</item></stack>"));
    // No addresses give an empty string, not an empty stack element.
    EXPECT_TRUE(StackTraceText({}, stmModuleList, stfXml).isEmpty());
}

TEST_F(StackTraceTest, AnAddressOutsideTheProgramNamesItsModule)
{
    const auto map = OwnMap();
    const auto inQt = reinterpret_cast<std::uintptr_t>(&qVersion);
    const TCodeModule qt = CodeModuleOf(inQt);
    // The map describes the program only, so an address in Qt gets its offset within the library
    // and the library's file name instead of a symbol.
    const QString text = ResolveAddress(*map, inQt, qt, false);
    EXPECT_EQ(text, QStringLiteral("%1h %2").arg(inQt - qt.Base, 8, 16, QLatin1Char('0')).arg(qt.FileName));
}
