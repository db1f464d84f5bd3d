/*
 * Runs the procedure once between the writer's document start and end, while the element,
 * attribute and text handlers all share that one writer.
 */
#include "foundation/xml/SaxContentWriter.h"

#include "foundation/xml/SaxSaveFile.h"

TSaxContentWriter::TSaxContentWriter(const TSaxNames &names, const QString &name)
    : FName(name), FWriter(false, false), FElementWriter(names, FStatistics, FWriter),
      FAttributeWriter(FWriter), FTextWriter(FWriter)
{}

void TSaxContentWriter::WriteDocument(QIODevice &target)
{
    FWriter.setOutput(&target);
    TSaxLogger::LogDocument(ssSave, FName);
    ++FStatistics.FRunCount;
    FStatistics.StartTimer();
    FWriter.StartDocument();
    FElementWriter.Run();
    FWriter.EndDocument();
    FStatistics.LogEnd();
    // Flushed while the device is still attached; the pointer is dropped afterwards because the
    // device belongs to the caller.
    FWriter.Flush();
    FWriter.setOutput(nullptr);
}

void TSaxContentWriter::WriteFile(const QString &fileName)
{
    SaveXmlFile(fileName, [this](QIODevice &target) { WriteDocument(target); });
}
