// libFuzzer target: the container layer on arbitrary bytes, its packets
// walked, demultiplexed and judged across cuts (support/LayerChecks.h).
// Nothing may crash, read outside the bytes or hang (-timeout).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "support/LayerChecks.h"

using namespace morlint;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault = CheckContainerLayerOfInput(data, size, WorkFolder());
  if (!fault.empty()) {
    std::fprintf(stderr, "%s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
