/*
 * Builds an express series whose two agents show their lists in tree views, and drives it as a
 * user would: select rows, refresh the popup, trigger an action, end an edit. One schema serves
 * the whole suite and is lent to the TSerialCommon that each test gets anew. Open() is the usual
 * way in: it closes the agents, hands over points and measurements and starts the series. After
 * that Cell() and Captions() read the views' models, while Names() reads the measurement list
 * itself.
 */
#include "series/tests/SeriesAgentsFixture.h"

#include "resultdb/Data.SchemaXml.h"
#include "schema/Schema.Schema.h"
#include "schema/Schema.XmlBuild.h"
#include "series/Series.MessAgent.h"
#include "series/Series.PunktAgent.h"
#include "series/Series.Template.h"
#include "ui/mvc/MVC.ListAction.Vcl.h"
#include "ui/mvc/MVC.ListFactory.Vcl.h"
#include "uicore/mvc/MVC.EntryTypes.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QItemSelectionModel>

void SeriesAgentsFixture::SetUpTestSuite()
{
    TXmlToSchema toSchema;
    toSchema.Reader().LoadXml(MorvelDataSchemaXml());
    // release() hands the schema to the raw static pointer, so it lives until TearDownTestSuite()
    // deletes it.
    schema = toSchema.BuildSchema().release();
}

void SeriesAgentsFixture::TearDownTestSuite()
{
    delete schema;
    schema = nullptr;
}

void SeriesAgentsFixture::SetUp()
{
    TPunkt::CreateOwnerList();
    TSyncItem::CreateOwnerList();
    common = std::make_unique<TSerialCommon>(tmExpress, false, *schema);
    TListFactory::AttachTable(&Points(), &pointsView);
    TListFactory::AttachTable(&Mess(), &messView);
}

void SeriesAgentsFixture::TearDown()
{
    // The series goes first because its lists refer to points and sync items; the owner lists,
    // created ahead of it in SetUp(), are freed after it.
    common.reset();
    TPunkt::FreeOwnerList();
    TSyncItem::FreeOwnerList();
}

TPunktAgent &SeriesAgentsFixture::Points() const
{
    return common->Agents()->PunktAgent();
}

TMessAgent &SeriesAgentsFixture::Mess() const
{
    return common->Agents()->MessAgent();
}

PPunkt SeriesAgentsFixture::Point(const QString &title, bool manual, int messart) const
{
    return TPunkt::Create(QString(), QString(), title, TemplateRulePoint(Standard), messart, manual);
}

PSyncItem SeriesAgentsFixture::Item(const QString &name, const TSampleFile &spec)
{
    return TSyncItem::CreateAndLoad(SaveSample(folder.Path(name + QStringLiteral(".qzdx")), spec));
}

void SeriesAgentsFixture::Open(int points, int measurements, bool assigned)
{
    common->Agents()->Close();
    TPunkteList pointList;
    for (int k = 1; k <= points; ++k)
        pointList.Add(Point(QStringLiteral("P%1").arg(k)));
    Points().SetPunkte(pointList);
    TSyncList list;
    for (int k = 1; k <= measurements; ++k)
        list.Add(Item(QStringLiteral("m%1").arg(k)));
    Mess().SetMessungen(list);
    // Set on the agent's own list after the hand-over and before Start(), so the series already
    // starts with the flag.
    Mess().Messungen().SetHasAssigned(assigned);
    common->Start();
}

QStringList SeriesAgentsFixture::Names() const
{
    QStringList names;
    for (const PSyncItem &item : Mess().Messungen())
        names << (item ? QFileInfo(item->WorkFileName()).completeBaseName() : QString());
    return names;
}

QStringList SeriesAgentsFixture::Captions(QTreeView &view)
{
    QStringList captions;
    for (int col = 0; col < view.model()->columnCount(); ++col)
        captions << view.model()->headerData(col, Qt::Horizontal).toString();
    return captions;
}

QString SeriesAgentsFixture::Cell(QTreeView &view, int row, const QString &caption)
{
    // The first column whose caption matches exactly counts. A missing one gives a marker text,
    // which a comparison with a real cell text reports clearly.
    const int col = int(Captions(view).indexOf(caption));
    return col < 0 ? QStringLiteral("<no column>") : view.model()->index(row, col).data().toString();
}

void SeriesAgentsFixture::Select(QTreeView &view, const QList<int> &rows)
{
    view.selectionModel()->clearSelection();
    for (int row : rows)
        view.selectionModel()->select(view.model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Clearing the selection leaves the current index alone, so it is moved separately; NoUpdate
    // keeps that from changing the rows just selected.
    if (!rows.isEmpty())
        view.selectionModel()->setCurrentIndex(view.model()->index(rows.first(), 0),
                                               QItemSelectionModel::NoUpdate);
}

QAction *SeriesAgentsFixture::Action(TCommAgent &agent, const QString &name)
{
    // The menu as the view's context menu shows it now.
    agent.Adapter()->UpdatePopup();
    // An agent other than the points' one is looked up in the measurements' view.
    QTreeView &view = &agent == &Points() ? pointsView : messView;
    return TPopupActions::FindAction(&view, name);
}

void SeriesAgentsFixture::Trigger(TCommAgent &agent, const QString &name)
{
    QAction *action = Action(agent, name);
    // A failed ASSERT leaves just this helper: the calling test runs on without the action having
    // been triggered.
    ASSERT_NE(action, nullptr) << name.toStdString();
    ASSERT_TRUE(action->isEnabled()) << name.toStdString();
    action->trigger();
}

TEntry *SeriesAgentsFixture::Entry(TCommAgent &agent, int row, const QString &type)
{
    return agent.Entries()->Items().Items(row)->FindByName(type, -1);
}

void SeriesAgentsFixture::Edit(TCommAgent &agent, int row, const QString &type, const QString &text)
{
    TEntry *entry = Entry(agent, row, type);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->CanEdit());
    entry->SetEditValue(text);
    agent.Entries()->EditDone(entry);
    // Events still queued after the edit are handled here, before the caller reads the lists or
    // views.
    QCoreApplication::processEvents();
}
