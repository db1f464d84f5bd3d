/*
 * Wraps a TZep of its own behind the interface that transform rules use, and installs a factory
 * that builds a new wrapper on each call. A nested run thus has its own session, output and
 * sources and leaves those of the calling processor alone. Calls are handed on unchanged, and the
 * finished medium is taken from the same inner processor.
 */
#include "templateproc/zep/Zep.NestedZep.h"

#include "templateproc/core/media/Zep.Media.h"
#include "templateproc/output/Zep.Output.h"
#include "templateproc/rules/Zep.Nested.h"
#include "templateproc/zep/Zelp.h"

#include <mutex>

namespace {

// A processor of the facade as a transform rule sees it.
class TNestedZep final : public INestedZep
{
public:
    TSession &Session() override { return FZep.GetSession(); }
    void SetCreateFiles(TCreateFiles value) override { FZep.Output().CreateFiles = value; }
    void SetTarget(const QString &fileName) override { FZep.SetTarget(fileName); }
    void SetInput(const QString &folder) override { FZep.SetInput(folder); }
    void SetOutput(const QString &folder) override { FZep.SetOutput(folder); }
    void SetInclude(const QString &fileName) override { FZep.Include(fileName); }
    void LoadTemplate(const QString &fileName) override { FZep.LoadTemplate(fileName); }
    void AddSource(const QVariant &value, const QString &name) override { FZep.AddSource(value, name); }
    bool Execute() override { return FZep.Execute(); }
    std::unique_ptr<TMedium> TakeSite() override { return FZep.Output().TakeSite(); }

private:
    TZep FZep;
};

} // namespace

void RegisterNestedZep()
{
    static std::once_flag once;
    // Concurrent first callers wait here until the factory is set, so none returns before it is in
    // place.
    std::call_once(once, [] { SetZepFactory([] { return std::make_unique<TNestedZep>(); }); });
}
