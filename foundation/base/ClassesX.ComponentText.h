#pragma once

#include <QString>

class QObject;

// Writes an object tree in the textual component form into fileName (replaced atomically):
//     object <name>: <class>
//       <property> = <value>
//       object <child name>: <child class>
//       end
//     end
// Properties are the stored, readable and writable ones of each object's meta-object; texts are quoted
// with ' (doubled inside), enumerations written by their identifiers, sets as [a, b]. Raises EWriteError
// with the file's error text when the file cannot be written; an existing file then stays unchanged.
void SaveComponentText(const QObject &component, const QString &fileName);
