/*
 * Turns a repair report into one JSON object. The object holds the copies, the outcome key and its
 * message, the exit code, each differing place with its verdict and source copy, the place where
 * the copies parted (or null), and the byte ranges of the copy plan. VerdictKey and OutcomeKey map
 * the enumerators to stable untranslated keys. Place writes one place object and is used again for
 * parted_at.
 */
#include "cli/RepairJson.h"

#include "cli/JsonWriter.h"
#include "core/text/RepairNarrator.h"

namespace morlint {

namespace {

const char* VerdictKey(TPlaceVerdict verdict) {
  switch (verdict) {
    case TPlaceVerdict::Repaired:
      return "repaired";
    case TPlaceVerdict::ByMajority:
      return "by_majority";
    case TPlaceVerdict::Undecided:
      return "undecided";
    case TPlaceVerdict::AllDamaged:
      return "all_damaged";
    case TPlaceVerdict::Shared:
      return "shared_damage";
    case TPlaceVerdict::NoSwitch:
      return "no_switch";
    // Covered falls through to the return after the switch, which also catches any value outside
    // the enumerators.
    case TPlaceVerdict::Covered:
      break;
  }
  return "covered";
}

const char* OutcomeKey(TRepairOutcome outcome) {
  switch (outcome) {
    case TRepairOutcome::Repaired:
      return "repaired";
    case TRepairOutcome::DamageLeft:
      return "damage_left";
    case TRepairOutcome::Unsupported:
      return "unsupported";
    case TRepairOutcome::Different:
      return "different_recordings";
    case TRepairOutcome::TooFew:
      return "too_few_copies";
    case TRepairOutcome::Failed:
      return "failed";
    case TRepairOutcome::Stopped:
      break;
  }
  return "stopped";
}

void Counts(TJsonWriter& json, const std::string& key, const std::vector<std::uint64_t>& counts) {
  json.Key(key).BeginArray();
  for (std::uint64_t count : counts) json.Number(count);
  json.EndArray();
}

void Place(TJsonWriter& json, const TRepairReport& report, const TRepairPlace& place) {
  json.BeginObject();
  json.Key("verdict").String(VerdictKey(place.Verdict));
  // place.Copy indexes report.Copies and is written twice, once as the copy's name and once as its
  // number.
  json.Key("copy").String(report.Copies[place.Copy]);
  json.Key("copy_index").Number(std::uint64_t(place.Copy));
  json.Key("offset").Number(place.Offset);
  json.Key("bytes").Number(place.Bytes);
  json.Key("seconds").Number(place.Seconds);
  Counts(json, "flagged", place.Flagged);
  Counts(json, "failing", place.Failing);
  json.EndObject();
}

}  // namespace

std::string RepairJson(const TRepairReport& report, int exitCode) {
  TJsonWriter json;
  json.BeginObject();
  json.Key("command").String("repair");
  json.Key("copies").BeginArray();
  for (const std::string& copy : report.Copies) json.String(copy);
  json.EndArray();
  json.Key("outcome").String(OutcomeKey(report.Outcome));
  json.Key("message").String(RepairEndText(report));
  json.Key("exit_code").Number(std::uint64_t(exitCode));
  json.Key("places").BeginArray();
  for (const TRepairPlace& place : report.Places) Place(json, report, place);
  json.EndArray();
  // The key comes first, then either a place object or null; the writer's after-key flag lets that
  // single value follow with no comma.
  json.Key("parted_at");
  if (report.PartedAt)
    Place(json, report, *report.PartedAt);
  else
    json.Null();
  json.Key("plan").BeginArray();
  for (const TCopyRange& range : report.Plan) {
    json.BeginObject();
    json.Key("file").String(range.FileName);
    json.Key("first").Number(range.First);
    // A ToEnd range is written with Last reduced by one, so First 0 and Last 1000 give last 999;
    // any other range writes Last as stored.
    json.Key("last").Number(range.ToEnd ? range.Last - 1 : range.Last);
    json.EndObject();
  }
  json.EndArray();
  json.Key("bytes_read").Number(report.BytesRead);
  json.EndObject();
  // Text adds the closing newline, so the command can put the result straight onto standard
  // output.
  return json.Text();
}

}  // namespace morlint
