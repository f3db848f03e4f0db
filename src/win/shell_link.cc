/*
 * Turns a ShellLinkData into the bytes of a .lnk file and reads such bytes back into one.
 * BuildShellLink writes the 76-byte header, then LinkInfo in local form (VolumeID and base path)
 * or network form (share and suffix), whichever ShareRootLength selects, then the StringData
 * strings in kStringFields order, then the terminal block. ParseShellLink walks the same sections
 * in the same order, skipping an ID list and extra blocks. Before each read it checks the length
 * left against the unsigned offset `at`, which never passes the end. The Get helpers do no checks
 * of their own, and Fail records the reason for the first refusal.
 */
#include "win/shell_link.h"

#include <algorithm>
#include <cstring>

#include "win/paths.h"

namespace win {
namespace {

// Also stored as the header's first field, which the parser checks.
constexpr std::size_t kHeaderSize = 0x4C;
constexpr std::size_t kLinkInfoHeaderSize = 0x1C;  // without the Unicode offsets
// A LinkInfo header at least this large carries the Unicode offsets; the parser accepts any such
// size up to LinkInfo's own.
constexpr std::size_t kLinkInfoUnicodeHeaderSize = 0x24;
constexpr std::size_t kVolumeIdHeaderSize = 0x10;
// Bits of LinkInfoFlags, one for each form of location.
constexpr DWORD kVolumeIdAndLocalBasePath = 0x1;
constexpr DWORD kCommonNetworkRelativeLinkAndPathSuffix = 0x2;
constexpr std::size_t kMinExtraBlockSize = 8;  // BlockSize and BlockSignature
// {00021401-0000-0000-C000-000000000046} as stored.
constexpr unsigned char kShellLinkClassId[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// StringData's strings in the order they are stored, with the flag that says one is there.
struct StringField {
  // A pointer to member, so the builder and the parser run one loop over all the strings.
  DWORD flag;
  std::u16string ShellLinkData::*member;
};
// The parser reads the strings in this same order, so reordering it breaks reading links back.
constexpr StringField kStringFields[] = {
    {SLDF_HAS_NAME, &ShellLinkData::name},
    {SLDF_HAS_RELPATH, &ShellLinkData::relative_path},
    {SLDF_HAS_WORKINGDIR, &ShellLinkData::working_dir},
    {SLDF_HAS_ARGS, &ShellLinkData::arguments},
    {SLDF_HAS_ICONLOCATION, &ShellLinkData::icon_location},
};

// Low byte first; Put32 and Put64 build on this, so every field is written little-endian.
void Put16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<std::uint16_t>(v >> 16));
}
void Put64(std::string& out, std::uint64_t v) {
  Put32(out, static_cast<std::uint32_t>(v & 0xFFFFFFFFu));
  Put32(out, static_cast<std::uint32_t>(v >> 32));
}

// Little-endian reads; the caller has checked that the bytes are there.
std::uint16_t Get16(std::string_view b, std::size_t at) {
  auto low = static_cast<unsigned char>(b[at]);
  auto high = static_cast<unsigned char>(b[at + 1]);
  // For the bytes 0x4C, 0x00 this gives 0x004C.
  return static_cast<std::uint16_t>(low | high << 8);
}
std::uint32_t Get32(std::string_view b, std::size_t at) {
  return Get16(b, at) | static_cast<std::uint32_t>(Get16(b, at + 2)) << 16;
}
std::uint64_t Get64(std::string_view b, std::size_t at) {
  return Get32(b, at) | static_cast<std::uint64_t>(Get32(b, at + 4)) << 32;
}

// Returns false so a caller can write `return Fail(...)`; `why` may be null, and the reason is
// then dropped.
bool Fail(std::string* why, const char* reason) {
  if (why) *why = reason;
  return false;
}

// The NUL-terminated string at `at` within `b`; false when `at` is outside or there is no NUL.
bool CString(std::string_view b, std::size_t at, std::string& out) {
  // Rejects an offset at or past the end before searching, so a bad offset is reported as outside.
  if (at >= b.size()) return false;
  std::size_t end = b.find('\0', at);
  if (end == std::string_view::npos) return false;
  // The copy leaves out the NUL.
  out.assign(b.substr(at, end - at));
  return true;
}

std::string BuildVolumeId(const ShellLinkData& data) {
  std::string v;
  // The size counts the 16-byte header, the label and its NUL: 0x11 for an empty label.
  Put32(v, static_cast<std::uint32_t>(kVolumeIdHeaderSize + data.volume_label.size() + 1));
  Put32(v, data.drive_type);
  Put32(v, data.drive_serial_number);
  Put32(v, kVolumeIdHeaderSize);  // VolumeLabelOffset: an ANSI label right after
  v += data.volume_label;
  v += '\0';
  return v;
}

// Five 32-bit fields: size, flags, NetNameOffset, DeviceNameOffset and NetworkProviderType.
constexpr std::size_t kNetworkLinkHeaderSize = 0x14;

// The length of "\\\\server\\share\\" when `target` is a file or folder on a share written with
// backslashes (as a full path is), so that the share and the rest join back into exactly `target`; else 0.
std::size_t ShareRootLength(std::string_view target) {
  const std::size_t root = RootLength(target);
  // Short roots, drive-letter paths and a bare share root with nothing after it get the local
  // form.
  if (root <= 3 || target[1] == ':' || root >= target.size()) return 0;
  // The parser rejoins share and suffix with a backslash, so a root written with '/' would not
  // read back as the same path.
  if (target.substr(0, root).find('/') != std::string_view::npos) return 0;
  return root;
}

// A target on a network share ("\\\\server\\share\\rest") is recorded as Windows records it: the share
// in a CommonNetworkRelativeLink and the rest as the common path suffix, with no volume.
std::string BuildNetworkLinkInfo(const ShellLinkData& data, std::size_t root) {
  // root - 1 drops the backslash after the share, which the parser puts back. For "\\\\s\\p\\x" (7
  // bytes) root is 6, the share is the 5 bytes before that backslash and the suffix is "x".
  const std::string share = data.local_base_path.substr(0, root - 1);
  const std::string suffix = data.local_base_path.substr(root);
  std::string network;
  Put32(network, static_cast<std::uint32_t>(kNetworkLinkHeaderSize + share.size() + 1));
  Put32(network, 0);                       // no device name, no provider type
  Put32(network, kNetworkLinkHeaderSize);  // NetNameOffset
  Put32(network, 0);                       // DeviceNameOffset
  Put32(network, 0);                       // NetworkProviderType: not valid (flags)
  network += share;
  network += '\0';
  // The suffix follows the 0x1C-byte header and the network block: for that 5-byte share the block
  // is 0x14 + 6 = 26 bytes, so the suffix sits at 54 and LinkInfo is 56 bytes long.
  const std::size_t suffix_offset = kLinkInfoHeaderSize + network.size();
  std::string info;
  Put32(info, static_cast<std::uint32_t>(suffix_offset + suffix.size() + 1));
  Put32(info, kLinkInfoHeaderSize);
  Put32(info, kCommonNetworkRelativeLinkAndPathSuffix);
  Put32(info, 0);  // VolumeIDOffset: none
  Put32(info, 0);  // LocalBasePathOffset: none
  // CommonNetworkRelativeLinkOffset: the network block starts right after the header.
  Put32(info, kLinkInfoHeaderSize);
  Put32(info, static_cast<std::uint32_t>(suffix_offset));
  info += network;
  info += suffix;
  info += '\0';
  return info;
}

std::string BuildLinkInfo(const ShellLinkData& data) {
  // A nonzero root length selects the network form; otherwise the target is written as a local
  // path.
  if (const std::size_t root = ShareRootLength(data.local_base_path)) return BuildNetworkLinkInfo(data, root);
  std::string volume = BuildVolumeId(data);
  std::size_t local_base_path_offset = kLinkInfoHeaderSize + volume.size();
  std::size_t suffix_offset = local_base_path_offset + data.local_base_path.size() + 1;
  // For "C:\\a.exe" with an empty label: the volume is 17 bytes, the base path sits at 28 + 17 =
  // 45, the suffix at 45 + 9 = 54, and LinkInfo is 55 bytes long.
  std::size_t size = suffix_offset + 1;
  std::string info;
  Put32(info, static_cast<std::uint32_t>(size));
  Put32(info, kLinkInfoHeaderSize);
  Put32(info, kVolumeIdAndLocalBasePath);
  Put32(info, kLinkInfoHeaderSize);  // VolumeIDOffset
  Put32(info, static_cast<std::uint32_t>(local_base_path_offset));
  Put32(info, 0);  // CommonNetworkRelativeLinkOffset: none
  Put32(info, static_cast<std::uint32_t>(suffix_offset));
  info += volume;
  info += data.local_base_path;
  info += '\0';
  info += '\0';  // CommonPathSuffix: empty, the base path is the whole target
  return info;
}

bool ParseVolumeId(std::string_view info, std::size_t at, ShellLinkData& data, std::string* why) {
  // Comparing `at` with the size first keeps the unsigned subtraction from wrapping.
  if (at > info.size() || info.size() - at < kVolumeIdHeaderSize)
    return Fail(why, "VolumeID lies outside LinkInfo");
  std::uint32_t size = Get32(info, at);
  // The size must exceed the 16-byte header, leaving room for at least a label byte, and stay
  // within LinkInfo.
  if (size <= kVolumeIdHeaderSize || size > info.size() - at)
    return Fail(why, "VolumeID size is out of range");
  // Later reads go through this view, so a label offset past the VolumeID's own size fails in
  // CString.
  std::string_view volume = info.substr(at, size);
  data.drive_type = Get32(volume, 4);
  data.drive_serial_number = Get32(volume, 8);
  std::uint32_t label_offset = Get32(volume, 12);
  data.volume_label.clear();
  // Testing size first means the 32-bit read at 0x10 runs only when those 4 bytes lie inside the
  // structure.
  if (label_offset == 0x14) {
    // Only a Unicode label: it must lie inside the structure; it is not kept.
    if (size < 0x14 || Get32(volume, 0x10) >= size) return Fail(why, "VolumeID label lies outside it");
  } else if (!CString(volume, label_offset, data.volume_label)) {
    return Fail(why, "VolumeID label lies outside it or has no terminator");
  }
  return true;
}

bool ParseLinkInfo(std::string_view info, ShellLinkData& data, std::string* why) {
  // The caller has checked that LinkInfo is at least 0x1C bytes, so every fixed field read here,
  // up to offset 24, is inside it.
  std::uint32_t header_size = Get32(info, 4);
  if (header_size != kLinkInfoHeaderSize &&
      (header_size < kLinkInfoUnicodeHeaderSize || header_size > info.size()))
    return Fail(why, "LinkInfo header size is out of range");
  DWORD flags = Get32(info, 8);
  if (flags & kVolumeIdAndLocalBasePath) {
    std::uint32_t volume_offset = Get32(info, 12);
    std::uint32_t base_offset = Get32(info, 16);
    std::uint32_t suffix_offset = Get32(info, 24);
    // Offsets inside the header are refused here; offsets past the end are caught by ParseVolumeId
    // and CString.
    if (volume_offset < header_size || base_offset < header_size || suffix_offset < header_size)
      return Fail(why, "LinkInfo offset points into its header");
    if (!ParseVolumeId(info, volume_offset, data, why)) return false;
    std::string base, suffix;
    if (!CString(info, base_offset, base))
      return Fail(why, "LocalBasePath lies outside LinkInfo or has no terminator");
    if (!CString(info, suffix_offset, suffix))
      return Fail(why, "CommonPathSuffix lies outside LinkInfo or has no terminator");
    // The builder writes an empty suffix, so the base path alone is the target.
    data.local_base_path = base + suffix;
  }
  if (flags & kCommonNetworkRelativeLinkAndPathSuffix) {
    std::uint32_t network_offset = Get32(info, 20);
    // Checks that the block's own 0x14-byte header fits before its size is read.
    if (network_offset < header_size || network_offset >= info.size() ||
        info.size() - network_offset < kNetworkLinkHeaderSize)
      return Fail(why, "CommonNetworkRelativeLink lies outside LinkInfo");
    std::uint32_t size = Get32(info, network_offset);
    if (size < kNetworkLinkHeaderSize || size > info.size() - network_offset)
      return Fail(why, "CommonNetworkRelativeLink size is out of range");
    std::string_view network = info.substr(network_offset, size);
    std::string share, suffix;
    // NetName is searched only within the block's stated size.
    if (!CString(network, Get32(network, 8), share))
      return Fail(why, "NetName lies outside CommonNetworkRelativeLink or has no terminator");
    // The target is read from the share only when no local path gave it.
    if (!(flags & kVolumeIdAndLocalBasePath)) {
      // The suffix offset is read afresh here, since it was not read when the local flag is clear.
      if (!CString(info, Get32(info, 24), suffix))
        return Fail(why, "CommonPathSuffix lies outside LinkInfo or has no terminator");
      // An empty suffix leaves the share alone, without a trailing backslash.
      data.local_base_path = suffix.empty() ? share : share + "\\" + suffix;
    }
  }
  return true;
}

}  // namespace

bool RecordedOnShare(std::string_view target) { return ShareRootLength(target) != 0; }

std::string BuildShellLink(const ShellLinkData& data) {
  DWORD flags = SLDF_UNICODE;
  // LinkInfo is written only for a nonempty target, and each string's flag is set only when the
  // string is nonempty.
  if (!data.local_base_path.empty()) flags |= SLDF_HAS_LINK_INFO;
  for (const StringField& field : kStringFields)
    if (!(data.*field.member).empty()) flags |= field.flag;

  std::string out;
  Put32(out, kHeaderSize);
  out.append(reinterpret_cast<const char*>(kShellLinkClassId), sizeof kShellLinkClassId);
  Put32(out, flags);
  Put32(out, data.file_attributes);
  Put64(out, data.creation_time);
  Put64(out, data.access_time);
  Put64(out, data.write_time);
  Put32(out, data.file_size);
  // Written as the 32-bit pattern of the signed value: -2 becomes 0xFFFFFFFE, and the parser casts
  // it back.
  Put32(out, static_cast<std::uint32_t>(data.icon_index));
  Put32(out, data.show_command);
  Put16(out, data.hot_key);
  // Ten reserved zero bytes bring the header to 76: 4 + 16 + 4 + 4 + 24 + 4 + 4 + 4 + 2 = 66, plus
  // 10.
  Put16(out, 0);  // Reserved1..3
  Put32(out, 0);
  Put32(out, 0);

  if (flags & SLDF_HAS_LINK_INFO) out += BuildLinkInfo(data);
  for (const StringField& field : kStringFields) {
    if (!(flags & field.flag)) continue;
    const std::u16string& text = data.*field.member;
    // The count field has 16 bits, so longer strings are cut and their remainder is lost.
    std::size_t count = std::min(text.size(), kMaxShellLinkString);
    Put16(out, static_cast<std::uint16_t>(count));
    for (std::size_t i = 0; i < count; ++i) Put16(out, text[i]);
  }
  // A zero BlockSize is the terminal block, so a link from here carries no extra blocks.
  Put32(out, 0);  // the terminal block ends ExtraData
  return out;
}

bool ParseShellLink(std::string_view bytes, ShellLinkData& data, std::string* why) {
  // Cleared first, so nothing from an earlier parse is left behind; on a failure, fields read
  // before the fault stay set.
  data = ShellLinkData{};
  // With 76 bytes present, each fixed header read below is within bounds.
  if (bytes.size() < kHeaderSize) return Fail(why, "shorter than the 76-byte header");
  if (Get32(bytes, 0) != kHeaderSize) return Fail(why, "header size is not 76");
  if (std::memcmp(bytes.data() + 4, kShellLinkClassId, sizeof kShellLinkClassId) != 0)
    return Fail(why, "not of the shell-link class");
  DWORD flags = Get32(bytes, 20);
  data.file_attributes = Get32(bytes, 24);
  data.creation_time = Get64(bytes, 28);
  data.access_time = Get64(bytes, 36);
  data.write_time = Get64(bytes, 44);
  data.file_size = Get32(bytes, 52);
  data.icon_index = static_cast<std::int32_t>(Get32(bytes, 56));
  data.show_command = Get32(bytes, 60);
  data.hot_key = Get16(bytes, 64);
  std::size_t at = kHeaderSize;

  if (flags & SLDF_HAS_ID_LIST) {
    // `at` never passes the end, so this subtraction cannot wrap.
    if (bytes.size() - at < 2) return Fail(why, "ID list size is missing");
    std::size_t size = Get16(bytes, at);
    if (bytes.size() - at - 2 < size) return Fail(why, "ID list runs past the end");
    // The ID list is skipped, not kept.
    at += 2 + size;
  }

  if (flags & SLDF_HAS_LINK_INFO) {
    if (bytes.size() - at < 4) return Fail(why, "LinkInfo size is missing");
    std::uint32_t size = Get32(bytes, at);
    // The 0x1C minimum guarantees that ParseLinkInfo's fixed header reads stay inside the view it
    // gets.
    if (size < kLinkInfoHeaderSize) return Fail(why, "LinkInfo is smaller than its header");
    if (bytes.size() - at < size) return Fail(why, "LinkInfo runs past the end");
    // The view ends at LinkInfo's stated size, so offsets that point past it fail even when the
    // file goes on.
    if (!ParseLinkInfo(bytes.substr(at, size), data, why)) return false;
    at += size;
  }

  for (const StringField& field : kStringFields) {
    if (!(flags & field.flag)) continue;
    if (bytes.size() - at < 2) return Fail(why, "StringData count is missing");
    std::size_t count = Get16(bytes, at);
    at += 2;
    std::size_t unit = (flags & SLDF_UNICODE) ? 2 : 1;
    // Dividing the bytes left by the unit, instead of multiplying the count, keeps the check from
    // overflowing.
    if ((bytes.size() - at) / unit < count) return Fail(why, "StringData string runs past the end");
    std::u16string& text = data.*field.member;
    // Strings of a link without the Unicode flag are in its writer's code page; read as Latin-1.
    for (std::size_t i = 0; i < count; ++i)
      text += unit == 2 ? static_cast<char16_t>(Get16(bytes, at + 2 * i))
                        : static_cast<char16_t>(static_cast<unsigned char>(bytes[at + i]));
    // Without the Unicode flag each unit is one byte, so a string takes count bytes.
    at += count * unit;
  }

  for (;;) {
    if (bytes.size() - at < 4) return Fail(why, "no terminal block");
    std::uint32_t size = Get32(bytes, at);
    // Any BlockSize under 4 ends ExtraData.
    if (size < 4) return true;  // the terminal block; anything after it is not ours to read
    // A block must hold at least its size and signature, and must fit in the bytes left, so each
    // turn moves `at` forward by at least 8 and the loop ends.
    if (size < kMinExtraBlockSize || bytes.size() - at < size)
      return Fail(why, "extra data block size is out of range");
    at += size;
  }
}

}  // namespace win
