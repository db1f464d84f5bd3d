#pragma once

#include "templateproc/rules/Zint.h"

struct _xmlNode;
typedef struct _xmlNode xmlNode;

// A barcode that writes its symbol as SVG elements into a document.
class TZintBarcodeXml : public TZintBarcode
{
public:
    // Encodes and appends an element "svg" (in the SVG namespace) with the bars and texts to element.
    void GetSvgBarcode(xmlNode *element);
};
