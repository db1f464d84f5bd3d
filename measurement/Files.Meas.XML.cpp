#include "measurement/Files.Meas.XML.h"

#include "foundation/base/DebugFlags.h"
#include "foundation/xml/SaxError.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace {

constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();
const QString ProgramName = QStringLiteral("Morvellant");

// Whether the head of a file may begin an XML document: after a byte order mark and white space
// comes the opening angle bracket; a UTF-16 document is left for the parser to judge.
bool StartsAsXml(const QByteArray &head)
{
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
        return true;
    qsizetype at = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (at < head.size() && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n'))
        ++at;
    return at < head.size() && head[at] == '<';
}

enum TXmlPass
{
    xpWrite,
    xpRead,
    xpUpdate
};

// Ends a read at the root when the document's version is not to be read; not an error of the file.
struct TStopReading
{
};

bool IsStop(const ESaxError &error)
{
    if (!error.inner())
        return false;
    try {
        std::rethrow_exception(error.inner());
    } catch (const TStopReading &) {
        return true;
    } catch (...) {
        return false;
    }
}

// A day count that can be written as a date: finite and within the years 100 to 9999.
bool IsDayCount(double value)
{
    return std::isfinite(value) && value > -657435.0 && value < 2958466.0;
}

bool IsEmpty(const string64 &text)
{
    return text.ToString().isEmpty();
}

QString Redirected(const QString &path, const QString &prefix)
{
    const QFileInfo info(path);
    return info.dir().filePath(prefix + info.fileName());
}

} // namespace

const QString TXmlFile::FormatVersion = QStringLiteral("0.3");

// The document procedure: walks the measurement element by element for a write, a read or an update
// (see TSaxElementHandler for the shape). Writing and updating take the values from the rule and the
// rows, reading puts them there.
class TXmlFile::TContent
{
public:
    template <class TMode>
    TContent(TXmlFile &file, TMode &mode, TXmlPass pass)
        : F(file), E(mode.ElementHandler()), A(mode.AttributeHandler()), T(mode.TextHandler()),
          P(A, pass == xpRead), FPass(pass)
    {
        if (pass != xpRead && F.FRule) {
            // Box values are written in the force unit of the file's standard, as reading takes them.
            P.SetStandard(F.FRule->Richtlinie());
            FResults = TResults::CreateFromRule(*F.FRule);
            FResults->EnterLimits(*F.FRule);
        }
    }

    void Run();

    bool RootSeen() const { return FRootSeen; }
    bool Skipped() const { return FSkipped; }
    TResults *Results() const { return FResults.get(); }
    TValid ReadValid() const { return FReadValid; }
    // Where each channel's text stood in this pass; the file takes it over once the pass succeeded.
    std::map<const TRowDecode *, int> &TextPlaces() { return FTextPlaces; }

private:
    bool Reading() const { return FPass == xpRead; }
    TRule *Rule() const { return F.FRule.get(); }
    // The result table of the current rule; reading creates it with the rule's limits entered.
    TResults &Table();

    void Root();
    void Overview();
    void Guideline();
    void ReadGuideline();
    void UnitUnderTest(TRule &rule);
    void Operator(TRule &rule);
    void Device(TRule &rule);
    void SyncInfo();
    void Note(TRule &rule);
    void MeanCheck(TRule &rule);
    void Parameters(int row);
    // Whether the table holds result row n (1 = the first measured row).
    bool HasResultRow(int n);
    void Measurements(TRule &rule);
    void Measurement(TRule &rule, int index);
    void Box(TRule &rule, int index);
    void Values(TRow &row, int index, int channel);
    // place: row * 2 + channel.
    void ChannelText(TRowDecode *channel, int place);
    // A day count through a date attribute: one that cannot be a date is written as none.
    void DayCount(TXmlAttr name, double &value);

    TXmlFile &F;
    TXmlSax::TElementHandler &E;
    TXmlSax::TAttributeHandler &A;
    TTextHandler &T;
    TXmlPropertyHandler P;
    TXmlPass FPass;
    std::unique_ptr<TResults> FResults;
    bool FRootSeen = false;
    bool FSkipped = false;
    TValid FReadValid = fUndef;
    int FReadRow = -1; // the row the element being read belongs to; -1 for one beyond the slots
    std::map<const TRowDecode *, int> FTextPlaces;
};

template <class TMode>
class TXmlFile::TPass : public TMode
{
public:
    TPass(TXmlFile &file, TXmlPass pass, const QString &name)
        : TMode([this] { FContent.Run(); }, name), FContent(file, *this, pass)
    {}

    TContent FContent;
};

void TXmlFile::TContent::Run()
{
    if (!E.Start(elemQZDX))
        return;
    if (E.Equal()) {
        Root();
        E.Save();
    }
    Overview();
    if (TRule *rule = Rule()) {
        MeanCheck(*rule);
        Measurements(*rule);
    }
    E.Stop(elemQZDX);
}

void TXmlFile::TContent::Root()
{
    QString schema = ProgramFolder() + QStringLiteral("QZ.Measuring.xsd");
    A.Schema(schema);
    A.Text(attrFile_version, F.FFileInfo.FileVers);
    if (Reading()) {
        FRootSeen = true;
        if (!F.TakeVersion(F.FFileInfo.FileVers))
            throw TStopReading();
        // A document that is read replaces what the file held.
        FResults.reset();
        if (F.FRows)
            F.FRows->Clear();
    }
    if (FPass == xpUpdate) {
        // Another program's document stays its own; this program signs with its version.
        TVersion program = ProgramVersion();
        if (A.Read(attrApplication) == ProgramName)
            A.Vers(attrApplication_version, program);
        A.Vers(attrMorvellant, program);
    } else {
        A.Text(attrApplication, F.FFileInfo.FileApp);
        A.Vers(attrApplication_version, F.FFileInfo.AppVers);
    }
    A.Info(attrLocale, QStringLiteral("en"));
    A.Info(attrTimezone, QStringLiteral("GMT"));
    A.Info(attrDate_time_format, QStringLiteral("ISO-8601"));
}

void TXmlFile::TContent::DayCount(TXmlAttr name, double &value)
{
    if (Reading()) {
        A.Stamp(name, value);
        return;
    }
    double written = IsDayCount(value) ? value : 0.0;
    A.Stamp(name, written);
}

void TXmlFile::TContent::Overview()
{
    if (!E.Start(elemOverview))
        return;
    if (E.Equal())
        E.Save();
    if (E.Quality(F.FZeitpunkt != 0 && IsDayCount(F.FZeitpunkt)) && E.Start(elemCreateDate)) {
        if (E.Equal()) {
            A.Date(attrDate, F.FZeitpunkt, attrTime);
            E.Save();
        }
        E.Stop(elemCreateDate);
    }
    Guideline();
    if (TRule *rule = Rule()) {
        UnitUnderTest(*rule);
        Operator(*rule);
        Device(*rule);
        SyncInfo();
        Note(*rule);
    }
    E.Stop(elemOverview);
}

void TXmlFile::TContent::Guideline()
{
    if (!E.Start(elemGuideline))
        return;
    if (E.Equal()) {
        if (Reading())
            ReadGuideline();
        else if (TRule *rule = Rule()) {
            std::uint8_t id = static_cast<std::uint8_t>(rule->Richtlinie());
            P.Whole(attrId, id, static_cast<std::uint8_t>(richtNil));
            A.Text(attrName, rule->Law);
            if (rule->Richtlinie() == richtKom)
                P.Test(attrType, *rule);
        }
        E.Save();
    }
    TRule *rule = Rule();
    if (rule && E.Quality(rule->Point().HasPoints() || !IsEmpty(rule->Prop.Bas.Messpunkt)) &&
        E.Start(elemPoint)) {
        if (E.Equal()) {
            P.Str64(attrName, rule->Prop.Bas.Messpunkt);
            P.Point(attrType, *rule);
            E.Save();
        }
        E.Stop(elemPoint);
    }
    E.Stop(elemGuideline);
}

void TXmlFile::TContent::ReadGuideline()
{
    int id = -1;
    P.Whole(attrId, id, -1);
    QString name;
    A.Text(attrName, name);
    if (id >= richtKein && id < richtNil) {
        F.NewRule(static_cast<TRichtlinie>(id));
        F.FRule->Law = name;
    } else {
        F.NewRule(StandardFromName(name));
    }
    TRule &rule = *F.FRule;
    rule.Res = DefaultResults(rule.Richtlinie());
    P.SetStandard(rule.Richtlinie());
    if (rule.Richtlinie() == richtKom)
        P.Test(attrType, rule);
    Table();
}

TResults &TXmlFile::TContent::Table()
{
    TRule &rule = *F.FRule;
    if (!FResults || FResults->Richtlinie() != rule.Richtlinie()) {
        FResults = TResults::CreateFromRicht(rule.Richtlinie());
        FResults->EnterLimits(rule);
    }
    return *FResults;
}

void TXmlFile::TContent::UnitUnderTest(TRule &rule)
{
    // A door or gate rule keeps its drive in the serial number, which loading gives back to the drive.
    QString serial = StandardRuleClass(rule.Richtlinie()) == rcTut && !Reading()
                         ? rule.Prop.Tut.Antrieb.ToString()
                         : rule.PropX.SerialNumber;
    // Written whenever it has something to keep: a drive or serial number without object name too.
    const bool any = !IsEmpty(rule.Prop.Bas.Objekt) || !IsEmpty(rule.Prop.Bas.System) ||
                     !rule.PropX.Description.isEmpty() || !rule.PropX.ScanCode.isEmpty() || !serial.isEmpty();
    if (!E.Quality(any) || !E.Start(elemUnitUnderTest))
        return;
    if (E.Equal()) {
        P.Str64(attrName, rule.Prop.Bas.Objekt);
        A.Text(attrDescription, rule.PropX.Description);
        A.Text(attrScan_code, rule.PropX.ScanCode);
        A.Text(attrSerial_number, serial);
        if (Reading())
            rule.PropX.SerialNumber = serial;
        P.Str64(attrSystem, rule.Prop.Bas.System);
        E.Save();
    }
    E.Stop(elemUnitUnderTest);
}

void TXmlFile::TContent::Operator(TRule &rule)
{
    if (!E.Quality(!IsEmpty(rule.Prop.Bas.Pruefer) || !IsEmpty(rule.Prop.Bas.Kunde)) ||
        !E.Start(elemOperator))
        return;
    if (E.Equal()) {
        P.Str64(attrName, rule.Prop.Bas.Pruefer);
        P.Str64(attrCompany_name, rule.Prop.Bas.Kunde);
        E.Save();
    }
    E.Stop(elemOperator);
}

void TXmlFile::TContent::Device(TRule &rule)
{
    if (!E.Start(elemDevice))
        return;
    if (E.Equal()) {
        A.Text(attrType, rule.PropX.SensorName);
        P.Device(rule.Sen[0], TSenItem{});
        E.Save();
    }
    E.Stop(elemDevice);
}

void TXmlFile::TContent::SyncInfo()
{
    TSyncInfo &sync = F.FFileInfo.SyncInfo;
    if (!E.Quality(sync.SyncMode != smNone) || !E.Start(elemSyncInfo))
        return;
    if (E.Equal()) {
        std::uint8_t mode = static_cast<std::uint8_t>(sync.SyncMode);
        P.Whole(attrType, mode);
        if (Reading())
            sync.SyncMode = mode <= smUnSync ? static_cast<TSyncMode>(mode) : smNone;
        P.Whole(attrId, sync.DataSet, 0);
        E.Save();
    }
    E.Stop(elemSyncInfo);
}

void TXmlFile::TContent::Note(TRule &rule)
{
    if (!E.Quality(!rule.Bemerkung.isEmpty()) || !E.Start(elemNote))
        return;
    if (E.Equal())
        E.Save();
    if (E.Start(elem_Text)) {
        if (E.Equal()) {
            T.Text(rule.Bemerkung);
            E.Save();
        }
        E.Stop(elem_Text);
    }
    E.Stop(elemNote);
}

void TXmlFile::TContent::MeanCheck(TRule &rule)
{
    const bool summary = FResults && FResults->RowCount() > 1;
    if (!E.Quality(summary || rule.Valid != fUndef) || !E.Start(elemMeanCheck))
        return;
    if (E.Equal()) {
        TValid valid = rule.Valid;
        P.Valid(attrPassed, valid);
        if (Reading())
            FReadValid = valid;
        E.Save();
    }
    if (E.Quality(summary))
        Parameters(0);
    E.Stop(elemMeanCheck);
}

bool TXmlFile::TContent::HasResultRow(int n)
{
    if (!FResults || n < 1)
        return false;
    const int index = n - 1;
    // The final row stands after the measured rows, except in a table whose one row is both.
    return index < FResults->FinalRow() || (index == 0 && FResults->RowCount() == 1);
}

void TXmlFile::TContent::Parameters(int row)
{
    if (!E.HandleChild(elemParameter))
        return;
    if (Reading()) {
        if (E.Start(elemParameter)) {
            if (E.Equal()) {
                TResultItem item;
                P.Result(item);
                Table().Write(row, item);
                E.Save();
            }
            E.Stop(elemParameter);
        }
        return;
    }
    if (!FResults)
        return;
    for (int col = 0; col < FResults->ColCount(); ++col) {
        TResultItem item;
        FResults->Read(col, row, item);
        if (std::isnan(item.Value) || !E.Start(elemParameter, col))
            continue;
        if (E.Equal()) {
            P.Result(item);
            E.Save();
        }
        E.Stop(elemParameter);
    }
}

void TXmlFile::TContent::Measurements(TRule &rule)
{
    if (!F.FRows || !E.HandleChild(elemSingleMeasurement))
        return;
    const int count = std::min(E.Quantity(F.FRows->Count()), MaxRows);
    for (int i = 0; i < count; ++i) {
        if (!E.Start(elemSingleMeasurement, i))
            break;
        if (Reading() && E.Equal()) {
            // Rows follow the elements in document order; one beyond the box slots is left unread.
            FReadRow = F.FRows->Count() < MaxRows ? F.FRows->Count() : -1;
            if (FReadRow < 0)
                FSkipped = true;
            else
                F.FRows->Add();
        }
        const int index = Reading() ? FReadRow : i;
        if (index >= 0)
            Measurement(rule, index);
        E.Stop(elemSingleMeasurement);
    }
}

void TXmlFile::TContent::Measurement(TRule &rule, int index)
{
    TRow &row = (*F.FRows)[index];
    TSenItem &slot = rule.Sen[static_cast<std::size_t>(index)];
    if (E.Equal()) {
        double rate = std::isfinite(row.Rate()) ? row.Rate() : NoValue;
        A.Real(attrRate, rate, 0);
        if (Reading() && rate > 0 && std::isfinite(rate))
            row.SetRate(rate);
        P.Zeit(attrDate, attrTime, slot.Ergebnis.Zeitpunkt);
        P.Index(attrIndex, slot.Ergebnis.ID);
        P.Whole(attrBlock, slot.Info.BlockNr, 0);
        if (Reading())
            slot.Info.Present = true;
        E.Save();
    }
    if (Reading() || HasResultRow(index + 1))
        Parameters(index + 1);
    if (E.Quality(slot.Info.Present && slot.Info.UploadTime != 0) && E.Start(elemBox)) {
        if (E.Equal()) {
            Box(rule, index);
            E.Save();
        }
        E.Stop(elemBox);
    }
    if (!E.HandleChild(elemValues))
        return;
    Values(row, index, 0);
    // Reading takes the channel from the element, whichever it is: a second visit would read the
    // same element, and the megabytes of its text, once more.
    if (!Reading() && E.Quality(TRowType::Exists(row.S())))
        Values(row, index, 1);
}

void TXmlFile::TContent::Box(TRule &rule, int index)
{
    TSenItem &s = rule.Sen[static_cast<std::size_t>(index)];
    TErgebnis &e = s.Ergebnis;
    P.Richt(attrRule, e.Messtyp.Richtlinie, static_cast<std::uint8_t>(rule.Richtlinie()));
    P.Whole(attrType, e.Messtyp.Messart, std::uint8_t(0));
    P.Whole(attrVolume, e.Vol);
    P.Valid(attrPassed, e.Bewertung);
    DayCount(attrUpload, s.Info.UploadTime);
    P.Whole(attrRate, e.Rate);
    P.Whole(attrInkr, e.Incr, std::uint8_t(0));
    P.Auto(attrAuto, e.Auto);
    P.Box(attrF_max, s.Resultat.Values[0]);
    P.Box(attrF_eff, s.Resultat.Values[4]);
    P.Box(attrT_dyn, s.Resultat.Values[2]);
    P.Whole(attrS_min, s.Resultat.Values[3], std::int16_t(0));
    P.Whole(attrS_max, s.Resultat.Values[1], std::int16_t(0));
    if (StandardRuleClass(rule.Richtlinie()) == rcTut)
        A.Real(attrT_raise, rule.Res[static_cast<std::size_t>(index) + 1].Tut.Traise, NoValue);
    P.Device(s, rule.Sen[0]);
}

void TXmlFile::TContent::Values(TRow &row, int index, int channel)
{
    if (!E.Start(elemValues, channel))
        return;
    if (Reading())
        channel = E.Index();
    const auto decode = [&]() -> TRowDecode * {
        return channel == 0 ? static_cast<TRowDecode *>(&row.F()) : channel == 1 ? row.S() : nullptr;
    };
    if (E.Equal()) {
        TRowItem item;
        if (Reading()) {
            P.Channel(item);
            const TRichtlinie standard = Rule()->Richtlinie();
            if (channel == 0)
                row.Write_F(item, standard);
            else if (channel == 1)
                row.Write_S(item, standard);
        } else {
            if (channel == 0)
                row.Read_F(item, F.FFileInfo.Compress);
            else
                row.Read_S(item, F.FFileInfo.Compress);
            // Force values, and travel values as a number list, are samples at the channel's own
            // step; only the stored digits of a thinned travel channel come one per skew.
            if ((channel == 0 || item.Format != pfCompressed) && decode()->Delta() > 0)
                item.Rate = 1.0 / decode()->Delta();
            P.Channel(item);
        }
        E.Save();
    }
    InRowChannel(index + 1, channel == 1, [&] { ChannelText(decode(), index * 2 + channel); });
    E.Stop(elemValues);
}

void TXmlFile::TContent::ChannelText(TRowDecode *channel, int place)
{
    if (!E.Start(elem_Text))
        return;
    if (E.Equal()) {
        if (Reading()) {
            if (channel) {
                channel->SetSampleLimit(F.FRows->SampleLimit(*channel));
                QByteArray text;
                T.Utf8Text(text);
                channel->SetStoredText(text);
                FTextPlaces[channel] = place;
            }
        } else {
            const auto known = F.FTextPlaces.find(channel);
            // The document's text stays only when it is this channel's, at the same place, unchanged.
            const bool keep = FPass == xpUpdate && !T.FChars.isEmpty() && !channel->GetValid() &&
                              known != F.FTextPlaces.end() && known->second == place;
            if (keep) {
                T.Flush();
            } else {
                // Line feeds alone end the lines: a carriage return would go out as a character
                // reference per sample, which makes the document longer and every reader slower.
                QByteArray text = channel->GetStoredText("\n");
                T.Utf8Text(text);
            }
            FTextPlaces[channel] = place;
        }
        E.Save();
    }
    E.Stop(elem_Text);
}

TXmlFile::TXmlFile(TRichtlinie standard, TRows *rows) : TQzFile(standard), FRows(rows)
{}

TXmlFile::~TXmlFile() = default;

TXmlElements TXmlFile::ReadFilter() const
{
    return HasDebugFlag(debugXMLupdateNoFilter) ? TXmlElements() : FReadFilter;
}

TXmlElements TXmlFile::UpdateFilter() const
{
    return HasDebugFlag(debugXMLupdateNoFilter) ? TXmlElements() : FUpdateFilter;
}

bool TXmlFile::TakeVersion(const QString &version)
{
    if (version.isEmpty() || HasDebugFlag(debugAlleVersionenZulässig))
        return true;
    const QStringList parts = version.trimmed().split(QLatin1Char('.'));
    bool majorOk = false;
    bool minorOk = false;
    const int major = parts.value(0).toInt(&majorOk);
    const int minor = parts.value(1).toInt(&minorOk);
    if (!majorOk || !minorOk || major < 0 || minor < 0) {
        FLoadError = leFormat;
        return false;
    }
    if (major > 0) {
        FLoadError = leToNew;
        return false;
    }
    if (minor > FormatVersion.section(QLatin1Char('.'), 1, 1).toInt())
        FLoadError = leNewer;
    return true;
}

void TXmlFile::WriteFormat(const QString &fileName)
{
    FFileInfo.FileApp = ProgramName;
    FFileInfo.AppVers = FFileInfo.QzVers;
    const QString workFile = FFileInfo.FileName;
    if (!workFile.isEmpty() && fileName == workFile && QFileInfo::exists(workFile)) {
        TPass<TXmlSax::TContentUpdater> pass(*this, xpUpdate, fileName);
        pass.ElementHandler().SetFilter(UpdateFilter());
        const QString source =
            HasDebugFlag(debugXMLupdateLoadRedirect) ? Redirected(fileName, QStringLiteral("L ")) : fileName;
        const QString target =
            HasDebugFlag(debugXMLupdateSaveRedirect) ? Redirected(fileName, QStringLiteral("S ")) : fileName;
        Committed(pass.FContent, [&] { pass.UpdateFile(source, target); });
        return;
    }
    FFileInfo.FileVers = FormatVersion;
    TPass<TXmlSax::TContentWriter> pass(*this, xpWrite, fileName);
    Committed(pass.FContent, [&] { pass.WriteFile(fileName); });
}

// A pass that fails leaves no text place behind: the document on disk may hold other texts now.
void TXmlFile::Committed(TContent &content, const std::function<void()> &pass)
{
    try {
        pass();
    } catch (...) {
        FTextPlaces.clear();
        throw;
    }
    FTextPlaces = std::move(content.TextPlaces());
}

void TXmlFile::ReadFormat(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(
            QCoreApplication::translate("Files.Meas.XML", "Die Datei \"%1\" kann nicht gelesen werden: %2")
                .arg(fileName, file.errorString()));
    // Bytes that cannot begin an XML document make a file of another kind, not a damaged one: the
    // parser's own words for them ("Document is empty") would name no cause a user can act on.
    if (!StartsAsXml(file.peek(256))) {
        FLoadError = leFormat;
        return;
    }
    TPass<TXmlSax::TContentReader> pass(*this, xpRead, fileName);
    pass.ElementHandler().SetFilter(ReadFilter());
    TContent &content = pass.FContent;
    Committed(content, [&] {
        try {
            pass.ReadDocument(file);
        } catch (const ESaxError &error) {
            // Another format's document is a file of the wrong format, not a damaged one.
            if (!IsStop(error) && error.code() != ESaxError::SaxForeignRoot)
                throw;
        }
    });
    if (!content.RootSeen()) {
        FLoadError = leFormat;
        return;
    }
    if (!IsLoaded(FLoadError) || !FRule)
        return;
    if (TResults *results = content.Results()) {
        results->SetToRule(*FRule);
        // The stored rating wins over one that the cells give.
        if (content.ReadValid() != fUndef)
            FRule->Valid = content.ReadValid();
    }
    if (content.Skipped() && FLoadError == leOk)
        FLoadError = leNewer2;
}

void TXmlFile::BeforeSave()
{
    FZeitpunkt = FRule ? FRule->Prop.Bas.Zeitpunkt : 0.0;
}

void TXmlFile::BeforeLoad()
{
    TQzFile::BeforeLoad();
    // Without a rule no time is carried over from what the file held before.
    FZeitpunkt = FRule ? FRule->Prop.Bas.Zeitpunkt : 0.0;
    if (FRule)
        FRule->Bemerkung.clear();
}

void TXmlFile::AfterLoad()
{
    FRule->Prop.Bas.Zeitpunkt = FZeitpunkt;
    if (StandardRuleClass(FRule->Richtlinie()) == rcTut)
        FRule->Prop.Tut.Antrieb = string64(FRule->PropX.SerialNumber);
    TQzFile::AfterLoad();
}

TXmlSyncFile::TXmlSyncFile(TRichtlinie standard)
    : TXmlFile(standard, nullptr), FOwnRows(std::make_unique<TRows>())
{
    FRows = FOwnRows.get();
    FReadFilter = {elemNote, elemValues};
    FUpdateFilter = {elemDevice, elemNote, elemValues};
}

TXmlSyncFile::~TXmlSyncFile() = default;

void TXmlSyncFile::Synchronisierung(bool noProps)
{
    FUpdateFilter = {elemDevice, elemNote, elemMeanCheck, elemSingleMeasurement};
    if (noProps)
        FUpdateFilter = FUpdateFilter + TXmlElements{elemCreateDate, elemUnitUnderTest, elemOperator};
    SaveWorkFile();
}
