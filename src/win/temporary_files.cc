/*
 * Builds and reads back the suffix of a temporary file that a replace-in-one-step writer leaves
 * beside its target. TemporarySuffix writes the current spelling. WriterOfSuffix parses that
 * spelling and the older ones into a TemporaryWriter. AbandonedTemporary passes that writer to the
 * per-OS WriterGone to decide whether a leftover may be swept.
 */
#include "win/temporary_files.h"

#include <array>
#include <charconv>
#include <random>

#include "win/hex.h"

namespace win {
namespace {

constexpr std::string_view kMark = ".tmp-";
// Marks of the older spellings: hives and shortcut files on Linux, copies and shortcut saves on Windows.
constexpr std::array<std::string_view, 3> kOldMarks = {".tmp-", ".copy-", ".save-"};

// A whole field of digits in `base`, nothing else.
bool ParseField(std::string_view field, int base, std::uint64_t& value) {
  // Twenty digits hold any 64-bit decimal, so a longer field could only overflow.
  if (field.empty() || field.size() > 20) return false;
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value, base);
  return error == std::errc() && end == field.data() + field.size();
}

}  // namespace

std::string TemporarySuffix(const TemporaryWriter& writer, std::uint64_t random) {
  return std::string(kMark) + std::to_string(writer.pid) + "-" + std::to_string(writer.start) + "-" +
         Hex(random, 16);
}

std::string NewTemporarySuffix() {
  // Each thread has its own generator, seeded once, so concurrent writers never share its state.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  return TemporarySuffix(CurrentWriter(), random());
}

std::optional<TemporaryWriter> WriterOfSuffix(std::string_view suffix) {
  std::string_view rest;
  for (std::string_view mark : kOldMarks)
    if (suffix.substr(0, mark.size()) == mark) rest = suffix.substr(mark.size());
  if (rest.empty()) return std::nullopt;
  std::string_view fields[3];
  std::size_t count = 0;
  // Splits on '-' into at most three fields; a fourth field, as in ".tmp-42-9001-ff-1", rejects
  // the suffix.
  for (;;) {
    std::size_t dash = rest.find('-');
    if (count == 3) return std::nullopt;
    fields[count++] = rest.substr(0, dash);
    if (dash == std::string_view::npos) break;
    rest.remove_prefix(dash + 1);
  }
  std::uint64_t pid = 0, start = 0, random = 0;
  if (count < 2 || !ParseField(fields[0], 10, pid) || pid == 0 || pid > 0xFFFFFFFFu ||
      !ParseField(fields[count - 1], 16, random))
    return std::nullopt;
  // The current spelling has three fields and only the mark ".tmp-".
  if (count == 3 &&
      (suffix.substr(0, kMark.size()) != kMark || !ParseField(fields[1], 10, start) || start == 0))
    return std::nullopt;
  return TemporaryWriter{static_cast<unsigned long>(pid), start};
}

bool AbandonedTemporary(std::string_view suffix) {
  std::optional<TemporaryWriter> writer = WriterOfSuffix(suffix);
  if (!writer) return false;
  // Older spellings carry no start time, and this process writes only the current one, so such a
  // file under its own number was left by an earlier holder of that number.
  if (writer->start == 0 && writer->pid == CurrentWriter().pid) return true;
  return WriterGone(*writer);
}

}  // namespace win
