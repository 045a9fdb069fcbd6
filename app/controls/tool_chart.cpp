#include "app/controls/tool_chart.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsTextItem>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <set>

#include "app/controls/graph_scale.h"

namespace {

constexpr int kMaxTicks = 8;
constexpr double kLeftLeastStep = 0.0001;
constexpr double kBottomLeastStep = 1.0;
// The chart library writes "..." for a left label once the axis's height, shared among its labels
// and the start value and less this padding above and below each, is lower than the label.
constexpr double kLabelPadding = 4.0;

// The chart's own margins, small so that a low chart keeps its room for the plot and the legend.
constexpr int kChartMargin = 4;

// How many left labels the plot's height lets the chart write whole: the left axis reaches from
// the top of the chart to the bottom of the plot area.
int LeftLabelRoom(const QChart* chart, const QFont& font) {
    const QRectF plot = chart->plotArea();
    if (plot.isEmpty()) return kMaxTicks + 1;
    return std::clamp(static_cast<int>(plot.bottom() / LeftLabelRow(font)) - 1, 2, kMaxTicks + 1);
}

// The height of the legend's entries stacked one below the other, as the chart lays them out.
double LegendEntriesHeight(const QLegend* legend) {
    std::set<const QGraphicsItem*> entries;
    for (const QGraphicsItem* item : legend->scene()->items()) {
        // An entry draws its text with a text item of its own.
        if (dynamic_cast<const QGraphicsTextItem*>(item) && item->parentItem() && legend->isAncestorOf(item))
            entries.insert(item->parentItem());
    }
    double height = 0.0;
    for (const QGraphicsItem* entry : entries) height += entry->boundingRect().height();
    return height;
}

// The least height of the chart's drawing that shows every entry of its legend and two left
// labels whole, from the parts of its height a layout gives to the title, the margins and the
// bottom axis; none before its first layout.
int LeastChartHeight(const QChart* chart, const QFont& labelFont) {
    const QRectF plot = chart->plotArea();
    if (plot.isEmpty() || chart->scene() == nullptr) return 0;
    const double height = chart->size().height();
    double least = height - plot.bottom() + 3.0 * LeftLabelRow(labelFont);
    const QLegend* legend = chart->legend();
    if (legend->isVisible()) {
        qreal left = 0, top = 0, right = 0, bottom = 0;
        if (legend->layout()) legend->layout()->getContentsMargins(&left, &top, &right, &bottom);
        least = std::max(least,
                         height - legend->geometry().height() + top + bottom + LegendEntriesHeight(legend));
    }
    return static_cast<int>(std::ceil(least));
}

void Widen(std::optional<std::pair<double, double>>& range, double value) {
    if (!range) {
        range = std::pair{value, value};
    } else {
        range->first = std::min(range->first, value);
        range->second = std::max(range->second, value);
    }
}

QCategoryAxis* NewAxis(const char* name) {
    auto* axis = new QCategoryAxis;
    axis->setObjectName(name);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    return axis;
}

}  // namespace

double LeftLabelRow(const QFont& font) { return QFontMetricsF(font).height() + 1.0 + 2.0 * kLabelPadding; }

std::vector<double> AxisLabelValues(double minimum, double maximum, double leastStep, int maxLabels,
                                    bool twoAtLeast) {
    std::vector<double> values;
    if (maxLabels <= 0) return values;
    const double span = maximum - minimum;
    // Finer steps as more intervals are asked for; the labels grow with them, so the search ends
    // where they would be too many.
    double tried = 0.0;
    for (int intervals = std::max(1, std::min(kMaxTicks, maxLabels - 1)); intervals <= 3 * (maxLabels + 1);
         ++intervals) {
        const double step = std::max(leastStep, TickInterval(span, intervals));
        if (step == tried) continue;
        tried = step;
        std::vector<double> finer = AxisTicks(minimum, maximum, step, maxLabels + 1);
        if (static_cast<int>(finer.size()) > maxLabels) break;
        values = std::move(finer);
        if (values.size() >= 2) break;
    }
    if (twoAtLeast && values.size() < 2 && maxLabels >= 2 && std::isfinite(span) && span > 0.0)
        values = {minimum, maximum};
    return values;
}

TChart::TChart(const char* name, const QString& title, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    View = new QChartView(this);
    View->setRenderHint(QPainter::Antialiasing);
    QChart* chart = View->chart();
    chart->setTitle(title);
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(kChartMargin, kChartMargin, kChartMargin, kChartMargin));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignRight);
    View->setBackgroundBrush(Qt::white);
    BottomAxis = NewAxis("BottomAxis");
    LeftAxis = NewAxis("LeftAxis");
    chart->addAxis(BottomAxis, Qt::AlignBottom);
    chart->addAxis(LeftAxis, Qt::AlignLeft);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(View, 1);
    Rescale();
    connect(chart, &QChart::plotAreaChanged, this, &TChart::FitToPlot);
    connect(BottomAxis, &QValueAxis::rangeChanged, this, &TChart::ThinLines);
}

TChart::~TChart() = default;

QLineSeries* TChart::AddSeries(const QString& title, const QColor& colour) {
    auto* series = new QLineSeries(this);
    series->setName(title);
    QPen pen(colour);
    pen.setWidth(2);
    series->setPen(pen);
    View->chart()->addSeries(series);
    series->attachAxis(BottomAxis);
    series->attachAxis(LeftAxis);
    Series.push_back(series);
    values_.emplace_back();
    thinned_.emplace_back();
    ranges_.emplace_back();
    linesCurrent_ = false;
    return series;
}

void TChart::AddPoint(int series, double value) {
    if (series < 0 || series >= static_cast<int>(Series.size())) return;
    const auto s = static_cast<std::size_t>(series);
    values_[s].push_back(value);
    if (std::isfinite(value)) Widen(ranges_[s], value);
    linesCurrent_ = false;
}

void TChart::ClearSeries() {
    for (std::size_t s = 0; s < Series.size(); ++s) {
        values_[s].clear();
        thinned_[s].Clear();
        ranges_[s].reset();
    }
    linesCurrent_ = false;
    Rescale();
}

void TChart::SetScale(ChartAxis axis, const AxisScale& scale) {
    (axis == ChartAxis::Bottom ? bottom_ : left_) = scale;
    Rescale();
}

void TChart::Rescale() {
    if (bottom_.Automatic) {
        std::size_t points = 0;
        for (const std::vector<double>& values : values_) points = std::max(points, values.size());
        bottom_ = points > 0 ? AxisScale{true, 0.0, static_cast<double>(points - 1)} : AxisScale{};
    }
    if (left_.Automatic) {
        std::optional<std::pair<double, double>> range;
        for (const auto& extremes : ranges_) {
            if (!extremes) continue;
            Widen(range, extremes->first);
            Widen(range, extremes->second);
        }
        left_ = range ? AxisScale{true, range->first, range->second} : AxisScale{};
    }
    {
        // The lines follow both axes once, not the bottom one and then again the plot's new width.
        const QScopedValueRollback<bool> later(thinning_, true);
        ShowScale(BottomAxis, bottom_, kBottomLeastStep, 2 * kMaxTicks);
        leftLabels_ = LeftLabelRoom(View->chart(), LeftAxis->labelsFont());
        ShowScale(LeftAxis, left_, kLeftLeastStep, leftLabels_);
    }
    ThinLines();
}

void TChart::ThinLines() {
    // A line given new points could make the chart move its axes, which would bring us back here.
    if (thinning_) return;
    const double from = BottomAxis->min();
    const double to = BottomAxis->max();
    const double width = View->chart()->plotArea().width();
    if (linesCurrent_ && from == linesFrom_ && to == linesTo_ && width == linesWidth_) return;
    const QScopedValueRollback<bool> busy(thinning_, true);
    linesCurrent_ = true;
    linesFrom_ = from;
    linesTo_ = to;
    linesWidth_ = width;
    for (std::size_t s = 0; s < Series.size(); ++s) {
        thinned_[s].Cover(values_[s], from, to, width);
        // A line holds no gaps: the points on either side of one are joined.
        QList<QPointF> points;
        for (const DrawnLine& line : thinned_[s].Lines())
            for (const QPointF& point : line) points.append(point);
        // A series redraws itself whole at each change: one replacement, and none when it would
        // change nothing.
        if (points != Series[s]->points()) Series[s]->replace(points);
    }
}

void TChart::FitToPlot() {
    ThinLines();
    // A chart made taller or shorter labels its left axis again, with as many labels as fit.
    const int labels = LeftLabelRoom(View->chart(), LeftAxis->labelsFont());
    if (labels != leftLabels_) {
        leftLabels_ = labels;
        ShowScale(LeftAxis, left_, kLeftLeastStep, leftLabels_);
    }
    const int least = LeastChartHeight(View->chart(), LeftAxis->labelsFont());
    if (least != leastChartHeight_) {
        leastChartHeight_ = least;
        updateGeometry();
    }
}

QSize TChart::minimumSizeHint() const {
    QSize hint = QWidget::minimumSizeHint();
    if (leastChartHeight_ == 0) return hint;
    int height = 2 * View->frameWidth() + leastChartHeight_;
    if (toolBar_) height += toolBar_->sizeHint().height();
    hint.setHeight(std::max(hint.height(), height));
    return hint;
}

void TChart::ShowScale(QCategoryAxis* axis, const AxisScale& scale, double leastStep, int maxLabels) {
    double minimum = scale.Minimum;
    double maximum = scale.Maximum;
    // The chart cannot draw an empty span; a single value is shown with room on both sides.
    if (!(maximum > minimum)) {
        minimum -= 1.0;
        maximum += 1.0;
    }
    // The old labels go before the new range comes: an axis never holds the labels of one range
    // over another.
    for (const QString& label : axis->categoriesLabels()) axis->remove(label);
    axis->setRange(minimum, maximum);
    axis->setStartValue(minimum);
    for (double tick : AxisLabelValues(minimum, maximum, leastStep, maxLabels, axis == LeftAxis))
        axis->append(AxisNumberText(tick), tick);
}

void TChart::SetToolBar(QToolBar* bar) {
    toolBar_ = bar;
    bar->setParent(this);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, bar);
}

QPrinter& TChart::Printer() {
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}
