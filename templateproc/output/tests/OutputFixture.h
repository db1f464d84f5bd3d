#pragma once

#include "templateproc/core/session/Zep.Include.h"
#include "templateproc/core/session/Zep.Session.h"
#include "templateproc/core/source/Zep.Source.h"
#include "templateproc/document/Zep.Document.h"
#include "templateproc/output/Zep.Output.h"
#include "templateproc/output/Zep.Server.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// A template document whose runs go to a TOutput, in a session whose local HTTP server is the real one,
// its target folder a temporary one.
class OutputFixture : public testing::Test
{
protected:
    OutputFixture();
    ~OutputFixture() override;

    // An XHTML template with the title "Prüfbericht" and the body, which holds at least one rule.
    static QString Template(const QString &body);
    // Runs the template with the target name (relative names are in the target folder unless the test
    // changed it); failures of the run pass on.
    void Run(const QString &target, const QString &body);
    QString File(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    TSession session{[](bool debug) { return std::make_unique<TServer>(debug); }};
    TSource source{session};
    TInclude include{session};
    TDocument document{session, source, include};
    TOutput output{session, source, document, include};
};

// The default body: a heading, a paragraph made by a rule and a red box of 100 by 50 pixels at the top left.
extern const char *const SampleBody;
