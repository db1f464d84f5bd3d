/*
 * Lets the user change the number of one watch, typed in decimal or in hexadecimal. Edit creates
 * the registered dialog, fills it through SetWatch, runs it and copies the accepted number into
 * the watch. While it runs, each edit is parsed and checked against the watch's size, then ends
 * either in ShowValue, which keeps the number and fills the other field, or in SetProblem, which
 * drops it and blocks OK. SetWatch has to run before the user types, as it sets the size the range
 * checks use.
 */
#include "servicetools/Debugger.Form.Edit.h"

#include "foundation/base/Exceptions.h"
#include "servicetools/Debugger.Watch.h"
#include "ui/controls/FormLook.h"
#include "ui/controls/FormManager.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Debugger.Form.Edit", text);
}

// The largest number size bytes hold.
std::uint64_t Largest(unsigned size)
{
    // One byte gives 255, four give 4294967295. The shift is done in 64 bits because four bytes
    // shift by 32, which a 32-bit number could not hold.
    return (std::uint64_t(1) << (8 * size)) - 1;
}

QString RangeProblem(unsigned size)
{
    // For one byte half is 128, so the text allows 0 to 255 or -128 to -1.
    const std::int64_t half = std::int64_t(1) << (8 * size - 1);
    const QString bytes = size == 1 ? Tr("1 Byte") : Tr("%1 Bytes").arg(size);
    return Tr("Der Wert passt nicht in %1: erlaubt sind 0 bis %2 oder -%3 bis -1.")
        .arg(bytes)
        .arg(Largest(size))
        .arg(half);
}
} // namespace

TFormDebugEdit::TFormDebugEdit(QWidget *owner) : TFormOC(owner)
{
    setObjectName(QStringLiteral("FormDebugEdit"));
    setWindowTitle(Tr("Inhalt ändern"));
    auto *layout = new QVBoxLayout(ClientArea());
    auto *fields = new QFormLayout;
    layout->addLayout(fields);
    const struct
    {
        const char *name, *caption, *hint;
        bool readOnly;
    } rows[] = {
        {"Symbol", "Symbol", "Symbol der Speicherstelle", true},
        {"Offset", "Offset", "Offset in Symbol", true},
        {"Laenge", "Länge", "Länge der Daten (in Bytes)", true},
        {"Adresse", "Adresse", "Adresse von Symbol + Offset", true},
        {"NWert", "Wert (dez)", "Wert (dezimal)", false},
        {"HWert", "Wert (hex)", "Wert (hex)", false},
    };
    for (const auto &row : rows)
        fields->addRow(Tr(row.caption), AddField(row.name, Tr(row.caption), Tr(row.hint), row.readOnly));
    FNWert = ClientArea()->findChild<QLineEdit *>(QStringLiteral("NWert"));
    FHWert = ClientArea()->findChild<QLineEdit *>(QStringLiteral("HWert"));
    FProblem = new QLabel(ClientArea());
    FProblem->setObjectName(QStringLiteral("Problem"));
    FProblem->setWordWrap(true);
    FProblem->setStyleSheet(QStringLiteral("color: #c00000"));
    layout->addWidget(FProblem);
    layout->addStretch();
    // textEdited reports only what the user types, not setText, so one field can fill the other
    // without starting its handler in turn.
    connect(FNWert, &QLineEdit::textEdited, this, &TFormDebugEdit::NumberEdited);
    connect(FHWert, &QLineEdit::textEdited, this, &TFormDebugEdit::HexEdited);
    resize(320, 255);
}

QLineEdit *TFormDebugEdit::AddField(const char *name, const QString &caption, const QString &hint,
                                    bool readOnly)
{
    auto *edit = new QLineEdit(ClientArea());
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(caption);
    edit->setToolTip(hint);
    edit->setReadOnly(readOnly);
    if (readOnly) {
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        edit->setPalette(palette);
    }
    return edit;
}

QString TFormDebugEdit::Field(const char *name) const
{
    const auto *edit = ClientArea()->findChild<QLineEdit *>(QString::fromLatin1(name));
    if (!edit)
        throw Exception(
            QStringLiteral("Der Wert-Editor hat kein Feld \"%1\"").arg(QString::fromLatin1(name)));
    return edit->text();
}

QString TFormDebugEdit::Problem() const
{
    return FProblem->text();
}

void TFormDebugEdit::SetWatch(const TWatchItem &watch)
{
    const unsigned size = watch.Symbol().Size();
    // Checked before FSize changes: the shifts by 8 * FSize and the 32-bit FValue hold only for 1
    // to 4 bytes.
    if (size < 1 || size > 4)
        throw Exception(Tr("Nur Werte von 1 bis 4 Bytes lassen sich ändern; \"%1\" hat %2 Bytes.")
                            .arg(watch.Symbol().Name())
                            .arg(size));
    FSize = size;
    ClientArea()->findChild<QLineEdit *>(QStringLiteral("Symbol"))->setText(watch.Symbol().Name());
    ClientArea()->findChild<QLineEdit *>(QStringLiteral("Offset"))->setText(QString::number(watch.Offset()));
    ClientArea()->findChild<QLineEdit *>(QStringLiteral("Laenge"))->setText(QString::number(size));
    ClientArea()->findChild<QLineEdit *>(QStringLiteral("Adresse"))->setText(watch.AddrString());
    // Bits above the watch's size are cut off, as a one-byte 0xFFFFFF80 becomes 0x80; nullptr
    // means nobody is typing, so both fields are filled.
    ShowValue(watch.Number() & std::uint32_t(Largest(size)), nullptr);
}

std::optional<std::uint32_t> TFormDebugEdit::Value() const
{
    return FValue;
}

void TFormDebugEdit::ShowValue(std::uint32_t value, const QLineEdit *typing)
{
    FValue = value;
    // The field being typed in is left alone, since setText would rewrite the user's text and move
    // the cursor.
    if (typing != FNWert)
        FNWert->setText(QString::number(value));
    // Two digits per byte with leading zeros: 255 in a two-byte watch shows as 00FF.
    if (typing != FHWert)
        FHWert->setText(QStringLiteral("%1").arg(value, int(2 * FSize), 16, QLatin1Char('0')).toUpper());
    FProblem->clear();
    ButtonOk()->setEnabled(true);
}

void TFormDebugEdit::SetProblem(const QString &problem, QLineEdit &other)
{
    // Without a value Edit returns false even if the dialog ends with mrOk.
    FValue.reset();
    FProblem->setText(problem);
    ButtonOk()->setEnabled(false);
    // What the other field showed belonged to an earlier text.
    other.clear();
}

void TFormDebugEdit::NumberEdited()
{
    bool ok = false;
    const qlonglong number = FNWert->text().trimmed().toLongLong(&ok);
    const qlonglong half = qlonglong(1) << (8 * FSize - 1);
    if (!ok)
        return SetProblem(Tr("\"%1\" ist keine ganze Zahl.").arg(FNWert->text()), *FHWert);
    // In one byte -1 lies above -128 and is kept as -1 + 255 + 1 = 255, shown as FF; 200 is kept
    // as it is, and 256 or -129 is refused.
    if (number < -half || number > qlonglong(Largest(FSize)))
        return SetProblem(RangeProblem(FSize), *FHWert);
    // A negative number is kept as its two's complement in the watch's bytes.
    ShowValue(std::uint32_t(number < 0 ? number + qlonglong(Largest(FSize)) + 1 : number), FNWert);
}

void TFormDebugEdit::HexEdited()
{
    QString text = FHWert->text().trimmed();
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        text = text.mid(2);
    bool ok = false;
    // Read in 64 bits, so that 100000000 counts as too large for four bytes and not as malformed;
    // a bare 0x leaves an empty text, which fails here.
    const qulonglong number = text.toULongLong(&ok, 16);
    if (!ok)
        return SetProblem(Tr("\"%1\" ist keine Hexadezimalzahl.").arg(FHWert->text()), *FNWert);
    if (number > Largest(FSize))
        return SetProblem(RangeProblem(FSize), *FNWert);
    ShowValue(std::uint32_t(number), FHWert);
}

void TFormDebugEdit::showEvent(QShowEvent *event)
{
    TFormOC::showEvent(event);
    UpdatePanelOC(*this, palette().color(QPalette::Light));
    // With the old number selected, the first key typed replaces it.
    FNWert->setFocus();
    FNWert->selectAll();
}

bool TFormDebugEdit::Edit(QWidget *owner, TWatchItem &watch)
{
    TFormManager *manager = TFormManager::Instance();
    if (!manager)
        throw Exception(Tr("Der Wert-Editor \"DbgEdit\" ist nicht eingerichtet."));
    TFormLook &look = manager->FormLook(QStringLiteral("DbgEdit"));
    // Set up before the form is created, so the form is destroyed on every way out, including the
    // exceptions below.
    const auto destroy = qScopeGuard([&look] { look.DestroyForm(); });
    auto *form = qobject_cast<TFormDebugEdit *>(look.CreateForm(owner));
    if (!form)
        throw Exception(Tr("Das Fenster \"DbgEdit\" ist kein Wert-Editor."));
    form->SetWatch(watch);
    if (look.Start(owner, QString()) != mrOk || !form->Value())
        return false;
    watch.SetNumber(*form->Value());
    return true;
}
