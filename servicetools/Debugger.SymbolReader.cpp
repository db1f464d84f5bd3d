/*
 * Fills a TSymbolTable in two passes: the symbol list gives the MCU symbols their addresses, then
 * the XML description gives them types and adds the symbols of the other devices. The order
 * matters, because the description can type an MCU symbol only if the list has already brought it
 * in. A symbol with a record or array type is expanded by ApplyType and AddMembers into one
 * further symbol per member, down through nested records. New symbols go through Add, which bounds
 * their number, and sizes and addresses are summed in 64 bits and passed through Checked.
 */
#include "servicetools/Debugger.SymbolReader.h"

#include "foundation/xml/XmlDom.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <libxml/tree.h>

// The resources of a static library are registered by hand, from the global namespace.
static void InitSymbolsResource()
{
    // The initialiser of a local static runs once, even when several threads arrive together, so
    // repeated calls register nothing again.
    static const bool registered = [] {
        Q_INIT_RESOURCE(symbols);
        return true;
    }();
    Q_UNUSED(registered);
}

// The sections of a description, in the order they stand in it.
MORV_ENUM(TSymbolSection, secEnums, secTypes, secDevices);
using TSymbolSectionStrings = TEnumStrings<TSymbolSection, TEnumFilterPrefixLow>;

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("Debugger.SymbolReader", text);
}

QString NodeName(const xmlNode *node)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(node->name));
}

QString NodeText(const xmlNode *node)
{
    // libxml2 hands over a copy that the caller owns. It must be converted before xmlFree, and
    // freed on each call.
    xmlChar *content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(content));
    xmlFree(content);
    return text;
}

// The element children of node named name (any name when empty).
std::vector<const xmlNode *> Elements(const xmlNode *node, const char *name = "")
{
    // In libxml2 the blanks and comments between tags are child nodes too, hence the test of the
    // node type. Deeper descendants are not collected.
    std::vector<const xmlNode *> elements;
    for (const xmlNode *child = node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE && (*name == 0 || NodeName(child) == QLatin1String(name)))
            elements.push_back(child);
    return elements;
}

QString Attribute(const xmlNode *node, const char *name)
{
    return GetAttributeValue(node, QLatin1String(name));
}

// Decimal, hexadecimal after "$" or "0x"; fallback when the text is no number.
std::uint32_t ReadNumber(const QString &text, std::uint32_t fallback)
{
    // "$1F" and "0x1F" both give 31. Empty text, "1F" without a prefix and a value beyond 32 bits
    // give the fallback.
    QString digits = text.trimmed();
    int base = 10;
    if (digits.startsWith(QLatin1Char('$'))) {
        digits = digits.mid(1);
        base = 16;
    } else if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        digits = digits.mid(2);
        base = 16;
    }
    bool ok = false;
    const std::uint32_t value = digits.toUInt(&ok, base);
    return ok ? value : fallback;
}

// Here the text is hexadecimal without a prefix: "10" is 16, where ReadNumber would give 10.
// Unreadable text counts as 0.
std::uint32_t ReadHex(const QString &text)
{
    bool ok = false;
    const std::uint32_t value = text.trimmed().toUInt(&ok, 16);
    return ok ? value : 0;
}

// A size or address of box memory, which has 32 bits of address.
unsigned Checked(std::uint64_t value, const QString &name)
{
    // The test works only if the caller has calculated in 64 bits; a sum already wrapped to 32
    // bits would pass unnoticed.
    if (value > 0xFFFFFFFFu)
        throw ESymbols(tr("\"%1\" reicht über den Adressraum der Box hinaus.").arg(name));
    return static_cast<unsigned>(value);
}

std::uint32_t ReadCount(const xmlNode *node, const QString &name)
{
    // Without a readable count there is one element. A count of 0 passes: such an item of a record
    // takes no space and yields no members.
    const std::uint32_t count = ReadNumber(Attribute(node, "count"), 1);
    if (count > TSymbolReader::MaxCount)
        throw ESymbols(tr("Die Anzahl %1 von \"%2\" ist zu groß (höchstens %3).")
                           .arg(count)
                           .arg(name)
                           .arg(TSymbolReader::MaxCount));
    return count;
}

// The whole file, which must not be larger than TSymbolReader::MaxFileSize.
QByteArray ReadSourceFile(const QString &fileName, const QString &what)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ESymbols(tr("%1 \"%2\" kann nicht gelesen werden: %3").arg(what, fileName, file.errorString()));
    // Tested before readAll, so that an oversized file is refused without being loaded into
    // memory.
    if (file.size() > TSymbolReader::MaxFileSize)
        throw ESymbols(tr("%1 \"%2\" ist mit %3 Bytes zu groß.").arg(what, fileName).arg(file.size()));
    return file.readAll();
}

// Four hexadecimal digits, nothing else.
bool ReadAddress(const QString &text, std::uint32_t &address)
{
    // The pattern has to decide first, because toUInt alone would also take shorter text or a
    // prefix as in "0x1F". On false, address keeps its old value.
    static const QRegularExpression digits(QStringLiteral("^[0-9A-Fa-f]{4}$"));
    if (!digits.match(text).hasMatch())
        return false;
    address = text.toUInt(nullptr, 16);
    return true;
}

// "[k]" of a member of an array of count elements: as many digits as the count needs, at most three.
QString IndexText(std::uint32_t index, std::uint32_t count)
{
    // Zero padding keeps up to 1000 elements in index order when sorted by name: element 7 of 50
    // is "[07]". The width is a minimum, so index 1234 of 2000 is written in full.
    const int width = count < 10 ? 1 : (count < 100 ? 2 : 3);
    return QStringLiteral("[%1]").arg(index, width, 10, QLatin1Char('0'));
}
} // namespace

QString SymbolResourcePath(const QString &name)
{
    return QStringLiteral(":/XML/") + name;
}

void TSymbolReader::ReadSymbolList(const QString &fileName)
{
    const QStringList lines =
        QString::fromUtf8(ReadSourceFile(fileName, tr("Die Symbolliste"))).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The columns are fixed: only the line's end may carry blanks (and the carriage return).
        QString line = lines.at(i);
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (line.isEmpty())
            continue;
        // The shortest line has four digits, a separator and one character of name. The test also
        // makes the access to character 5 below valid.
        if (line.size() < 6)
            throw ESymbols(
                tr("Zeile %1 der Symbolliste \"%2\" ist zu kurz: \"%3\"").arg(i + 1).arg(fileName, line));
        // Tested before the address, so a skipped line may begin with anything.
        if (line.at(5) == QLatin1Char('#') || line.at(5) == QLatin1Char('?'))
            continue;
        std::uint32_t address = 0;
        if (!ReadAddress(line.left(4), address))
            throw ESymbols(tr("Zeile %1 der Symbolliste \"%2\" beginnt mit keiner Adresse: \"%3\"")
                               .arg(i + 1)
                               .arg(fileName, line));
        // The TSymbol constructor turns devMCU into devData or devCode by the address. The size of
        // 0 is a placeholder until SetMcuSizes.
        Add(std::make_unique<TSymbol>(devMCU, line.mid(5), address, 0));
    }
    // Needs the complete list, as a size is the distance to the next address. It must also run
    // before the description, whose sizes it would overwrite.
    FTable.SetMcuSizes();
}

void TSymbolReader::ReadDescription(const QString &types)
{
    // A file takes precedence over a resource of the same name.
    if (QFileInfo(types).isFile()) {
        ReadDescriptionText(ReadSourceFile(types, tr("Die Symbolbeschreibung")));
        return;
    }
    InitSymbolsResource();
    QFile resource(SymbolResourcePath(types));
    if (!resource.open(QIODevice::ReadOnly))
        throw ESymbols(tr("Ressource \"%1\" nicht gefunden").arg(types));
    ReadDescriptionText(resource.readAll());
}

void TSymbolReader::ReadDescriptionText(const QByteArray &xml)
{
    const std::unique_ptr<TDomDocument> document = NewDomDocument();
    document->LoadXml(xml);
    const xmlNode *root = document->DocumentElement();
    // Sections take effect in document order, and a type name is looked up among what has been
    // read so far. An enum or record that stands after its use leaves that use without a type
    // definition.
    for (const xmlNode *section : Elements(root)) {
        switch (TSymbolSectionStrings::Decode(NodeName(section))) {
        case secEnums:
            ReadEnums(section);
            break;
        case secTypes:
            ReadTypes(section);
            break;
        case secDevices:
            for (const xmlNode *device : Elements(section, "device")) {
                const TSymbDevice symbDevice =
                    TSymbDeviceStrings::Decode(Attribute(device, "name").trimmed());
                // MCU symbols are described under devData and devCode, the two devices for which
                // ReadDevice looks up existing symbols.
                if (symbDevice != devMCU)
                    ReadDevice(device, symbDevice);
            }
            break;
        }
    }
}

void TSymbolReader::ReadEnums(const xmlNode *section)
{
    for (const xmlNode *element : Elements(section, "enum")) {
        QStringList items;
        for (const xmlNode *item : Elements(element, "item"))
            items << NodeText(item);
        FTable.Enums().Add(std::make_unique<TEnum>(Attribute(element, "name"), items));
    }
}

void TSymbolReader::ReadTypes(const xmlNode *section)
{
    for (const xmlNode *element : Elements(section, "type")) {
        const QString name = Attribute(element, "name");
        auto record = std::make_unique<TStruct>(name, 0);
        std::uint64_t size = 0;
        for (const xmlNode *item : Elements(element, "item")) {
            const QString itemName = Attribute(item, "name");
            const QString typeName = Attribute(item, "type");
            const std::uint32_t count = ReadCount(item, name + QLatin1Char('.') + itemName);
            const TDataType dataType = DecodeDataType(typeName);
            const TType *refType = nullptr;
            unsigned itemSize = DataTypeSize(dataType);
            if (dataType == dtString) {
                // A string takes its length from the description; a missing or zero length counts
                // as 1.
                itemSize = std::max(ReadNumber(Attribute(item, "size"), 0), 1u);
            } else if (dataType == dtNone) {
                // A record wins over an enum of the same name. A name found in neither gives an
                // item of size 0, so the next item starts at the same address.
                refType = FTable.Structs().Find(typeName);
                if (!refType)
                    refType = FTable.Enums().Find(typeName);
                itemSize = refType ? refType->Size() : 0;
            }
            size += std::uint64_t(itemSize) * count;
            record->Add(std::make_unique<TComp>(itemName, itemSize, count, dataType, refType));
        }
        // The declared size can add room at the end but not cut items off: items of 2 and 4 bytes
        // with a size of 8 give 8, with a size of 4 they give 6.
        record->SetSize(
            Checked(std::max<std::uint64_t>(size, ReadNumber(Attribute(element, "size"), 0)), name));
        // Added only when complete, so an item can refer only to records finished before its own.
        // A record therefore cannot contain itself, which is what lets the recursion in AddMembers
        // end.
        FTable.Structs().Add(std::move(record));
    }
}

void TSymbolReader::ReadDevice(const xmlNode *device, TSymbDevice symbDevice)
{
    for (const xmlNode *element : Elements(device, "symbol")) {
        // A symbol without a build counts as build 0 and is read for every table; one marked 121
        // is left out of a table for build 120.
        if (ReadNumber(Attribute(element, "build"), 0) > FTable.Build())
            continue;
        const QString name = Attribute(element, "name");
        const std::uint32_t size = ReadNumber(Attribute(element, "size"), 0);
        if (symbDevice == devData || symbDevice == devCode) {
            // Only the symbol list knows where MCU symbols are: the description gives them a type.
            if (TSymbol *symbol = FTable.FindByName(name, symbDevice)) {
                // A symbol may be described more than once, and members of the earlier type would
                // otherwise remain beside the new ones. The symbol itself stays, since it carries
                // the address from the list; only its size is replaced.
                FTable.RemoveMembers(symbol);
                symbol->SetSize(size);
                ApplyType(*symbol, Attribute(element, "type"), ReadCount(element, name));
            }
            continue;
        }
        // The later of two entries with the same name wins, and the earlier one goes together with
        // its members.
        if (const TSymbol *existing = FTable.FindByName(name, symbDevice))
            FTable.Remove(existing);
        if (symbDevice == devPorts) {
            TSymbol *port =
                Add(std::make_unique<TSymbol>(devPorts, name, ReadHex(Attribute(element, "port")), 1));
            port->SetDataType(dtBit);
            continue;
        }
        std::uint64_t address = ReadNumber(Attribute(element, "address"), 0);
        // Parameter 2, index 5 lies at 2 * 65536 + 5 * 256 = 132352, the address ParseParameter
        // forms from "2:5". The low byte is left for the part after the dot.
        if (symbDevice == devConfig || symbDevice == devConf3)
            address = std::uint64_t(ReadNumber(Attribute(element, "param"), 0)) * 65536 +
                      std::uint64_t(ReadNumber(Attribute(element, "index"), 0)) * 256;
        TSymbol *symbol = Add(std::make_unique<TSymbol>(symbDevice, name, Checked(address, name), size));
        ApplyType(*symbol, Attribute(element, "type"), ReadCount(element, name));
    }
}

void TSymbolReader::ApplyType(TSymbol &symbol, const QString &type, std::uint32_t count)
{
    const TDataType dataType = DecodeDataType(type);
    symbol.SetDataType(dataType);
    // The larger of the described size and the type's own size counts. For an array this is the
    // size of one element, not of the whole.
    unsigned size = std::max(symbol.Size(), DataTypeSize(dataType));
    const TType *typeDef = nullptr;
    if (dataType == dtNone) {
        typeDef = FTable.Structs().Find(type);
        if (!typeDef)
            typeDef = FTable.Enums().Find(type);
        if (typeDef)
            size = std::max(size, typeDef->Size());
    }
    symbol.SetTypeDef(typeDef);
    if (count > 1) {
        // An array becomes a record of its own with a single nameless component repeated count
        // times: 10 elements of 4 bytes give a symbol of 40 bytes. The element type moves into
        // that component, so the symbol itself gets dtNone.
        const unsigned arraySize = Checked(std::uint64_t(size) * count, symbol.Name());
        auto array = std::make_unique<TStruct>(symbol.Name(), arraySize);
        array->Add(std::make_unique<TComp>(QString(), size, count, dataType, typeDef));
        symbol.SetDataType(dtNone);
        symbol.SetOwnTypeDef(std::move(array));
        size = arraySize;
    }
    // Called for its exception alone: the end of the symbol must fit into the address space as
    // well as its start.
    Checked(std::uint64_t(symbol.Address()) + size, symbol.Name());
    symbol.SetSize(size);
    if (symbol.TypeDef() && !symbol.TypeDef()->IsEnum())
        AddMembers(symbol, *symbol.TypeDef(), symbol.Address());
}

void TSymbolReader::AddMembers(const TSymbol &symbol, const TType &type, std::uint64_t address)
{
    // The address runs on from item to item: a record R at 0x1000 with A of 2 bytes and B of three
    // single bytes gives R.A at 0x1000 and R.B[0] to R.B[2] at 0x1002 to 0x1004. It is passed by
    // value, so a nested record does not move the outer position.
    for (const std::unique_ptr<TType> &item : type.TypeList()) {
        for (std::uint32_t k = 0; k < item->Count(); ++k) {
            QString name = symbol.Name();
            // The component of an array has no name, which gives "Tab[3]" instead of "Tab.[3]".
            if (!item->Name().isEmpty())
                name += QLatin1Char('.') + item->Name();
            if (item->Count() > 1)
                name += IndexText(k, item->Count());
            auto member = std::make_unique<TSymbol>(symbol.Device(), name, Checked(address, name),
                                                    item->Size(), &symbol);
            if (item->DataType() != dtNone)
                member->SetDataType(item->DataType());
            else
                member->SetTypeDef(item->RefType());
            // The new member becomes the parent of its own members. The pointer stays valid while
            // the table grows, because the table holds each symbol in its own unique_ptr.
            const TSymbol *added = Add(std::move(member));
            if (item->RefType() && !item->RefType()->IsEnum())
                AddMembers(*added, *item->RefType(), address);
            address += item->Size();
        }
    }
}

TSymbol *TSymbolReader::Add(std::unique_ptr<TSymbol> symbol)
{
    // Counts of nested arrays multiply, so a few lines within MaxCount could ask for billions of
    // members. Testing before each insertion stops that early.
    if (FTable.Count() >= MaxSymbols)
        throw ESymbols(
            tr("Die Symbole ergeben mehr als %1 Einträge; die Beschreibung wird nicht weiter gelesen.")
                .arg(MaxSymbols));
    return FTable.Add(std::move(symbol));
}

void LoadSymbolTable(const TSymbolSources &sources, TSymbolTable &table)
{
    TSymbolReader reader(table);
    const QString symbolList = sources.SymbolListPath(table.Build());
    // A missing list is no error. In a table that starts empty, the description's devData and
    // devCode entries then find no symbol and are passed over.
    if (!symbolList.isEmpty() && QFileInfo(symbolList).isFile())
        reader.ReadSymbolList(symbolList);
    if (!sources.Types.isEmpty())
        reader.ReadDescription(sources.Types);
}
