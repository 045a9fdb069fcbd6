// The archive page's charts as they are drawn in the main window at its default size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLegend>
#include <QLineSeries>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/controls/tool_chart.h"
#include "tests/app/archive/archive_page_fixture.h"
#include "tests/app/archive_file_bytes.h"
#include "tests/support/printers.h"

namespace {

// Within this many levels of each colour channel: the legend's line markers are drawn smoothed.
constexpr int kColourSlack = 40;

// The texts the chart draws left of its plot area: the left axis's labels as the reader sees them.
QStringList DrawnLeftLabels(const TChart& chart) {
    const QRectF plot = chart.View->chart()->plotArea();
    QStringList labels;
    for (const QGraphicsItem* item : chart.View->scene()->items(Qt::AscendingOrder)) {
        const auto* text = dynamic_cast<const QGraphicsTextItem*>(item);
        // The start value's label is empty.
        if (text == nullptr || !text->isVisible() || text->toPlainText().isEmpty()) continue;
        const QRectF box = text->sceneBoundingRect();
        if (box.right() > plot.left() + 1 || box.bottom() < plot.top() - 1 || box.top() > plot.bottom() + 1)
            continue;
        // A text item gives its no-break spaces back as plain ones.
        labels << text->toPlainText().replace(QLatin1Char(' '), QChar(0x00A0));
    }
    labels.sort();
    return labels;
}

// The legend's entries the reader sees whole: the entries' texts inside the legend (which clips
// what does not fit), each with its series' colour painted on its marker left of the text.
QStringList ShownLegendEntries(const TChart& chart) {
    const QLegend* legend = chart.View->chart()->legend();
    const QRectF area = legend->sceneBoundingRect();
    const QImage image = chart.View->grab().toImage();
    QStringList shown;
    for (const QGraphicsItem* item : chart.View->scene()->items(Qt::AscendingOrder)) {
        const auto* text = dynamic_cast<const QGraphicsTextItem*>(item);
        if (text == nullptr || !text->isVisible() || !legend->isAncestorOf(text)) continue;
        const QRectF box = text->sceneBoundingRect();
        if (!area.contains(box)) continue;
        const auto series = std::find_if(chart.Series.begin(), chart.Series.end(), [&](const QLineSeries* s) {
            return s->name() == text->toPlainText();
        });
        if (series == chart.Series.end()) continue;
        const QColor colour = (*series)->pen().color();
        const QRect marker =
            chart.View->mapFromScene(QRectF(area.left(), box.top(), box.left() - area.left(), box.height()))
                .boundingRect()
                .intersected(image.rect());
        bool painted = false;
        for (int y = marker.top(); y <= marker.bottom() && !painted; ++y) {
            for (int x = marker.left(); x <= marker.right() && !painted; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                painted = std::abs(pixel.red() - colour.red()) <= kColourSlack &&
                          std::abs(pixel.green() - colour.green()) <= kColourSlack &&
                          std::abs(pixel.blue() - colour.blue()) <= kColourSlack;
            }
        }
        if (painted) shown << text->toPlainText();
    }
    return shown;
}

QStringList SeriesNames(const TChart& chart) {
    QStringList names;
    for (const QLineSeries* series : chart.Series) names << series->name();
    return names;
}

// At every height the window takes, down to its least, each chart writes at least two numbers on
// its value axis, all of them whole, and shows every entry of its legend.
TEST_F(ArchivePageTest, TheChartsShowTheirLeftLabelsWholeAndTheirLegendsAtEveryWindowHeight) {
    window->SelectPage(4);
    const float values[] = {598.5f, 600.0f, 601.25f, 600.5f, 599.75f};
    for (float value : values) {
        TArchiveRecord record{};
        record.Units = 6;
        record.AmbientTemp = 21.5f;
        record.PRef = value;
        for (int ch = 0; ch < 4; ++ch) {
            record.PMeas[ch] = value + 0.01f * static_cast<float>(ch);
            record.Error[ch] = 0.01f * static_cast<float>(ch);
        }
        record.Crc = ArchiveRecordCrc(record);
        page->AddArchiveRow(page->ListViewArchiv1, record);
    }
    page->MakeGraphClick();
    ASSERT_EQ(window->size(), QSize(1223, 768));

    // The default size first, then the window made as low as it goes, a few heights between, and
    // taller.
    ASSERT_EQ(window->minimumHeight(), 412);
    for (const QSize size : {QSize(1223, 768), QSize(1223, 412), QSize(1223, 600), QSize(1223, 650),
                             QSize(1223, 680), QSize(1223, 1000)}) {
        window->resize(size);
        QApplication::processEvents();
        ASSERT_EQ(window->height(), size.height());
        for (TChart* chart : {page->ArchiveGraph, page->FaultGraph}) {
            SCOPED_TRACE(chart->objectName().toStdString() + " at height " + std::to_string(size.height()));
            QStringList expected = chart->LeftAxis->categoriesLabels();
            expected.sort();
            EXPECT_GE(expected.size(), 2) << "a scale to read values from";
            if (size.height() == 768) {
                EXPECT_GE(expected.size(), 3) << "a scale to read values from";
            }
            EXPECT_EQ(DrawnLeftLabels(*chart), expected);
            EXPECT_EQ(ShownLegendEntries(*chart), SeriesNames(*chart));
            EXPECT_GE(chart->height(), chart->minimumSizeHint().height());
        }
    }
}

// A record of one value for the reference, every channel's pressure and every channel's error.
TArchiveRecord RecordOf(float value) {
    TArchiveRecord record{};
    record.Units = 6;
    record.AmbientTemp = 21.5f;
    record.PRef = value;
    for (int ch = 0; ch < 4; ++ch) {
        record.PMeas[ch] = value;
        record.Error[ch] = value;
    }
    record.Crc = ArchiveRecordCrc(record);
    return record;
}

// An axis label as "#,##0.######" writes it: digits grouped by threes with a no-break space, at
// most six decimals without trailing zeros, and no sign on a zero.
bool IsAxisNumberText(const QString& text) {
    static const QRegularExpression format(QStringLiteral("^-?\\d{1,3}(\u00A0\\d{3})*(\\.\\d{0,5}[1-9])?$"));
    static const QRegularExpression signedZero(QStringLiteral("^-0(\\.0*)?$"));
    return format.match(text).hasMatch() && !signedZero.match(text).hasMatch();
}

// The most labels each axis of the page's charts held at any moment: every change of an axis's
// labels or range is seen as it happens, before any layout could take it.
struct AxisWatch {
    explicit AxisWatch(const std::vector<QCategoryAxis*>& axes) {
        for (QCategoryAxis* axis : axes) {
            const auto look = [this, axis] { most = std::max(most, static_cast<int>(axis->count())); };
            QObject::connect(axis, &QCategoryAxis::categoriesChanged, axis, look);
            QObject::connect(axis, &QValueAxis::rangeChanged, axis, look);
        }
    }
    int most = 0;
};

// Whatever the table holds and whatever the user does, no axis of the two charts holds more
// labels at any moment than an axis shows (eight intervals), and after each step the value axes
// write at least two numbers, whole, in the axis format, each at the value it names.
TEST_F(ArchivePageTest, NoJumpOfTheDataNorStepOfTheUserGivesAnAxisMoreLabelsThanItShows) {
    constexpr int kMostLabels = 9;
    window->SelectPage(4);
    QApplication::processEvents();
    const auto addRows = [this](std::initializer_list<float> values) {
        for (float value : values) page->AddArchiveRow(page->ListViewArchiv1, RecordOf(value));
    };
    const auto rest = [&] {
        page->ListViewArchiv1->clear();
        for (int i = 0; i < 20; ++i) addRows({i % 2 ? 0.0005f : -0.0005f});
        page->MakeGraph->click();
    };
    const auto jumpTo = [&](float value) {
        return [&, value] {
            addRows({value});
            page->MakeGraph->click();
        };
    };
    const auto press = [this](const char* button, int times) {
        return [this, button, times] {
            for (QToolBar* bar : {page->ArchiveGraphToolBar, page->ToolBar1}) {
                QToolButton* tool = bar->findChild<QToolButton*>(QString::fromLatin1(button));
                if (tool == nullptr) continue;
                for (int i = 0; i < times; ++i) tool->click();
            }
        };
    };
    const auto resize = [this](int height) { return [this, height] { window->resize(1223, height); }; };
    const std::string file = folder.file("large.zkv");
    {
        std::ofstream out(file, std::ios::binary);
        out << archive_testing::ArchiveFileOf(archive_testing::MeasuredRecords(3000));
    }
    const struct {
        const char* name;
        std::function<void()> act;
    } steps[] = {
        {"rest", rest},
        {"2 kPa", jumpTo(2.0f)},
        {"100 kPa", jumpTo(100.0f)},
        {"1000 kPa", jumpTo(1000.0f)},
        {"100000 kPa", jumpTo(100000.0f)},
        {"back to rest", rest},
        {"zoom in on both axes", press("ToolButton2", 30)},
        {"zoom in on both axes, error chart", press("ToolButton10", 30)},
        // Both value axes now span less than their least step; ten more steps leave a span the
        // axis format still writes as two numbers.
        {"value axis zoomed in further", press("ARZoomYIn", 10)},
        {"value axis zoomed in further, error chart", press("ToolButton18", 10)},
        {"scrolled up", press("ARUp", 10)},
        {"scrolled left", press("ARLeft", 10)},
        {"zoomed out", press("ToolButton4", 60)},
        {"zoomed out, error chart", press("ToolButton11", 60)},
        {"100000 kPa on zoomed axes", jumpTo(100000.0f)},
        {"automatic again", press("ARNoZoom", 1)},
        {"automatic again, error chart", press("ToolButton12", 1)},
        {"the least window", resize(412)},
        {"600 px", resize(600)},
        {"680 px", resize(680)},
        {"a tall window", resize(1000)},
        {"a large file imported and plotted",
         [&] {
             ASSERT_EQ(page->ImportArchiveFile(QString::fromStdString(file)), 3000);
             page->MakeGraph->click();
         }},
        {"the least window again", resize(412)},
        {"cleared",
         [this] {
             page->ToolButton27->click();
             page->ToolButton25->click();
         }},
    };
    AxisWatch watch({page->ArchiveGraph->LeftAxis, page->ArchiveGraph->BottomAxis, page->FaultGraph->LeftAxis,
                     page->FaultGraph->BottomAxis});
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        watch.most = 0;
        step.act();
        QApplication::processEvents();
        EXPECT_LE(watch.most, kMostLabels);
        for (TChart* chart : {page->ArchiveGraph, page->FaultGraph}) {
            SCOPED_TRACE(chart->objectName().toStdString());
            for (QCategoryAxis* axis : {chart->LeftAxis, chart->BottomAxis}) {
                for (const QString& label : axis->categoriesLabels()) {
                    EXPECT_TRUE(IsAxisNumberText(label)) << label.toStdString();
                    QString digits = label;
                    const double value = digits.remove(QChar(0x00A0)).toDouble();
                    const double at = axis->endValue(label);
                    EXPECT_NEAR(value, at, 5e-7 * std::max(1.0, std::fabs(at))) << label.toStdString();
                    EXPECT_GE(at, axis->min());
                    EXPECT_LE(at, axis->max());
                }
            }
            QStringList labels = chart->LeftAxis->categoriesLabels();
            labels.sort();
            EXPECT_GE(labels.size(), 2);
            EXPECT_EQ(DrawnLeftLabels(*chart), labels);
        }
    }
}

// Plotting a table of many rows draws each series once, not once for every row: a series
// redrawn for each point it takes costs time that grows with the square of the rows.
TEST_F(ArchivePageTest, APlotRedrawsEachSeriesOnceWhateverTheRowsItHas) {
    window->SelectPage(4);
    const std::string file = folder.file("rows.zkv");
    {
        std::ofstream out(file, std::ios::binary);
        out << archive_testing::ArchiveFileOf(archive_testing::MeasuredRecords(2000));
    }
    ASSERT_EQ(page->ImportArchiveFile(QString::fromStdString(file)), 2000);
    page->MakeGraph->click();  // the series hold points before the next plot
    int changes = 0;
    std::vector<QLineSeries*> series = page->ArchiveGraph->Series;
    series.insert(series.end(), page->FaultGraph->Series.begin(), page->FaultGraph->Series.end());
    for (QLineSeries* s : series) {
        QObject::connect(s, &QXYSeries::pointAdded, s, [&] { ++changes; });
        QObject::connect(s, &QXYSeries::pointReplaced, s, [&] { ++changes; });
        QObject::connect(s, &QXYSeries::pointsReplaced, s, [&] { ++changes; });
        QObject::connect(s, &QXYSeries::pointRemoved, s, [&] { ++changes; });
        QObject::connect(s, &QXYSeries::pointsRemoved, s, [&] { ++changes; });
    }
    page->MakeGraph->click();
    for (TChart* chart : {page->ArchiveGraph, page->FaultGraph}) {
        for (std::size_t s = 0; s < chart->Series.size(); ++s) {
            EXPECT_EQ(chart->Values(static_cast<int>(s)).size(), 2000u)
                << chart->Series[s]->name().toStdString();
            EXPECT_GT(chart->Series[s]->count(), 0) << chart->Series[s]->name().toStdString();
        }
    }
    // Each series is emptied, then takes its points.
    EXPECT_LE(changes, 2 * static_cast<int>(series.size()));
}

// A long archive gives each line only what the plot's pixel columns can show, however it is
// scrolled, zoomed or resized: a line of every row makes each step of the tool bar recompute the
// whole archive and freezes the window. Thinned, a line still shows the highest and the lowest
// row of every column, and every row once the plot is zoomed onto a few.
TEST_F(ArchivePageTest, ALongArchiveIsDrawnPerPixelColumnKeepingEveryExtremeAndEveryRowWhenZoomedIn) {
    constexpr int kRows = 20000;
    constexpr int kSpikeRow = 10250;
    constexpr float kSpike = 7.0f;
    constexpr int kDipRow = 4321;
    constexpr float kDip = -3.0f;
    window->SelectPage(4);
    QApplication::processEvents();
    std::vector<sim::ArchiveRecordBytes> records(kRows);
    for (int row = 0; row < kRows; ++row) {
        const TArchiveRecord record = RecordOf(row == kSpikeRow ? kSpike : row == kDipRow ? kDip : 1.0f);
        std::memcpy(records[static_cast<std::size_t>(row)].data(), &record, sizeof record);
    }
    const std::string file = folder.file("long.zkv");
    {
        std::ofstream out(file, std::ios::binary);
        out << archive_testing::ArchiveFileOf(records);
    }
    ASSERT_EQ(page->ImportArchiveFile(QString::fromStdString(file)), kRows);
    const auto press = [this](const char* archiveButton, const char* faultButton, int times) {
        return [=, this] {
            for (int i = 0; i < times; ++i) {
                page->ArchiveGraphToolBar->findChild<QToolButton*>(archiveButton)->click();
                page->ToolBar1->findChild<QToolButton*>(faultButton)->click();
            }
        };
    };
    const struct {
        const char* name;
        std::function<void()> act;
        bool everyRow;  // the plot spans so few rows that each has a pixel column of its own
    } steps[] = {
        {"plotted", [this] { page->MakeGraph->click(); }, false},
        {"zoomed in on both axes", press("ToolButton2", "ToolButton10", 1), false},
        {"scrolled right", press("ARRight", "ToolButton6", 1), false},
        {"automatic again", press("ARNoZoom", "ToolButton12", 1), false},
        {"a wide window", [this] { window->resize(2400, 768); }, false},
        {"the default window", [this] { window->resize(1223, 768); }, false},
        {"zoomed onto the spike", press("ARZoomXIn", "ToolButton14", 30), false},
        {"zoomed onto a few rows", press("ARZoomXIn", "ToolButton14", 30), true},
        {"scrolled over a few rows", press("ARLeft", "ToolButton5", 3), true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        QApplication::processEvents();
        for (TChart* chart : {page->ArchiveGraph, page->FaultGraph}) {
            SCOPED_TRACE(chart->objectName().toStdString());
            const double width = chart->View->chart()->plotArea().width();
            const double from = chart->BottomAxis->min();
            const double to = chart->BottomAxis->max();
            ASSERT_GT(width, 100.0);
            for (std::size_t s = 0; s < chart->Series.size(); ++s) {
                SCOPED_TRACE(chart->Series[s]->name().toStdString());
                ASSERT_EQ(chart->Values(static_cast<int>(s)).size(), static_cast<std::size_t>(kRows));
                const QList<QPointF> points = chart->Series[s]->points();
                // No more than four points a pixel column, and a column at most four pixels wide:
                // lines thinned for the plot as it is now, not as it was.
                EXPECT_LE(points.size(), 4.0 * width);
                double widestColumn = 0.0;
                for (qsizetype i = 1; i < points.size(); ++i)
                    widestColumn = std::max(widestColumn, points[i].x() - points[i - 1].x());
                EXPECT_LE(widestColumn, std::max(1.0, 4.0 * (to - from) / width));
                ASSERT_FALSE(points.isEmpty());
                EXPECT_TRUE(std::is_sorted(points.begin(), points.end(),
                                           [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));
                // The line runs on to both edges of the plot.
                EXPECT_LE(points.front().x(), std::max(from, 0.0));
                EXPECT_GE(points.back().x(), std::min(to, kRows - 1.0));
                std::vector<int> rowsShown;
                for (const QPointF& point : points) {
                    const double expected = point.x() == kSpikeRow ? kSpike
                                            : point.x() == kDipRow ? kDip
                                                                   : 1.0;
                    EXPECT_EQ(point.y(), expected) << "at " << point.x();
                    if (point.x() >= from && point.x() <= to)
                        rowsShown.push_back(static_cast<int>(point.x()));
                }
                for (const auto& [row, value] : {std::pair{kSpikeRow, kSpike}, std::pair{kDipRow, kDip}}) {
                    if (row < from || row > to) continue;
                    EXPECT_TRUE(std::any_of(points.begin(), points.end(),
                                            [&](const QPointF& p) { return p.x() == row && p.y() == value; }))
                        << "row " << row << " is not drawn";
                }
                if (step.everyRow) {
                    std::vector<int> rowsInRange;
                    for (int row = static_cast<int>(std::ceil(from)); row <= to; ++row)
                        rowsInRange.push_back(row);
                    ASSERT_LT(rowsInRange.size(), 100u);
                    EXPECT_EQ(rowsShown, rowsInRange);
                }
            }
            if (std::string(step.name) == "zoomed onto the spike") {
                ASSERT_GT(kSpikeRow, from);
                ASSERT_LT(kSpikeRow, to);
                ASSERT_GT(to - from, 300.0);
            }
        }
    }
    // Scaled automatically, the value axis spans the whole archive, not only its drawn points.
    page->ArchiveGraphToolBar->findChild<QToolButton*>("ARNoZoom")->click();
    page->ToolBar1->findChild<QToolButton*>("ToolButton12")->click();
    for (TChart* chart : {page->ArchiveGraph, page->FaultGraph}) {
        EXPECT_EQ(chart->Scale(ChartAxis::Left).Minimum, kDip);
        EXPECT_EQ(chart->Scale(ChartAxis::Left).Maximum, kSpike);
    }
}

TEST_F(ArchivePageTest, EveryChartToolBarButtonShowsWholeAtTheWindowsDefaultSize) {
    window->SelectPage(4);
    QApplication::processEvents();
    ASSERT_EQ(window->size(), QSize(1223, 768));
    for (QToolBar* bar : {page->ArchiveGraphToolBar, page->ToolBar1}) {
        int captioned = 0;
        for (QAction* position : bar->actions()) {
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(position));
            if (button == nullptr) continue;
            const std::string name = button->objectName().toStdString();
            // A button that does not fit the bar would go to its overflow menu.
            EXPECT_TRUE(button->isVisible()) << name;
            if (button->toolButtonStyle() != Qt::ToolButtonTextOnly) continue;
            ++captioned;
            const QString caption = button->text();
            EXPECT_GT(button->width(), QFontMetrics(button->font()).horizontalAdvance(caption)) << name;
            EXPECT_GE(button->width(), button->sizeHint().width()) << name;
        }
        EXPECT_EQ(captioned, 8) << bar->objectName().toStdString();
    }
    EXPECT_EQ(page->ArchiveGraphToolBar->findChild<QToolButton*>("ARPrint")->text(), U("Печать"));
    EXPECT_EQ(page->ToolBar1->findChild<QToolButton*>("ToolButton23")->text(), U("Печать"));
}

}  // namespace
