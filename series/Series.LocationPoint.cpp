/*
 * Reads the measuring points of a selection from one of three database views and turns the records
 * into points or property groups. Prepare chooses the view, sets its parameters and leaves the
 * data set in FLocPointSet; Open, LoadPoints and GetPropList each call it before they read. The
 * data set finds its columns by entity and field class, and a column that the view lacks yields a
 * neutral value, so the same accessors serve all three views.
 */
#include "series/Series.LocationPoint.h"

#include "foundation/base/PropList.h"
#include "measurement/Rule.Points.h"
#include "resultdb/Data.Types.h"
#include "schema/Schema.ViewItems.h"

namespace {

// The separator appears only between two texts: "A" and "B" with ", " give "A, B", an empty first
// text gives just "B", and two empty ones give an empty text.
QString Joined(const QString &first, const QString &second, const QString &separator)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + separator + second;
}

TPointType PointTypeOf(const QVariant &value)
{
    // The range is tested before the cast, so -1 or a number above ptStair_Pro becomes ptNone.
    // NULL or text that is no number converts to 0 and passes as the type numbered 0.
    const int type = value.toInt();
    return type >= 0 && type <= int(ptStair_Pro) ? TPointType(type) : ptNone;
}

} // namespace

// TLocPointDataSet

int TLocPointDataSet::FieldOfEntityClass(TEntity entity, TFieldClass fieldClass) const
{
    // Both conditions are needed: point, unit and location can each bring a key and a label into
    // the same view, so the field class alone would be ambiguous.
    return FieldOf([entity, fieldClass](const TSchemaColumn *column) {
        return GetColumnEntity(column) == entity && GetColumnFieldClass(column) == fieldClass;
    });
}

void TLocPointDataSet::BindStdFields()
{
    FPointId = FieldOfEntityClass(ePoint, fcPrimary);
    FUnitId = FieldOfEntityClass(eUnit, fcPrimary);
    FLocId = FieldOfEntityClass(eLocation, fcPrimary);
    FPointType = FieldOfEntityClass(ePoint, fcType);
    FPointName = FieldOfEntityClass(ePoint, fcLabel);
    FUnitName = FieldOfEntityClass(eUnit, fcLabel);
    FLocName = FieldOfEntityClass(eLocation, fcLabel);
    // These three are looked up by class alone, whichever table they come from.
    FPointIdent = FieldOfClass(fcIdent);
    FOptional = FieldOfClass(fcOption);
    FManual = FieldOfClass(fcManual);
}

QString TLocPointDataSet::Text(int field) const
{
    // A missing column reads as empty text, which lets Joined leave out the separator too.
    return field < 0 ? QString() : Value(field).toString();
}

int TLocPointDataSet::PointId() const
{
    return FPointId < 0 ? 0 : Value(FPointId).toInt();
}

int TLocPointDataSet::UnitId() const
{
    return FUnitId < 0 ? 0 : Value(FUnitId).toInt();
}

int TLocPointDataSet::LocId() const
{
    return FLocId < 0 ? 0 : Value(FLocId).toInt();
}

TPointType TLocPointDataSet::PointType() const
{
    return FPointType < 0 ? ptNone : PointTypeOf(Value(FPointType));
}

QString TLocPointDataSet::UnitName() const
{
    return Joined(Text(FLocName), Text(FUnitName), QStringLiteral(", "));
}

QString TLocPointDataSet::PointName() const
{
    return Text(FPointName);
}

QString TLocPointDataSet::LocPointName() const
{
    return Joined(Text(FLocName), Text(FPointName), QStringLiteral(": "));
}

QString TLocPointDataSet::PointIdent() const
{
    return Text(FPointIdent);
}

bool TLocPointDataSet::Optional() const
{
    return FOptional >= 0 && Value(FOptional).toBool();
}

bool TLocPointDataSet::Manual() const
{
    return FManual >= 0 && Value(FManual).toBool();
}

// TLocationPoint

TSchemaDataSet *TLocationPoint::DeclaredViewDataSet(int number)
{
    // Makes this group's view data sets the typed class; Prepare relies on that for its static
    // cast.
    return CreateDataSet<TLocPointDataSet>(GetSchemaView(&Schema(), number));
}

void TLocationPoint::Prepare(const TSelectPath &selection)
{
    QString name;
    // The callback is asked first, and its false outweighs the entity. Without a callback, or when
    // it answers true, the entity decides: eInspection takes "LocationPoints", any other
    // "UnitLocPoints".
    if (selection.OnDataNotEmpty && !selection.OnDataNotEmpty(selection.Items(eInspection)))
        name = QStringLiteral("UnitPoints");
    else if (selection.Entity == eInspection)
        name = QStringLiteral("LocationPoints");
    else
        name = QStringLiteral("UnitLocPoints");
    const int number = GetViewId(Schema().Views().Find(name));
    TSchemaDataSet *dataSet = ViewDataSet(number);
    auto *points = dynamic_cast<TLocPointDataSet *>(dataSet);
    if (!points) {
        // Another group made the view's data set as a plain one; closing it frees the table's slot.
        dataSet->Close();
        // Once forgotten, the data set is created anew by the next ViewDataSet call through
        // DeclaredViewDataSet, which is why the cast below needs no check.
        ForgetViewDataSet(dataSet);
        points = static_cast<TLocPointDataSet *>(ViewDataSet(number));
    }
    // DataSet() returns null until this first assignment; a later Prepare may switch it to another
    // view's data set.
    FLocPointSet = points;
    FLocPointSet->SetParameter({eInspection, eBody}, selection);
    FLocPointSet->NoCloseAtBrowse = true;
}

void TLocationPoint::Open(const TSelectPath &selection)
{
    Prepare(selection);
    FLocPointSet->Open();
}

void TLocationPoint::LoadPoints(const TSelectPath &selection, TPunkteList &pointList,
                                const TRulePoint *rulePoint, const TLimit &limit)
{
    Prepare(selection);
    FLocPointSet->SetRequest(QStringLiteral("List"));
    // The callback's parameter is unused because FLocPointSet is the data set being read. The
    // points are added to what pointList already holds.
    FLocPointSet->GetRecords([&](TSchemaDataSet &) {
        pointList.Add(TPunkt::Create(FLocPointSet->PointIdent(), FLocPointSet->PointName(),
                                     FLocPointSet->UnitName(), FLocPointSet->PointType(), rulePoint,
                                     FLocPointSet->Manual(), FLocPointSet->Optional(), limit));
    });
}

void TLocationPoint::GetPropList(const TSelectPath &selection, TPropList &propList,
                                 const TRulePoint &rulePoint)
{
    Prepare(selection);
    FLocPointSet->SetRequest(QStringLiteral("Prop-List"));
    FLocPointSet->GetRecords([&](TSchemaDataSet &) {
        // Needs to be a new vector for each record, as its items are moved into the group at the
        // end.
        std::vector<std::unique_ptr<TPropItem>> items;
        items.push_back(std::make_unique<TPropItem>(QStringLiteral("System"), FLocPointSet->UnitName()));
        items.push_back(std::make_unique<TPropItem>(QStringLiteral("Point"), FLocPointSet->PointName()));
        items.push_back(std::make_unique<TPropItem>(QStringLiteral("Limit"),
                                                    rulePoint.TypeName(FLocPointSet->PointType())));
        propList.Add(QStringLiteral("Items"), std::move(items));
    });
}
