#include "CliCommands.h"

int RunJoinCommand(const std::vector<std::string>&) {
  throw TUsageError("join is not built yet");
}
