#pragma once

#include "foundation/base/ClassesX.Enums.h"
#include "foundation/xml/SaxAttributeHandler.h"
#include "foundation/xml/SaxContentReader.h"
#include "foundation/xml/SaxContentWriter.h"
#include "foundation/xml/SaxElementHandler.h"
#include "foundation/xml/SaxList.h"
#include "foundation/xml/SaxTextHandler.h"
#include "foundation/xml/SaxUpdater.h"

#include <functional>
#include <vector>

// Binds an XML document format to the program with one procedure that serves writing, reading and
// updating a document. Element and attribute names are values of two enumerations whose texts (their
// filters) are the XML names:
// - TElem: its first value is the null element (no element, and every name the format does not know),
//   its last value the pseudo element that stands for the text content of an element;
// - TAttr: its first value is the null attribute;
// - the filters must decode case-sensitively and give the null value for an unknown name without
//   raising (efoCaseSensitive, efoDefaultAny, efoSkipFirst).
// The procedure takes its handlers from the mode object (TContentWriter, TContentReader or
// TContentUpdater); see TSaxElementHandler for the shape of a procedure. Everything runs on the thread
// that calls WriteDocument, ReadDocument or UpdateDocument; a mode object serves one document.
template <class TElem, class TAttr, class TElemFilter, class TAttrFilter>
class TSAX
{
public:
    using TElemStrings = TEnumStrings<TElem, TElemFilter>;
    using TAttrStrings = TEnumStrings<TAttr, TAttrFilter>;
    using TElements = TEnumSetOf<TElem>;
    using TContentHandler = std::function<void()>;

    static const TSaxNames &Names()
    {
        static const TSaxNames names{
            [](int name) { return TElemStrings::AsString(static_cast<TElem>(name)); },
            // The text pseudo element has no tag: an element of its name is unknown.
            [](const QString &text) {
                TElem value{};
                if (!TElemStrings::Decode(text, value) || value == TElemStrings::Last())
                    return 0;
                return static_cast<int>(value);
            },
            TEnumInfo<TElem>::MaxValue()};
        return names;
    }

    class TElementHandler
    {
    public:
        explicit TElementHandler(TSaxElementHandler &core) : FCore(core), FReader(core.Reader()) {}

        // Reading runs the procedure once for every element: its calls go to the reader directly.
        bool Start(TElem name, int index = 0)
        {
            return FReader ? FReader->Start(name, index) : FCore.Start(name, index);
        }
        void Stop(TElem name) { FReader ? FReader->Stop(name) : FCore.Stop(name); }
        bool Equal() { return FReader ? FReader->Equal() : FCore.Equal(); }
        void Save() { FReader ? FReader->Save() : FCore.Save(); }
        int Quantity(int count) { return FReader ? FReader->Quantity(count) : FCore.Quantity(count); }
        bool Quality(bool condition)
        {
            return FReader ? FReader->Quality(condition) : FCore.Quality(condition);
        }
        bool HandleChild(TElem name)
        {
            return FReader ? FReader->HandleChild(name) : FCore.HandleChild(name);
        }
        int Index() const { return FCore.Index(); }
        // Elements left out in this pass, with everything inside them; set before the pass.
        void SetFilter(const TElements &filter)
        {
            std::vector<bool> filtered(static_cast<std::size_t>(TEnumInfo<TElem>::Count()));
            filter.forEach([&](TElem name) { filtered.at(static_cast<std::size_t>(name)) = true; });
            FCore.SetFilter(std::move(filtered));
        }
        TSaxElementHandler &Core() { return FCore; }

    private:
        TSaxElementHandler &FCore;
        TSaxElementReader *FReader;
    };

    class TAttributeHandler
    {
    public:
        explicit TAttributeHandler(TSaxAttributeHandler &core) : FCore(core) {}

        // Asked for every attribute of every element read or written: the texts are made once.
        static const QString &XmlName(TAttr name)
        {
            static const std::vector<QString> texts = [] {
                std::vector<QString> made;
                for (int ordinal = 0; ordinal < TEnumInfo<TAttr>::Count(); ++ordinal)
                    made.push_back(TAttrStrings::AsString(TAttrStrings::AsEnum(ordinal)));
                return made;
            }();
            return texts.at(static_cast<std::size_t>(TAttrStrings::AsInteger(name)));
        }
        QString Read(TAttr name) { return FCore.Read(XmlName(name)); }
        bool Exists() const { return FCore.Exists(); }

        void Schema(QString &value) { FCore.Schema(value); }
        void Info(TAttr name, const QString &value) { FCore.Info(XmlName(name), value); }
        void Text(TAttr name, QString &value) { FCore.Text(XmlName(name), value); }
        void Vers(TAttr name, TVersion &value) { FCore.Vers(XmlName(name), value); }
        void Bool(TAttr name, bool &value) { FCore.Bool(XmlName(name), value); }
        void Bool(TAttr name, bool &value, bool defaultValue)
        {
            FCore.Bool(XmlName(name), value, defaultValue);
        }
        template <std::integral N>
        void Numb(TAttr name, N &value)
        {
            FCore.Numb(XmlName(name), value);
        }
        template <std::integral N>
        void Numb(TAttr name, N &value, N defaultValue)
        {
            FCore.Numb(XmlName(name), value, defaultValue);
        }
        void Real(TAttr name, double &value, double defaultValue)
        {
            FCore.Real(XmlName(name), value, defaultValue);
        }
        template <class TUnit>
        void Phys(TAttr name, TUnit &value)
        {
            FCore.Phys(XmlName(name), value);
        }
        void Date(TAttr name, double &value) { FCore.Date(XmlName(name), value); }
        void Date(TAttr name, double &value, TAttr timeName)
        {
            FCore.Date(XmlName(name), value, XmlName(timeName));
        }
        void Time(TAttr name, double &value) { FCore.Time(XmlName(name), value); }
        void Stamp(TAttr name, double &value) { FCore.Stamp(XmlName(name), value); }

    private:
        TSaxAttributeHandler &FCore;
    };

    // The items of a list as consecutive elements of one name (see TSaxList).
    template <class TList>
    class TListHandler : public TSaxList<TList>
    {
    public:
        explicit TListHandler(TElementHandler &handler) : TSaxList<TList>(handler.Core()) {}
        bool Start(TList &list, TElem name) { return TSaxList<TList>::Start(list, name); }
    };

    // The handlers of one mode, typed for the procedure.
    template <class TCore>
    class TMode
    {
    public:
        TMode(TContentHandler contentHandler, const QString &name)
            : FCore(Names(), name), FElementHandler(FCore.ElementHandler()),
              FAttributeHandler(FCore.AttributeHandler())
        {
            FCore.ElementHandler().SetContentHandler(std::move(contentHandler));
        }

        TElementHandler &ElementHandler() { return FElementHandler; }
        TAttributeHandler &AttributeHandler() { return FAttributeHandler; }
        TTextHandler &TextHandler() { return FCore.TextHandler(); }

    protected:
        TCore FCore;
        TElementHandler FElementHandler;
        TAttributeHandler FAttributeHandler;
    };

    class TContentWriter : public TMode<TSaxContentWriter>
    {
    public:
        using TMode<TSaxContentWriter>::TMode;
        void WriteDocument(QIODevice &target) { this->FCore.WriteDocument(target); }
        void WriteFile(const QString &fileName) { this->FCore.WriteFile(fileName); }
    };

    class TContentReader : public TMode<TSaxContentReader>
    {
    public:
        using TMode<TSaxContentReader>::TMode;
        void ReadDocument(QIODevice &source) { this->FCore.ReadDocument(source); }
    };

    class TContentUpdater : public TMode<TSaxContentUpdater>
    {
    public:
        using TMode<TSaxContentUpdater>::TMode;
        void UpdateDocument(QIODevice &source, QIODevice &target)
        {
            this->FCore.UpdateDocument(source, target);
        }
        void UpdateFile(const QString &sourceName, const QString &targetName)
        {
            this->FCore.UpdateFile(sourceName, targetName);
        }
    };
};
