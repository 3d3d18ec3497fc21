// The printed table with the targets, and the same figures as JSON.
#pragma once

#include <cstdio>
#include <string>

#include "Results.h"

namespace bench {

void PrintReport(const Plan& plan, const Results& results, std::FILE* out);
// Returns false when the file cannot be written.
bool WriteJson(const Plan& plan, const Results& results, const std::string& path);

}  // namespace bench
