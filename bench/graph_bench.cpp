// graph_bench: what the measurement graph costs the window, as the samples accumulate and as the
// user and the data move it.
//
// The measurement page's own graph frame, offscreen, with every channel on the graph, takes samples
// as its sampling timer does (the timer's handler is called, not waited for). Every step is timed
// with the events it causes: the chart's layout and the repaint of the view. At 15 minutes, 1 hour,
// 3 hours and 10 hours of samples it times a sample tick alone and with its events, a repaint of
// the view, a switch of the graph type (the page's handler, its events and the repaint that draws
// the whole history of the new quantities), and the tick again on a second run in which channel 1
// has no pressure on every second sample. Then, from readings at rest (0 ± 0.0005 kPa), the jump of
// every reading to 2, 100, 1000 and 100 000 kPa, and the switch from the errors back to the
// pressures after it.
#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/controls/frame_graph.h"
#include "app/controls/graph_series.h"
#include "app/measurement/frame_meas.h"
#include "app/model/current_row.h"
#include "app/model/record_fields.h"
#include "app/model/setup_record.h"
#include "link/exchange_state.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Pseudo-random jitter in -0.5..0.5, the same on every run.
class Jitter {
  public:
    double Next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state_ >> 40) / static_cast<double>(1ULL << 24) - 0.5;
    }

  private:
    std::uint64_t state_ = 1;
};

void WriteBlock(std::uint8_t* row, int k, double pressure, double current, double error) {
    WriteFloat32(row, MeasBlockOffset(k) + block::Pressure, static_cast<float>(pressure));
    WriteFloat32(row, MeasBlockOffset(k) + block::Current, static_cast<float>(current));
    WriteFloat32(row, MeasBlockOffset(k) + block::Error, static_cast<float>(error));
}

// Readings that wander and jitter as a pressure being set does, so that no column of the plot is
// flat; with gaps, channel 1 has no pressure on every second sample.
class Readings {
  public:
    Readings(std::uint8_t* row, bool gaps) : row_(row), gaps_(gaps) {}
    void Next() {
        const double t = static_cast<double>(n_);
        for (int k = 0; k <= 4; ++k) {
            const double base = 100.0 + 50.0 * std::sin(t / 600.0 + k);
            const double pressure = gaps_ && k == 1 && n_ % 2 == 1 ? 1e30 : base + jitter_.Next();
            WriteBlock(row_, k, pressure, 12.0 + 8.0 * std::sin(t / 900.0) + jitter_.Next() / 10.0,
                       jitter_.Next() / 100.0);
        }
        ++n_;
    }

  private:
    std::uint8_t* row_;
    bool gaps_;
    long long n_ = 0;
    Jitter jitter_;
};

// Counts the paints of a widget.
class PaintCount : public QObject {
  public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Times a step with the events it causes and the repaint they ask for: the pending events are
// processed within the timed span, and when they did not paint the view it is repainted there.
class Stepper {
  public:
    explicit Stepper(QWidget* view) : view_(view), count_(view) {}
    template <typename Step>
    double Time(Step step) {
        const int before = count_.paints;
        const auto start = Clock::now();
        step();
        QCoreApplication::processEvents();
        if (count_.paints == before) view_->repaint();
        return Milliseconds(Clock::now() - start);
    }
    // Lets the window catch up, untimed.
    void Settle() {
        QCoreApplication::processEvents();
        view_->repaint();
    }

  private:
    QWidget* view_;
    PaintCount count_;
};

struct Level {
    int samples;
    const char* name;
};

struct LevelFigures {
    double tick = 0;
    double tickWithEvents = 0;
    double repaint = 0;
    double typeSwitch = 0;
    double gapsTickWithEvents = 0;
};

class Bench {
  public:
    Bench(std::vector<std::uint8_t>& setup, std::vector<std::uint8_t>& row) : row_(row) {
        page_.SetRecords(setup.data(), row.data());
        page_.resize(1280, 800);
        page_.show();
        QCoreApplication::processEvents();
        graph_ = page_.FrameGraph1;
        view_ = graph_->gr->viewport();
        stepper_ = std::make_unique<Stepper>(view_);
    }

    QWidget* View() const { return view_; }

    void SwitchType(int type) {
        page_.cbTypeGraph->setCurrentIndex(type);
        page_.cbTypeGraphChange();
    }

    void Clear() {
        graph_->ClearGraph->click();
        SwitchType(0);
        stepper_->Settle();
    }

    // Ticks up to `samples`, the last `timed` of them timed.
    void TickUpTo(Readings& readings, int samples, int timed, std::vector<double>* tick,
                  std::vector<double>* tickWithEvents, std::vector<double>* repaint) {
        // Up to the timed ticks they come as fast as they can, with a repaint now and then.
        while (graph_->Series[0]->Count() < samples - timed) {
            readings.Next();
            graph_->Timer1Timer();
            if (graph_->Series[0]->Count() % 600 == 0) QCoreApplication::processEvents();
        }
        stepper_->Settle();
        while (graph_->Series[0]->Count() < samples) {
            readings.Next();
            const auto start = Clock::now();
            graph_->Timer1Timer();
            const double alone = Milliseconds(Clock::now() - start);
            const double withEvents = alone + stepper_->Time([] {});
            const auto painted = Clock::now();
            view_->repaint();
            if (tick) tick->push_back(alone);
            if (tickWithEvents) tickWithEvents->push_back(withEvents);
            if (repaint) repaint->push_back(Milliseconds(Clock::now() - painted));
        }
    }

    double TypeSwitches() {
        std::vector<double> times;
        for (int i = 0; i < 3; ++i) {
            for (int type : {1, 2, 0}) times.push_back(stepper_->Time([&] { SwitchType(type); }));
        }
        return Median(times);
    }

    // The readings at rest, then the jump of every pressure to kPa (the errors stay small); the
    // time of the jump's tick and of the switch from the errors back to the pressures after it.
    std::pair<double, double> JumpFromRest(double kPa) {
        Clear();
        Jitter jitter;
        for (int i = 0; i < 20; ++i) {
            for (int k = 0; k <= 4; ++k)
                WriteBlock(row_.data(), k, 0.001 * jitter.Next(), 4.0 + 0.001 * jitter.Next(),
                           0.001 * jitter.Next());
            graph_->Timer1Timer();
            stepper_->Settle();
        }
        for (int k = 0; k <= 4; ++k) WriteBlock(row_.data(), k, kPa, 20.0, 0.001 * jitter.Next());
        const double jump = stepper_->Time([&] { graph_->Timer1Timer(); });
        SwitchType(2);
        stepper_->Settle();
        const double back = stepper_->Time([&] { SwitchType(0); });
        return {jump, back};
    }

  private:
    std::vector<std::uint8_t>& row_;
    TFrameMeas page_;
    TFrameGraph* graph_ = nullptr;
    QWidget* view_ = nullptr;
    std::unique_ptr<Stepper> stepper_;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int ticks = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--ticks") == 0) ticks = std::max(1, std::atoi(argv[i + 1]));
    }
    QApplication app(argc, argv);

    std::vector<std::uint8_t> setup(kSetupRecordSize, 0);
    std::vector<std::uint8_t> row(kCurrentRowSize, 0);
    for (int c = 1; c <= 4; ++c) SetChannelFloat(setup.data(), c, channel::UnitsFactor, 1.0f);
    WorkState = WorkMeasurement;
    Bench bench(setup, row);

    const Level levels[] = {{900, "15 min"}, {3600, "1 h"}, {10800, "3 h"}, {36000, "10 h"}};
    std::vector<LevelFigures> figures(std::size(levels));
    {
        Readings readings(row.data(), false);
        for (std::size_t i = 0; i < std::size(levels); ++i) {
            std::vector<double> tick, tickWithEvents, repaint;
            bench.TickUpTo(readings, levels[i].samples, ticks, &tick, &tickWithEvents, &repaint);
            figures[i].tick = Median(tick);
            figures[i].tickWithEvents = Median(tickWithEvents);
            figures[i].repaint = Median(repaint);
            figures[i].typeSwitch = bench.TypeSwitches();
        }
    }
    bench.Clear();
    {
        Readings readings(row.data(), true);
        for (std::size_t i = 0; i < std::size(levels); ++i) {
            std::vector<double> tickWithEvents;
            bench.TickUpTo(readings, levels[i].samples, ticks, nullptr, &tickWithEvents, nullptr);
            figures[i].gapsTickWithEvents = Median(tickWithEvents);
        }
    }

    std::printf(
        "graph_bench: %d timed ticks a level, plot view %d x %d pixels, every channel shown; medians\n",
        ticks, bench.View()->width(), bench.View()->height());
    std::printf("%-16s %9s %16s %11s %20s %22s\n", "samples", "tick ms", "tick+events ms", "repaint ms",
                "type switch+events", "gaps: tick+events ms");
    for (std::size_t i = 0; i < std::size(levels); ++i) {
        const std::string label = std::to_string(levels[i].samples) + " (" + levels[i].name + ")";
        const LevelFigures& f = figures[i];
        std::printf("%-16s %9.3f %16.3f %11.3f %20.3f %22.3f\n", label.c_str(), f.tick, f.tickWithEvents,
                    f.repaint, f.typeSwitch, f.gapsTickWithEvents);
    }
    std::printf("tick 10 h / 15 min: %.2f   tick+events 10 h / 15 min: %.2f   with gaps: %.2f\n",
                figures.back().tick / figures.front().tick,
                figures.back().tickWithEvents / figures.front().tickWithEvents,
                figures.back().gapsTickWithEvents / figures.front().gapsTickWithEvents);

    std::printf("\nfrom 20 samples at rest (0 +- 0.0005 kPa), every reading jumps to:\n");
    std::printf("%-12s %20s %32s\n", "kPa", "jump+events ms", "errors -> pressures+events ms");
    for (double kPa : {2.0, 100.0, 1000.0, 100000.0}) {
        std::vector<double> jumps, backs;
        for (int i = 0; i < 5; ++i) {
            const auto [jump, back] = bench.JumpFromRest(kPa);
            jumps.push_back(jump);
            backs.push_back(back);
        }
        std::printf("%-12.0f %20.3f %32.3f\n", kPa, Median(jumps), Median(backs));
    }
    WorkState = WorkIdle;
    return 0;
}
