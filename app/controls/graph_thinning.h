#pragma once

#include <QPointF>
#include <vector>

// The lines drawn for one series of samples: the samples lie at x = their index, a gap (NaN)
// ends a line, and they are thinned to what the plot's pixel columns can show. The samples are
// taken in columns of a whole power of two of samples, and a column draws at most three pieces:
// its values before its first gap go on with the line that comes into it, those after its last
// gap begin the line that goes on into the next column, and those between its first and its last
// gap are one piece. Of each piece only the first, the least, the greatest and the last sample
// are kept, in their order, so every column shows the extremes it holds, the lines join where the
// samples do, and a gap shows wherever it reaches past a column's bound; gaps that begin and end
// inside one column are narrower than the pen.
using DrawnLine = std::vector<QPointF>;

// Samples a column: the least power of two that puts the span into at most `columns` columns;
// 1 when every sample has a column of its own.
int ColumnStep(double span, double columns);

class ThinnedLines {
  public:
    // Makes the lines cover the samples from minimum to maximum (x, as the bottom axis shows them)
    // with one more column on either side, so that the lines run on to the plot's edges, for a
    // plot `pixels` wide; a column is at least two pixels, the width of the line. While neither the step nor
    // the first column changes, only the samples that came since the last call are taken: a call costs what
    // is new, not what is kept.
    void Cover(const std::vector<double>& samples, double minimum, double maximum, double pixels);
    void Clear();

    const std::vector<DrawnLine>& Lines() const { return lines_; }
    int Step() const { return step_; }

  private:
    // Values of one piece of the open column.
    struct Run {
        bool any = false;
        long long first = 0, least = 0, greatest = 0, last = 0;
        double firstValue = 0, leastValue = 0, greatestValue = 0, lastValue = 0;
    };

    void Take(long long index, double value);
    void NewLine();
    static void Extend(Run& run, long long index, double value);
    // The run's kept samples in place of the line's points from `keep` on.
    static void Put(DrawnLine& line, std::size_t keep, const Run& run);

    std::vector<DrawnLine> lines_;
    DrawnLine spare_;        // a line given up, kept for its memory
    int step_ = 0;           // 0: nothing taken
    long long start_ = 0;    // the first sample taken, on a column's bound
    long long next_ = 0;     // the next sample to take
    long long column_ = -1;  // the open column
    bool lineOpen_ = false;  // the last sample taken was a value: the next one continues its line
    // The open column's pieces: before its first gap (on the last line, from leadFrom_ on), between
    // its first and its last gap, and since its last gap (each on a line of its own, in that order).
    bool gapInColumn_ = false;
    Run lead_;
    std::size_t leadFrom_ = 0;
    Run middle_;
    Run tail_;
};
