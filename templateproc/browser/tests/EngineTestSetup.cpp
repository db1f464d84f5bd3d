#include "templateproc/browser/tests/EngineTestSetup.h"

#include "templateproc/browser/BrowserUtils.Engine.h"
#include "templateproc/browser/BrowserUtils.Renderer.h"
#include "templateproc/browser/BrowserUtils.h"
#include "testsupport/WaitFor.h"

namespace {

// The engine reads its switches when the application object is made, which the common test main does
// after the static objects of the executable. The program's first browser control switches the shared
// renderer on; here a test's plain browser may come first.
const bool HeadlessEngine = [] {
    PrepareHeadlessEngine();
    PrepareSharedRenderer();
    return true;
}();

} // namespace

bool HeadlessEngineReady()
{
    return HeadlessEngine;
}

bool FramesDrawn(TBrowser &browser)
{
    browser.RunScript(QStringLiteral("window.framesDrawn = false; requestAnimationFrame(() =>"
                                     " requestAnimationFrame(() => { window.framesDrawn = true; }))"));
    return WaitFor([&] { return browser.RunScript(QStringLiteral("window.framesDrawn")).toBool(); }, 20000);
}
