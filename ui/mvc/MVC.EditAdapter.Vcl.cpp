/*
 * Binds the controls below a container to the entry types of one entity by comparing object names.
 * The constructor walks the widget tree once, and each match gets a tooltip, an event filter, a
 * tag and, if a proxy can be built, a link. Afterwards values reach the controls through the
 * links, and the tag leads from a focused control back to its entry.
 */
#include "ui/mvc/MVC.EditAdapter.Vcl.h"

// The proxy classes need the full types of the program's own controls.
#include "ui/controls/ButtonedEdit.h"
#include "ui/controls/CheckListBox.h"
#include "ui/controls/ComCtrlsX.h"
#include "ui/controls/Edit.Image.h"
#include "ui/controls/Edits.h"
#include "ui/controls/Rich.Edit.h"
#include "ui/controls/RichEditX.h"
#include "ui/mvc/MVC.Controls.Vcl.h"
#include "ui/mvc/MVC.ImageList.h"
#include "ui/mvc/MVC.Link.Entry.h"
#include "uicore/mvc/MVC.EntryTypes.h"
#include "uicore/mvc/MVC.Types.h"

#include <QEvent>
#include <QWidget>

namespace {

const char *const TagProperty = "MvcTypeTag";

} // namespace

// The image server is created before the binding, as each link receives a pointer to it. Binding
// runs inside the constructor, so the virtual BindControl and AddLink called from here are this
// class's own, even when a derived adapter is being built.
TEditAdapter::TEditAdapter(QWidget *container, TEntries *entries, const QString &prefix, TImageList *images)
    : FEntries(entries), FImageListServer(std::make_unique<TImageListServer>(images))
{
    TEntryTypeSet *typeSet = entries->EntityTypeSet();
    if (!typeSet)
        throw EMvcError(QStringLiteral("Die Felder von \"%1\" können nicht gebunden werden: Entität fehlt")
                            .arg(container->objectName()));
    BindChildren(container, typeSet, prefix);
}

TEditAdapter::~TEditAdapter()
{
    // The links go first: their proxies give the controls their own handling back.
    FLinkList.clear();
}

int TEditAdapter::Tag(const QWidget *control)
{
    // A control that was never tagged has no such property, and the invalid variant converts to 0.
    return control->property(TagProperty).toInt();
}

// Goes depth first, a control before its children, which fixes the order of the links.
void TEditAdapter::BindChildren(QWidget *parent, TEntryTypeSet *typeSet, const QString &prefix)
{
    for (QObject *child : parent->children()) {
        auto *control = qobject_cast<QWidget *>(child);
        if (!control)
            continue;
        MatchControl(control, typeSet, prefix);
        BindChildren(control, typeSet, prefix);
    }
}

void TEditAdapter::MatchControl(QWidget *control, TEntryTypeSet *typeSet, const QString &prefix)
{
    QString name = control->objectName();
    if (name.isEmpty())
        return;
    // With the prefix "ed", a control "edName" is looked up as "Name". A control without the
    // prefix is looked up by its full name, so both can match the same type.
    if (!prefix.isEmpty() && name.startsWith(prefix, Qt::CaseInsensitive))
        name = name.mid(prefix.size());
    if (TEntryType *type = typeSet->FindType(name))
        BindControl(control, type);
}

void TEditAdapter::BindControl(QWidget *control, TEntryType *entryType)
{
    std::unique_ptr<TProxy> proxy = TLink::BuildProxy(control, TLink::lfNone);
    control->setToolTip(entryType->Hint());
    control->installEventFilter(this);
    // Shifted by one so that type 0 gets tag 1 and remains distinct from an unbound control.
    control->setProperty(TagProperty, entryType->Index() + 1);
    AddLink(std::move(proxy), entryType);
}

void TEditAdapter::AddLink(std::unique_ptr<TProxy> proxy, TEntryType *entryType)
{
    if (proxy)
        FLinkList.push_back(
            std::make_unique<TControlLink>(entryType, std::move(proxy), FImageListServer.get()));
}

TEntry *TEditAdapter::GetEntry(int dataIndex, int typeIndex) const
{
    return FEntries->GetEntry(dataIndex, typeIndex);
}

// Entering a control tells the agent which entry became current.
bool TEditAdapter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && FOnSwitch) {
        const int tag = Tag(static_cast<QWidget *>(watched));
        // Undoes the shift: tag 3 means type index 2. Data index 0 is used because the collection
        // holds a single record. The event is never consumed, so the control still handles its
        // focus.
        if (TEntry *entry = tag > 0 ? GetEntry(0, tag - 1) : nullptr)
            FOnSwitch(entry);
    }
    return false;
}

void TEditAdapter::LoadView(TEntryList *entryList)
{
    // A link whose type has no entry at this data index keeps what its control shows.
    for (const auto &link : FLinkList)
        if (TEntry *entry = GetEntry(entryList->Index(), link->EntryType()->Index()))
            link->LoadValue(entry);
}

void TEditAdapter::SelectItem(int entity, int dataID)
{
    if (FEntries->DataSet() && !FLinkList.empty() && entity == FEntries->Entity())
        FEntries->Read(FEntries->DataSet(), dataID);
}

void TEditAdapter::Refresh(TEntry *entry)
{
    // Entries are compared by address; one that no link currently shows changes nothing.
    for (const auto &link : FLinkList)
        if (link->Entry() == entry) {
            link->LoadValue(entry);
            return;
        }
}
