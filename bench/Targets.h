// The goals a run is checked against, each with the figure it reached.
#pragma once

#include <string>
#include <vector>

#include "Results.h"

namespace bench {

enum class Compare { AtMost, AtLeast, Below, Equal };

struct Target {
    std::string name;
    double value;
    Compare compare;
    double limit;
    std::string shown;
    bool Known() const;
    bool Pass() const;
};

std::vector<Target> Evaluate(const Plan& plan, const Results& results);

}  // namespace bench
