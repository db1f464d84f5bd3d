/*
 * Builds a table of a measurement's box data, with one line per caption and one column per slot,
 * and shows it in a tree widget. DetailsLines takes the record layout from the box of the first
 * slot; PutSlot then formats the values of each present slot and passes them as cells to a
 * TDetailsBuilder, which merges them by caption and pads them to equal length. UpdateMeas rebuilds
 * the whole list from that result, and FitToLines adapts the window. A line comes into being with
 * its first cell, so the order of the Put calls sets the order on the screen.
 */
#include "boxwindows/Upload.Details.h"

#include "box/service/Sensor.Factory.h"
#include "foundation/base/DebugFlags.h"
#include "foundation/base/NumberFormat.h"
#include "measurement/Measure.Main.h"
#include "measurement/Rows.h"
#include "measurement/Rule.Classes.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("Upload.Details", text);
}

// A stored ordinal beyond the table names no standard; its values are shown in the units of richtNil.
TRichtlinie StandardOf(const TErgebnis &ergebnis)
{
    // Compared as plain integers before the cast, so that only ordinals up to richtNil become a
    // TRichtlinie.
    return int(ergebnis.Messtyp.Richtlinie) <= int(richtNil)
               ? static_cast<TRichtlinie>(ergebnis.Messtyp.Richtlinie)
               : richtNil;
}

QString RatingText(uint8_t bewertung)
{
    switch (bewertung) {
    case fBad:
        return Tr("n.i.O.");
    case fGood:
        return Tr("i.O.");
    case fUndef:
        return Tr("keine");
    // A value outside the known ratings is still shown, as the text RangeErrorStr makes of its
    // number.
    default:
        return RangeErrorStr(bewertung);
    }
}

QString ForceText(int16_t raw, TRichtlinie standard, int digits)
{
    return FloatToStrPrec(digits, 1, RawToForce(raw, standard)) + u' ' + ForceUnitSymbol(standard);
}

// Collects the cells column by column: a line is found by its caption and appended when new.
class TDetailsBuilder
{
public:
    void Put(int column, const QString &caption, const QString &text)
    {
        // The caption is the key, so two values put under the same caption for one column would
        // overwrite each other.
        auto found = std::find_if(FLines.begin(), FLines.end(),
                                  [&caption](const TDetailsLine &line) { return line.Caption == caption; });
        if (found == FLines.end())
            found = FLines.insert(FLines.end(), TDetailsLine{caption, {}});
        // A line may first appear in a later slot. Put for column 2 on a new line appends three
        // empty cells, and the last of them then takes the text.
        while (found->Cells.size() <= column)
            found->Cells.append(QString());
        found->Cells[column] = text;
    }

    // Every line gets a cell for each column up to the last one filled.
    std::vector<TDetailsLine> Take(int columns)
    {
        for (TDetailsLine &line : FLines)
            while (line.Cells.size() < columns)
                line.Cells.append(QString());
        // The lines are moved out, which leaves the builder spent: Take is the last call on it.
        return std::move(FLines);
    }

private:
    std::vector<TDetailsLine> FLines;
};

void PutSlot(TDetailsBuilder &out, int column, const TSenItem &item, const TRow *row,
             const TRecordDetails &box)
{
    const TSenInfo &info = item.Info;
    const TErgebnis &ergebnis = item.Ergebnis;
    const TRichtlinie standard = StandardOf(ergebnis);
    // Codes is dereferenced for each present slot, so the record details of the box must point to
    // a parameter table.
    const TSensorParam &param = *box.Codes;
    // The firmware build decides which lines the box's record holds.
    const int build = info.Version.SoftBuild;

    QString block = QString::number(info.BlockNr);
    if (info.Instance != 0)
        block += QStringLiteral("  -%1-]").arg(info.Instance);
    out.Put(column, Tr("Blocknummer"), block);
    out.Put(column, Tr("Mess ID"), MessIndexToStr(ergebnis.ID));
    out.Put(column, Tr("Upload-Zeitpunkt"), DateTimeText(info.UploadTime));
    out.Put(column, Tr("Messzeitpunkt"), ZeitToStr(ergebnis.Zeitpunkt, false));
    out.Put(column, Tr("Protokoll Version"), ProtVersionToStr(info.Version));
    out.Put(column, Tr("Software Version"), SoftVersionToStr(info.Version));
    out.Put(column, Tr("Box ID"), IdToStr(info.Version.BoxID, true));
    out.Put(column, Tr("Sensor ID"), IdToStr(ergebnis.Sensor, true));
    out.Put(column, Tr("Kalibrierung"), DatumToStr(ergebnis.CalDate, false));
    out.Put(column, Tr("Kalibrierdauer"), QString::number(ergebnis.CalTime));
    // The build is that of this slot, while the limits come from the first slot's box. A slot with
    // older firmware gets no cell here; if another slot has the line, Take or Put leaves this
    // one's cell empty.
    if (build >= box.RatingAndTravel)
        out.Put(column, Tr("Bewertung d. Box"), RatingText(ergebnis.Bewertung));
    out.Put(column, Tr("Richtlinie"), StandardName(standard));
    out.Put(column, Tr("Messbedingung"), QString::number(ergebnis.Messtyp.Messart));
    out.Put(column, Tr("Abtastrate"), param.Rate2Str(ergebnis.Rate));
    if (build >= box.RatingAndTravel) {
        out.Put(column, Tr("Wegdaten-Versatz"), QString::number(ergebnis.Interleave));
        out.Put(column, Tr("Inkremental-Geber"), param.Incr2Str(ergebnis.Incr));
    }
    out.Put(column, Tr("Spitzenkraft"), ForceText(item.Resultat.Values[0], standard, 4));
    if (build >= box.EffectiveForce)
        out.Put(column, Tr("Effektivkraft"), ForceText(item.Resultat.Values[4], standard, 4));
    if (build >= box.PulseDuration) {
        // The duration is stored as a number of samples, and dividing it by the sample rate gives
        // seconds: 2000 samples at a rate of 1000 are 2 s. The debug flag shows the raw count
        // instead.
        const int16_t samples = item.Resultat.Values[2];
        out.Put(column, Tr("Pulsdauer"),
                HasDebugFlag(debugPulsdauerAlsAnzahl)
                    ? QString::number(samples)
                    : FloatToStrPrec(3, 2, samples / param.Rate2Val(ergebnis.Rate)) + QStringLiteral(" s"));
    }
    out.Put(column, Tr("Verlaufswerte"), QString::number(ergebnis.Vol));
    // Without a row, the lines that describe the stored curves are left out and the box data stand
    // alone.
    if (row) {
        if (const TFileRow *travel = row->S())
            out.Put(column, Tr("Kraft und Weg"),
                    QStringLiteral("%1 + %2").arg(row->F().Len()).arg(travel->Len()));
        out.Put(column, Tr("Komprimierung"), row->CompressInfo());
    }
    // The preload is converted like the other forces, in the unit of the slot's own standard.
    out.Put(column, Tr("Vorlast"), ForceText(ergebnis.Offset, standard, 3));
    out.Put(column, Tr("Steifigkeit"),
            FloatToStrPrec(3, 9, RawToStiffness(ergebnis.Stiffness, standard)) + u' ' +
                StiffnessUnitSymbol(standard));
    if (build >= box.AutoSequence)
        out.Put(column, Tr("Auto-Sequenz"), EnumText<TAutoStrings>(ergebnis.Auto));
    if (info.Simulation || box.Simulated)
        out.Put(column, Tr("Simulation"), QStringLiteral("true"));
}
} // namespace

std::vector<TDetailsLine> DetailsLines(const TSen &sen, const TRows &rows)
{
    // Every slot is read as a record of the box that recorded the first one.
    const TRecordDetails box =
        TSensorFactory::Capabilities(IdNrToBoxType(sen[0].Info.Version.BoxID.IdNr)).Details;
    TDetailsBuilder out;
    int columns = 0;
    for (int slot = 0; slot < int(sen.size()); ++slot) {
        // An absent slot is skipped but keeps its column, because the column number is the slot
        // number. With slots 0 and 2 present the table has three columns, the middle one empty.
        if (!sen[std::size_t(slot)].Info.Present)
            continue;
        // Rows and slots are matched by index; there may be fewer rows than slots.
        const TRow *row = slot < rows.Count() ? &rows[slot] : nullptr;
        PutSlot(out, slot, sen[std::size_t(slot)], row, box);
        // Ends at the last present slot, so absent slots after it get no column.
        columns = slot + 1;
    }
    return out.Take(columns);
}

TFormSenData::TFormSenData(QWidget *owner, TMeas &meas) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("FormSenData"));
    setWindowTitle(Tr("Details"));
    setToolTip(Tr("Details der Messung"));
    resize(320, 200);
    auto *layout = new QVBoxLayout(this);
    // FitToLines adds up only the parts of the list, so a margin around it would make the window
    // too small.
    layout->setContentsMargins(0, 0, 0, 0);
    FListView = new QTreeWidget(this);
    FListView->setObjectName(QStringLiteral("ListView"));
    FListView->setToolTip(Tr("Details"));
    FListView->setRootIsDecorated(false);
    FListView->setAlternatingRowColors(true);
    FListView->setSelectionMode(QAbstractItemView::NoSelection);
    FListView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(FListView);
    // Comes last, since it fills and measures the list created above.
    UpdateMeas(meas);
}

void TFormSenData::UpdateMeas(TMeas &meas)
{
    const std::vector<TDetailsLine> lines = DetailsLines(meas.Rule().Sen, meas.Rows());
    // Take has brought all lines to the same number of cells, so the first one speaks for the
    // rest.
    const int columns = lines.empty() ? 0 : int(lines.front().Cells.size());
    QStringList header{Tr("Eigenschaft")};
    for (int slot = 1; slot <= columns; ++slot)
        header.append(Tr("Messung %1").arg(slot));
    // Clearing deletes the old items, which the tree owns; the column count is set anew because
    // the number of slots may have changed.
    FListView->clear();
    FListView->setColumnCount(int(header.size()));
    FListView->setHeaderLabels(header);
    // Passing the tree as parent appends the item and hands over its ownership.
    for (const TDetailsLine &line : lines)
        new QTreeWidgetItem(FListView, QStringList{line.Caption} + line.Cells);
    FitToLines();
}

void TFormSenData::FitToLines()
{
    // The window grows until every column and line can be read; a size the user chose that is larger
    // stays.
    for (int column = 0; column < FListView->columnCount(); ++column)
        FListView->resizeColumnToContents(column);
    // The frame takes its width on both opposite edges, hence twice.
    const int frame = 2 * FListView->frameWidth();
    const int lines = std::max(FListView->topLevelItemCount(), 1);
    const QSize wanted(
        FListView->header()->length() + frame + FListView->verticalScrollBar()->sizeHint().width(),
        FListView->header()->sizeHint().height() + lines * FListView->sizeHintForRow(0) + frame);
    // Starting from the present size means that the window can only grow here. The screen limit is
    // applied afterwards and therefore wins: 900 wanted on a screen with 800 available gives 800,
    // and the list scrolls.
    QSize fitted = size().expandedTo(wanted);
    if (const QScreen *display = screen())
        fitted = fitted.boundedTo(display->availableGeometry().size());
    resize(fitted);
}
