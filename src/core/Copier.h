#pragma once
// The block copier: writes the target as the byte ranges fixed by the join.

#include "Host.h"
#include "Session.h"

enum class TCopyOutcome {
  Completed,      // every block written in full
  CopyFailed,     // a short write, the disk refused data at the close, or a part
                  // ended before its range
  TargetRefused,  // no target name, or the target is one of the sources
};

// Creates session.TargetFile (read now, so a name changed during the search
// counts) and appends the range of every entry: StartPos to LastPos inclusive,
// and StartPos to the end of the file for the last entry. Works in 2048-byte
// blocks as far as the gauge, the event passes and the range ends are
// concerned, but reads and writes large spans. Input/output errors pass on.
TCopyOutcome CopySources(const TSession& session, THost& host);

// True when `target` names the same file as one of the sources (also through
// another path, a symbolic link or a hard link).
bool TargetIsASource(const std::string& target, const TSources& sources);
