#pragma once

#include "foundation/registry/tests/QtPrinters.h"

#include <QString>

#include <ostream>

// One conversion case: what a Markdown text must become.
struct TMdCase
{
    const char *Name;
    QString Markdown;
    QString Body;
};

// The case's name for the test's label.
std::ostream &operator<<(std::ostream &Stream, const TMdCase &Case);

// The XHTML of the Markdown text, without XML declaration and without the namespace attribute; Options
// adds option names as the converter's option text reads them. The line ends of the output (CR, written
// as a character reference, and LF) are shown as "\n" so that expectations stay readable.
QString MdToXhtml(const QString &Markdown, const QString &Options = QString());
