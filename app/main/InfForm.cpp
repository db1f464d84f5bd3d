/*
 * Builds the Info box once in its constructor: the logo panel on the left, title, version,
 * language id and description on the right, and the buttons below. The version and language texts
 * are read at that moment and not refreshed later. HistoryPage supplies one path both for deciding
 * whether the history button is shown and for opening the page.
 */
#include "app/main/InfForm.h"

#include "app/main/Main.Manuals.h"
#include "foundation/base/Versions.h"
#include "foundation/diagnostics/Language.h"
#include "ui/controls/FormManager.h"
#include "ui/controls/Form_Images.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Looks the text up in the "InfForm" context; without a translation Qt returns the German source
// text.
QString Tr(const char *text)
{
    return QCoreApplication::translate("InfForm", text);
}

// Scales the picture into size without distorting it: one of 200 x 100 in a 120 x 120 label
// becomes 120 x 60 and is centred. The picture must exist, as the result of Picture is used
// unchecked.
QLabel *Logo(const TFormImages &images, const char *picture, const char *name, QSize size)
{
    // Made without a parent; the layout that takes the label hands it to its widget, which then
    // frees it.
    auto *label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedSize(size);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(images.Picture(QString::fromLatin1(picture))
                         ->pixmap()
                         .scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return label;
}

} // namespace

TFormInfo::TFormInfo(QWidget *parent)
    : QDialog(parent), FVersion(new QLabel), FLcid(new QLabel),
      FButtonPlugIns(new QPushButton(Tr("&Plug-Ins"))), FButtonHistory(new QPushButton(Tr("Historie")))
{
    setObjectName(QStringLiteral("FormInfo"));
    setWindowTitle(Tr("Info"));
    setToolTip(Tr("Informationen über Morvellant"));
    const TFormImages images;
    auto *panel = new QWidget;
    panel->setAutoFillBackground(true);
    // A widget's palette is handed out as a copy, so the change takes effect only through
    // setPalette. The white also needs the automatic background fill, because a plain QWidget does
    // not paint its own.
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(Logo(images, "ImageQZ", "Image1", QSize(120, 120)), 0, Qt::AlignCenter);

    FVersion->setObjectName(QStringLiteral("Version"));
    FVersion->setText(Tr("Version:") + u' ' + GetShortVersionText());
    FLcid->setObjectName(QStringLiteral("LCID"));
    FLcid->setText(QStringLiteral("Lcid: %1").arg(TextLanguageId(ProgramLanguage().CurrentLocale())));
    auto *memo = new QPlainTextEdit;
    memo->setObjectName(QStringLiteral("Memo"));
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setFont(QFont(QStringLiteral("Liberation Sans"), 10));
    memo->setPlainText(Tr("Programm zur \nAuswertung, Diagnose \nund Beurteilung von \nSchließkräften."));
    // With no scroll bar and a fixed height of 90 pixels, a longer description needs a larger
    // height.
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->viewport()->setBackgroundRole(QPalette::Button);
    memo->setFixedHeight(90);
    auto *ok = new QPushButton(Tr("&Ok"));
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    FButtonPlugIns->setObjectName(QStringLiteral("ButtonPlugIns"));
    FButtonPlugIns->setToolTip(Tr("Liste der verfügbaren Plug-Ins"));
    connect(FButtonPlugIns, &QPushButton::clicked, this, &TFormInfo::ButtonPlugInsClick);
    FButtonHistory->setObjectName(QStringLiteral("ButtonHistory"));
    FButtonHistory->setToolTip(Tr("Historie für Morvellant"));
    connect(FButtonHistory, &QPushButton::clicked, this, &TFormInfo::ButtonHistoryClick);
    // A button that opens nothing would only puzzle: it is there where the history page is.
    FButtonHistory->setVisible(QFileInfo::exists(HistoryPage()));

    auto *text = new QVBoxLayout;
    auto *title = new QLabel(Tr("Antriebsprüfung und Schließkraftmessung"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    text->addWidget(title);
    text->addWidget(FVersion);
    text->addWidget(FLcid);
    text->addWidget(memo);
    text->addWidget(Logo(images, "ImageNX", "Image2", QSize(64, 64)), 0, Qt::AlignLeft);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(FButtonPlugIns);
    buttons->addWidget(FButtonHistory);
    buttons->addStretch();
    buttons->addWidget(ok);
    auto *layout = new QGridLayout(this);
    layout->addWidget(panel, 0, 0);
    layout->addLayout(text, 0, 1);
    layout->addLayout(buttons, 1, 0, 1, 2);
    // The dialog keeps to the size its contents ask for, so a hidden history button leaves no gap
    // and the user cannot resize the box.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ok->setFocus();
}

// Without a form manager the click does nothing.
void TFormInfo::ButtonPlugInsClick()
{
    if (TFormManager *manager = TFormManager::Instance())
        manager->ShowForm(QStringLiteral("Plugin"), this, QString());
}

QString TFormInfo::HistoryPage()
{
    return ProgramFilePath(QStringLiteral("History Morvellant.html"));
}

// The page was looked for only when the box was built; this call does not look again.
void TFormInfo::ButtonHistoryClick()
{
    ShellOpenFile(HistoryPage());
}
