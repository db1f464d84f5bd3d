#pragma once

#include <QString>
#include <QStringList>

// The records of the pass tests' result database, as INSERT statements in the order of their keys: one
// customer "Kunde", project "Projekt", body "Wagen 1" of a body type with two locations "Tür 1" and "Tür 2",
// a unit on each ("U1" with barcode "U-1" and serial number "SN-U1", "U2"), an inspection "Prüfung" that
// uses both locations with two points "P1" (key "K1") and "P2" (key "K2"), and an operator "Paul Prüfer".
inline QStringList PassSampleRows()
{
    QStringList rows;
    for (const char *sql : {
             "INSERT INTO Customer (Id, Label) VALUES (1, 'Kunde')",
             "INSERT INTO Project (Id, Customer, Label) VALUES (1, 1, 'Projekt')",
             "INSERT INTO BodyType (Id, Label) VALUES (1, 'Waggon')",
             "INSERT INTO Body (Id, Project, BodyType, Label) VALUES (1, 1, 1, 'Wagen 1')",
             "INSERT INTO Location (Id, BodyType, Position, Label) VALUES (1, 1, 1, 'Tür 1'), (2, 1, 2, 'Tür "
             "2')",
             "INSERT INTO Unit (Id, Body, Location, Position, Label, ScannerCode, SerialNumber) "
             "VALUES (1, 1, 1, 1, 'U1', 'U-1', 'SN-U1'), (2, 1, 2, 2, 'U2', NULL, NULL)",
             "INSERT INTO Inspection (Id, Project, Label) VALUES (1, 1, 'Prüfung')",
             "INSERT INTO Used (Id, Inspection, Location) VALUES (1, 1, 1), (2, 1, 2)",
             "INSERT INTO Point (Id, Inspection, Position, Label, `Key`) VALUES (1, 1, 1, 'P1', 'K1'), "
             "(2, 1, 2, 'P2', 'K2')",
             "INSERT INTO Operator (Id, Label) VALUES (1, 'Paul Prüfer')",
         })
        rows << QString::fromUtf8(sql);
    return rows;
}
