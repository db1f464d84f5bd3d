#include "SaxTestFormat.h"

#include "foundation/base/Exceptions.h"

namespace SaxTest {

const TSaxNames &Names()
{
    static const QStringList names{QString(),
                                   QStringLiteral("root"),
                                   QStringLiteral("head"),
                                   QStringLiteral("item"),
                                   QStringLiteral("sub"),
                                   QStringLiteral("note"),
                                   QString()};
    static const TSaxNames table{[](int name) { return names.value(name); },
                                 [](const QString &text) {
                                     const auto index = names.indexOf(text);
                                     return index > 0 && index < eText ? static_cast<int>(index) : 0;
                                 },
                                 eText};
    return table;
}

TFormat::TFormat(TDoc &doc, TSaxElementHandler &elements, TSaxAttributeHandler &attributes,
                 TTextHandler &text)
    : d(doc), E(elements), A(attributes), T(text)
{}

void TFormat::Text(TElem name, QString &value)
{
    if (!E.Start(eText, 0))
        return;
    if (E.Equal()) {
        if (d.throwAt == Names().Name(name))
            throw Exception(QStringLiteral("procedure failed"));
        T.Text(value);
        E.Save();
    }
    E.Stop(eText);
}

void TFormat::Content()
{
    if (!E.Start(eRoot, 0))
        return;
    if (E.Equal()) {
        A.Schema(d.schema);
        E.Save();
    }
    if (E.Start(eHead, 0)) {
        if (E.Equal()) {
            A.Text(QStringLiteral("title"), d.title);
            A.Bool(QStringLiteral("flag"), d.flag);
            A.Bool(QStringLiteral("check"), d.check, true);
            A.Numb(QStringLiteral("big"), d.big);
            A.Numb(QStringLiteral("small"), d.small, qint16(0));
            A.Numb(QStringLiteral("tiny"), d.tiny, quint8(0));
            A.Stamp(QStringLiteral("stamp"), d.stamp);
            A.Date(QStringLiteral("day"), d.day, QStringLiteral("clock"));
            A.Time(QStringLiteral("time"), d.clock);
            A.Vers(QStringLiteral("vers"), d.vers);
            A.Real(QStringLiteral("real"), d.real, 0.0);
            E.Save();
        }
        E.Stop(eHead);
    }
    TSaxList<std::vector<TItem>> items(E);
    if (items.Start(d.items, eItem))
        for (TItem &item : items) {
            if (E.Equal()) {
                A.Text(QStringLiteral("name"), item.name);
                A.Numb(QStringLiteral("count"), item.count, 0);
                E.Save();
            }
            Text(eItem, item.text);
            if (E.Quality(!item.sub.isEmpty()) && E.Start(eSub, 0)) {
                if (E.Equal())
                    E.Save();
                Text(eSub, item.sub);
                E.Stop(eSub);
            }
            E.Stop(eItem);
        }
    if (E.Quality(!d.note.isEmpty()) && E.Start(eNote, 0)) {
        if (E.Equal())
            E.Save();
        Text(eNote, d.note);
        E.Stop(eNote);
    }
    E.Stop(eRoot);
}

} // namespace SaxTest
