#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <initializer_list>

// Records that the model-view tests keep in list cursors: their Qt properties are the fields.
class TTestRow
{
    Q_GADGET
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(double Weight MEMBER Weight)
    Q_PROPERTY(bool Active MEMBER Active)
    Q_PROPERTY(QByteArray Bytes MEMBER Bytes)
    Q_PROPERTY(QDateTime Time MEMBER Time)
    Q_PROPERTY(TKind Kind MEMBER Kind)

public:
    enum TKind
    {
        kindPlain,
        kindBold,
        kindLoud
    };
    Q_ENUM(TKind)

    QString Name;
    int Count = 0;
    double Weight = 0;
    bool Active = true;
    QByteArray Bytes;
    QDateTime Time;
    TKind Kind = kindPlain;
};

// A record without "Active": every row counts as active.
class TPlainRow
{
    Q_GADGET
    Q_PROPERTY(QString Name MEMBER Name)

public:
    QString Name;
};

// The same over a QObject class.
class TObjectRow : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(bool Active MEMBER Active)

public:
    QString Name;
    bool Active = true;
};

// Opens the cursor for the entity with one row per name: counts 1, 2, 3 ... and weights 0.5 apart.
template <class TCursor>
void FillRows(TCursor &cursor, int entity, std::initializer_list<const char *> names)
{
    cursor.SetEntity(entity);
    cursor.Open();
    for (const char *name : names) {
        cursor.Append();
        cursor.SetCaption(QString::fromLatin1(name));
        cursor.SetFieldValue("Count", cursor.GetRecordCount());
        cursor.SetFieldValue("Weight", cursor.GetRecordCount() * 0.5);
    }
    cursor.Post();
}
