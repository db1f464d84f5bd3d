#pragma once

#include "htmlwindows/Form_HTML.h"

// The accompanying note of a test series ("Begleitzettel"), the form look "Routing". It starts with the
// examples' template of the program's language.
class TFormBegleitzettel : public TFormHTML
{
    Q_OBJECT

public:
    explicit TFormBegleitzettel(QWidget *owner);
};

// The examples' template of the accompanying note: "Examples/Begleitzettel.htm" of the installation folder
// for German, "Examples/Accompanying.htm" for every other language.
QString GetRoutingSheetTemplate(const QString &installFolder, const QLocale &locale);
