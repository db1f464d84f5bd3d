// Expression texts come from template attributes and element texts. Parsing any text must end in a tree
// or in the language's own error, never in a crash or a hang; a tree's items cover slices of the text.
#include "templateproc/core/expr/Zep.Functs.Factory.h"
#include "templateproc/core/expr/Zep.Functs.Parser.h"

#include <cstdint>
#include <cstdlib>

namespace {

void CheckSlices(Functs::TFunctItem *item, const QString &expr)
{
    if (!item)
        return;
    if (item->SlicePosition() < 0 || item->SlicePosition() > expr.size() || !expr.contains(item->Content()))
        std::abort();
    if (Functs::TArguments *args = item->Arguments())
        for (int i = 0; i < args->ArgCount(); ++i) {
            Functs::TFunctItem *arg = args->GetArg(i);
            if (arg && arg->Owner() != item)
                std::abort();
            CheckSlices(arg, expr);
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString expr = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const TParamName param : {parValue, parSelect}) {
        try {
            const Functs::TItemPtr root = Functs::TParser::Execute(expr, TExprFrame{nullptr, nullptr, param},
                                                                   Functs::TFunctFactory::Builtins());
            CheckSlices(root.get(), expr);
        } catch (const EFunctError &) {
        }
    }
    return 0;
}
