/*
 * Runs whole templates through the fixture and checks the files that end up in its temporary
 * folder. The fixture's constructor switches file creation on and puts a small logo into a media
 * folder, so a test only has to call Run with a template and compare what was written. The result
 * and the files its rules add land side by side in that folder.
 */
#include "OutputFixture.h"

#include "templateproc/core/media/Zep.Provider.h"

#include <QDir>
#include <QFile>

namespace {

// A file that cannot be opened yields a marker text, so a comparison fails visibly and a missing
// file is not taken for an empty one.
QByteArray ReadFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The rules that hand files to the output: provided media saved beside the result, exports.
class RuleOutput : public OutputFixture
{
protected:
    RuleOutput()
    {
        output.CreateFiles = cfEver;
        QDir(dir.path()).mkdir(QStringLiteral("media"));
        QFile logo(File(QStringLiteral("media/logo.png")));
        EXPECT_TRUE(logo.open(QIODevice::WriteOnly));
        // The bytes reach the disk when logo is closed at the end of the constructor, before a
        // test runs.
        logo.write("png");
    }
};

TEST_F(RuleOutput, AProvidedFileIsSavedAsTheTargetAndTheImagePointsAtIt)
{
    Run(QStringLiteral("bericht.html"),
        QStringLiteral("<img src=\"alt.png\"><zel:provide explicitInput=\"%1\" target=\"bild.png\">'logo.png'"
                       "</zel:provide></img><img src=\"alt.png\"><zel:provide link=\"none\" name=\"zwei\">"
                       "'logo.png'</zel:provide></img>")
            .arg(File(QStringLiteral("media"))));
    EXPECT_TRUE(session.ErrorLog().Report().SelectNodes(QStringLiteral("//@value")).empty())
        << session.ErrorLog().Report().Xml().toStdString();
    EXPECT_EQ(ReadFile(File(QStringLiteral("bild.png"))), QByteArray("png"));
    const QString html = QString::fromUtf8(ReadFile(File(QStringLiteral("bericht.html"))));
    EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"bild.png\"/>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"alt.png\"/>"))) << html.toStdString();
}

TEST_F(RuleOutput, AnExportSavesTheResultOnceMore)
{
    Run(QStringLiteral("bericht.html"),
        QStringLiteral("<p><zel:export>kopie.html</zel:export><zel:content>'Tür 4'</zel:content></p>"));
    const QString copy = QString::fromUtf8(ReadFile(File(QStringLiteral("kopie.html"))));
    EXPECT_TRUE(copy.contains(QStringLiteral("<p>Tür 4</p>"))) << copy.toStdString();
}

} // namespace
