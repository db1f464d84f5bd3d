#pragma once

#include "series/Series.Common.h"
#include "series/Series.Mess.h"
#include "series/Series.Punkt.h"
#include "series/tests/SeriesSample.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTreeView>

#include <memory>

class QAction;
class TCommAgent;
class TEntry;
class TMessAgent;
class TPunktAgent;
class TSchema;

// An express series with its two lists shown in views, over measurement files of the series sample
// ("m1" ... in a temporary folder) and points "P1" ... of a standard with measuring points.
class SeriesAgentsFixture : public testing::Test
{
protected:
    static constexpr TRichtlinie Standard = richtTutF;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    TPunktAgent &Points() const;
    TMessAgent &Mess() const;
    // Closes the series and opens it with that many points and measurements.
    void Open(int points, int measurements, bool assigned = false);
    PPunkt Point(const QString &title, bool manual = false, int messart = -1) const;
    PSyncItem Item(const QString &name, const TSampleFile &spec = {.Standard = Standard});

    // The file names (without extension) of the measurements' list, empty for a row without one.
    QStringList Names() const;
    static QStringList Captions(QTreeView &view);
    static QString Cell(QTreeView &view, int row, const QString &caption);
    static void Select(QTreeView &view, const QList<int> &rows);
    // The popup action of that name as the list builds it now; nullptr when the list offers none.
    QAction *Action(TCommAgent &agent, const QString &name);
    void Trigger(TCommAgent &agent, const QString &name);
    static TEntry *Entry(TCommAgent &agent, int row, const QString &type);
    // As the view's editor ends an edit with that text.
    static void Edit(TCommAgent &agent, int row, const QString &type, const QString &text);

    static inline TSchema *schema = nullptr;
    TSampleFolder folder;
    std::unique_ptr<TSerialCommon> common;
    QTreeView pointsView;
    QTreeView messView;
};
