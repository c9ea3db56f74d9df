#include "cli/ReportJson.h"

#include <algorithm>

#include "cli/JsonWriter.h"
#include "core/io/Error.h"
#include "core/io/FileIO.h"
#include "core/io/FileSize.h"
#include "core/mpeg/VideoPayload.h"
#include "core/text/ErrorText.h"

namespace morlint {

namespace {

std::string Hex(const std::string& bytes) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    hex += Digits[byte >> 4];
    hex += Digits[byte & 0xF];
  }
  return hex;
}

// A file name as a string; a name that is not UTF-8 also as its bytes in hex.
void PathMember(TJsonWriter& json, const std::string& key, const std::string& name) {
  json.Key(key).String(name);
  if (!IsUtf8(name)) json.Key(key + "_hex").String(Hex(name));
}

std::optional<std::string> ContainerOf(const std::string& fileName) {
  try {
    TReadFile file(fileName);
    switch (DetectContainer(file)) {
      case TContainer::Bare:
        return "elementary_stream";
      case TContainer::ProgramStream:
        return "program_stream";
      case TContainer::TransportStream188:
        return "transport_stream";
      case TContainer::TransportStream192:
        return "transport_stream_192";
    }
  } catch (const TError&) {
  }
  return std::nullopt;
}

void TimecodeMember(TJsonWriter& json, const std::string& key,
                    const std::optional<TTimecode>& timecode) {
  json.Key(key);
  if (!timecode) return json.Null();
  json.BeginObject();
  json.Key("hours").Number(std::uint64_t(timecode->Hours));
  json.Key("minutes").Number(std::uint64_t(timecode->Minutes));
  json.Key("seconds").Number(std::uint64_t(timecode->Seconds));
  json.Key("pictures").Number(std::uint64_t(timecode->Pictures));
  json.Key("drop_frame").Bool(timecode->DropFrame);
  json.EndObject();
}

const char* StatusKey(TSurveyStatus status) {
  switch (status) {
    case TSurveyStatus::Read:
      return "read";
    case TSurveyStatus::EndedEarly:
      return "ended_early";
    case TSurveyStatus::Failed:
      return "failed";
  }
  return "unknown";
}

void WritePart(TJsonWriter& json, const TSourceEntry& part) {
  json.BeginObject();
  PathMember(json, "path", part.FileName);
  json.Key("container").OptionalString(ContainerOf(part.FileName));
  json.Key("status").String(StatusKey(part.Status));
  TimecodeMember(json, "first_timecode", part.FirstTimecode);
  json.Key("first_position").Number(part.FirstPos);
  TimecodeMember(json, "last_timecode", part.LastTimecode);
  json.Key("last_position").Number(part.LastPos);
  json.Key("first_pts_90khz").OptionalNumber(part.FirstPts);
  json.Key("last_pts_90khz").OptionalNumber(part.LastPts);
  json.Key("error").OptionalString(part.Failure ? std::optional(ErrorText(*part.Failure))
                                                : std::nullopt);
  json.EndObject();
}

void WriteParts(TJsonWriter& json, const TSourceList& parts) {
  json.Key("parts").BeginArray();
  for (const TSourceEntry& part : parts) WritePart(json, part);
  json.EndArray();
}

const char* KindKey(TSeamKind kind) {
  switch (kind) {
    case TSeamKind::Unknown:
      return "unknown";
    case TSeamKind::OverlapAtGopHeader:
      return "overlap_at_gop_header";
    case TSeamKind::OverlapAfterLastHeader:
      return "overlap_after_last_header";
    case TSeamKind::FollowsOn:
      return "follows_on";
    case TSeamKind::Gap:
      return "gap";
  }
  return "unknown";
}

const char* ProofKey(TSeamProof proof) {
  switch (proof) {
    case TSeamProof::NotJoined:
      return "not_joined";
    case TSeamProof::Proven:
      return "proven";
    case TSeamProof::Unproven:
      return "unproven";
  }
  return "unknown";
}

const char* UnprovenKey(TUnprovenReason reason) {
  switch (reason) {
    case TUnprovenReason::None:
      return nullptr;
    case TUnprovenReason::FewAgreeingBytes:
      return "few_agreeing_bytes";
    case TUnprovenReason::NoDecoder:
      return "no_decoder";
    case TUnprovenReason::EarlierDamaged:
      return "earlier_damaged";
    case TUnprovenReason::LaterDamaged:
      return "later_damaged";
    case TUnprovenReason::BothCopiesDamaged:
      return "both_copies_damaged";
    case TUnprovenReason::SeveralCandidates:
      return "several_candidates";
    case TUnprovenReason::OverlapDisagrees:
      return "overlap_disagrees";
    case TUnprovenReason::DecodeFails:
      return "decode_fails";
  }
  return nullptr;
}

const char* GapCauseKey(TGapCause cause) {
  switch (cause) {
    case TGapCause::None:
      return nullptr;
    case TGapCause::Time:
      return "time";
    case TGapCause::Packets:
      return "packets";
    case TGapCause::Clock:
      return "clock";
    case TGapCause::Decode:
      return "decode";
    case TGapCause::VideoBytes:
      return "video_bytes";
    case TGapCause::Unknown:
      return "unknown";
  }
  return nullptr;
}

void OptionalKey(TJsonWriter& json, const std::string& key, const char* value) {
  json.Key(key).OptionalString(value ? std::optional<std::string>(value) : std::nullopt);
}

std::uint64_t SizeOr0(const std::string& name) {
  try {
    return FileSizeBytes(name);
  } catch (const TError&) {
    return 0;
  }
}

// The bytes of the two parts that the join leaves out at the seam: the
// earlier part's after its last byte copied and the later part's before its
// copy begins, less the tables copied from there.
std::optional<std::uint64_t> BytesDropped(const TSeamFinding& finding, const TSourceEntry& earlier,
                                          bool planned) {
  if (!planned) return std::nullopt;
  const std::uint64_t size = SizeOr0(earlier.FileName);
  const std::uint64_t kept = std::min(size, EarlierLastCopied(finding, earlier, size) + 1);
  std::uint64_t dropped = size - kept + finding.LaterFirst;
  for (const auto& [first, last] : finding.LaterTables)
    dropped -= std::min(dropped, last + 1 - first);
  return dropped;
}

void WriteSeam(TJsonWriter& json, const TSeamFinding& finding, const TSourceList& parts,
               std::size_t index, bool planned) {
  const TSeam& seam = finding.Seam;
  json.BeginObject();
  json.Key("earlier_part").Number(std::uint64_t(index));
  json.Key("later_part").Number(std::uint64_t(index + 1));
  json.Key("kind").String(KindKey(seam.Kind));
  json.Key("proof").String(ProofKey(seam.Proof));
  OptionalKey(json, "unproven_reason", UnprovenKey(seam.Unproven));
  OptionalKey(json, "gap_cause", GapCauseKey(seam.Cause));
  json.Key("agreeing_bytes").Number(seam.AgreeingBytes);
  json.Key("agreeing_video_bytes").Number(seam.AgreeingVideoBytes);
  json.Key("agreeing_packets").Number(seam.AgreeingPackets);
  json.Key("decoded_pictures").Number(seam.Decoded.Pictures);
  json.Key("decoded_audio_frames").BeginArray();
  for (const std::uint64_t frames : seam.Decoded.AudioFrames) json.Number(frames);
  json.EndArray();
  json.Key("missing_seconds");
  if (seam.MissingSeconds)
    json.Number(*seam.MissingSeconds);
  else
    json.Null();
  json.Key("missing_video_bytes")
      .OptionalNumber(seam.MissingVideoBytes && *seam.MissingVideoBytes > 0
                          ? std::optional<std::uint64_t>(*seam.MissingVideoBytes)
                          : std::nullopt);
  json.Key("later_copied_from").Number(finding.LaterFirst);
  json.Key("bytes_dropped").OptionalNumber(BytesDropped(finding, parts[index], planned));
  json.EndObject();
}

}  // namespace

std::string SurveyJson(const TSourceList& parts) {
  TJsonWriter json;
  json.BeginObject();
  json.Key("schema_version").Number(std::uint64_t(JsonSchemaVersion));
  json.Key("command").String("survey");
  WriteParts(json, parts);
  json.EndObject();
  return json.Text();
}

std::string FindJson(const std::string& path, const TTimecode& wanted,
                     std::optional<std::uint64_t> position, const std::optional<std::string>& error,
                     int exitCode) {
  TJsonWriter json;
  json.BeginObject();
  json.Key("schema_version").Number(std::uint64_t(JsonSchemaVersion));
  json.Key("command").String("find");
  PathMember(json, "path", path);
  TimecodeMember(json, "timecode", wanted);
  json.Key("found").Bool(position.has_value());
  json.Key("position").OptionalNumber(position);
  json.Key("error").OptionalString(error);
  json.Key("exit_code").Number(std::uint64_t(exitCode));
  json.EndObject();
  return json.Text();
}

std::string JoinJson(const TSession& session, const TJoinReport* report,
                     const std::string& outcomeKey, const std::vector<std::string>& messages,
                     int exitCode) {
  TJsonWriter json;
  json.BeginObject();
  json.Key("schema_version").Number(std::uint64_t(JsonSchemaVersion));
  json.Key("command").String("join");
  PathMember(json, "target", session.TargetFile);
  WriteParts(json, session.Sources);
  const bool planned = report && report->Stage >= TJoinStage::Planned;
  json.Key("seams").BeginArray();
  if (report)
    for (std::size_t i = 0; i < report->Seams.size() && i + 1 < session.Sources.size(); ++i)
      WriteSeam(json, report->Seams[i], session.Sources, i, planned);
  json.EndArray();
  json.Key("plan").BeginArray();
  if (planned)
    for (const TCopyRange& range : report->Plan) {
      json.BeginObject();
      PathMember(json, "path", range.FileName);
      json.Key("first_byte").Number(range.First);
      json.Key("last_byte").Number(range.Last);
      json.EndObject();
    }
  json.EndArray();
  json.Key("expected_bytes")
      .OptionalNumber(planned ? std::optional(report->ExpectedBytes) : std::nullopt);
  const bool copied = report && report->Stage == TJoinStage::Copied &&
                      (report->Outcome == TJoinOutcome::Completed ||
                       report->Outcome == TJoinOutcome::CompletedUnproven);
  json.Key("written_bytes")
      .OptionalNumber(copied ? std::optional(SizeOr0(session.TargetFile)) : std::nullopt);
  json.Key("outcome").BeginObject();
  json.Key("key").String(outcomeKey);
  json.Key("exit_code").Number(std::uint64_t(exitCode));
  json.Key("messages").BeginArray();
  for (const std::string& message : messages) json.String(message);
  json.EndArray();
  json.EndObject();
  json.EndObject();
  return json.Text();
}

}  // namespace morlint
