#include "app/controls/graph_thinning.h"

#include <array>
#include <cmath>
#include <utility>

int ColumnStep(double span, double columns) {
    if (!(columns >= 1.0)) columns = 1.0;
    if (!std::isfinite(span) || !(span > columns)) return 1;
    constexpr int kLargest = 1 << 30;
    int step = 1;
    while (step < kLargest && step * columns < span) step *= 2;
    return step;
}

void ThinnedLines::Cover(const std::vector<double>& samples, double minimum, double maximum, double pixels) {
    const auto count = static_cast<long long>(samples.size());
    if (count == 0 || !std::isfinite(minimum) || !std::isfinite(maximum) || maximum < minimum) {
        Clear();
        return;
    }
    constexpr double kPixelsAColumn = 2.0;
    const int step = ColumnStep(maximum - minimum, pixels / kPixelsAColumn);
    const double low = std::floor(minimum) - step;
    const double high = std::ceil(maximum) + step;
    if (high < 0.0 || low > static_cast<double>(count - 1)) {
        Clear();
        return;
    }
    const long long first = low < 0.0 ? 0 : static_cast<long long>(low);
    const long long last = high > static_cast<double>(count - 1) ? count - 1 : static_cast<long long>(high);
    const long long start = first / step * step;
    if (step != step_ || start != start_ || next_ > count) {
        Clear();
        step_ = step;
        start_ = start;
        next_ = start;
    }
    for (; next_ <= last; ++next_) Take(next_, samples[static_cast<std::size_t>(next_)]);
}

void ThinnedLines::Clear() {
    lines_.clear();
    step_ = 0;
    start_ = 0;
    next_ = 0;
    column_ = -1;
    lineOpen_ = false;
    gapInColumn_ = false;
    lead_ = middle_ = tail_ = Run{};
    leadFrom_ = 0;
}

void ThinnedLines::NewLine() {
    spare_.clear();
    lines_.push_back(std::move(spare_));
    spare_ = DrawnLine();
}

void ThinnedLines::Extend(Run& run, long long index, double value) {
    if (!run.any) {
        run = Run{true, index, index, index, index, value, value, value, value};
        return;
    }
    if (value < run.leastValue) {
        run.least = index;
        run.leastValue = value;
    }
    if (value > run.greatestValue) {
        run.greatest = index;
        run.greatestValue = value;
    }
    run.last = index;
    run.lastValue = value;
}

void ThinnedLines::Put(DrawnLine& line, std::size_t keep, const Run& run) {
    // The first and the last sample bound the run; the least and the greatest lie between, in
    // either order.
    const bool leastFirst = run.least <= run.greatest;
    const std::array<std::pair<long long, double>, 4> kept = {{
        {run.first, run.firstValue},
        leastFirst ? std::pair{run.least, run.leastValue} : std::pair{run.greatest, run.greatestValue},
        leastFirst ? std::pair{run.greatest, run.greatestValue} : std::pair{run.least, run.leastValue},
        {run.last, run.lastValue},
    }};
    line.resize(keep);
    long long previous = -1;
    for (const auto& [at, y] : kept) {
        if (at == previous) continue;
        previous = at;
        line.emplace_back(static_cast<double>(at), y);
    }
}

void ThinnedLines::Take(long long index, double value) {
    const long long column = index / step_;
    if (column != column_) {
        column_ = column;
        gapInColumn_ = false;
        lead_ = middle_ = tail_ = Run{};
        if (lineOpen_) leadFrom_ = lines_.back().size();
    }
    if (!std::isfinite(value)) {
        lineOpen_ = false;
        if (!gapInColumn_) {
            gapInColumn_ = true;
        } else if (tail_.any) {
            // The values since the last gap join the piece between the column's gaps.
            if (middle_.any) {
                Extend(middle_, tail_.least, tail_.leastValue);
                Extend(middle_, tail_.greatest, tail_.greatestValue);
                middle_.last = tail_.last;
                middle_.lastValue = tail_.lastValue;
                spare_ = std::move(lines_.back());
                lines_.pop_back();
                Put(lines_.back(), 0, middle_);
            } else {
                middle_ = tail_;
            }
            tail_ = Run{};
        }
        return;
    }
    if (!gapInColumn_) {
        if (!lineOpen_) {
            NewLine();
            leadFrom_ = 0;
        }
        Extend(lead_, index, value);
        Put(lines_.back(), leadFrom_, lead_);
    } else {
        if (!tail_.any) NewLine();
        Extend(tail_, index, value);
        Put(lines_.back(), 0, tail_);
    }
    lineOpen_ = true;
}
