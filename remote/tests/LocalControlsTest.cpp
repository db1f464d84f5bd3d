/*
 * Checks how a control's texts are read into a TProp record and written back, class by class, and
 * how a point or an object is traced to its element and its module. The text tests build live Qt
 * controls, and most read them, write changed texts and read again, which holds the two directions
 * against each other. Only wording and order are compared: the helpers drop identifiers on reading
 * and pass 0 on writing. The tests share no state and need no order.
 */
#include "remote/Local.Controls.h"
#include "remote/Local.Prop.h"
#include "ui/controls/ExtCtrlsX.h"
#include "ui/controls/FormTypes.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <gtest/gtest.h>

using Local::TProp;

namespace {
QStringList Texts(const TProp &prop)
{
    QStringList texts;
    for (const Local::TText &line : prop.Lines)
        texts << line.Text;
    return texts;
}

TProp Read(QWidget *control)
{
    TProp prop;
    Local::ReadControl(control, prop);
    return prop;
}

// Each line gets the identifier 0; the other fields keep their defaults.
TProp WithLines(const QStringList &texts)
{
    TProp prop;
    for (const QString &text : texts)
        prop.Lines.append({text, 0});
    return prop;
}
} // namespace

TEST(LocalControls, CaptionsByClass)
{
    QWidget form;
    form.setWindowTitle(QStringLiteral("Optionen"));
    auto *label = new QLabel(QStringLiteral("Kraft"), &form);
    auto *button = new QPushButton(QStringLiteral("&Speichern"), &form);
    auto *box = new QGroupBox(QStringLiteral("Grenzen"), &form);
    auto *edit = new TLabelEdit(&form);
    edit->EditLabel()->setText(QStringLiteral("Name"));
    auto *tabs = new QTabWidget(&form);
    auto *page = new QWidget;
    tabs->addTab(page, QStringLiteral("Anzeige"));
    auto *chart = new QChartView(&form);
    // Of a title with several lines only the first counts as the caption.
    chart->chart()->setTitle(QStringLiteral("Kraftverlauf\nMessung 3"));
    // The same class as form, but a child without a window title: it has no caption.
    auto *plain = new QWidget(&form);
    const std::pair<QWidget *, QString> cases[] = {
        {&form, "Optionen"}, {label, "Kraft"},  {button, "&Speichern"},  {box, "Grenzen"},
        {edit, "Name"},      {page, "Anzeige"}, {chart, "Kraftverlauf"}, {plain, ""},
    };
    for (const auto &[control, caption] : cases) {
        SCOPED_TRACE(control->metaObject()->className());
        EXPECT_EQ(Read(control).Capt, caption);
        TProp prop;
        prop.Capt = caption + QStringLiteral(" (en)");
        Local::WriteControl(control, prop);
        // Plain must still read as empty, so the write gave it no caption.
        EXPECT_EQ(Read(control).Capt, caption.isEmpty() ? QString() : prop.Capt);
    }
    // Writing exchanges the first line alone; "Messung 3" stays below it.
    EXPECT_EQ(chart->chart()->title(), "Kraftverlauf (en)\nMessung 3");
}

// The string table knows a text by its buffer. A write that skipped equal wording would leave the
// label with its old buffer, and its identifier could not be found.
TEST(LocalControls, AWrittenCaptionIsTheVeryStringGivenAlsoForTheSameWording)
{
    QLabel label(QStringLiteral("Kraft"));
    TProp prop;
    // A buffer of its own, apart from the literal's; the assertion below makes sure of that before
    // the write.
    prop.Capt = QString::fromUtf8("Kraft");
    ASSERT_NE(label.text().constData(), prop.Capt.constData());
    Local::WriteControl(&label, prop);
    EXPECT_EQ(label.text().constData(), prop.Capt.constData());
}

TEST(LocalControls, AGridSendsTheColumnTitlesThenTheRowTitles)
{
    QTableWidget grid(4, 3);
    grid.setHorizontalHeaderLabels({"Punkt", "Kraft", "Weg"});
    grid.setVerticalHeaderLabels({"1", "2", "3", "4"});
    // Three column titles first, then four row titles, in one flat list.
    EXPECT_EQ(Texts(Read(&grid)), (QStringList{"Punkt", "Kraft", "Weg", "1", "2", "3", "4"}));

    // Fewer lines than titles: the titles without a line stay.
    Local::WriteControl(&grid, WithLines({"Point", "Force", "Travel", "A"}));
    // Of the four lines three go to the columns and the fourth, "A", to the first row.
    EXPECT_EQ(Texts(Read(&grid)), (QStringList{"Point", "Force", "Travel", "A", "2", "3", "4"}));

    // A hidden header gives no lines, though its titles still exist.
    grid.verticalHeader()->hide();
    EXPECT_EQ(Texts(Read(&grid)), (QStringList{"Point", "Force", "Travel"}));
}

// Unlike a grid's titles, panels and axes beyond the last line are emptied.
TEST(LocalControls, StatusPanelsAndAxisTitlesWithoutALineBecomeEmpty)
{
    QStatusBar bar;
    for (const char *text : {"Datei", "Norm", "Zustand"})
        bar.addPermanentWidget(new QLabel(QString::fromLatin1(text)));
    EXPECT_EQ(Texts(Read(&bar)), (QStringList{"Datei", "Norm", "Zustand"}));
    Local::WriteControl(&bar, WithLines({"File"}));
    EXPECT_EQ(Texts(Read(&bar)), (QStringList{"File", "", ""}));

    QChartView view;
    QChart *chart = view.chart();
    // Added in another order than they are read, so that the result shows the order goes by side:
    // left, bottom, top. The right axis has no title and gives no line.
    const std::pair<Qt::Alignment, const char *> axes[] = {
        {Qt::AlignTop, "oben"}, {Qt::AlignRight, ""}, {Qt::AlignBottom, "Weg"}, {Qt::AlignLeft, "Kraft"}};
    for (const auto &[side, title] : axes) {
        auto *axis = new QValueAxis;
        axis->setTitleText(QString::fromLatin1(title));
        chart->addAxis(axis, side);
    }
    EXPECT_EQ(Texts(Read(&view)), (QStringList{"Kraft", "Weg", "oben"}));
    Local::WriteControl(&view, WithLines({"Force", "Travel"}));
    QStringList titles;
    for (QAbstractAxis *axis : chart->axes())
        titles << axis->titleText();
    // In the order of adding: top and right are empty, bottom took the second line and left the
    // first.
    EXPECT_EQ(titles, (QStringList{"", "", "Travel", "Force"}));
}

TEST(LocalControls, ItemsAndTextLines)
{
    QComboBox combo;
    combo.addItems({"DIN", "EN", "ISO"});
    QPlainTextEdit memo(QStringLiteral("erste\nzweite"));
    QTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("Allgemein"));
    tabs.addTab(new QWidget, QStringLiteral("Export"));
    const std::pair<QWidget *, QStringList> cases[] = {
        {&combo, {"DIN", "EN", "ISO"}}, {&memo, {"erste", "zweite"}}, {&tabs, {"Allgemein", "Export"}}};
    // Each control is read, gets its lines back with an asterisk and is read again: "DIN" must
    // return as "DIN*".
    for (const auto &[control, lines] : cases) {
        SCOPED_TRACE(control->metaObject()->className());
        EXPECT_EQ(Texts(Read(control)), lines);
        QStringList changed;
        for (const QString &line : lines)
            changed << line + QStringLiteral("*");
        Local::WriteControl(control, WithLines(changed));
        EXPECT_EQ(Texts(Read(control)), changed);
    }
    // A record without lines leaves them.
    Local::WriteControl(&combo, TProp());
    EXPECT_EQ(combo.itemText(0), "DIN*");
}

TEST(LocalControls, TheElementUnderAClick)
{
    QWidget form;
    form.setObjectName(QStringLiteral("FormTest"));
    auto *layout = new QVBoxLayout(&form);
    auto *frame = new TFrame(&form);
    frame->setObjectName(QStringLiteral("FrameNote"));
    auto *inner = new QVBoxLayout(frame);
    auto *label = new QLabel(QStringLiteral("Kraft"), frame);
    // Qt gives a disabled widget no mouse input, yet it must be found.
    label->setEnabled(false);
    inner->addWidget(label);
    auto *grid = new QTableWidget(2, 2, &form);
    auto *tool = new QToolButton(&form);
    auto *action = new QAction(QStringLiteral("Öffnen"), &form);
    tool->setDefaultAction(action);
    layout->addWidget(frame);
    layout->addWidget(grid);
    layout->addWidget(tool);
    form.resize(300, 300);
    // Showing the form lets the layout place the children; before that their centres would mean
    // nothing.
    form.show();

    // ElementAt takes a point in the form's own coordinates, so the widget's centre is mapped
    // first.
    const auto at = [&](QWidget *w) { return Local::ElementAt(&form, w->mapTo(&form, w->rect().center())); };
    EXPECT_EQ(at(label), label) << "disabled controls count";
    EXPECT_EQ(at(grid->viewport()), grid) << "a list's viewport stands for the list";
    // A button with a default action stands for that action, which holds the text.
    EXPECT_EQ(at(tool), action);
    // The corner lies in the layout's margin, where no child is: the form itself is the element.
    EXPECT_EQ(Local::ElementAt(&form, QPoint(0, 0)), &form);

    // The nearest frame or window above the object is its module. A frame belongs to the module
    // around it, a window to itself, and an object without a parent to none.
    EXPECT_EQ(Local::OwnerModule(label), frame);
    EXPECT_EQ(Local::OwnerModule(frame), &form);
    EXPECT_EQ(Local::OwnerModule(&form), &form);
    EXPECT_EQ(Local::OwnerModule(action), &form);
    QAction loose;
    EXPECT_EQ(Local::OwnerModule(&loose), nullptr);
}
