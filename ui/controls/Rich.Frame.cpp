/*
 * Builds a rich-text editor with its tool bar and context menu, and supplies helpers for colours
 * and for wrapping text. The bar's controls write formats into the editor, and the editor's
 * signals lead back to SelectionChange, which shows the format at the cursor in the controls.
 * While it does so, m_canChange is false, so that the font boxes do not write back what they are
 * being shown. Below the frame, ShiftLuminance works through the hue scale of ToHls and FromHls,
 * the grey and tint functions share ColorLuminance, and both wrapping functions take their line
 * ends from BreakPoint.
 */
#include "ui/controls/Rich.Frame.h"

#include "foundation/diagnostics/Language.h"
#include "ui/controls/RichEditX.h"

#include <QAbstractItemView>
#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("Rich.Frame", text);
}

// The bar's pictures, drawn rather than stored: a letter for the styles, lines for the alignments, dots
// and lines for bullets, a letter over a colour bar for the colour.
QIcon LetterIcon(const QString &letter, const QFont &font)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont letterFont(font);
    letterFont.setPixelSize(13);
    // The letter decides the style for both languages, so SetLanguage needs to pass nothing but
    // the letter; a new language with other letters needs its cases here.
    if (letter == QLatin1String("F") || letter == QLatin1String("B"))
        letterFont.setBold(true);
    if (letter == QLatin1String("K") || letter == QLatin1String("I"))
        letterFont.setItalic(true);
    if (letter == QLatin1String("U"))
        letterFont.setUnderline(true);
    painter.setFont(letterFont);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, letter);
    return QIcon(pixmap);
}

QIcon LinesIcon(Qt::Alignment alignment, bool bullets)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(40, 40, 40));
    for (int line = 0; line < 4; ++line) {
        const int y = 3 + line * 3;
        // Aligned lines alternate between 12 and 8 pixels so that their common edge can be seen.
        // To the right they start at 14 - 12 = 2 and 14 - 8 = 6 and both end at pixel 13; centred
        // they start at 2 and 4. With bullets the alignment is ignored.
        const int length = bullets ? 9 : (line % 2 ? 8 : 12);
        int x = 2;
        if (bullets) {
            painter.fillRect(2, y - 1, 2, 2, QColor(40, 40, 40));
            x = 6;
        } else if (alignment == Qt::AlignRight) {
            x = 14 - length;
        } else if (alignment == Qt::AlignHCenter) {
            x = 8 - length / 2;
        }
        // drawLine includes its end point, hence the - 1.
        painter.drawLine(x, y, x + length - 1, y);
    }
    return QIcon(pixmap);
}

QIcon ColorIcon(const QFont &font)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont letterFont(font);
    letterFont.setPixelSize(11);
    letterFont.setBold(true);
    painter.setFont(letterFont);
    painter.drawText(QRect(0, 0, 16, 12), Qt::AlignCenter, QStringLiteral("A"));
    painter.fillRect(2, 12, 12, 3, QColor(218, 59, 1));
    return QIcon(pixmap);
}

// Hue, luminance and saturation on the scale 0 ... 240 of the colour dialogs.
constexpr int HlsMax = 240;
constexpr int RgbMax = 255;

// The hue is a circle with red at 0, green at 80 and blue at 160. Saturation 0 means grey, for
// which the hue has no effect.
struct THls
{
    int hue, luminance, saturation;
};

// Works in integers, adding half the divisor to round. Pure red gives luminance (255 * 240 + 255)
// / 510 = 120, saturation 240 and hue 40 - 40 = 0. A grey returns early with hue 160 and
// saturation 0, because the steps after that divide by the span between the channels, which is 0
// for it.
THls ToHls(const QColor &color)
{
    const int r = color.red(), g = color.green(), b = color.blue();
    const int high = std::max({r, g, b}), low = std::min({r, g, b});
    THls hls{HlsMax * 2 / 3, ((high + low) * HlsMax + RgbMax) / (2 * RgbMax), 0};
    if (high == low)
        return hls;
    const int span = high - low;
    // Neither divisor can be 0 here: high and low differ, so their sum lies above 0 and below 2 *
    // RgbMax.
    hls.saturation = hls.luminance <= HlsMax / 2
                         ? (span * HlsMax + (high + low) / 2) / (high + low)
                         : (span * HlsMax + (2 * RgbMax - high - low) / 2) / (2 * RgbMax - high - low);
    // How far a channel lies below the highest one, on a scale from 0 to 40, a sixth of the
    // circle. The difference of two such values moves the hue to either side of the strongest
    // channel's own place.
    const auto delta = [&](int channel) { return ((high - channel) * (HlsMax / 6) + span / 2) / span; };
    if (r == high)
        hls.hue = delta(b) - delta(g);
    else if (g == high)
        hls.hue = HlsMax / 3 + delta(r) - delta(b);
    else
        hls.hue = 2 * HlsMax / 3 + delta(g) - delta(r);
    // Reds that lean to blue come out negative: 255, 0, 100 gives 24 - 40 = -16, which is 224 on
    // the circle.
    if (hls.hue < 0)
        hls.hue += HlsMax;
    if (hls.hue > HlsMax)
        hls.hue -= HlsMax;
    return hls;
}

// One channel as a function of the hue: it rises from low to high between 0 and 40, stays high up
// to 120, falls back until 160 and is low for the rest. Halfway up, at hue 20 with low 0 and high
// 240, it gives (240 * 20 + 20) / 40 = 120. One turn of correction is enough, as FromHls goes at
// most 80 beyond either end of the scale.
int HueToRgb(int low, int high, int hue)
{
    if (hue < 0)
        hue += HlsMax;
    if (hue > HlsMax)
        hue -= HlsMax;
    if (hue < HlsMax / 6)
        return low + ((high - low) * hue + HlsMax / 12) / (HlsMax / 6);
    if (hue < HlsMax / 2)
        return high;
    if (hue < HlsMax * 2 / 3)
        return low + ((high - low) * (HlsMax * 2 / 3 - hue) + HlsMax / 12) / (HlsMax / 6);
    return low;
}

// The reverse of ToHls: finds the highest and lowest channel from luminance and saturation, then
// reads red, green and blue off the same curve at places 80 apart. Hue 0, luminance 120 and
// saturation 240 give high 240 and low 0, hence 255, 0, 0.
QColor FromHls(const THls &hls)
{
    // The limit is needed because ShiftLuminance can pass a luminance above 240; a grey of 300
    // would otherwise become 318.
    const auto channel = [](int value) { return std::clamp(value, 0, RgbMax); };
    if (hls.saturation == 0) {
        const int grey = channel(hls.luminance * RgbMax / HlsMax);
        return QColor(grey, grey, grey);
    }
    const int high =
        hls.luminance <= HlsMax / 2
            ? (hls.luminance * (HlsMax + hls.saturation) + HlsMax / 2) / HlsMax
            : hls.luminance + hls.saturation - (hls.luminance * hls.saturation + HlsMax / 2) / HlsMax;
    // The luminance is the mean of high and low, so low follows from the other two.
    const int low = 2 * hls.luminance - high;
    const auto rgb = [&](int hue) {
        return channel((HueToRgb(low, high, hue) * RgbMax + HlsMax / 2) / HlsMax);
    };
    return QColor(rgb(hls.hue + HlsMax / 3), rgb(hls.hue), rgb(hls.hue - HlsMax / 3));
}

// The break point of one line from position p (0-based): the end of the text when the rest fits, else
// the last break character after p (with atP: at or after p) whose text before it fits, else the cut
// after the last character that fits, at least one.
qsizetype BreakPoint(const QString &text, qsizetype p, int width, const QFontMetrics &metrics,
                     QChar breakChar, bool atP)
{
    const qsizetype n = text.size();
    if (metrics.horizontalAdvance(text.mid(p)) <= width)
        return n;
    qsizetype end = -1;
    // Starting after p keeps a break character at p from ending the line at once, which would make
    // it empty. With atP such an empty line is possible, and the caller must step over the
    // character itself to get on.
    for (qsizetype q = atP ? p : p + 1; q < n; ++q) {
        if (text[q] != breakChar)
            continue;
        // A longer piece is taken to be no narrower, so the search stops at the first one that is
        // too wide and keeps the last one that fitted.
        if (metrics.horizontalAdvance(text.mid(p, q - p)) > width)
            break;
        end = q;
    }
    if (end >= 0)
        return end;
    // Reached when no break character is usable, as in one long word. Starting with one character,
    // even if that is too wide, makes sure that the callers' loops move forward.
    end = p + 1;
    while (end < n && metrics.horizontalAdvance(text.mid(p, end + 1 - p)) <= width)
        ++end;
    return end;
}

} // namespace

// The order matters: bar, editor and actions are made first, then the signals are connected, and
// SetLanguage and SetText come last because they use the buttons, the font boxes and the editor.
// The style buttons have no picture until SetLanguage has run.
TFrameRichEdit::TFrameRichEdit(QWidget *parent) : TFrame(parent)
{
    setObjectName(QStringLiteral("FrameRichEdit"));
    resize(364, 240);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_panelTools = new QWidget(this);
    m_panelTools->setObjectName(QStringLiteral("PanelTools"));
    m_panelTools->setFixedHeight(25);
    auto *bar = new QHBoxLayout(m_panelTools);
    bar->setContentsMargins(2, 1, 2, 1);
    bar->setSpacing(2);
    m_fontName = new QComboBox(m_panelTools);
    m_fontName->setObjectName(QStringLiteral("FontName"));
    m_fontName->setToolTip(Tr("Schriftart"));
    m_fontName->setFixedWidth(121);
    m_fontName->setMaxVisibleItems(20);
    m_fontName->setEditable(true);
    // Typed names must not become items, since FontNameChange accepts a name by finding it in the
    // list.
    m_fontName->setInsertPolicy(QComboBox::NoInsert);
    m_fontName->view()->setMinimumWidth(200);
    m_fontName->addItems(QFontDatabase::families());
    bar->addWidget(m_fontName);
    m_fontSize = new QSpinBox(m_panelTools);
    m_fontSize->setObjectName(QStringLiteral("FontSize"));
    m_fontSize->setToolTip(Tr("Schriftgröße"));
    m_fontSize->setRange(1, 72);
    m_fontSize->setFixedWidth(40);
    bar->addWidget(m_fontSize);
    bar->addStretch();
    m_toolBar = new QToolBar(Tr("Funktionsleiste"), m_panelTools);
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setIconSize(QSize(16, 16));
    // Compact, so that all buttons fit beside the font boxes in the frame's width.
    m_toolBar->layout()->setSpacing(0);
    m_toolBar->layout()->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(m_toolBar);
    layout->addWidget(m_panelTools);

    m_color = AddButton(QStringLiteral("Color"), Tr("Farbe"), false);
    m_color->setIcon(ColorIcon(font()));
    m_toolBar->addSeparator();
    m_bold = AddButton(QStringLiteral("Bold"), Tr("Fett"), true);
    m_italic = AddButton(QStringLiteral("Italic"), Tr("Kursiv"), true);
    m_underline = AddButton(QStringLiteral("Underline"), Tr("Unterstrichen"), true);
    m_toolBar->addSeparator();
    m_left = AddButton(QStringLiteral("Left"), Tr("Linksbündig"), true);
    m_left->setIcon(LinesIcon(Qt::AlignLeft, false));
    // The tags are indexes into the table in AlignClick, where right comes before centre; they do
    // not follow the order of the buttons.
    m_left->setProperty("Tag", 0);
    m_center = AddButton(QStringLiteral("Center"), Tr("Zentrieren"), true);
    m_center->setIcon(LinesIcon(Qt::AlignHCenter, false));
    m_center->setProperty("Tag", 2);
    m_right = AddButton(QStringLiteral("Right"), Tr("Rechtsbündig"), true);
    m_right->setIcon(LinesIcon(Qt::AlignRight, false));
    m_right->setProperty("Tag", 1);
    m_toolBar->addSeparator();
    m_bullets = AddButton(QStringLiteral("Bullets"), Tr("Aufzählung"), true);
    m_bullets->setIcon(LinesIcon(Qt::AlignLeft, true));

    m_editor = new TRichEdit(this);
    m_editor->setObjectName(QStringLiteral("Editor"));
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editor->setTabChangesFocus(false);
    m_editor->setFont(QFont(QStringLiteral("Segoe UI"), 9));
    m_editor->document()->setDocumentMargin(5);
    layout->addWidget(m_editor);

    // The edit actions with their German texts, in the context menu and on their keys.
    struct TEditAction
    {
        const char *name, *caption, *hint;
        QKeySequence keys;
        void (QTextEdit::*slot)();
    };
    // A null slot marks the deletion, which QTextEdit offers no slot for; the loop connects a
    // lambda instead.
    const TEditAction actions[] = {
        {"EditUndo", "&Rückgängig", "Rückgängig|Letzte Aktion rückgängig machen", QKeySequence::Undo,
         &QTextEdit::undo},
        {"EditCopy", "&Kopieren", "Kopieren|Auswahl in die Zwischenablage kopieren", QKeySequence::Copy,
         &QTextEdit::copy},
        {"EditPaste", "&Einfügen", "Einfügen|Inhalt der Zwischenablage einfügen", QKeySequence::Paste,
         &QTextEdit::paste},
        {"EditCut", "&Ausschneiden", "Ausschneiden|Auswahl in die Zwischenablage verschieben",
         QKeySequence::Cut, &QTextEdit::cut},
        {"EditDelete", "&Löschen", "Löschen|Auswahl löschen", QKeySequence(Qt::Key_Delete), nullptr},
        {"EditSelectAll", "Alles &markieren", "Alles markieren|Gesamtes Dokument auswählen",
         QKeySequence::SelectAll, &QTextEdit::selectAll},
    };
    m_popupMenu = new QMenu(this);
    m_popupMenu->setObjectName(QStringLiteral("PopupMenu"));
    for (std::size_t i = 0; i < std::size(actions); ++i) {
        const TEditAction &a = actions[i];
        auto *action = new QAction(Tr(a.caption), this);
        action->setObjectName(QString::fromLatin1(a.name));
        // The hint holds two texts split by a bar: the part before it becomes the tool tip, the
        // rest the status tip. A translation has to keep the bar.
        action->setStatusTip(Tr(a.hint).section(u'|', 1));
        action->setToolTip(Tr(a.hint).section(u'|', 0, 0));
        action->setShortcut(a.keys);
        // The key works while the focus is in the frame or one of its children, not elsewhere in
        // the window. This relies on the action being added to the frame itself, further down in
        // the loop.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        action->setProperty("Category", Tr("Bearbeiten"));
        if (a.slot)
            connect(action, &QAction::triggered, m_editor, a.slot);
        else
            connect(action, &QAction::triggered, m_editor,
                    [this] { m_editor->textCursor().removeSelectedText(); });
        addAction(action);
        m_popupMenu->addAction(action);
        // The separators depend on the table's order: one after undo, one after delete. Moving a
        // row means adapting these numbers.
        if (i == 0 || i == 4)
            m_popupMenu->addSeparator()->setObjectName(i == 0 ? QStringLiteral("MenLine1")
                                                              : QStringLiteral("MenLine2"));
    }
    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_editor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popupMenu->popup(m_editor->mapToGlobal(at)); });

    connect(m_fontName, &QComboBox::activated, this, [this] { FontNameChange(); });
    // Unlike activated of the font box, valueChanged also fires when code sets the value, which is
    // why SelectionChange has to block it through m_canChange.
    connect(m_fontSize, &QSpinBox::valueChanged, this, [this] { FontSizeChange(); });
    connect(m_color, &QToolButton::clicked, this, [this] { SelectColor(); });
    connect(m_bold, &QToolButton::clicked, this, [this] { BoldClick(); });
    connect(m_italic, &QToolButton::clicked, this, [this] { ItalicClick(); });
    connect(m_underline, &QToolButton::clicked, this, [this] { UnderlineClick(); });
    for (QToolButton *button : {m_left, m_center, m_right})
        connect(button, &QToolButton::clicked, this, [this, button] { AlignClick(button); });
    connect(m_bullets, &QToolButton::clicked, this, [this] { BulletsClick(); });
    // Both signals are needed: a format can change while the cursor stays, and the cursor can move
    // to a paragraph with another alignment or list while the character format stays the same.
    connect(m_editor, &QTextEdit::currentCharFormatChanged, this, [this] { SelectionChange(); });
    connect(m_editor, &QTextEdit::cursorPositionChanged, this, [this] { SelectionChange(); });

    SetLanguage(0);
    SetText(QString());
}

QToolButton *TFrameRichEdit::AddButton(const QString &name, const QString &hint, bool checkable)
{
    auto *button = new QToolButton(m_toolBar);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    button->setFixedSize(21, 21);
    m_toolBar->addWidget(button);
    return button;
}

QString TFrameRichEdit::Text() const
{
    return GetRichText(*m_editor);
}

// Loads a text and brings the bar in line with it. An empty text brings no font along, so the
// document's default and the format for typing are both set to the standard font.
void TFrameRichEdit::SetText(const QString &value)
{
    SetRichText(*m_editor, value);
    if (value.isEmpty()) {
        const QFont standard(QStringLiteral("Segoe UI"), 10);
        m_editor->document()->setDefaultFont(standard);
        m_editor->setCurrentFont(standard);
    }
    // Comes after the content and font have been set, since these can mark the document as
    // modified; from here on the flag stands for later changes.
    m_editor->document()->setModified(false);
    SelectionChange();
}

// Runs on the start notice and not in the constructor, because window() gives the final window
// only once the frame has been placed in it.
void TFrameRichEdit::Start()
{
    m_form = window();
    m_form->installEventFilter(this);
}

// Closes the window on a plain Escape; returning true keeps the key from the window's own
// handling. Escape with Shift, Ctrl or Alt goes on as usual.
bool TFrameRichEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape &&
            !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            m_form->close();
            return true;
        }
    }
    return TFrame::eventFilter(watched, event);
}

bool TFrameRichEdit::event(QEvent *event)
{
    if (event->type() == TStartNotice::EventType) {
        Start();
        return true;
    }
    if (event->type() == TLanguageNotice::EventType) {
        SetLanguage(static_cast<TLanguageNotice *>(event)->Locale);
        return true;
    }
    return TFrame::event(event);
}

// Changes the letters on the style buttons and nothing else; the tool tips stay as the constructor
// set them. The underline letter is the same in both cases, but its picture is drawn here because
// the constructor sets none.
void TFrameRichEdit::SetLanguage(std::uint32_t locale)
{
    const bool german = IsGermanLocale(locale);
    m_bold->setIcon(LetterIcon(german ? QStringLiteral("F") : QStringLiteral("B"), font()));
    m_italic->setIcon(LetterIcon(german ? QStringLiteral("K") : QStringLiteral("I"), font()));
    m_underline->setIcon(LetterIcon(QStringLiteral("U"), font()));
    m_bold->setText(german ? QStringLiteral("F") : QStringLiteral("B"));
    m_italic->setText(german ? QStringLiteral("K") : QStringLiteral("I"));
}

// Merging touches just the properties set in format, so making a selection bold keeps its fonts
// and colours. The editor leaves plain-text mode, as its text now carries formatting.
void TFrameRichEdit::FormatSelection(const QTextCharFormat &format)
{
    m_editor->mergeCurrentCharFormat(format);
    m_editor->SetPlainTextMode(false);
}

void TFrameRichEdit::FontNameChange()
{
    // Only a name chosen from the list counts, not one typed into the box.
    if (!m_canChange || m_fontName->findText(m_fontName->currentText(), Qt::MatchExactly) < 0)
        return;
    QTextCharFormat format;
    format.setFontFamilies({m_fontName->currentText()});
    FormatSelection(format);
}

void TFrameRichEdit::FontSizeChange()
{
    // Without this check, SelectionChange would give a selection of mixed sizes the one size that
    // it shows in the box.
    if (!m_canChange)
        return;
    QTextCharFormat format;
    format.setFontPointSize(m_fontSize->value());
    FormatSelection(format);
}

std::optional<QColor> TFrameRichEdit::ChooseColor(const QColor &initial)
{
    const QColor chosen = QColorDialog::getColor(initial, this);
    // The dialog returns an invalid colour when it is cancelled, which becomes an empty result and
    // leaves the text's colour alone.
    return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
}

void TFrameRichEdit::SelectColor()
{
    const QTextCharFormat current = m_editor->currentCharFormat();
    // Text without a colour of its own has no brush, so the dialog starts with black.
    const QColor initial =
        current.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : current.foreground().color();
    if (const auto chosen = ChooseColor(initial)) {
        QTextCharFormat format;
        format.setForeground(*chosen);
        m_editor->mergeCurrentCharFormat(format);
    }
    m_editor->SetPlainTextMode(false);
}

// A checkable button has already switched when clicked arrives, so its state is the one wanted for
// the text. ItalicClick and UnderlineClick rely on the same.
void TFrameRichEdit::BoldClick()
{
    QTextCharFormat format;
    format.setFontWeight(m_bold->isChecked() ? QFont::Bold : QFont::Normal);
    FormatSelection(format);
}

void TFrameRichEdit::ItalicClick()
{
    QTextCharFormat format;
    format.setFontItalic(m_italic->isChecked());
    FormatSelection(format);
}

void TFrameRichEdit::UnderlineClick()
{
    QTextCharFormat format;
    format.setFontUnderline(m_underline->isChecked());
    FormatSelection(format);
}

void TFrameRichEdit::AlignClick(QToolButton *button)
{
    static constexpr Qt::Alignment byTag[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    m_editor->setAlignment(byTag[button->property("Tag").toInt()]);
    m_editor->SetPlainTextMode(false);
    // A click on the active alignment has just popped its button up, and a click on another leaves
    // the old one down. Setting all three from the paragraph corrects both.
    UpdateAlignButtons();
}

void TFrameRichEdit::BulletsClick()
{
    QTextCursor cursor = m_editor->textCursor();
    if (m_bullets->isChecked()) {
        QTextListFormat format;
        format.setStyle(QTextListFormat::ListDisc);
        cursor.createList(format);
    } else if (QTextList *list = cursor.currentList()) {
        // Takes the paragraph at the cursor out of the list. Its format is read after that, since
        // remove changes it by adding the list's indent, which is then set back to 0.
        const QTextBlock block = cursor.block();
        list->remove(block);
        QTextBlockFormat plain = block.blockFormat();
        plain.setIndent(0);
        cursor.setBlockFormat(plain);
    }
    m_editor->SetPlainTextMode(false);
}

void TFrameRichEdit::UpdateAlignButtons()
{
    const Qt::Alignment alignment = m_editor->alignment() & Qt::AlignHorizontal_Mask;
    // A justified paragraph matches none of the three, so all buttons stay up.
    m_left->setChecked(alignment == Qt::AlignLeft || alignment == Qt::AlignLeading);
    m_center->setChecked(alignment == Qt::AlignHCenter);
    m_right->setChecked(alignment == Qt::AlignRight || alignment == Qt::AlignTrailing);
}

// Shows the format at the cursor in the bar. The buttons may be set freely because they are
// connected through clicked, which setChecked does not send; the font boxes are set under
// m_canChange.
void TFrameRichEdit::SelectionChange()
{
    const QTextCharFormat format = m_editor->currentCharFormat();
    const QFont font = format.font();
    m_bold->setChecked(font.bold());
    m_italic->setChecked(font.italic());
    m_underline->setChecked(font.underline());
    const QTextList *list = m_editor->textCursor().currentList();
    m_bullets->setChecked(list && list->format().style() == QTextListFormat::ListDisc);
    UpdateAlignButtons();
    m_canChange = false;
    // Sets the flag again on every way out of the method; if it stayed false, the font boxes would
    // have no effect any more.
    const auto restore = qScopeGuard([this] { m_canChange = true; });
    // Half sizes are rounded for display, 10.5 points to 11; the text keeps its exact size.
    m_fontSize->setValue(int(std::lround(font.pointSizeF())));
    const QStringList families = format.fontFamilies().toStringList();
    m_fontName->setCurrentText(families.isEmpty() ? m_editor->document()->defaultFont().family()
                                                  : families.first());
    if (QLineEdit *edit = m_fontName->lineEdit())
        edit->deselect();
}

// A negative delta darkens, down to black at luminance 0; the upper limit is applied in FromHls.
// Pure red with -60 goes from luminance 120 to 60 and becomes 128, 0, 0.
QColor ShiftLuminance(const QColor &color, int delta)
{
    THls hls = ToHls(color);
    hls.luminance = std::max(hls.luminance + delta, 0);
    return FromHls(hls);
}

// Weight 0 gives a and 255 gives b; values outside that range would leave the span between the two
// colours. From 200 to 100 with weight 128, a channel becomes 200 - 50 = 150, as the division
// drops the fraction.
QColor BlendColors(const QColor &a, const QColor &b, int weight)
{
    const auto blend = [weight](int from, int to) { return from + weight * (to - from) / 255; };
    return QColor(blend(a.red(), b.red()), blend(a.green(), b.green()), blend(a.blue(), b.blue()));
}

// The factors add up to 1, so the result stays within 0 to 255; pure green gives 149.685, thus
// 150.
int ColorLuminance(const QColor &color)
{
    return int(std::nearbyint(0.299 * color.red() + 0.587 * color.green() + 0.114 * color.blue()));
}

QColor GrayColor(const QColor &color)
{
    const int grey = ColorLuminance(color);
    return QColor(grey, grey, grey);
}

// Maps each pixel's brightness onto the range between two colours: black becomes dark, white
// becomes light. The image needs a format that takes direct colours, since setPixelColor does not
// work on one with a colour table.
void TintBitmap(QImage &image, const QColor &transparent, const QColor &dark, const QColor &light)
{
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            // An invalid transparent colour means that no pixel is left out. The comparison
            // ignores alpha, because rgb() gives an opaque value.
            if (transparent.isValid() && pixel.rgb() == transparent.rgb())
                continue;
            image.setPixelColor(x, y, BlendColors(dark, light, ColorLuminance(pixel)));
        }
}

void SetReadOnlyColor(QWidget *control, const QColor &color)
{
    // Goes down through all nested widgets first, so one call on a container reaches the edits
    // inside it. Editable ones keep their palette.
    for (QObject *child : control->children())
        if (auto *widget = qobject_cast<QWidget *>(child))
            SetReadOnlyColor(widget, color);
    const auto *line = qobject_cast<QLineEdit *>(control);
    const auto *text = qobject_cast<QTextEdit *>(control);
    const auto *plain = qobject_cast<QPlainTextEdit *>(control);
    if ((line && line->isReadOnly()) || (text && text->isReadOnly()) || (plain && plain->isReadOnly())) {
        QPalette palette = control->palette();
        palette.setColor(QPalette::Base, color);
        control->setPalette(palette);
        control->setAutoFillBackground(true);
    }
}

// Appends to list without clearing it. A carriage return ends a line, alone or with a line feed;
// two pairs in a row give an empty line, while one at the very end adds none. A line feed alone
// does not break.
void WrapTextToList(const QString &text, int width, const QFontMetrics &metrics, QStringList &list)
{
    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n) {
        qsizetype end = BreakPoint(text, p, width, metrics, u' ', true);
        // BreakPoint knows nothing of carriage returns, so one that comes before its result takes
        // precedence.
        if (const qsizetype cr = text.indexOf(u'\r', p); cr >= 0 && cr < end)
            end = cr;
        list.append(text.mid(p, end - p));
        p = end;
        // Spaces at a break belong to neither line. Skipping them also guarantees progress when
        // BreakPoint has stopped at a space at p itself.
        while (p < n && text[p] == u' ')
            ++p;
        if (p < n && text[p] == u'\r') {
            ++p;
            if (p < n && text[p] == u'\n')
                ++p;
        }
    }
}

QString WrapText(const QString &text, int width, const QFontMetrics &metrics, QChar breakChar)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype p = 0;
    while (p < n) {
        // The search must begin after p: a break character other than a space is not skipped below
        // but starts the next line, and stopping at it again would repeat forever. With a hyphen
        // and room for three equal characters, "ab-cd" becomes "ab" and "-cd".
        const qsizetype end = BreakPoint(text, p, width, metrics, breakChar, false);
        lines.append(text.mid(p, end - p));
        p = end;
        while (p < n && text[p] == u' ')
            ++p;
    }
    // The breaks stand between the lines, so the result has none at its end, and an empty text
    // stays empty.
    return lines.join(QStringLiteral("\r\n"));
}
