#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/controls/graph_scale.h"
#include "app/controls/graph_thinning.h"

class QCategoryAxis;
class QChartView;
class QFont;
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

// The height a left label takes of a chart's left axis, its padding included: the chart library
// writes "..." for a left label once the axis's height, shared among its labels and the start
// value, is lower than that.
double LeftLabelRow(const QFont& font);

// A chart of line series over a bottom and a left axis, with its tool bar above the plot. An
// automatic axis spans the plotted points; a manual one keeps the bounds it was given until it is
// made automatic again. The axes are labelled "#,##0.######", the left one in steps of at least
// 0.0001 and with no more labels than its height shows whole, the bottom one in whole steps. The
// chart is never lower than it must be to show every entry of its legend and two numbers on its
// left axis. A series keeps its points itself and gives its line only those the plot's pixel
// columns show in the bottom axis's range, so that a scroll, a zoom or a repaint costs the plot's
// width, not the number of points.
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
    // The series' points, by index: the values a line is drawn through.
    const std::vector<double>& Values(int series) const { return values_[static_cast<std::size_t>(series)]; }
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

    // Gives each line the points of its series that the bottom axis's range and the plot's width
    // show; nothing when neither they nor the points changed since the last time.
    void ThinLines();

    // By series: every point, its thinned line, and its least and greatest value.
    std::vector<std::vector<double>> values_;
    std::vector<ThinnedLines> thinned_;
    std::vector<std::optional<std::pair<double, double>>> ranges_;
    bool linesCurrent_ = false;  // the lines show the points, range and width below
    double linesFrom_ = 0.0, linesTo_ = 0.0, linesWidth_ = 0.0;
    bool thinning_ = false;
    int leastChartHeight_ = 0;  // of the chart's own drawing, once it has been laid out
    QToolBar* toolBar_ = nullptr;
    AxisScale bottom_;
    int leftLabels_ = 0;  // as many as the left axis writes whole at the chart's height
    AxisScale left_;
    std::unique_ptr<QPrinter> printer_;
};
