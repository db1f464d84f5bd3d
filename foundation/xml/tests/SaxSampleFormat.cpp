#include "SaxSampleFormat.h"

namespace SaxSample {

void TSampleFormat::Content()
{
    if (!E.Start(elemMessung))
        return;
    if (E.Equal()) {
        QString schema = QStringLiteral("Sample.xsd");
        A.Schema(schema);
        A.Text(attrName, d.name);
        A.Vers(attrVersion, d.version);
        A.Stamp(attrDatum, d.datum);
        E.Save();
    }
    if (E.Start(elemKopf)) {
        if (E.Equal()) {
            A.Bool(attrAktiv, d.aktiv, false);
            A.Numb(attrAnzahl, d.anzahl);
            E.Save();
        }
        E.Stop(elemKopf);
    }
    TSampleSax::TListHandler<std::vector<std::unique_ptr<TReihe>>> reihen(E);
    if (reihen.Start(d.reihen, elemReihe))
        for (TReihe &reihe : reihen)
            Reihe(reihe);
    E.Stop(elemMessung);
}

void TSampleFormat::Reihe(TReihe &reihe)
{
    if (E.Equal()) {
        A.Real(attrSchritt, reihe.schritt, 0);
        A.Numb(attrAnzahl, reihe.anzahl, 0);
        E.Save();
    }
    if (E.Start(elemText)) {
        if (E.Equal()) {
            T.Text(reihe.text);
            E.Save();
        }
        E.Stop(elemText);
    }
    TSampleSax::TListHandler<std::vector<TWert>> werte(E);
    if (werte.Start(reihe.werte, elemWert))
        for (TWert &wert : werte) {
            if (E.Equal()) {
                A.Real(attrKraft, wert.kraft, 0);
                E.Save();
            }
            E.Stop(elemWert);
        }
    E.Stop(elemReihe);
}

TMessung MakeSample(int rows, int valuesPerRow)
{
    TMessung messung;
    messung.name = QStringLiteral("Tür 1 & Tor <Süd>");
    messung.version = TVersion{3, 1, 0, 250};
    messung.datum = 45000.5;
    messung.aktiv = true;
    messung.anzahl = 3000000000u;
    for (int r = 0; r < rows; ++r) {
        auto reihe = std::make_unique<TReihe>();
        reihe->schritt = 0.25 * (r + 1);
        reihe->anzahl = valuesPerRow;
        reihe->text = QStringLiteral("Reihe %1").arg(r);
        for (int v = 0; v < valuesPerRow; ++v)
            reihe->werte.push_back(TWert{(v % 500) * 0.5 - 12.25});
        messung.reihen.push_back(std::move(reihe));
    }
    return messung;
}

} // namespace SaxSample
