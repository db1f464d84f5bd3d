/*
 * Builds a plug-in's dialog from its form file and lets the plug-in work the controls by name.
 * Loading hands the dialog itself to the loader as the form's top widget, so the names, dynamic
 * properties and signal connections of the file land on it directly. The property calls then take
 * one path: PlugInCall wraps them, FindControl looks the control up, casts pick the branch for its
 * class, and an exception on the way comes back as a failed result. Events run the other way, from
 * slots, done() and the destructor to FRemote. FDestroyRaised keeps the destroy event to a single
 * delivery.
 */
#include "plugins/host/RForms.h"

#include "ui/controls/Edits.h"
#include "ui/controls/ExtCtrlsX.h"
#include "ui/controls/RadioGroup.h"
#include "ui/controls/ToggleSwitch.h"
#include "uicore/dialogs/Dialogs.Dialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextEdit>
#include <QUiLoader>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("RForms", text);
}

// Reads a form into the remote form: the form's top element becomes the remote form itself, and the
// program's own controls are made where the form names them.
class TRemoteLoader : public QUiLoader
{
public:
    // Language change handling has to be on before load(), since the loader prepares the texts for
    // retranslation while it builds the form.
    explicit TRemoteLoader(QWidget &form) : FForm(form) { setLanguageChangeEnabled(true); }

    // The loader asks for the top element first and without a parent. That request is answered
    // with the existing dialog instead of a new widget, which is why load() returns the dialog on
    // success.
    QWidget *createWidget(const QString &className, QWidget *parent, const QString &name) override
    {
        if (!parent && !FTopTaken) {
            // The flag limits the substitution to one request, so a later element without a parent
            // becomes a widget of its own and cannot be mistaken for the dialog.
            FTopTaken = true;
            FForm.setObjectName(name);
            return &FForm;
        }
        QWidget *widget = OwnControl(className, parent);
        if (!widget)
            return QUiLoader::createWidget(className, parent, name);
        widget->setObjectName(name);
        return widget;
    }

private:
    // Returns nullptr for a class that is not one of the program's own, and createWidget() then
    // leaves it to Qt. A new control for plug-in forms needs its branch here, or the form cannot
    // use it.
    static QWidget *OwnControl(const QString &className, QWidget *parent)
    {
        if (className == QLatin1String("TRadioGroup"))
            return new TRadioGroup(parent);
        TLabelEditBasic *edit = nullptr;
        if (className == QLatin1String("TNumEdit"))
            edit = new TNumEdit(parent);
        else if (className == QLatin1String("TRealEdit"))
            edit = new TRealEdit(parent);
        else if (className == QLatin1String("TLabelEdit"))
            edit = new TLabelEdit(parent);
        // A form lays out the captions of its controls as labels of its own.
        if (edit)
            edit->SetLabelVisible(false);
        return edit;
    }

    // Only borrowed: CreateRemote() owns the dialog, and the loader lives on its stack.
    QWidget &FForm;
    bool FTopTaken = false;
};

// Searches one level completely before going deeper, so a direct child wins over a deeper widget
// of the same name. With children A (holding "x") and "X", a search for "x" finds the direct child
// "X", because case is ignored.
QWidget *FindIn(const QObject &owner, const QString &name)
{
    const QObjectList &children = owner.children();
    // The widget test makes the static_cast valid. Layouts and other plain objects cannot be a
    // match themselves, but the second loop still descends into them.
    for (QObject *child : children)
        if (child->isWidgetType() && child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<QWidget *>(child);
    for (QObject *child : children)
        if (QWidget *found = FindIn(*child, name))
            return found;
    return nullptr;
}

// Splits a text at any of the three line break styles: "a\r\nb\n" gives "a" and "b", "a\n\n" gives
// "a" and an empty line, and an empty text gives no line.
QStringList Lines(const QString &text)
{
    // The pair stands first in the alternation; otherwise "\r\n" would count as two breaks and put
    // an empty line between every two lines.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // A final line break ends the last line and opens no further one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The tab widget whose page the widget is, with the page's index; nullptr for another widget.
std::pair<QTabWidget *, int> TabOf(QWidget &page)
{
    // The climb goes past direct parents because a tab widget keeps its pages in an inner stack.
    // It ends at the nearest tab widget: a control that merely lies somewhere on a page has index
    // -1 there and counts as no page.
    for (QWidget *up = page.parentWidget(); up; up = up->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(up)) {
            const int index = tabs->indexOf(&page);
            return {index >= 0 ? tabs : nullptr, index};
        }
    return {nullptr, -1};
}

// Bit n of the plug-in's mask stands for the button whose enum value is n. The lowest button set
// goes to first; with no known bit set, first keeps what the caller put in and the set stays
// empty.
TMsgDlgButtons ButtonsOf(TPiMsgDlgButtons bits, TMsgDlgBtn &first)
{
    TMsgDlgButtons buttons;
    bool none = true;
    for (int button = mbYes; button <= mbClose; ++button)
        if (bits & (1u << button)) {
            buttons.Include(TMsgDlgBtn(button));
            if (none)
                first = TMsgDlgBtn(button);
            none = false;
        }
    return buttons;
}
} // namespace

TRemoteForm::TRemoteForm(QWidget *owner, IRemoteClient *remote) : QDialog(owner), FRemote(remote)
{}

TRemoteForm *TRemoteForm::CreateRemote(const QString &resInst, QWidget *owner, IRemoteClient *remote,
                                       const QString &className)
{
    // The smart pointer deletes the half-built dialog when one of the steps below raises; only
    // release() at the end passes it to the caller.
    auto form = std::unique_ptr<TRemoteForm>(new TRemoteForm(owner, remote));
    QFile file(resInst + QLatin1Char('/') + className + QStringLiteral(".ui"));
    if (!file.open(QIODevice::ReadOnly))
        throw EPlugInError(Tr("Das Formular \"%1\" ist nicht vorhanden").arg(file.fileName()));
    TRemoteLoader loader(*form);
    // Anything but the dialog itself means that the file did not yield a form.
    if (loader.load(&file) != form.get())
        throw EPlugInError(Tr("Das Formular \"%1\" kann nicht gelesen werden: %2")
                               .arg(file.fileName(), loader.errorString()));
    // Raised after loading, because the binding is read from a property the file sets and the
    // plug-in expects to find its controls. If the plug-in fails here, the form is deleted and,
    // where bound, the destroy event still follows.
    if (form->Binds("OnCreate", "RemoteCreate"))
        form->RaiseEvent(&IRemoteClient::EventOnCreate);
    return form.release();
}

TRemoteForm::~TRemoteForm()
{
    if (FDestroyRaised || !Binds("OnDestroy", "RemoteDestroy"))
        return;
    // A form that goes without RemoteDestroy still tells the plug-in; its failure has no one to go to.
    FDestroyRaised = true;
    // Called directly and with its status dropped: RaiseEvent() would turn a failure into an
    // exception, which must not leave a destructor.
    FRemote->EventOnDestroy(objectName(), QStringLiteral("TRemoteForm"), this);
}

// A property the form lacks reads as an empty text and so binds nothing, as does a form without a
// client. The handler name is compared with its case.
bool TRemoteForm::Binds(const char *event, const char *handler) const
{
    return FRemote && property(event).toString() == QLatin1String(handler);
}

void TRemoteForm::RaiseEvent(TPiStatus (IRemoteClient::*event)(const QString &, const QString &,
                                                               IRemoteHost *))
{
    if (!FRemote)
        return;
    // sender() is set only while a slot runs through a connection, so a direct call reports the
    // form. A click on a QPushButton named "Ok" arrives as "Ok" and "QPushButton".
    const QObject *source = sender() ? sender() : this;
    const QString className = source == this ? QStringLiteral("TRemoteForm")
                                             : QString::fromLatin1(source->metaObject()->className());
    PlugInCheck((FRemote->*event)(source->objectName(), className, this));
}

void TRemoteForm::RemoteDestroy()
{
    if (FDestroyRaised || !Binds("OnDestroy", "RemoteDestroy"))
        return;
    // Set before the call, so that neither a failing plug-in nor a destructor running later raises
    // the event a second time.
    FDestroyRaised = true;
    RaiseEvent(&IRemoteClient::EventOnDestroy);
}

void TRemoteForm::RemoteChange()
{
    RaiseEvent(&IRemoteClient::EventOnChange);
}

void TRemoteForm::RemoteClick()
{
    RaiseEvent(&IRemoteClient::EventOnClick);
}

// Accepting, rejecting and closing a visible dialog all end here, so the plug-in's veto covers
// each of them. After a veto the dialog stays open with its result unchanged; a failing query
// raises before anything is closed.
void TRemoteForm::done(int result)
{
    if (Binds("OnCloseQuery", "RemoteCloseQuery")) {
        // The preset lets the dialog close when the plug-in leaves the answer untouched.
        bool canClose = true;
        PlugInCheck(FRemote->EventOnClose(objectName(), QStringLiteral("TRemoteForm"), this, canClose));
        if (!canClose)
            return;
    }
    QDialog::done(result);
}

// Does not return nullptr, so callers use the result unchecked. It raises instead, which is why it
// is called inside PlugInCall.
QWidget *TRemoteForm::FindControl(const QString &compName) const
{
    if (compName.isEmpty())
        throw EPlugInError(Tr("Komponenten-Name darf nicht leer sein"));
    QWidget *found = FindIn(*this, compName);
    if (!found)
        throw EPlugInError(Tr("Komponente mit dem Namen \"%1\" nicht gefunden").arg(compName));
    return found;
}

void TRemoteForm::RaiseNotImplemented(const QWidget &control, const QString &compName, const char *word)
{
    throw EPlugInError(Tr("Die %1-Komponente \"%2\" oder ihre %3 Eigenschaft ist nicht implementiert")
                           .arg(QString::fromLatin1(control.metaObject()->className()), compName,
                                QString::fromLatin1(word)));
}

TPiResult<QString> TRemoteForm::GetTextProp(const QString &compName)
{
    return PlugInCall([&] {
        QWidget *control = FindControl(compName);
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            return edit->text();
        if (auto *combo = qobject_cast<QComboBox *>(control))
            return combo->currentText();
        // Does not return; this lets the lambda end without a value for classes it does not
        // handle.
        RaiseNotImplemented(*control, compName, "Text");
    });
}

TPiStatus TRemoteForm::SetTextProp(const QString &compName, const QString &value)
{
    return PlugInCall([&] {
        QWidget *control = FindControl(compName);
        // A combo box that is not editable only selects an entry with this text and stays as it is
        // when there is none.
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->setText(value);
        else if (auto *combo = qobject_cast<QComboBox *>(control))
            combo->setCurrentText(value);
        else
            RaiseNotImplemented(*control, compName, "Text");
    });
}

// List and combo entries come back joined by "\n" without a final break, so an empty list and a
// list with one empty entry both read as an empty text.
TPiResult<QString> TRemoteForm::GetItemsProp(const QString &compName)
{
    return PlugInCall([&] {
        QWidget *control = FindControl(compName);
        QStringList lines;
        if (auto *list = qobject_cast<QListWidget *>(control)) {
            for (int row = 0; row < list->count(); ++row)
                lines << list->item(row)->text();
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
            return memo->toPlainText();
        } else if (auto *rich = qobject_cast<QTextEdit *>(control)) {
            return rich->toPlainText();
        } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
            for (int row = 0; row < combo->count(); ++row)
                lines << combo->itemText(row);
        } else {
            RaiseNotImplemented(*control, compName, "Items/Lines");
        }
        return lines.join(QLatin1Char('\n'));
    });
}

// Replaces the whole content. Text editors get the lines rejoined with "\n", so "a\r\nb\r\n" is
// stored as "a\nb".
TPiStatus TRemoteForm::SetItemsProp(const QString &compName, const QString &value)
{
    return PlugInCall([&] {
        QWidget *control = FindControl(compName);
        if (auto *list = qobject_cast<QListWidget *>(control)) {
            list->clear();
            list->addItems(Lines(value));
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
            memo->setPlainText(Lines(value).join(QLatin1Char('\n')));
        } else if (auto *rich = qobject_cast<QTextEdit *>(control)) {
            rich->setPlainText(Lines(value).join(QLatin1Char('\n')));
        } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
            // Clearing also drops the current entry, so a plug-in that wants a certain selection
            // has to set it after the items.
            combo->clear();
            combo->addItems(Lines(value));
        } else {
            RaiseNotImplemented(*control, compName, "Items/Lines");
        }
    });
}

TPiResult<bool> TRemoteForm::GetCheckedProp(const QString &compName)
{
    return PlugInCall([&] {
        QWidget *control = FindControl(compName);
        auto *button = qobject_cast<QAbstractButton *>(control);
        // A plain push button is a QAbstractButton too; it is refused here rather than reported as
        // unchecked.
        if (!button || !button->isCheckable())
            RaiseNotImplemented(*control, compName, "Checked");
        return button->isChecked();
    });
}

TPiStatus TRemoteForm::SetCheckedProp(const QString &compName, bool value)
{
    return PlugInCall([&] {
        QWidget *control = FindControl(compName);
        auto *button = qobject_cast<QAbstractButton *>(control);
        if (!button || !button->isCheckable())
            RaiseNotImplemented(*control, compName, "Checked");
        button->setChecked(value);
    });
}

// What the number means depends on the class: the value of a numeric edit, otherwise the index of
// the current row, entry, option or page. Lists and combo boxes answer -1 when nothing is current.
TPiResult<std::int32_t> TRemoteForm::GetNumProp(const QString &compName)
{
    return PlugInCall([&]() -> std::int32_t {
        QWidget *control = FindControl(compName);
        if (auto *edit = qobject_cast<TNumericEdit *>(control))
            return edit->Value();
        if (auto *list = qobject_cast<QListWidget *>(control))
            return list->currentRow();
        if (auto *combo = qobject_cast<QComboBox *>(control))
            return combo->currentIndex();
        if (auto *group = qobject_cast<TRadioGroup *>(control))
            return group->ItemIndex();
        if (auto *pages = qobject_cast<QTabWidget *>(control))
            return pages->currentIndex();
        RaiseNotImplemented(*control, compName, "Nummer");
    });
}

// Mirrors the branches of GetNumProp(); a class added to one belongs in the other too. For lists
// and combo boxes -1 takes the selection away.
TPiStatus TRemoteForm::SetNumProp(const QString &compName, std::int32_t value)
{
    return PlugInCall([&] {
        QWidget *control = FindControl(compName);
        if (auto *edit = qobject_cast<TNumericEdit *>(control))
            edit->SetValue(value);
        else if (auto *list = qobject_cast<QListWidget *>(control))
            list->setCurrentRow(value);
        else if (auto *combo = qobject_cast<QComboBox *>(control))
            combo->setCurrentIndex(value);
        else if (auto *group = qobject_cast<TRadioGroup *>(control))
            group->SetItemIndex(value);
        else if (auto *pages = qobject_cast<QTabWidget *>(control))
            pages->setCurrentIndex(value);
        else
            RaiseNotImplemented(*control, compName, "Nummer");
    });
}

TPiResult<double> TRemoteForm::GetRealProp(const QString &compName)
{
    return PlugInCall([&] {
        QWidget *control = FindControl(compName);
        auto *edit = qobject_cast<TRealEdit *>(control);
        if (!edit)
            RaiseNotImplemented(*control, compName, "Real");
        return edit->Value();
    });
}

TPiStatus TRemoteForm::SetRealProp(const QString &compName, double value)
{
    return PlugInCall([&] {
        QWidget *control = FindControl(compName);
        auto *edit = qobject_cast<TRealEdit *>(control);
        if (!edit)
            RaiseNotImplemented(*control, compName, "Real");
        edit->SetValue(value);
    });
}

// Needs no class check, since every widget can be enabled. Disabling a container disables the
// controls in it as well.
TPiStatus TRemoteForm::SetEnable(const QString &compName, bool value)
{
    return PlugInCall([&] { FindControl(compName)->setEnabled(value); });
}

TPiStatus TRemoteForm::SetVisible(const QString &compName, bool value)
{
    return PlugInCall([&] {
        QWidget *control = FindControl(compName);
        // A tab widget decides itself which page shows, so a page is hidden through its tab;
        // hiding the page widget alone would leave the tab standing.
        if (const auto [tabs, index] = TabOf(*control); tabs)
            tabs->setTabVisible(index, value);
        else
            control->setVisible(value);
    });
}

TPiStatus TRemoteForm::SetHintProp(const QString &compName, const QString &value)
{
    return PlugInCall([&] { FindControl(compName)->setToolTip(value); });
}

TPiResult<std::int32_t> TRemoteForm::GetModalResult()
{
    return PlugInCall([this] { return std::int32_t(result()); });
}

// A value other than 0 closes a visible form through done(), so the close query may still refuse
// it and the old result stays. For a hidden form, or with 0, the value is only stored.
TPiStatus TRemoteForm::SetModalResult(std::int32_t value)
{
    return PlugInCall([&] {
        if (isVisible() && value != 0)
            done(value);
        else
            setResult(value);
    });
}

TPiResult<QWidget *> TRemoteForm::GetFormHandle()
{
    return PlugInCall([this]() -> QWidget * { return this; });
}

TPiResult<std::int32_t> TRemoteForm::MessageDialog(const QString &msg, TPiMsgDlgType dlgType,
                                                   TPiMsgDlgButtons buttons)
{
    return PlugInCall([&] {
        // Stands when the plug-in names no button. Otherwise ButtonsOf() replaces it with the
        // lowest one in the set.
        TMsgDlgBtn first = mbOK;
        const TMsgDlgButtons set = ButtonsOf(buttons, first);
        // The type is cast by number, so the plug-in's and the program's enumerations must count
        // their values alike.
        return std::int32_t(TMessageDialog::Dialog(msg, TMsgDlgType(dlgType), set, first));
    });
}
