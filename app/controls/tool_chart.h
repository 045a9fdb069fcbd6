#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/controls/graph_scale.h"

class QCategoryAxis;
class QChartView;
class QLineSeries;
class QPrinter;
class QToolBar;

enum class ChartAxis { Bottom, Left };

// The values an axis from minimum to maximum labels: the whole multiples of the roundest step (1,
// 2 or 5 times a power of ten, at least leastStep) of which no more than maxLabels lie on the
// axis, a finer round step where that leaves fewer than two. Where no round step gives two and
// twoAtLeast is set, the axis's two bounds.
std::vector<double> AxisLabelValues(double minimum, double maximum, double leastStep, int maxLabels,
                                    bool twoAtLeast);

// A chart of line series over a bottom and a left axis, with its tool bar above the plot. An
// automatic axis spans the plotted points; a manual one keeps the bounds it was given until it is
// made automatic again. The axes are labelled "#,##0.######", the left one in steps of at least
// 0.0001 and with no more labels than its height shows whole, the bottom one in whole steps. The
// chart is never lower than it must be to show every entry of its legend and two numbers on its
// left axis.
class TChart : public QWidget {
    Q_OBJECT
public:
    TChart(const char* name, const QString& title, QWidget* parent);
    ~TChart() override;

    // A series drawn as a line of width 2 and shown in the legend under its title.
    QLineSeries* AddSeries(const QString& title, const QColor& colour);
    // Appends a point at the series' next free index. The series takes it, and the axes follow, at
    // the next Rescale: a whole plot is drawn and scaled once, however many points it has.
    void AddPoint(int series, double value);
    // Every series loses its points; automatic axes follow.
    void ClearSeries();
    // Automatic axes take the range of the points; then both axes show their bounds.
    void Rescale();

    const AxisScale& Scale(ChartAxis axis) const { return axis == ChartAxis::Bottom ? bottom_ : left_; }
    void SetScale(ChartAxis axis, const AxisScale& scale);

    // The tool bar goes above the plot; the chart becomes its parent.
    void SetToolBar(QToolBar* bar);
    // The printer the chart prints on; it keeps its settings from one print to the next.
    QPrinter& Printer();

    QSize minimumSizeHint() const override;

    QChartView* View;
    QCategoryAxis* BottomAxis;
    QCategoryAxis* LeftAxis;
    std::vector<QLineSeries*> Series;

private:
    void ShowScale(QCategoryAxis* axis, const AxisScale& scale, double leastStep, int maxLabels);
    // Follows a new layout of the chart: the left labels that fit, and the least height.
    void FitToPlot();

    std::vector<QList<QPointF>> pending_;  // by series: the points the next Rescale appends
    int leastChartHeight_ = 0;             // of the chart's own drawing, once it has been laid out
    QToolBar* toolBar_ = nullptr;
    AxisScale bottom_;
    int leftLabels_ = 0;  // as many as the left axis writes whole at the chart's height
    AxisScale left_;
    std::unique_ptr<QPrinter> printer_;
};
