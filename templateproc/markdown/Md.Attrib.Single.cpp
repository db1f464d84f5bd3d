#include "templateproc/markdown/Md.Attrib.Single.h"

#include "templateproc/markdown/Md.Attribute.h"
#include "templateproc/markdown/Md.CharSet.h"
#include "templateproc/markdown/Md.Element.h"
#include "templateproc/markdown/Md.Parser.h"

namespace Markdown {

namespace {

// The marker and what follows it (an attribute text, or a name for commands); the text stays the
// scanner's span for CreateAttribute, which runs right after the detection.
bool CheckMarked(TParser &Parser, int &Cursor, QChar Marker, bool NameOnly)
{
    int probe = Cursor;
    if (!Parser.CheckKey(probe, Marker))
        return false;
    if (!(NameOnly ? Parser.CheckAttribName(probe) : Parser.CheckAttribText(probe)))
        return false;
    Cursor = probe;
    return true;
}

} // namespace

TCharSet TIdAttribGenerator::StartChars() const
{
    return CharsOf(QStringLiteral("#"));
}

bool TIdAttribGenerator::Detect(int &Cursor, TElement *)
{
    return CheckMarked(Parser(), Cursor, u'#', false);
}

TAttribute *TIdAttribGenerator::CreateAttribute()
{
    return new TIdAttr(Parser().AsText());
}

TCharSet TClassAttribGenerator::StartChars() const
{
    return CharsOf(QStringLiteral("."));
}

bool TClassAttribGenerator::Detect(int &Cursor, TElement *)
{
    return CheckMarked(Parser(), Cursor, u'.', false);
}

TAttribute *TClassAttribGenerator::CreateAttribute()
{
    return new TClassAttr(Parser().AsText());
}

bool TAnyAttribGenerator::Detect(int &Cursor, TElement *)
{
    TParser &parser = Parser();
    int probe = Cursor;
    if (!parser.CheckAttribName(probe))
        return false;
    QString name = parser.AsText();
    // The scanner's name span lets digits, '@' and most letters of the upper planes through anywhere; an
    // attribute is written under its name, so a name that XML does not allow would break the document.
    if (!IsXmlName(name))
        return false;
    QString value = name;
    if (parser.CheckKey(probe, QChar(u'='))) {
        if (!parser.CheckAttribText(probe))
            return false;
        value = parser.AsText();
    }
    FName = name;
    FValue = value;
    Cursor = probe;
    return true;
}

TAttribute *TAnyAttribGenerator::CreateAttribute()
{
    return new TAnyAttr(FName, FValue);
}

TCharSet TCmdAttribGenerator::StartChars() const
{
    return CharsOf(QStringLiteral(":"));
}

bool TCmdAttribGenerator::Detect(int &Cursor, TElement *)
{
    return CheckMarked(Parser(), Cursor, u':', true);
}

TAttribute *TCmdAttribGenerator::CreateAttribute()
{
    const QString command = Parser().AsText();
    if (command.compare(QLatin1String("IGNORE"), Qt::CaseInsensitive) == 0 ||
        command.compare(QLatin1String("COMMENT"), Qt::CaseInsensitive) == 0)
        return new TIgnoreAttr();
    return nullptr;
}

void TIgnoreAttr::Execute(TElement *Element)
{
    Element->Ignore();
}

} // namespace Markdown
