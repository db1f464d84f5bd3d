#pragma once

#include "ui/controls/FormTypes.h"

#include <QColor>
#include <QImage>
#include <QStringList>

#include <cstdint>
#include <optional>

class QAction;
class QComboBox;
class QFontMetrics;
class QMenu;
class QSpinBox;
class QTextCharFormat;
class QToolBar;
class QToolButton;
class TRichEdit;

// The one editor of remarks, notes and long property texts: a rich edit under a small formatting bar
// (font, size, colour, bold, italic, underline, alignment, bullets) with the edit actions in a context
// menu. Main thread only.
class TFrameRichEdit : public TFrame
{
    Q_OBJECT

public:
    explicit TFrameRichEdit(QWidget *parent = nullptr);

    TRichEdit *Editor() const { return m_editor; }

    // The content: RTF, plain text or empty (see SetRichText). Setting it clears the editor's modified
    // mark; an empty text resets the default font to "Segoe UI" 10.
    QString Text() const;
    void SetText(const QString &value);

    // Joins the frame to its form: Esc without Shift, Ctrl or Alt closes the form. The form manager's
    // start notice calls it.
    void Start();
    // The bold, italic and underline buttons show German letters for a German locale (0 is German).
    void SetLanguage(std::uint32_t locale);

    // The format bar's handlers; the buttons and boxes call them.
    void FontNameChange();
    void FontSizeChange();
    void SelectColor();
    void BoldClick();
    void ItalicClick();
    void UnderlineClick();
    void AlignClick(QToolButton *button);
    void BulletsClick();
    void SelectionChange();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Asks the user for a colour; nothing when the dialog was cancelled. Tests stand in for the dialog.
    virtual std::optional<QColor> ChooseColor(const QColor &initial);

private:
    QToolButton *AddButton(const QString &name, const QString &hint, bool checkable);
    void UpdateAlignButtons();
    void FormatSelection(const QTextCharFormat &format);

    TRichEdit *m_editor;
    QWidget *m_panelTools;
    QComboBox *m_fontName;
    QSpinBox *m_fontSize;
    QToolBar *m_toolBar;
    QToolButton *m_color, *m_bold, *m_italic, *m_underline, *m_left, *m_center, *m_right, *m_bullets;
    QMenu *m_popupMenu;
    QWidget *m_form = nullptr;
    bool m_canChange = true;
};

// Colours (unit of the original: Rich.Frame). Luminance on the scale 0 ... 240 of hue, luminance and
// saturation.
QColor ShiftLuminance(const QColor &color, int delta);
// Per channel a + weight * (b - a) / 255, truncated toward zero; weight 0 gives a, 255 gives b.
QColor BlendColors(const QColor &a, const QColor &b, int weight);
// round(0.299 red + 0.587 green + 0.114 blue), 0 ... 255, halves to even.
int ColorLuminance(const QColor &color);
QColor GrayColor(const QColor &color);
// Every pixel other than transparent (an invalid colour: none) becomes the blend of dark and light by its
// luminance.
void TintBitmap(QImage &image, const QColor &transparent, const QColor &dark, const QColor &light);
// The read-only edits in control and below it get color as their background, children first.
void SetReadOnlyColor(QWidget *control, const QColor &color);

// The lines of text that fit into width (in the metrics' pixels), broken at blanks, words too wide cut,
// at least one character per line; CR (with a following LF) ends a line. Appended to list.
void WrapTextToList(const QString &text, int width, const QFontMetrics &metrics, QStringList &list);
// The same breaking at breakChar, carriage returns not special, the lines joined with CR LF.
QString WrapText(const QString &text, int width, const QFontMetrics &metrics, QChar breakChar);
