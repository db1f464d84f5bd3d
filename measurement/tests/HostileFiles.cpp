/*
 * Builds test files straight from codec bytes and row figures, without checking that counts,
 * interleaves and data agree, so that a caller can make them contradict each other.
 * WriteTaggedFile turns each TRowSpec into a format chunk followed by its channel chunks and
 * commits the file itself; XmlFile only returns text, which the caller has to write. Runs supplies
 * bytes that fit either format.
 */
#include "measurement/tests/HostileFiles.h"

#include "measurement/Files.Tags.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Types.h"

#include <QtEndian>

namespace HostileFiles {

namespace {

constexpr double Delta = 1.0 / 2000;

void SaveChannel(TTagFileWriter &writer, TTag tag, const TChannel &channel)
{
    if (!channel.Data.isEmpty())
        writer.Save(tag, channel.Data);
}

} // namespace

QByteArray Runs(int runs)
{
    // All three bytes of a code are 0xFF, so Runs(18) is 54 bytes that stand for 18 * 65535 =
    // 1179630 samples.
    return QByteArray(3 * runs, '\xFF');
}

void WriteTaggedFile(const QString &path, const std::vector<TRowSpec> &rows)
{
    TTagFileWriter writer(path, std::make_unique<TCheckSum>());
    writer.Save(tagQZDF, QByteArray("Morvellant Data File V1.07.04   "));
    const std::int32_t standard = qToLittleEndian<std::int32_t>(richtKfz1);
    writer.Save(tagRule, sizeof standard, &standard);
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const TRowSpec &row = rows[n];
        TRow::TFormat format;
        format.Delta = Delta;
        format.Layout = Discrete;
        format.Codec = static_cast<std::uint8_t>(row.Force.Codec);
        format.Len = row.Force.Count;
        format.Interl = row.Interleave;
        format.Codec2 = static_cast<std::uint8_t>(row.Travel.Codec);
        format.Len2 = row.Travel.Count;
        std::uint8_t bytes[TRow::TFormat::Size];
        format.Encode(bytes);
        const auto index = static_cast<int>(n);
        writer.SaveNZ(static_cast<TTag>(tagDat1 + index), TRow::TFormat::Size, bytes);
        SaveChannel(writer, static_cast<TTag>(tagRow1 + index), row.Force);
        SaveChannel(writer, static_cast<TTag>(tagSub1 + index), row.Travel);
    }
    // The sum is read before its own chunk is saved, so it cannot include tagCS or tagEnd.
    const std::int64_t sum = qToLittleEndian(writer.Checksum()->Value());
    writer.Save(tagCS, sizeof sum, &sum);
    writer.Save(tagEnd, QByteArray(4, '\0'));
    writer.Commit();
}

TRowSpec LongTravelRow()
{
    TRowSpec row;
    row.Force = {cdNone, QByteArray(2, '\0'), 1};
    // 128 * 65535 = 8388480 samples, times 255 makes 2139062400 values: just below the count
    // 2147483647, which therefore cuts nothing off.
    row.Travel = {cd1To8Bit, Runs(128), 0x7FFFFFFF};
    row.Interleave = 255;
    return row;
}

QByteArray XmlFile(const std::vector<QByteArray> &force, const std::vector<QByteArray> &travel)
{
    const auto values = [](const char *unit, const QByteArray &data) {
        return QByteArray("<Values unit=\"") + unit + "\" rate=\"2000\" type=\"bin/base64\">" +
               data.toBase64() + "</Values>";
    };
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<QZDX file_version=\"0.3\" application=\"Morvellant\">"
                      "<Overview><Guideline id=\"" +
                      QByteArray::number(int(richtKfz1)) + "\"/></Overview>\n";
    for (std::size_t n = 0; n < force.size(); ++n) {
        text += "<SingleMeasurement rate=\"2000\">" + values("N", force[n]);
        // A shorter travel list leaves the later rows with force alone; entries beyond the last
        // force are ignored.
        if (n < travel.size())
            text += values("m", travel[n]);
        text += "</SingleMeasurement>\n";
    }
    return text + "</QZDX>\n";
}

} // namespace HostileFiles
