#pragma once

#include "ui/controls/OCForm.h"

#include <QString>

#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;
class TWatchItem;

// The dialog "DbgEdit" that changes the value of a watch of 1 to 4 bytes: the watch's place read-only,
// its value once in decimal and once in hexadecimal, each following the other as the user types. A
// decimal value may be given signed; it is kept as the two's complement in the watch's bytes. OK is
// enabled only while the value fits those bytes; otherwise the reason shows below the values and the
// other field is empty. Main thread only.
class TFormDebugEdit : public TFormOC
{
    Q_OBJECT

public:
    explicit TFormDebugEdit(QWidget *owner);

    // Runs the dialog registered as "DbgEdit" for watch; on OK the watch takes the new number and the
    // result is true. The caller writes the watch to the box. Raises Exception when the program has no
    // such dialog registered.
    static bool Edit(QWidget *owner, TWatchItem &watch);

    // Fills the dialog from watch.
    void SetWatch(const TWatchItem &watch);
    // The number typed, when it fits the watch's bytes.
    std::optional<std::uint32_t> Value() const;

    QLineEdit &NumberEdit() const { return *FNWert; }
    QLineEdit &HexEdit() const { return *FHWert; }
    QString Field(const char *name) const;
    QString Problem() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *AddField(const char *name, const QString &caption, const QString &hint, bool readOnly);
    void NumberEdited();
    void HexEdited();
    // Shows the value in both fields except the one the user types in.
    void ShowValue(std::uint32_t value, const QLineEdit *typing);
    // No value: the reason is shown, OK disabled and the other field emptied.
    void SetProblem(const QString &problem, QLineEdit &other);

    QLineEdit *FNWert = nullptr;
    QLineEdit *FHWert = nullptr;
    QLabel *FProblem = nullptr;
    unsigned FSize = 4;
    std::optional<std::uint32_t> FValue;
};
