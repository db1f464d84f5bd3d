#pragma once

#include "foundation/base/ClassesX.Enums.h"

// The program's debug switches. A value named debugGroup... heads the flags after it in the flag
// editor and switches nothing; a name ending in _OTR2 acts only with the older box model, one ending
// in _OT3 only with the newer one. The original identifiers (with ¶, ² and ³) are the flags' stored
// names and the source of their texts.
MORV_ENUM(TDebugFlag, debugGroupOptionen, debugKeineOptionenLaden, debugKeineOptionenSpeichern,
          debugKeineSpracheBeimStart, debugDebugFlagsSpeichern, debugGroupOberfläche,
          debugOberflächeNichtLaden, debugOberflächeNichtSpeichern, debugKoordinatenAnzeigen,
          debugAnpassungenNichtLaden, debugAnpassungenNichtSpeichern, debugAnpassungenAlsTextdatei,
          debugKeineSystemDialoge, debugMenüTagsAnzeigen, debugAbgesichertenModusZeigen, debugGroupMessreihe,
          debugImmerReport, debugNichtModal, debugAlleFelder, debugAlleTabellen, debugAlleFehler,
          debugKeinScanner, debugKeineDBerstellung, debugKeinDateiAbgleich, debugKeinErgebnisAbgleich,
          debugKeinScannerAbgleich, debugMesspunkteBearbeitbar, debugGroupMessung, debugTestdatenRampe,
          debugTestdatenKonstante_OTR2, debugTestdatenWeg_OTR2, debugTestwerteFürErgebnis,
          debugPulsdauerAlsAnzahl, debugKeineGrundmittelung, debugGroupKalibrierung,
          debugTestwerteAktivierung, debugKalibrierungFreigeben, debugKeinMindestabstand,
          debugGroupDateiLaden, debugLetzteDateiLaden, debugAlleVersionenZulässig,
          debugKeineEigenschaftenLaden, debugKeineGrenzwerteLaden, debugKeineSensordatenLaden,
          debugKeineErgebnisseLaden, debugKeineValidierungLaden, debugChecksummeIgnorieren,
          debugGroupDateiSpeichern, debugImmerSpeicherbar, debugKeinUpload_inXML, debugXMLupdateSaveRedirect,
          debugXMLupdateLoadRedirect, debugXMLupdateNoFilter, debugGroupReport, debugRenderInfos,
          debugGroupRichtlinien, debugGültigBereichFürAufzüge, debugGroupKommunikation,
          debugAltesVerlaufTelegramm_OTR2, debugKeinPostBeimEinschalten_OTR2,
          debugOhneBaudrateUmschaltung_OT3, debugGestörteVerbindungSenden, debugGestörteVerbindungEmpfang,
          debugHäufigGestörteVerbindung, debugMassivGestörteVerbindung, debugGroupSimulation,
          debugSensorSimulation, debugKeineEchtzeitSimulation, debugEmpfangFehler, debugSendeFehler,
          debugVerzögerterEmpfang, debugKalibrierFehler, debugTickerFehler, debugModellFehler,
          debugTriggerFehler, debugKeineBoxKennung, debugTestParameter, debugGroupProtokoll, debugVollständig,
          debugLowLevelInEchtzeit, debugBytesVormEinschalten, debugKomprimierung, debugLogBLEdetails_OT3,
          debugLogBLEcredits_OT3);

MORV_ENUM_SPELLING(TDebugFlag, {debugGroupOptionen, "debug¶Optionen"},
                   {debugGroupOberfläche, "debug¶Oberfläche"}, {debugGroupMessreihe, "debug¶Messreihe"},
                   {debugGroupMessung, "debug¶Messung"},
                   {debugTestdatenKonstante_OTR2, "debugTestdatenKonstante²"},
                   {debugTestdatenWeg_OTR2, "debugTestdatenWeg²"},
                   {debugGroupKalibrierung, "debug¶Kalibrierung"}, {debugGroupDateiLaden, "debug¶DateiLaden"},
                   {debugGroupDateiSpeichern, "debug¶DateiSpeichern"}, {debugGroupReport, "debug¶Report"},
                   {debugGroupRichtlinien, "debug¶Richtlinien"},
                   {debugGroupKommunikation, "debug¶Kommunikation"},
                   {debugAltesVerlaufTelegramm_OTR2, "debugAltesVerlaufTelegramm²"},
                   {debugKeinPostBeimEinschalten_OTR2, "debugKeinPostBeimEinschalten²"},
                   {debugOhneBaudrateUmschaltung_OT3, "debugOhneBaudrateUmschaltung³"},
                   {debugGroupSimulation, "debug¶Simulation"}, {debugGroupProtokoll, "debug¶Protokoll"},
                   {debugLogBLEdetails_OT3, "debugLogBLEdetails³"},
                   {debugLogBLEcredits_OT3, "debugLogBLEcredits³"});

// The set of debug flags: one bit per flag in 11 bytes, the form the registry stores.
using TDebugFlags = TEnumSetOf<TDebugFlag>;

// The flag texts of the flag editor: the identifier's words, a final ² shown as " (nur OTR2)" and a
// final ³ as " (nur OT3)" (debugTestdatenKonstante²: "Testdaten Konstante (nur OTR2)").
class TDebugFlagFilter : public TEnumFilterPhrase
{
public:
    QString Filter(const QString &identifier) const override;
};
using TDebugFlagStrings = TEnumsStrings<TDebugFlag, TDebugFlags, TDebugFlagFilter>;

// The debug flags in force, empty at start; read from any thread.
TDebugFlags DebugFlags();
bool HasDebugFlag(TDebugFlag flag);
// Changed on the main thread only (start-up, flag editor).
void SetDebugFlags(const TDebugFlags &flags);

// The layout number of the flag list stored with the flags; a stored set with another number is
// discarded, so that a changed list never switches the wrong flags.
inline constexpr int DebugFlagsVersion = 22;
