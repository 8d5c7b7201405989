// Figures and their lines.
#include "figure.h"

#include <algorithm>
#include <cstdio>

namespace bench {

// Reduces the runs of a benchmark to a minimum and a median, and tallies how many medians reach
// their goals; the values are taken by copy, so sorting leaves the caller's order alone.
double Min(std::vector<double> values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t half = values.size() / 2;
    // An even count averages the middle two: 1, 2, 4, 9 gives 3.
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

std::string MinMedian(const std::vector<double>& values)
{
    char text[64];
    snprintf(text, sizeof text, "min %.3f, median %.3f", Min(values), Median(values));
    return text;
}

void Goals::Figure(const std::string& name, const std::vector<double>& values, double goal)
{
    bool met = !values.empty() && Median(values) <= goal;
    printf("%s: %s (goal: at most %.2f, %s)\n", name.c_str(), MinMedian(values).c_str(), goal,
           met ? "met" : "not met");
    ++figures_;
    met_ += met ? 1 : 0;
}

void Goals::Print() const
{
    printf("goals met: %d of %d\n", met_, figures_);
}

}  // namespace bench
