#pragma once

#include "foundation/xml/SaxAttributeHandler.h"
#include "foundation/xml/SaxElementHandler.h"
#include "foundation/xml/SaxList.h"
#include "foundation/xml/SaxTextHandler.h"

#include <QStringList>

#include <ostream>

#include <stdexcept>
#include <vector>

// Documents in failure messages as text, with the writer's line breaks visible.
inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"' << QByteArray(bytes).replace('\r', "\\r").toStdString() << '"';
}

// A small document format for the tests: a root with a head element of typed attributes, a list of
// items with text and a nested note, and a closing note.
namespace SaxTest {

enum TElem : int
{
    eNull,
    eRoot,
    eHead,
    eItem,
    eSub,
    eNote,
    eText
};

const TSaxNames &Names();

struct TItem
{
    QString name;
    int count = 0;
    QString text;
    QString sub; // text of the item's sub element, written only when not empty
};

struct TDoc
{
    QString schema = QStringLiteral("Test.xsd");
    QString title;
    bool flag = false;
    bool check = true;
    quint32 big = 0;
    qint16 small = 0;
    quint8 tiny = 0;
    double stamp = 0;
    double day = 0;
    double clock = 0;
    TVersion vers;
    double real = 0;
    std::vector<TItem> items;
    QString note;
    QString throwAt; // an element name at which the procedure raises
};

class TFormat
{
public:
    TFormat(TDoc &doc, TSaxElementHandler &elements, TSaxAttributeHandler &attributes, TTextHandler &text);

    void Content();

private:
    void Text(TElem name, QString &value);

    TDoc &d;
    TSaxElementHandler &E;
    TSaxAttributeHandler &A;
    TTextHandler &T;
};

} // namespace SaxTest
