#include "foundation/registry/Registry.h"
#include "templateproc/browser/tests/EngineTestSetup.h"
#include "templateproc/core/base/Zep.Errors.h"
#include "templateproc/core/base/Zep.Report.Intf.h"
#include "templateproc/core/media/Zep.Provider.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/zep/Zelp.h"
#include "testsupport/Caught.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

std::string S(const QString &text)
{
    return text.toStdString();
}

// An XHTML template of the body, with the template language bound to "zel".
QString Page(const QString &body)
{
    return QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:zel=\"urn:xslt-zel\"><head>"
                          "<title>Begleitzettel</title></head><body>") +
           body + QStringLiteral("</body></html>");
}

void WriteDefault(const QString &key, const QString &name, const QString &value)
{
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.OpenKey(key, true));
    registry.WriteString(name, value);
}

// A processor whose results go into a fresh temporary folder.
class Zep : public testing::Test
{
protected:
    Zep()
    {
        EXPECT_TRUE(HeadlessEngineReady());
        zep.SetOutput(dir.path());
    }

    QString Write(const QString &name, const QString &content) const
    {
        const QString fileName = dir.filePath(name);
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
        return fileName;
    }

    QTemporaryDir dir;
    TZep zep;
};

TEST_F(Zep, ARunWithoutTemplateRaisesTheTemplateMissingAfterLoggingIt)
{
    const EZelMiss error = Caught<EZelMiss>([&] { zep.Execute(); });
    EXPECT_EQ(S(error.message()), "Vorlage fehlt");
    EXPECT_TRUE(zep.GetErrorLog().FatalError());
    EXPECT_TRUE(zep.Errors().contains(QStringLiteral("Vorlage fehlt"))) << S(zep.Errors());
}

TEST_F(Zep, AnEmptyTemplateNameIsTheTemplateMissing)
{
    const EZelMiss error = Caught<EZelMiss>([&] { zep.LoadTemplate(QString()); });
    EXPECT_EQ(S(error.message()), "Vorlage fehlt");
}

TEST_F(Zep, ARegisteredTemplateNameLoadsItsFileAndTheRunFillsItFromTheSource)
{
    const QString file =
        Write(QStringLiteral("note.htm"), Page(QStringLiteral("<p zel:content=\"/source/data/name\">x</p>")));
    WriteDefault(QStringLiteral("Software\\Wendrasoll\\ZelApp\\Template\\Begleitzettel"), QString(), file);
    zep.Clear();
    zep.LoadTemplate(QStringLiteral("Begleitzettel"));
    EXPECT_EQ(S(zep.Template()), S(file));
    zep.AddSource(QStringLiteral("<data><name>Anna</name></data>"), QString());
    EXPECT_TRUE(zep.Execute());
    EXPECT_TRUE(zep.Text().contains(QStringLiteral("<p>Anna</p>"))) << S(zep.Text());
}

TEST_F(Zep, FailingRulesLeaveTheResultAndEndInTheSummaryOfTheirCount)
{
    const struct
    {
        const char *body;
        const char *message;
    } cases[] = {
        {"<p zel:content=\"concat(\">a</p><p>fertig</p>", "Bei der Ausführung ist ein Fehler aufgetreten"},
        {"<p zel:content=\"concat(\">a</p><p zel:content=\"concat(\">b</p><p>fertig</p>",
         "Bei der Ausführung sind 2 Fehler aufgetreten"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        zep.Clear();
        zep.SetOutput(dir.path());
        zep.SetTarget(QStringLiteral("result.htm"));
        zep.SetText(Page(QString::fromUtf8(c.body)));
        const ETotalErr error = Caught<ETotalErr>([&] { zep.Execute(); });
        EXPECT_EQ(S(error.message()), c.message);
        EXPECT_EQ(error.ErrorCode(), EZelError::Code);
        QFile result(dir.filePath(QStringLiteral("result.htm")));
        ASSERT_TRUE(result.open(QIODevice::ReadOnly));
        EXPECT_TRUE(result.readAll().contains("fertig"));
    }
}

TEST_F(Zep, OptionsReadBackWhatWasWrittenAndStartAtTheirInitialValues)
{
    EXPECT_EQ(S(zep.GetOption(optZelVersion).toString()), "1.0");
    EXPECT_EQ(S(zep.GetOption(optProcVersion).toString()), "2.52.65");
    EXPECT_EQ(zep.GetOption(optMaxLevel).toInt(), 20);
    EXPECT_EQ(zep.GetOption(optMaxNesting).toInt(), 100);
    EXPECT_EQ(zep.GetOption(optShowErrors).toInt(), 2);
    EXPECT_EQ(zep.GetOption(optPresWhiteSpace).toBool(), true);
    EXPECT_EQ(S(zep.GetOption(optDefaultValue).toString()), " ");
    zep.Clear();
    EXPECT_EQ(S(zep.GetOption(optZelVersion).toString()), "3.0");

    const struct
    {
        TOption option;
        QVariant value;
    } cases[] = {
        {optUseMSXML40, true},
        {optPresWhiteSpace, false},
        {optCreateFiles, 2},
        {optCreateReports, 3},
        {optSourceOutFile, QStringLiteral("quelle.xml")},
        {optPrintTemplate, QStringLiteral("druck.htm")},
        {optZelVersion, QStringLiteral("2.0")},
        {optDefaultValue, QStringLiteral("-")},
        {optSourceAsUtc, true},
        {optShowErrors, 0},
        {optErrorTemplate, QStringLiteral("fehler.htm")},
        {optReportTemplate, QStringLiteral("report.htm")},
        {optDebugOptions, 0x40},
        {optNoSkip, true},
        {optDefaultTarget, QStringLiteral("ergebnis.pdf")},
        {optTextAsStringValue, true},
        {optMaxNesting, 7},
        {optMaxLevel, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(S(TOptionStrings::AsString(c.option)));
        zep.SetOption(c.option, c.value);
        EXPECT_EQ(S(zep.GetOption(c.option).toString()), S(c.value.toString()));
    }
}

TEST_F(Zep, OptionsThatCannotBeReadWrittenOrDoNotExistAreRefusedByName)
{
    const struct
    {
        std::function<void()> call;
        const char *message;
    } cases[] = {
        {[&] { zep.SetOption(optProcVersion, QStringLiteral("9")); },
         "Der Option \"ProcVersion\" kann kein Wert zugewiesen werden"},
        {[&] { zep.SetOption(optSourceXML, QStringLiteral("<a/>")); },
         "Der Option \"SourceXML\" kann kein Wert zugewiesen werden"},
        {[&] { zep.GetOption(optBrowserText); }, "Die Option \"BrowserText\" kann nicht gelesen werden"},
        {[&] { zep.GetOption(TOption(0)); }, "Die Option 0 ist nicht definiert"},
        {[&] { zep.SetOption(TOption(43), 1); }, "Die Option 43 ist nicht definiert"},
        {[&] { zep.SetOption(optShowErrors, 7); }, "Der Wert 7 ist für die Option \"ShowErrors\" ungültig"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(S(Caught<EZelError>(c.call).message()), c.message);
        EXPECT_TRUE(zep.Errors().contains(QString::fromUtf8(c.message).toHtmlEscaped()) ||
                    zep.Errors().contains(QString::fromUtf8(c.message)))
            << S(zep.Errors());
    }
}

TEST_F(Zep, ANullSourceAddsNothing)
{
    const QString before = zep.GetOption(optSourceXML).toString();
    zep.AddSource(QVariant(), QStringLiteral("leer"));
    EXPECT_EQ(S(zep.GetOption(optSourceXML).toString()), S(before));
    zep.AddSource(QStringLiteral("<data><name>Anna</name></data>"), QString());
    EXPECT_TRUE(zep.GetOption(optSourceXML).toString().contains(QStringLiteral("Anna")));
}

TEST_F(Zep, AnotherProcessorAsSourceMergesItsErrorsAndItsResultInsteadOfData)
{
    TZep other;
    other.SetOutput(dir.path());
    other.SetTarget(QStringLiteral("inner.htm"));
    other.SetText(Page(QStringLiteral("<p zel:content=\"concat(\">a</p>")));
    EXPECT_THROW(other.Execute(), ETotalErr);

    const QString sourceBefore = zep.GetOption(optSourceXML).toString();
    zep.AddSource(QVariant::fromValue<IZepInst *>(&other), QString());
    EXPECT_EQ(S(zep.GetOption(optSourceXML).toString()), S(sourceBefore));
    EXPECT_TRUE(zep.GetErrorLog().HasErrors());
    EXPECT_NE(zep.GetSession().Provider()->Find(QStringLiteral("inner.htm")), nullptr);

    // Itself as source changes nothing.
    const int errors = zep.GetErrorLog().Count();
    zep.AddSource(QVariant::fromValue<IZepInst *>(&zep), QString());
    EXPECT_EQ(zep.GetErrorLog().Count(), errors);
}

TEST_F(Zep, TransformFindsTheTemplateThroughTheFilesProgramIdOrFailsWithoutOne)
{
    const QString templateFile = Write(QStringLiteral("liste.htm"),
                                       Page(QStringLiteral("<p zel:content=\"/source/liste/name\">x</p>")));
    const QString unknown =
        Write(QStringLiteral("a.xml"),
              QStringLiteral("<?zel-app progid=\"Unbekannt\"?><liste><name>Ute</name></liste>"));
    EXPECT_EQ(S(Caught<EZelMiss>([&] { zep.Transform(unknown); }).message()), "Vorlage fehlt");

    EXPECT_EQ(
        S(Caught<EZelError>([&] { zep.Transform(dir.filePath(QStringLiteral("fehlt.xml"))); }).message()),
        S(QStringLiteral("Datei \"%1\" nicht gefunden").arg(dir.filePath(QStringLiteral("fehlt.xml")))));

    WriteDefault(QStringLiteral("Software\\Wendrasoll\\ZelApp\\ProgId\\Liste"), QStringLiteral("Template"),
                 templateFile);
    const QString known =
        Write(QStringLiteral("b.xml"),
              QStringLiteral("<?zel-app progid=\"Liste\"?><liste><name>Ute</name></liste>"));
    zep.Clear();
    zep.Transform(known);
    EXPECT_TRUE(zep.Text().contains(QStringLiteral("<p>Ute</p>"))) << S(zep.Text());
}

TEST_F(Zep, EvaluateAnswersTheValueOrAnEmptyTextWithTheErrorInTheLog)
{
    zep.AddSource(QStringLiteral("<data><n>4</n></data>"), QString());
    EXPECT_EQ(S(zep.Evaluate(QStringLiteral("/source/data/n * 2"))), "8");
    EXPECT_FALSE(zep.GetErrorLog().HasErrors());
    EXPECT_EQ(S(zep.Evaluate(QStringLiteral("concat("))), "");
    EXPECT_TRUE(zep.GetErrorLog().HasErrors());
}

TEST_F(Zep, SaveAsWritesTheResultAndNothingAfterAFatalError)
{
    zep.SetText(Page(QStringLiteral("<p zel:content=\"'Tür 4'\">x</p>")));
    zep.Execute();
    zep.SaveAs(dir.filePath(QStringLiteral("kopie.htm")));
    QFile copy(dir.filePath(QStringLiteral("kopie.htm")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(copy.readAll()).contains(QStringLiteral("Tür 4")));

    zep.Clear();
    EXPECT_THROW(zep.LoadTemplate(dir.filePath(QStringLiteral("fehlt.htm"))), EZelError);
    zep.SaveAs(dir.filePath(QStringLiteral("nie.htm")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("nie.htm"))));
}

} // namespace
