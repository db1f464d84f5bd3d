#include "foundation/xml/SaxSaveFile.h"
#include "foundation/base/DeviceWrite.h"

#include "foundation/base/Exceptions.h"
#include "foundation/base/tests/ErrorChain.h"
#include "foundation/xml/XmlDom.h"
#include "testsupport/Caught.h"
#include "testsupport/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Writes the text as the XML writers do: a write cut short is continued, and a failing one raises.
void Put(QIODevice &device, const QByteArray &text)
{
    if (!WriteAll(device, text))
        throw Exception(device.errorString());
}

} // namespace

// A disk that fills up while a document is written: the save reports it and the file on disk stays
// as it was, whether the document goes out in one small piece, in many or in one large one.
TEST(SaxSaveFile, AFullDiskLeavesTheOldFileIntact)
{
    const auto pieces = [](int count, int size) {
        return [count, size](const QString &path) {
            SaveXmlFile(path, [count, size](QIODevice &device) {
                for (int i = 0; i < count; ++i)
                    Put(device, QByteArray(size, 'a'));
            });
        };
    };
    const struct
    {
        const char *name;
        std::function<void(const QString &)> save;
    } cases[] = {
        {"one piece below the file's buffer", pieces(1, 6000)},
        {"many small pieces", pieces(100, 60)},
        {"one piece above the file's buffer", pieces(1, 100000)},
        {"a DOM document",
         [](const QString &path) {
             TDomDocument doc(false);
             doc.LoadXml("<root>" + QByteArray(6000, 'd') + "</root>");
             doc.Save(path);
         }},
    };
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("doc.xml"));
    const QByteArray old = "<old/>";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        {
            const TFileSizeLimit full(2000);
            const Exception error = Caught<Exception>([&] { c.save(path); });
            EXPECT_TRUE(ErrorChain(error).join(QLatin1Char('|')).endsWith(TFileSizeLimit::Reason()))
                << ErrorChain(error).join(QLatin1Char('|')).toStdString();
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.xml"});
    }

    // With room enough the same saves write the whole document.
    cases[1].save(path);
    EXPECT_EQ(QFile(path).size(), 6000);
    cases[3].save(path);
    TDomDocument back(false);
    back.Load(path);
    EXPECT_TRUE(back.Xml().contains("<root>" + QByteArray(6000, 'd') + "</root>"));
}
