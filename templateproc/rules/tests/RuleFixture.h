#pragma once

#include "templateproc/core/base/Zep.Context.h"
#include "templateproc/core/session/Zep.Include.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/core/xml/XmlUtils.Document.h"
#include "templateproc/rules/Zep.Output.Intf.h"

#include <QStringList>
#include <QTemporaryDir>

#include <string>

#include <gtest/gtest.h>

// The output of a run as far as the walk asks it; the media it is asked to save are listed as their names
// and target names.
class TTestOutput : public IOutput
{
public:
    TShowError ShowError() const override { return Show; }
    void SaveMedium(TMedium &medium, const QString &fileName) override
    {
        Saved << medium.Name() + QLatin1Char('>') + fileName;
    }
    QString GetLink(const TMedium *target) override { return QStringLiteral("media/") + target->Name(); }
    TShowError Show = seAll;
    QStringList Saved;
};

// A template body, the content of the root element after the walk, and the one error the walk logs
// (nullptr for none).
struct TWalkCase
{
    const char *Body;
    const char *Result;
    const char *Error;
};

// A run of the walk over a template given as text, with a data store over a session whose folders are a
// fresh temporary folder; the template document stays for inspection.
class RuleFixture : public testing::Test
{
protected:
    RuleFixture();
    ~RuleFixture() override;

    // A source of the store: XML text, or a file written into the temporary folder.
    void AddData(const QString &xml);
    QString Write(const QString &name, const QByteArray &content) const;
    // Loads the template and walks it; the template's prefix of the template namespace is found as the
    // document run finds it. Answers the serialised content of the root element, without formatting.
    QString Run(const QString &templateText);
    // Run of the body inside a root element "div" that binds the prefix to the template namespace.
    QString RunBody(const char *body, const char *prefix = "zel");
    // RunBody of each case with a fresh error log, compared with the case's result and error.
    template <size_t N>
    void CheckWalks(const TWalkCase (&cases)[N])
    {
        for (const TWalkCase &c : cases)
            CheckWalk(c);
    }
    void CheckWalk(const TWalkCase &c);
    // Walks the template document as it is.
    void Walk();
    // The serialised children of the node.
    static QString Inner(const xmlNode *node);
    // The messages the error log holds, in order.
    QStringList Errors();

    QTemporaryDir dir;
    TSession session;
    TSource source{session};
    TInclude include{session};
    TTestOutput output;
    TXMLDOMDocument doc;
    TContext root;
    // The stop state the last walk ended in.
    TStop stop = TStop::sNone;
    // Milliseconds that pass between the start of the walk's progress timer and the walk.
    int delayBeforeWalk = 0;
};

// A walk over the data element "name" Anna in the current language version, errors not shown in place.
class CurrentRuleFixture : public RuleFixture
{
protected:
    CurrentRuleFixture()
    {
        AddData(QStringLiteral("<data><name>Anna</name></data>"));
        session.ZelVersion = vers30;
        output.Show = seNone;
    }
};

// Texts as the messages of failed expectations show them readably; a list joined by "|".
inline std::string S(const QString &text)
{
    return text.toStdString();
}
inline std::string S(const QStringList &texts)
{
    return texts.join(QLatin1Char('|')).toStdString();
}
