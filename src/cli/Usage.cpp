#include "cli/Usage.h"

namespace morlint {

namespace {

const char* const SurveyUsage =
    "  morlint-cli survey FILE...            first and last GOP time codes of each file\n"
    "                                        (tab-separated: file, first time code, first\n"
    "                                        position, last time code, last position)\n";
const char* const FindUsage =
    "  morlint-cli find FILE TIMECODE        position after the GOP header with that time code\n"
    "                                        (exit 1 when there is none)\n";
const char* const JoinUsage =
    "  morlint-cli join -o TARGET FILE...    joins the overlapping parts into TARGET, the exact\n"
    "                                        path written; the file of that name changes only\n"
    "                                        when the join completes\n";
const char* const OtherUsage =
    "  morlint-cli --help | --version\n"
    "Options end at '--'. Control characters and '\\' in file names are shown escaped.\n";
const char* const ExitCodes =
    "Exit codes:\n"
    "  0      completed\n"
    "  1      refused or failed (nothing joined, time code not found, file unreadable)\n"
    "  2      wrong command line\n"
    "  3      an error the window would report\n"
    "  4      completed with an unproven seam\n"
    "  128+N  stopped by signal N (130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP)\n";

}  // namespace

std::string UsageText(const std::string& command) {
  std::string text = "Usage:\n";
  if (command.empty() || command == "survey") text += SurveyUsage;
  if (command.empty() || command == "find") text += FindUsage;
  if (command.empty() || command == "join") text += JoinUsage;
  if (command.empty()) text += OtherUsage;
  return text + ExitCodes;
}

}  // namespace morlint
