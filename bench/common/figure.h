// A benchmark's figure: a ratio taken over several runs, printed on a line of its own
// as "NAME: min M, median D (goal: at most G, met)" (or "not met"), so that scripts can
// read it. The goal is on the median.
#ifndef BENCH_COMMON_FIGURE_H
#define BENCH_COMMON_FIGURE_H

#include <string>
#include <vector>

namespace bench {

double Min(std::vector<double> values);
double Median(std::vector<double> values);

// "min 0.123, median 0.456" of seconds or ratios, for the lines around a figure.
std::string MinMedian(const std::vector<double>& values);

// A benchmark's figures, each printed as it is taken, and how many met their goals.
class Goals {
public:
    // Prints the figure's line; its goal is met when its median is at most goal (never
    // when it has no runs).
    void Figure(const std::string& name, const std::vector<double>& values, double goal);
    // The closing line: how many goals were met.
    void Print() const;

private:
    int met_ = 0;
    int figures_ = 0;
};

}  // namespace bench

#endif
