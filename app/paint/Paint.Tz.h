#pragma once

#include "app/paint/Paint.h"

#include <memory>

class TResultSet;

// The test protocol of one vehicle customer's series monitoring of powered sliding roofs and powered
// windows: fixed forms with the customer's measuring positions, each showing the rating and the
// maximum force of the entry of its point identity (compared without regard to case) when the series
// has one. Roof points are "Y" with a row and a column digit 1 to 4, window points "X", "V" (front) or
// "H" (rear), "L" or "R" and a digit 1 to 7.

// The frame of a page: document identification, tester, date, vehicle and project, the block for
// vehicle data of failed results, signatures and remarks; the table is the descendant's. The result
// set belongs to the page unless a two-page report lends it.
class TPaintReportTzBase : public TPainter
{
public:
    TPaintReportTzBase(std::shared_ptr<const TResultSet> resultSet, const TOptions *options = nullptr);
    ~TPaintReportTzBase() override;

protected:
    void PaintHeader() override;
    virtual void PaintMeasurements() = 0;
    virtual QString InfoLabel(int index) const = 0;
    virtual QString SubjectText() const = 0;
    // The rating and the first value of the final row of the entry of a point, in two cells.
    void EntryCells(const QString &pointId, int ratingLeft, int valueLeft, int valueRight, int top,
                    int bottom, int dy);

    std::shared_ptr<const TResultSet> FResultSet;
};

class TPaintReportTzRoof : public TPaintReportTzBase
{
public:
    using TPaintReportTzBase::TPaintReportTzBase;

protected:
    void PaintMeasurements() override;
    QString InfoLabel(int index) const override;
    QString SubjectText() const override;
};

class TPaintReportTzWindow : public TPaintReportTzBase
{
public:
    using TPaintReportTzBase::TPaintReportTzBase;

protected:
    void PaintMeasurements() override;
    QString InfoLabel(int index) const override;
    QString SubjectText() const override;
};

// Roof page and window page as a two-page report; on a continuous sheet the window page lies 1050
// units below the roof page.
class TPaintReportTz : public TPainter
{
public:
    explicit TPaintReportTz(std::shared_ptr<const TResultSet> resultSet, const TOptions *options = nullptr);
    ~TPaintReportTz() override;

protected:
    void PaintHeader() override;

private:
    std::unique_ptr<TPaintReportTzRoof> FReportRoof;
    std::unique_ptr<TPaintReportTzWindow> FReportWind;
};

// Whether a point identity is one of the roof points or of the window points.
bool IsTzRoofPoint(const QString &pointId);
bool IsTzWindowPoint(const QString &pointId);

// The painter for a series' result set: both pages when it has roof and window points, one page when
// it has one kind, none (nullptr) without such points or entries. Summary entries do not count.
std::unique_ptr<TPainter> CreateTzReport(std::unique_ptr<TResultSet> resultSet,
                                         const TOptions *options = nullptr);
