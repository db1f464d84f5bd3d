/*
 * Saves the state of a control and everything inside it to an ini file and restores it.
 * WriteControl and ReadControl mirror each other: each first tries to handle the control by its
 * kind, and treats whatever is left as a container, whose children it visits recursively and whose
 * radio buttons share one number. Both take keys, sections and children from the same helpers,
 * because an entry is found again only if both sides name it alike. A kind added to WriteByKind
 * therefore needs its counterpart in ReadByKind.
 */
#include "ui/controls/IniFilesX.Controls.h"

#include "foundation/base/NumberFormat.h"
#include "ui/controls/Edits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>

#include <vector>

namespace {

QString KeyOf(const TIniFileX &ini, const QString &name, const QWidget &control)
{
    // A given name applies only to the outermost control; the recursion passes an empty one, so
    // children are keyed by object name. Renaming a control in the form loses its stored entry.
    return name.isEmpty() ? ini.FilterName(control.objectName()) : name;
}

// A widget of Qt's own making inside a control, or one without a name: not a control of the form.
bool PassesThrough(const QWidget &widget)
{
    const QString name = widget.objectName();
    return name.isEmpty() || name.startsWith(QLatin1String("qt_"));
}

// The child widgets of container that count as its controls, in child order, with the children of
// pass-through widgets in their place.
void CollectControls(const QWidget &container, std::vector<QWidget *> &controls)
{
    for (QObject *child : container.children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || widget->isWindow() || qobject_cast<QLabel *>(widget))
            continue;
        // A scroll area's viewport is such a widget, "qt_scrollarea_viewport"; the controls placed
        // in it are collected as if they were direct children.
        if (PassesThrough(*widget))
            CollectControls(*widget, controls);
        else
            controls.push_back(widget);
    }
}

QString FloatText(double value)
{
    // Without group separators, 1234.5 becomes "1234,5" under a German locale, not "1.234,5". The
    // shortest form keeps just the digits needed to get the same double back.
    QLocale format;
    format.setNumberOptions(format.numberOptions() | QLocale::OmitGroupSeparator);
    return format.toString(value, 'g', QLocale::FloatingPointShortest);
}

bool IsChoiceList(const QComboBox &combo)
{
    return !combo.isEditable();
}

// A control that is stored by its kind; false for containers and controls that are not stored.
bool WriteByKind(TIniFileX &ini, const QString &section, const QString &key, const QWidget &control)
{
    // The first cast that succeeds decides, so the tests go from special to general: a numeric
    // edit that is also a QLineEdit has to be caught before the branch that stores plain text.
    if (const auto *check = qobject_cast<const QCheckBox *>(&control))
        ini.WriteBool(section, key, check->isChecked());
    else if (const auto *validated = qobject_cast<const TValidateEdit *>(&control);
             validated && validated->text().isEmpty()) {
        // No entry stands for no value.
    } else if (const auto *num = qobject_cast<const TNumEdit *>(&control))
        ini.WriteInteger(section, key, num->Value());
    else if (const auto *real = qobject_cast<const TRealEdit *>(&control))
        ini.WriteString(section, key, FloatText(real->Value()));
    else if (const auto *edit = qobject_cast<const QLineEdit *>(&control))
        ini.WriteString(section, key, edit->text());
    else if (const auto *list = qobject_cast<const QListWidget *>(&control))
        ini.WriteInteger(section, key, list->currentRow());
    else if (const auto *combo = qobject_cast<const QComboBox *>(&control))
        if (IsChoiceList(*combo))
            ini.WriteInteger(section, key, combo->currentIndex());
        else
            ini.WriteString(section, key, combo->currentText());
    else
        return false;
    // An empty validated edit also ends here: it writes nothing but counts as handled, or
    // WriteControl would enter it as a container.
    return true;
}

bool ReadByKind(const TIniFileX &ini, const QString &section, const QString &key, QWidget &control)
{
    // Only an edit that can be null is emptied when its entry is missing. The other branches pass
    // the control's current value as the default, so a missing entry is meant to leave the control
    // as it is.
    auto *validated = qobject_cast<TValidateEdit *>(&control);
    if (auto *check = qobject_cast<QCheckBox *>(&control))
        check->setChecked(ini.ReadBool(section, key, check->isChecked()));
    else if (validated && validated->HasNull() && !ini.ValueExists(section, key))
        validated->SetAsVariant(QVariant());
    else if (auto *num = qobject_cast<TNumEdit *>(&control))
        num->SetValue(ini.ReadInteger(section, key, num->Value()));
    else if (auto *real = qobject_cast<TRealEdit *>(&control))
        real->SetValue(TextToFloatDef(ini.ReadString(section, key, QString()), real->Value()));
    else if (auto *edit = qobject_cast<QLineEdit *>(&control))
        edit->setText(ini.ReadString(section, key, edit->text()));
    else if (auto *list = qobject_cast<QListWidget *>(&control))
        list->setCurrentRow(ini.ReadInteger(section, key, list->currentRow()));
    else if (auto *combo = qobject_cast<QComboBox *>(&control))
        if (IsChoiceList(*combo))
            combo->setCurrentIndex(ini.ReadInteger(section, key, combo->currentIndex()));
        else
            combo->setEditText(ini.ReadString(section, key, combo->currentText()));
    else
        return false;
    return true;
}

// The section of a container's children.
QString ChildSection(const TIniFileX &ini, const QString &section, const QString &key)
{
    // For a container with key "Panel" in section "Main", a child "Edit" is stored in "Main" when
    // OneSect() holds, and in "Panel" otherwise. Sections are not nested by path, so containers
    // with the same key share one, and with OneSect() all keys below the section have to differ.
    return ini.OneSect() && !section.isEmpty() ? section : key;
}

// The position of the last checked radio button among radios; -1 when none is checked.
int CheckedRadio(const std::vector<QRadioButton *> &radios)
{
    int checked = -1;
    for (int i = 0; i < int(radios.size()); ++i)
        if (radios[std::size_t(i)]->isChecked())
            checked = i;
    return checked;
}

// The container's controls, its radio buttons apart.
void SplitControls(const QWidget &container, std::vector<QWidget *> &controls,
                   std::vector<QRadioButton *> &radios)
{
    // The radio buttons keep their child order, which gives them their stored numbers; inserting
    // or reordering buttons in the form changes what an existing entry selects.
    std::vector<QWidget *> all;
    CollectControls(container, all);
    for (QWidget *widget : all)
        if (auto *radio = qobject_cast<QRadioButton *>(widget))
            radios.push_back(radio);
        else
            controls.push_back(widget);
}

} // namespace

void WriteControl(TIniFileX &ini, const QString &section, const QString &name, const QWidget &control)
{
    const QString key = KeyOf(ini, name, control);
    if (WriteByKind(ini, section, key, control))
        return;
    std::vector<QWidget *> controls;
    std::vector<QRadioButton *> radios;
    SplitControls(control, controls, radios);
    const QString childSection = ChildSection(ini, section, key);
    for (const QWidget *child : controls)
        WriteControl(ini, childSection, QString(), *child);
    // The number describes the container itself, so it goes under the container's key in section,
    // not in childSection. It is -1 when no button is checked.
    if (!radios.empty())
        ini.WriteInteger(section, key, CheckedRadio(radios));
}

void ReadControl(const TIniFileX &ini, const QString &section, const QString &name, QWidget &control)
{
    const QString key = KeyOf(ini, name, control);
    if (ReadByKind(ini, section, key, control))
        return;
    std::vector<QWidget *> controls;
    std::vector<QRadioButton *> radios;
    SplitControls(control, controls, radios);
    const QString childSection = ChildSection(ini, section, key);
    for (QWidget *child : controls)
        ReadControl(ini, childSection, QString(), *child);
    if (radios.empty())
        return;
    // Without an entry, the button checked now supplies the number. A number beyond the last
    // button matches none and unchecks them all, like -1.
    const int checked = ini.ReadInteger(section, key, CheckedRadio(radios));
    // An exclusive radio button cannot be unchecked by itself, and -1 unchecks them all.
    for (int i = 0; i < int(radios.size()); ++i) {
        QRadioButton *radio = radios[std::size_t(i)];
        const bool exclusive = radio->autoExclusive();
        radio->setAutoExclusive(false);
        // With its exclusivity off, checking a button does not clear the others, so the loop sets
        // the state of each one itself.
        radio->setChecked(i == checked);
        radio->setAutoExclusive(exclusive);
    }
}
