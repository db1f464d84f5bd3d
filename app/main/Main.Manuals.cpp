/*
 * Reads the list of installed manuals and turns it into window actions and menu entries that open
 * the matching files. The constructor loads the XML once; BuildActions then makes the actions, and
 * BuildMenu has to come after it because it finds them on the window by object name. A triggered
 * action leads to OpenManual, which looks its name up in the list again and hands a file of the
 * folder to OnOpen. Without a readable list no actions are made or placed.
 */
#include "app/main/Main.Manuals.h"

#include "app/options/ActnManX.h"
#include "app/options/Unit_Options.h"
#include "foundation/base/Global.h"
#include "foundation/diagnostics/Language.h"
#include "foundation/xml/XmlDom.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QMenu>
#include <QUrl>
#include <QWidget>

#include <libxml/tree.h>

namespace {
constexpr int GermanLanguageId = 7;

bool IsManual(const xmlNode *node)
{
    // Whitespace between elements can arrive as text nodes, so the node type is checked before the
    // name.
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST "manual") == 0;
}

// The manual's first "file" element in language; nullptr when it has none.
xmlNode *LanguageFile(const xmlNode *manual, const QString &language)
{
    for (xmlNode *child : TEnumChildNodes(manual))
        if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, BAD_CAST "file") == 0 &&
            GetAttributeValue(child, QStringLiteral("lang")) == language)
            return child;
    return nullptr;
}
} // namespace

QString ProgramFilePath(const QString &fileName)
{
    // Any slash counts as a folder: "docs/a.pdf" stays as it is, while "a.pdf" is looked for
    // beside the program.
    if (fileName.contains(QLatin1Char('/')))
        return fileName;
    return QDir(QCoreApplication::applicationDirPath()).filePath(fileName);
}

bool ShellOpenFile(const QString &fileName)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(ProgramFilePath(fileName)));
}

TManual::TManual(const TOptions *options, const QString &folder)
    : OnOpen(ShellOpenFile), FOptions(options),
      FPathName(folder.isEmpty() ? QDir(InstallFolder).filePath(QStringLiteral("Manuals")) + QLatin1Char('/')
                                 : folder)
{
    // File names are joined to this path by plain concatenation, so it has to end in a slash.
    if (!FPathName.endsWith(QLatin1Char('/')))
        FPathName += QLatin1Char('/');
    const QString list = FPathName + QStringLiteral("Manuals.xml");
    // A missing list leaves the document null, a failed load leaves an empty one; that is why
    // users of it test both the pointer and the root element.
    if (!QFileInfo::exists(list))
        return;
    FDocument = NewDomDocument();
    try {
        FDocument->Load(list);
    } catch (const EXmlDom &) {
        // A list that cannot be read counts as one without manuals.
        FDocument = NewDomDocument();
    }
}

TManual::~TManual() = default;

QString TManual::Language() const
{
    // Missing options count as locale 0, which, like UserDefaultLocale, leaves the choice to Qt's
    // default locale.
    const quint32 locale = FOptions ? FOptions->Locale() : 0;
    if (locale == 0 || locale == UserDefaultLocale)
        return QLocale().language() == QLocale::German ? QStringLiteral("de") : QStringLiteral("en");
    return LocaleLanguageId(locale) == GermanLanguageId ? QStringLiteral("de") : QStringLiteral("en");
}

QAction *FindManualAction(QWidget *window, const QString &name)
{
    return FindActionWhere(window->actions(),
                           [&name](QAction *action) { return action->objectName() == name; });
}

void TManual::BuildActions(QWidget *window, int menuTag)
{
    if (!FDocument || !FDocument->DocumentElement())
        return;
    const QString language = Language();
    for (xmlNode *manual : TEnumChildNodes(FDocument->DocumentElement())) {
        if (!IsManual(manual))
            continue;
        // Every manual counts, so that its tag depends on its place in the list alone.
        ++menuTag;
        const xmlNode *file = LanguageFile(manual, language);
        // An action made earlier under another language stays, with its old captions.
        if (!file)
            continue;
        const QString name = GetAttributeValue(manual, QStringLiteral("name"));
        QAction *action = FindManualAction(window, name);
        if (!action) {
            action = new QAction(window);
            action->setObjectName(name);
            // Only a new action gets a tag. With menuTag 900 the third manual gets 903, even when
            // the second has no file in this language.
            SetActionTag(action, menuTag);
            // The slot captures this but is tied to the window's lifetime, so the TManual has to
            // exist for as long as the action can be triggered.
            QObject::connect(action, &QAction::triggered, window, [this, action] { OpenManual(action); });
            window->addAction(action);
        }
        // Existing actions pass here too, so a repeated call after a language change renews the
        // captions.
        action->setText(GetAttributeValue(file, QStringLiteral("title")));
        action->setToolTip(GetAttributeValue(file, QStringLiteral("hint")));
        action->setStatusTip(action->toolTip());
    }
}

void TManual::BuildMenu(QWidget *window, const QList<QWidget *> &bars, int menuTag)
{
    // Placing comes first, so that the test for an empty menu below already sees the manuals.
    PlaceActions(window, bars, menuTag);
    // A menu without manuals says so rather than opening empty. The entry has no name, so the bars'
    // layout does not keep it.
    const TActionClient menu = FindClientByTag(bars, menuTag);
    QMenu *items = menu.Action ? menu.Action->menu() : nullptr;
    if (!items)
        return;
    const bool listed = FNoManual && items->actions().contains(FNoManual);
    // The placeholder does not count as content: a menu holding just that entry is still empty.
    const bool empty = items->actions().size() == (listed ? 1 : 0);
    if (empty && !listed) {
        // A placeholder left in another menu by an earlier call goes first, so that one exists at
        // a time; deleting a null pointer does nothing.
        delete FNoManual;
        FNoManual =
            items->addAction(QCoreApplication::translate("Main.Manuals", "Kein Handbuch installiert"));
        FNoManual->setEnabled(false);
    } else if (!empty && listed) {
        // Deleting the action also takes it out of the menu, and the QPointer turns null by
        // itself.
        delete FNoManual;
    }
}

void TManual::PlaceActions(QWidget *window, const QList<QWidget *> &bars, int menuTag)
{
    if (!FDocument || !FDocument->DocumentElement())
        return;
    for (xmlNode *manual : TEnumChildNodes(FDocument->DocumentElement())) {
        if (!IsManual(manual))
            continue;
        QAction *action = FindManualAction(window, GetAttributeValue(manual, QStringLiteral("name")));
        if (!action)
            continue;
        const QList<TActionClient> items = AllActionClientsByTag(bars, ActionTag(action));
        for (const TActionClient &item : items) {
            // An item restored from a saved layout stands for the action until the action exists.
            if (item.Action != action) {
                // The action goes in before the old item, and only then is that item removed, so
                // it takes over the exact position.
                item.Container->insertAction(item.Action, action);
                item.Container->removeAction(item.Action);
            }
        }
        // A manual that has an item with its own tag is not appended to the menu as well.
        if (!items.isEmpty())
            continue;
        const TActionClient menu = FindClientByTag(bars, menuTag);
        if (menu.Action && menu.Action->menu())
            menu.Action->menu()->addAction(action);
    }
}

QString TManual::FindManualFile(const QString &name, const QString &language) const
{
    // Both values stand between double quotes in the XPath, so neither may contain one. The caller
    // has already made sure that there is a document with a root.
    const QString path =
        QStringLiteral("./descendant::manual[@name=\"%1\"]/file[@lang=\"%2\"]").arg(name, language);
    const TEnumNodeList nodes(FDocument->DocumentElement(), path);
    return nodes.Count() > 0 ? GetAttributeValue(nodes.Item(0), QStringLiteral("filename")) : QString();
}

void TManual::OpenManual(const QAction *action) const
{
    if (!FDocument || !FDocument->DocumentElement())
        return;
    const QString language = Language();
    QString file = FindManualFile(action->objectName(), language);
    if (file.isEmpty() && language != QLatin1String("en"))
        file = FindManualFile(action->objectName(), QStringLiteral("en"));
    if (file.isEmpty())
        return;
    // The first file of the folder, by name, whose name begins with the manual's file name; any
    // extension or none.
    QStringList entries = QDir(FPathName).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // The order decides which file wins: for "guide", "Guide.pdf" comes before "guide_old.pdf" and
    // is the one opened.
    std::sort(entries.begin(), entries.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString &entry : entries) {
        if (entry.startsWith(file, Qt::CaseInsensitive)) {
            OnOpen(FPathName + entry);
            return;
        }
    }
}
