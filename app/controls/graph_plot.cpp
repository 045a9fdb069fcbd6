#include "app/controls/graph_plot.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <utility>

#include "app/controls/graph_series.h"

namespace {

// Where the chart library puts its line series: above the plot area, the grid and the axes.
constexpr qreal kLinesZValue = 4;
// A point far outside the plot is placed at this distance from it, so that the arithmetic of the
// clipping never meets coordinates it cannot hold.
constexpr qreal kFarOutside = 1e12;
// Lines are cut this far outside the plot: the pen's width, so that their ends are not seen.
constexpr qreal kPenRoom = 2;

// Cuts the segment a-b to the part inside the bounds; false when none of it is.
bool ClipSegment(QPointF& a, QPointF& b, const QRectF& bounds) {
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double towards[4] = {-dx, dx, -dy, dy};
    const double room[4] = {a.x() - bounds.left(), bounds.right() - a.x(), a.y() - bounds.top(),
                            bounds.bottom() - a.y()};
    double enter = 0.0;
    double leave = 1.0;
    for (int i = 0; i < 4; ++i) {
        if (towards[i] == 0.0) {
            if (room[i] < 0.0) return false;
            continue;
        }
        const double t = room[i] / towards[i];
        if (towards[i] < 0.0) {
            enter = std::max(enter, t);
        } else {
            leave = std::min(leave, t);
        }
    }
    if (enter > leave) return false;
    const QPointF from = a;
    if (leave < 1.0) b = from + leave * QPointF(dx, dy);
    if (enter > 0.0) a = from + enter * QPointF(dx, dy);
    return true;
}
// A long line is stroked in parts: the painter's cost for one outline grows faster than its
// length where a line folds over itself, as a thinned line does in every column.
constexpr qsizetype kPointsAStroke = 64;
// A printer's page can hold many device pixels to the chart's one; its lines need not be as wide
// in them: the spot of copies is at most this many device pixels across.
constexpr int kMostCopies = 16;

}  // namespace

void ClipPolyline(const QPolygonF& line, const QRectF& bounds, std::vector<QPolygonF>& parts) {
    if (line.size() == 1) {
        if (bounds.contains(line.front())) parts.push_back(line);
        return;
    }
    bool joined = false;  // the last piece ends where the next segment begins
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        QPointF a = line[i];
        QPointF b = line[i + 1];
        if (!ClipSegment(a, b, bounds)) {
            joined = false;
            continue;
        }
        if (!joined) parts.emplace_back(QPolygonF{a});
        parts.back() << b;
        joined = b == line[i + 1];
    }
}

GraphPlot::GraphPlot(QGraphicsItem* chart, const QValueAxis* axisX, const QValueAxis* axisY,
                     std::vector<GraphSeries*> series)
    : QGraphicsItem(chart), axisX_(axisX), axisY_(axisY), series_(std::move(series)) {
    setZValue(kLinesZValue);
}

void GraphPlot::SetArea(const QRectF& area) {
    if (area == area_) return;
    prepareGeometryChange();
    area_ = area;
}

void GraphPlot::Thin() {
    for (GraphSeries* series : series_) series->Thin(axisX_->min(), axisX_->max(), area_.width());
}

QRectF GraphPlot::boundingRect() const { return area_; }

void GraphPlot::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    Thin();
    const double xMin = axisX_->min();
    const double yMin = axisY_->min();
    const double xSpan = axisX_->max() - xMin;
    const double ySpan = axisY_->max() - yMin;
    if (!(xSpan > 0.0) || !(ySpan > 0.0) || area_.isEmpty()) return;
    const double xScale = area_.width() / xSpan;
    const double yScale = area_.height() / ySpan;
    const auto place = [&](const QPointF& point) {
        const double x = area_.left() + (point.x() - xMin) * xScale;
        const double y = area_.bottom() - (point.y() - yMin) * yScale;
        return QPointF(std::clamp(x, area_.left() - kFarOutside, area_.right() + kFarOutside),
                       std::clamp(y, area_.top() - kFarOutside, area_.bottom() + kFarOutside));
    };

    const bool smooth = painter->renderHints().testFlag(QPainter::Antialiasing);
    painter->save();
    painter->setClipRect(area_);
    const QRectF bounds = area_.adjusted(-kPenRoom, -kPenRoom, kPenRoom, kPenRoom);
    QPolygonF polygon;
    std::vector<QPolygonF> parts;
    // A part of one sample alone (a value between two gaps) is still a sample: it shows as a dot.
    // With dotsOnly, only such parts are drawn.
    const auto drawParts = [&](QPointF shift, bool dotsOnly) {
        for (const QPolygonF& part : parts) {
            if (part.size() == 1) {
                painter->drawPoint(part.front() + shift);
                continue;
            }
            if (dotsOnly) continue;
            polygon = part.translated(shift);
            for (qsizetype i = 0; i + 1 < polygon.size(); i += kPointsAStroke - 1) {
                const qsizetype count = std::min(kPointsAStroke, polygon.size() - i);
                painter->drawPolyline(polygon.constData() + i, static_cast<int>(count));
            }
        }
    };
    // A thinned line runs up and down every column it crosses. A two-pixel pen would have it
    // outlined and filled, which costs tens of milliseconds for a noisy history; the painter draws
    // lines one device pixel wide directly, so such a line is drawn as copies of one of them,
    // a device pixel apart across and down a round spot as wide as the pen's two pixels are on
    // this device (a scaled screen, a printer): a square of 2 x 2 or 3 x 3 on screens, a disc on
    // a printer's page. Copies along one direction only would lie on top of each other where the
    // line runs that way. The copies on the spot's edge cover its inside for any line; dots are
    // drawn at every place of it. Lines through every sample keep the two-pixel pen and are drawn
    // smooth, as the chart draws.
    const double deviceScale = std::sqrt(std::fabs(painter->deviceTransform().determinant()));
    const int side = std::clamp(static_cast<int>(std::lround(2.0 * deviceScale)), 1, kMostCopies);
    const double devicePixel = deviceScale > 0.0 ? 1.0 / deviceScale : 1.0;
    const auto inSpot = [side](int across, int down) {
        const double centre = (side - 1) / 2.0;
        const double dx = across - centre;
        const double dy = down - centre;
        return across >= 0 && down >= 0 && across < side && down < side &&
               dx * dx + dy * dy <= side * side / 4.0;
    };
    const auto drawCopies = [&] {
        for (int across = 0; across < side; ++across) {
            for (int down = 0; down < side; ++down) {
                if (!inSpot(across, down)) continue;
                const bool edge = !inSpot(across - 1, down) || !inSpot(across + 1, down) ||
                                  !inSpot(across, down - 1) || !inSpot(across, down + 1);
                drawParts(QPointF(across * devicePixel, down * devicePixel), !edge);
            }
        }
    };
    for (const GraphSeries* series : series_) {
        if (!series->Active()) continue;
        const bool thinned = series->DrawnStep() != 1;
        QPen pen(series->Colour());
        pen.setWidth(2);
        if (thinned) {
            pen.setWidth(1);
            pen.setCosmetic(true);
        }
        painter->setPen(pen);
        painter->setRenderHint(QPainter::Antialiasing, smooth && !thinned);
        for (const DrawnLine& line : series->DrawnLines()) {
            polygon.resize(static_cast<qsizetype>(line.size()));
            for (std::size_t i = 0; i < line.size(); ++i) polygon[static_cast<qsizetype>(i)] = place(line[i]);
            parts.clear();
            ClipPolyline(polygon, bounds, parts);
            if (thinned) {
                drawCopies();
            } else {
                drawParts(QPointF(), false);
            }
        }
    }
    painter->restore();
}
