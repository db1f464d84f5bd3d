#pragma once

#include "app/limits/Frame_Prop.h"

// The property frames of the standard families.

// Vehicles, lifts, rail vehicles: the common properties only.
class TFramePropBas : public TFrameProp
{
    Q_OBJECT

public:
    explicit TFramePropBas(QWidget *parent = nullptr);
};

// Without standard: the measuring kind is the position in the point list.
class TFramePropKein : public TFrameProp
{
    Q_OBJECT

public:
    explicit TFramePropKein(QWidget *parent = nullptr);
    void GetData(TProp &prop) override;
    void SetData(const TProp &prop) override;
};

// Bus: vehicle and door, the kind of inspection and the closing edge.
class TFramePropKom : public TFrameProp
{
    Q_OBJECT

public:
    explicit TFramePropKom(QWidget *parent = nullptr);
    void GetData(TProp &prop) override;
    void SetData(const TProp &prop) override;

    TLabelComboBox *EditPruefart;

protected:
    void AddProps(TPropList &list) override;
};

// Doors and gates: the drive.
class TFramePropTut : public TFrameProp
{
    Q_OBJECT

public:
    explicit TFramePropTut(QWidget *parent = nullptr);
    void GetData(TProp &prop) override;
    void SetData(const TProp &prop) override;

    TLabelEdit *EditAntrieb;

protected:
    void AddProps(TPropList &list) override;
};

// Rail vehicles from 2005 on: the measuring kind is the point type's position among the rule's points.
class TFramePropDB : public TFrameProp
{
    Q_OBJECT

public:
    explicit TFramePropDB(QWidget *parent = nullptr);
    void GetData(TProp &prop) override;
    void SetData(const TProp &prop) override;
};
