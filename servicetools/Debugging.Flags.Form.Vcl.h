#pragma once

#include <QWidget>

#include <functional>

class QAction;
class QListWidget;
class QMenu;

// The flag editor's window: a check list with one item per flag, group titles without check box, and
// a pop-up menu to switch every flag off or store the flags as the default. It only shows and reports;
// the manager behind it decides what a click means. Main thread only.
class TFormDebugFlags : public QWidget
{
    Q_OBJECT

public:
    using TOnFlagEvent = std::function<void(int index)>;
    using TOnFlagsEvent = std::function<void()>;

    explicit TFormDebugFlags(QWidget *parent = nullptr);

    // The user switched the check box of the item at index.
    TOnFlagEvent OnFlag;
    // "Als Standard speichern" and "Alle Flags abschalten".
    TOnFlagsEvent OnSave;
    TOnFlagsEvent OnReset;

    // Changes made through these never reach OnFlag.
    void ClearItems();
    // A header is a group title: it has no check box and cannot be switched.
    void AddItem(const QString &text, bool header, bool checked, bool enabled);
    int Count() const;
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    void SetItemEnabled(int index, bool enabled);

private:
    void ItemChanged(int index);

    QListWidget *FCheckListBox;
    QMenu *FPopupActionBar;
    QAction *FActionReset;
    QAction *FActionSave;
};
