/*
 * Computes force and travel samples by walking the XML tree of a profile recursively. CalcSignals
 * sets the time scale, Channel picks the array and the value factor, and Group hands the children
 * one by one to Segment, which appends samples or goes back into Group for nested elements. Two
 * members carry state through the walk: FZeit turns lengths into samples, and FPegel holds the
 * level reached so far, from which a segment without a start value goes on. A document must be
 * loaded before the arrays are computed, and each computation starts from empty arrays.
 */
#include "box/simulation/Sensor.Mess.h"

#include "box/simulation/CubicBezier.h"
#include "foundation/base/NumberFormat.h"
#include "foundation/base/Numerics.h"
#include "foundation/xml/XmlEntities.h"

#include <QFile>
#include <QStringDecoder>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <limits>
#include <optional>
#include <random>

namespace {

// Every thread draws from a generator of its own, seeded once per thread.
std::mt19937 &Random()
{
    thread_local std::mt19937 generator(std::random_device{}());
    return generator;
}

void FreeDocument(xmlDoc *document)
{
    if (document)
        xmlFreeDoc(document);
}

bool IsElement(const xmlNode *node, const char *name)
{
    return node && node->type == XML_ELEMENT_NODE &&
           xmlStrcmp(node->name, reinterpret_cast<const xmlChar *>(name)) == 0;
}

std::optional<QString> Attribute(xmlNode *node, const char *name)
{
    xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
    if (!value)
        return std::nullopt;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(value));
    xmlFree(value);
    return text;
}

std::optional<double> ReadNumber(const QString &text)
{
    bool ok = false;
    const double value = MachineFormatSettings().toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// A number, or "a+b": a plus a random share of b (b unreadable counts as 0).
std::optional<double> OptNumber(xmlNode *node, const char *name)
{
    const std::optional<QString> text = Attribute(node, name);
    if (!text)
        return std::nullopt;
    // The search starts at the second character so that a leading plus stays a sign. "10+4" gives
    // 10 plus 0 to 999 thousandths of 4, that is 10 to 13.996.
    const qsizetype plus = text->indexOf(QLatin1Char('+'), 1);
    if (plus < 0)
        return ReadNumber(*text);
    const std::optional<double> base = ReadNumber(text->left(plus));
    if (!base)
        return std::nullopt;
    const double spread = ReadNumber(text->mid(plus + 1)).value_or(0);
    const int share = std::uniform_int_distribution<int>(0, 999)(Random());
    return *base + spread * share / 1000;
}

// The fallback stands in for a missing attribute and for an unreadable one alike.
double Number(xmlNode *node, const char *name, double fallback)
{
    return OptNumber(node, name).value_or(fallback);
}

bool Boolean(xmlNode *node, const char *name)
{
    const std::optional<QString> text = Attribute(node, name);
    if (!text)
        return false;
    if (text->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text->compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Any readable number other than 0 counts as true; other text counts as false.
    const std::optional<double> value = ReadNumber(*text);
    return value && *value != 0;
}

int16_t Nearest(double value)
{
    return Round<int16_t>(value);
}

// A box keeps the sample count of a measurement in 16 bits: a longer channel could be neither played
// nor stored, so a profile that asks for one is refused before its samples are made.
constexpr std::size_t MaxSamples = std::numeric_limits<decltype(TErgebnis::Vol)>::max();

// A profile is read without network and without its entities expanded (a profile that refers to too
// much text is no profile).
constexpr int ProfileOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Raises ERangeError unless count more samples fit the channel.
void MakeRoom(const TSamples &samples, int count)
{
    // A count of zero or less asks for no room and passes, as the segments then append nothing.
    if (count > 0 && samples.size() + static_cast<std::size_t>(count) > MaxSamples)
        throw ERangeError();
}

} // namespace

TSensorMess::TSensorMess() : FDocument(nullptr, FreeDocument)
{}

TSensorMess::~TSensorMess() = default;

void TSensorMess::LoadFromText(const QString &text)
{
    FDocument.reset(ReadBoundedXml(text.toUtf8(), "UTF-8", ProfileOptions));
}

void TSensorMess::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    FDocument.reset(ReadBoundedXml(bytes, nullptr, ProfileOptions));
}

QString TSensorMess::EmbeddedProfile(const QString &name)
{
    static const bool registered = [] {
        // Resources linked in from a static library are not registered by themselves; without this
        // the file below might not be found. The static variable makes it happen once, also with
        // several threads.
        Q_INIT_RESOURCE(profiles);
        return true;
    }();
    Q_UNUSED(registered);
    QFile file(QStringLiteral(":/profiles/%1.xml").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The decoder drops a leading byte order mark, so the text begins with the XML itself.
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder(file.readAll());
}

void TSensorMess::CalcSignals(double rate)
{
    // Clearing comes before the look at the document, so that an empty document does not leave the
    // arrays of an earlier one.
    FKraft.clear();
    FWeg.clear();
    FRKraft.clear();
    xmlNode *root = FDocument ? xmlDocGetRootElement(FDocument.get()) : nullptr;
    if (!root)
        return;
    // Samples per unit of length. At 2000 Hz with "Zeit" it is 2, so a length of 50 ms becomes 100
    // samples; without "Zeit" lengths are sample counts already.
    FZeit = Boolean(root, "Zeit") ? rate / 1000 : 1;
    FZeit *= Number(root, "Skalar", 1);
    xmlNode *channel = root->children;
    // The loop counts nodes, not channels: a comment between the root's children uses up one of
    // the two places. Blank text does not, as the parser options remove it.
    for (int i = 0; i < 2 && channel; ++i, channel = channel->next)
        Channel(channel);
    FRKraft.clear();
}

const TSamples &TSensorMess::RKraft()
{
    if (FRKraft.empty()) {
        FRKraft.reserve(FKraft.size());
        for (const int16_t sample : FKraft)
            FRKraft.push_back(static_cast<int16_t>(sample / 16));
    }
    return FRKraft;
}

// Each channel starts at level 0, whatever the one before it ended with. "Skalar" scales the force
// channel only and "Faktor" the travel channel only; with "Newton" a value of 100 is stored as
// 1600.
void TSensorMess::Channel(xmlNode *channel)
{
    FPegel = 0;
    if (channel->type != XML_ELEMENT_NODE)
        return;
    const bool newton = Boolean(channel, "Newton");
    const double skalar = Number(channel, "Skalar", 1);
    const double faktor = Number(channel, "Faktor", 1);
    if (IsElement(channel, "Kraft"))
        Group(channel, FKraft, skalar * (newton ? 16 : 1));
    else if (IsElement(channel, "Weg"))
        Group(channel, FWeg, faktor);
}

void TSensorMess::Group(xmlNode *group, TSamples &samples, double factor)
{
    for (xmlNode *child = group->children; child; child = child->next) {
        Segment(child, samples, factor);
        if (!samples.empty())
            FPegel = CheckedDivide(samples.back(), factor);
    }
}

void TSensorMess::Segment(xmlNode *segment, TSamples &samples, double factor)
{
    if (segment->type != XML_ELEMENT_NODE)
        return;
    const auto count = [this](double length) { return Round<int32_t>(length * FZeit); };

    if (IsElement(segment, "Konstant")) {
        const int n = count(Number(segment, "Länge", 1));
        const int16_t value = Nearest(Number(segment, "Wert", FPegel) * factor);
        MakeRoom(samples, n);
        if (n > 0)
            samples.insert(samples.end(), static_cast<std::size_t>(n), value);
    } else if (IsElement(segment, "Diskret")) {
        const int16_t value = Nearest(Number(segment, "Wert", FPegel) * factor);
        MakeRoom(samples, 1);
        samples.push_back(value);
    } else if (IsElement(segment, "Rampe") || IsElement(segment, "Ausgleich") ||
               IsElement(segment, "Kurve")) {
        const int n = count(Number(segment, "Länge", 2));
        MakeRoom(samples, n);
        // Read once and used again as the default of "Ende": a second read of "a+b" would draw
        // another share, and a segment without "Ende" would no longer be level.
        const double beginValue = Number(segment, "Beginn", FPegel);
        const double begin = beginValue * factor;
        const double end = Number(segment, "Ende", beginValue) * factor;
        if (IsElement(segment, "Rampe")) {
            // A ramp of one sample has no slope: it is its start value.
            for (int i = 0; i < n; ++i)
                samples.push_back(Nearest(n == 1 ? begin : begin + (end - begin) * i / (n - 1)));
        } else if (IsElement(segment, "Ausgleich")) {
            // A time constant of 0 reaches the end value at once.
            const double tau = Number(segment, "Tau", 1);
            // Each sample covers 1/tau of the way that is left: from 0 to 100 with a tau of 2 the
            // samples are 50, 75 and so on, so the start value itself is not among them. y stays
            // unrounded between samples, so rounding does not add up. Tau counts samples and is
            // not scaled by FZeit.
            double y = begin;
            for (int i = 0; i < n; ++i) {
                y = tau == 0 ? end : y + (end - y) / tau;
                samples.push_back(Nearest(y));
            }
        } else {
            Curve(segment, samples, factor, n, begin, end);
        }
    } else if (IsElement(segment, "Wiederholung")) {
        const int times = Round<int32_t>(Number(segment, "Anzahl", 1));
        // The children are read again on each pass, so random shares and noise differ between
        // passes, and a pass without a start value begins where the last one ended. A count of 0
        // or less appends nothing.
        for (int i = 0; i < times; ++i)
            Group(segment, samples, factor);
    } else if (IsElement(segment, "Rauschen")) {
        Noise(segment, samples, factor);
    } else {
        Group(segment, samples, factor);
    }
}

// The curve runs over sample numbers, from 0 at the start point to count - 1 at the end point.
// With no "Punkt" the inner control points fall on the ends, which gives a straight line.
void TSensorMess::Curve(xmlNode *segment, TSamples &samples, double factor, int count, double begin,
                        double end)
{
    const float last = static_cast<float>(count - 1);
    const TPointF p0{0, static_cast<float>(begin)};
    const TPointF p3{last, static_cast<float>(end)};
    TPointF p1 = p0;
    TPointF p2 = p3;
    // A control point from a "Punkt": at the given position and value, else at the default ones.
    const auto point = [&](xmlNode *node, float defaultX, double defaultY) {
        // "Pos" is a length and "Wert" a level, so they take the time scale and the value factor
        // like those of the other segments.
        const std::optional<double> pos = OptNumber(node, "Pos");
        const std::optional<double> value = OptNumber(node, "Wert");
        return TPointF{pos ? static_cast<float>(*pos * FZeit) : defaultX,
                       static_cast<float>(value ? *value * factor : defaultY)};
    };
    xmlNode *first = segment->children;
    // The points must be the first children and follow each other directly; another node in
    // between hides the second one. IsElement accepts null, so a segment without children needs no
    // check of its own.
    if (IsElement(first, "Punkt")) {
        p1 = point(first, 0, begin);
        if (IsElement(first->next, "Punkt"))
            p2 = point(first->next, last, end);
    }
    TCubicBezier curve;
    curve.SetPoints(p0, p1, p2, p3);
    for (int i = 0; i < count; ++i)
        samples.push_back(Nearest(curve.Value(static_cast<float>(i), 0.001f)));
}

void TSensorMess::Noise(xmlNode *segment, TSamples &samples, double factor)
{
    // An index rather than an iterator, as the children appended below may move the array. Samples
    // before it belong to earlier segments and get no noise.
    const std::size_t start = samples.size();
    const double strength = Number(segment, "Stärke", 1);
    const double tau = Number(segment, "Tau", 1);
    Group(segment, samples, factor);
    std::uniform_real_distribution<double> uniform(0, 1);
    double y1 = 0;
    double y2 = 0;
    for (std::size_t i = start; i < samples.size(); ++i) {
        // Even noise of one unit in width around 0, in stored units: with a factor of 16 it lies
        // between -8 and 8 before the strength is applied.
        const double d = (uniform(Random()) - 0.5) * factor;
        if (tau == 0) {
            y2 = d;
        } else {
            // Two low passes in a row smooth the noise; the larger tau is, the slower and weaker
            // it gets. Both start at 0, so smoothed noise sets in gently. A tau of 0 would divide
            // by zero and therefore takes the raw value above.
            y1 = y1 + (d - y1) / tau;
            y2 = y2 + (y1 - y2) / tau;
        }
        samples[i] = Nearest(samples[i] + static_cast<double>(Round<int32_t>(y2 * strength)));
    }
}
