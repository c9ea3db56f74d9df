// libFuzzer target: the survey of arbitrary bytes as Add takes it, then the
// whole video payload read once (support/LayerChecks.h). Neither may crash,
// hang (-timeout) or read the bytes over and over.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "support/LayerChecks.h"

using namespace morlint;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault = CheckSurveyOfInput(data, size, WorkFolder());
  if (!fault.empty()) {
    std::fprintf(stderr, "%s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
