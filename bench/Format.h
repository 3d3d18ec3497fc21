// printf-style text of one or two numbers, for notes and the environment.
#pragma once

#include <cstdio>
#include <string>

namespace bench {

inline std::string Format(const char* format, double a, double b = 0) {
    char text[300];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}
inline std::string Format(const std::string& format, double a, double b = 0) {
    return Format(format.c_str(), a, b);
}

}  // namespace bench
