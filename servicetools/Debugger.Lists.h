#pragma once

#include "servicetools/Debugger.Memory.h"
#include "uicore/mvc/MVC.TypeFactory.h"

#include <QStringList>

#include <vector>

// The columns of the debugger's two lists about a box's stored measurements: the results the box
// reports and the raw table of contents, one column per leaf field of its entry record.

// The entities of the two lists; each list's agent has a type base of its own.
inline constexpr int ErgebnisEntity = 1;
inline constexpr int TocEntity = 2;

// Shared by the two factories: a column whose value is chosen from a list of texts.
class TBaseFactory : public TEntryTypeFactory
{
protected:
    TEntryType *AddList(const QString &name, const QString &caption, TGender gender, int colWidth,
                        const QStringList &values, const QString &hint);
    // The standards with their ordinals as ids, the way the box numbers them.
    TEntryType *AddStandards(const QString &name, const QString &caption, TGender gender, int colWidth,
                             const QString &hint);
};

// The set "Ergebnisse": what the box reports of each stored result.
class TErgebnisTypeFactory : public TBaseFactory
{
public:
    static TEntryTypeSet *Build(TEntryTypeBase &typeBase);

protected:
    void DefineTypes() override;
};

// The set "TOC": a column per field of the entry record, its byte offset as TypeID and its data type
// as DataType.
class TTocTypeFactory : public TBaseFactory
{
public:
    static TEntryTypeSet *Build(TEntryTypeBase &typeBase, const std::vector<TTocColumn> &columns);
    // How a field of the data type is edited.
    static TEditType EditType(TDataType dataType);

protected:
    explicit TTocTypeFactory(const std::vector<TTocColumn> &columns) : FColumns(columns) {}
    void DefineTypes() override;

private:
    const std::vector<TTocColumn> &FColumns;
};
