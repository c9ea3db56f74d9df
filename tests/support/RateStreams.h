#pragma once
// Real streams at DVD and HD rates and with long GOPs, made by ffmpeg once per
// build into MORLINT_TEST_MEDIA_DIR. Their parts often end far more than
// 400,000 bytes after their last GOP header. Shared by the tests and the
// benchmarks.

#include <string>
#include <vector>

namespace morlint {

// 301 pictures at PAL DVD settings, a GOP header about every half second.
std::string DvdStream();
constexpr double DvdStreamSeconds = 12.04;
// Where the tests and the benchmarks cut it, as fractions of its size.
inline const std::vector<double> DvdCutFractions = {0.25, 0.37, 0.5, 0.62, 0.71};

// 241 pictures of 1920x1080 at 18 Mbit/s, 12 pictures per GOP.
std::string HdStream();
constexpr double HdStreamSeconds = 9.64;
inline const std::vector<double> HdCutFractions = {0.2, 0.35, 0.5};

// 501 pictures with a GOP header every 250 pictures (10 s).
std::string LongGopStream();
constexpr double LongGopStreamSeconds = 20.04;

// Another film made like DvdStream, with the same time codes but other pictures.
std::string OtherDvdStream();

}  // namespace morlint
