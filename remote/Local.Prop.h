#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QObject;
class QWidget;

namespace Local {

// A text with its resource-string identifier (0: unknown).
struct TText
{
    QString Text;
    int Id = 0;

    friend bool operator==(const TText &, const TText &) = default;
};

// The description of one element (a control or an action) as the localisation tool and the program
// exchange it. As lines: the application title, the language identifier, module, name, class, caption,
// caption identifier, hint, hint identifier, then each text line followed by its identifier;
// identifiers are decimal.
class TProp
{
public:
    QString App;
    // The primary language identifier of the user interface, decimal.
    QString Local;
    // The form or frame that owns the element; "<App>" for records about the program as a whole.
    QString Modul;
    // The element's object name; "Version" or "Strings" in records about the program.
    QString Name;
    QString Class;
    QString Capt;
    int CaptID = 0;
    QString Hint;
    int HintID = 0;
    QList<TText> Lines;
    // Neither is exchanged; both become nullptr when their object is destroyed.
    QPointer<QObject> Comp;
    QPointer<QWidget> Inst;

    void Clear();
    // Replaces lines by the record. A line break inside a text would split the record, so it is sent
    // as a blank.
    void SetDdeLines(QStringList &lines) const;
    // Clears the record, then takes the lines that exist; a last text line without its identifier is
    // dropped. A line that should hold an identifier but is no number raises EConvertError.
    void GetDdeLines(const QStringList &lines);
};

} // namespace Local
