/*
 * Builds the two charts that reports draw from and switches between them by the number of series.
 * InitChart picks the chart, GetLine then hands out its series for filling, and DoneChart empties
 * both charts. FIsDyn is the shared state: Chart and GetLine follow it, so a series fetched before
 * InitChart may belong to the chart no longer in use.
 */
#include "app/paint/Paint.Form.h"

#include "app/paint/Paint.Charts.h"

namespace {

const QColor StatColors[] = {Qt::blue,
                             QColor(0, 128, 64),
                             QColor(128, 0, 0),
                             QColor(128, 128, 0),
                             QColor(128, 0, 128),
                             QColor(112, 112, 112)};

} // namespace

TFormPaint::TFormPaint(QWidget *parent) : QWidget(parent), FChartStat(NewChart(6)), FChartDyn(NewChart(6))
{
    setObjectName(QStringLiteral("FormPaint"));
    FChartStat->setObjectName(QStringLiteral("ChartStat"));
    FChartDyn->setObjectName(QStringLiteral("ChartDyn"));
    FChartStat->BottomAxis()->setMinorTickCount(1);
    FChartStat->BottomAxis()->setMinorGridLineVisible(true);
    for (int i = 0; i < 6; ++i) {
        auto *line = new TLineSeries;
        line->setObjectName(QStringLiteral("LineSeries%1").arg(i + 1));
        line->setName(QString::number(i + 1));
        line->setColor(StatColors[i]);
        FChartStat->AddSeries(line);
    }
    FChartStat->TextRoom = &TChartPaint::TextRoom;
    // The hook reads FRule at each drawing, so a rule set later counts without setting the hook
    // again; with no rule the legend is left out.
    FChartStat->OnAfterDraw = [this](TChart &chart, QPainter &painter) {
        if (FRule)
            TChartReportAfterDraw::Execute(*FRule, chart, painter);
    };
}

TFormPaint::~TFormPaint()
{
    SetRule(nullptr);
}

TChart *TFormPaint::NewChart(int tag)
{
    auto *chart = new TChart(this);
    chart->Tag = tag;
    chart->SetBackground(Qt::white);
    chart->resize(875, 500);
    return chart;
}

void TFormPaint::InitChart(int count)
{
    // Six series still fit the static chart; the seventh switches to the dynamic one.
    FIsDyn = count > static_cast<int>(FChartStat->Series().size());
    if (!FIsDyn) {
        for (TLineSeries *line : FChartStat->Series())
            line->setVisible(false);
        return;
    }
    // Series of an earlier report must go first, or the dynamic chart would end up with more than
    // count.
    DoneChart();
    const TLineSeries &model = *FChartStat->Series().first();
    for (int i = 0; i < count; ++i) {
        auto *line = new TLineSeries;
        line->setName(model.name());
        line->setColor(model.color());
        line->setPen(model.pen());
        FChartDyn->AddSeries(line);
    }
}

void TFormPaint::DoneChart()
{
    for (TLineSeries *line : FChartStat->Series())
        line->Clear();
    // RemoveSeries shortens the list, so it is read anew on each pass until it is empty.
    while (!FChartDyn->Series().isEmpty())
        FChartDyn->RemoveSeries(FChartDyn->Series().last());
}

TLineSeries *TFormPaint::GetLine(int index) const
{
    const QList<TLineSeries *> &series = Chart()->Series();
    return index >= 0 && index < series.size() ? series[index] : nullptr;
}

void TFormPaint::SetRule(const PRule &rule)
{
    TRule::ExchangeRule(FRule, rule);
}
