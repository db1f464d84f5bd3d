#pragma once

#include "ui/controls/ControlLooks.h"

#include <functional>

class TFrame;
class TFrameLook;
class TRegNode;

// The look of a container (a form or a frame): the looks of its controls, made by scanning what it
// holds, and its registry node, to which their values belong. Frames inside get looks of their own
// with a sub-key each. Main thread only.
class TCompLook : public TControlLook
{
public:
    using TScanEvent = std::function<void(TControlLook &look)>;
    using TStoreEvent = std::function<void(TStoreMode mode)>;

    using TControlLook::TControlLook;
    ~TCompLook() override;

    // Every control look that is not canceled, in list order; then OnRestore (not for smShow).
    void Restore(TStoreMode mode) override;
    // Every control look that is not canceled, in list order; then OnStore.
    void Store(TStoreMode mode) override;
    // lcSave also switches off the node.
    void Cancel(TLookCancel what) override;

    // OnStart of each frame look, depth first.
    virtual void NotifyFrames();
    // Posts a TStartNotice with command to the container and to every frame below, depth first.
    virtual void BroadcastUpdate(const QString &command);
    // Posts a TLanguageNotice with locale the same way.
    virtual void BroadcastState(quint32 locale);

    // The look of a frame of this container or below; raises Exception "Das Frame "%s" ist nicht
    // registriert" when it has none.
    TFrameLook &FrameLook(const TFrame *frame) const;
    TFrameLook *FindFrameLook(const QObject *frame) const;

    const std::vector<std::unique_ptr<TControlLook>> &Controls() const { return FControls; }
    const std::vector<TFrameLook *> &Frames() const { return FFrames; }
    virtual TRegNode *Node() const = 0;

    TScanEvent OnScan;
    TStoreEvent OnStore;
    TStoreEvent OnRestore;

protected:
    // Makes looks for the named controls that component holds, depth first; windows of their own
    // (forms owned by this one) are not part of it.
    void Scan(QObject *component);
    // OnScan for every control look, then the same in every frame look with its own OnScan.
    void FireScan();
    // Appends a look to Controls and its values to the end of the node's items.
    void AddLook(std::unique_ptr<TControlLook> look);
    // Frees the control and frame looks and drops their values from the node.
    void ClearLooks();
    // Frees one frame look with its values and sub-key.
    void RemoveFrameLook(TFrameLook *look);

private:
    void ScanChild(QObject *child);

    std::vector<std::unique_ptr<TControlLook>> FControls;
    std::vector<TFrameLook *> FFrames;
};

// The look of a frame: its controls' values in a sub-key of its container's key named after the
// frame's objectName. The sub-key is switched off with the control looks.
class TFrameLook : public TCompLook
{
public:
    using TStartEvent = std::function<void(TFrameLook &look)>;

    // Makes the sub-key below container's node and scans the frame.
    TFrameLook(TCompLook &container, TFrame *frame);
    ~TFrameLook() override;

    TFrame *Frame() const;
    TRegNode *Node() const override { return FNode; }

    TStartEvent OnStart;

private:
    friend class TCompLook;
    TRegNode *FNode;
};
