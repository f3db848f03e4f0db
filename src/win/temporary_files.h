// The temporary file every writer that replaces a file in one step (a copy, a hive, a shortcut save)
// writes beside its target first: ".<name>.tmp-<pid>-<start>-<random>". The name carries its writer, its
// process number and that process's start time, so a later write of the same name can tell a killed
// writer's leftover from a write still in progress even once the number belongs to another process.
// The per-OS half (this process as a writer, whether a writer still runs) reads the process table only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace win {

// The process that writes a temporary file. `start` is the system's own measure of when it started
// (clock ticks since boot on Linux, its creation time on Windows); 0 in names of the older spellings,
// which carried the number alone.
struct TemporaryWriter {
  unsigned long pid = 0;
  std::uint64_t start = 0;
};

// This process, as the writer its temporary files name.
TemporaryWriter CurrentWriter();

// True when `writer` no longer runs: no process has its number, or the one that has it started at
// another time. A process whose start time cannot be read counts as running; nothing is lost by keeping
// a temporary file, everything by removing one being written.
bool WriterGone(const TemporaryWriter& writer);

// What follows ".<name>" in the name of a temporary file of `writer`: ".tmp-<pid>-<start>-<random hex>".
std::string TemporarySuffix(const TemporaryWriter& writer, std::uint64_t random);

// The suffix of a new temporary file of this process, with a random part of its own: every writer that
// replaces a file in one step names its temporary ".<name>" followed by this.
std::string NewTemporarySuffix();

// The writer a suffix names, nullopt when it is none of ours. The older spellings (".tmp-", ".copy-" and
// ".save-" followed by "<pid>-<hex>") still parse, with start 0, so their leftovers are swept too.
std::optional<TemporaryWriter> WriterOfSuffix(std::string_view suffix);

// True when the temporary file with this suffix was left by a writer that is gone, and may be removed.
// A file of an older spelling naming this process's number is another's: this process never writes them.
bool AbandonedTemporary(std::string_view suffix);

}  // namespace win
