/*
 * Tests the registry functions declared in win/registry.h through the fixture below, whose
 * TempRoot member each test gets fresh. The small helpers wrap value writes and reads: Sz gives
 * REG_SZ data with its terminator, Set writes a value from a byte string, and Query reads one back
 * by the two-call size-then-data sequence. The three tests cover creating, reopening and querying
 * keys and values, matching names without regard to case, and refused calls that must report an
 * error code and leave the stored keys and values unchanged.
 */
#include "win/registry.h"

#include <gtest/gtest.h>

#include "support/temp_root.h"

namespace win {
namespace {

using testing_support::TempRoot;

// REG_SZ data carries its terminating NUL, so "value" becomes 6 bytes; the size checks below rely
// on that.
std::string Sz(const std::string& text) { return text + '\0'; }

// The size passed is the whole string's, so data from Sz includes its NUL and embedded zero bytes
// are written as they are.
LONG Set(HKEY key, const std::string& name, DWORD type, const std::string& data) {
  return RegSetValueExA(key, name, type, reinterpret_cast<const BYTE*>(data.data()),
                        static_cast<DWORD>(data.size()));
}

// The value's type and bytes, or the error.
struct Read {
  LONG result;
  DWORD type;
  std::string data;
};
// First asks for the size with no buffer, then reads into a buffer of that size. If the first call
// fails, the result is returned with empty data and the type it left.
Read Query(HKEY key, const std::string& name) {
  Read r{0, 0, {}};
  DWORD size = 0;
  r.result = RegQueryValueExA(key, name, &r.type, nullptr, &size);
  if (r.result != ERROR_SUCCESS) return r;
  r.data.resize(size);
  r.result = RegQueryValueExA(key, name, &r.type, reinterpret_cast<BYTE*>(r.data.data()), &size);
  // Trims the buffer to the size the second call reports having written.
  r.data.resize(size);
  return r;
}

// Each test gets its own TempRoot, built before the test body runs and destroyed after it.
class RegistryTest : public testing::Test {
 protected:
  TempRoot root_;
};

TEST_F(RegistryTest, CreateOpenSetAndQuery) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  // The intermediate keys "Software\\vnta" are created along the way, and the call reports a new
  // key.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\vnta\\Sub", KEY_ALL_ACCESS, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  ASSERT_EQ(Set(key, "name", REG_SZ, Sz("value")), ERROR_SUCCESS);
  // The empty name stands for the key's default value; the 4 bytes are the DWORD 1, low byte
  // first.
  ASSERT_EQ(Set(key, "", REG_DWORD, std::string("\1\0\0\0", 4)), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  HKEY again = nullptr;
  // A different case and a trailing backslash still name the same key, so it is opened rather than
  // created.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vnta\\sub\\", KEY_READ, &again, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  // Value names match regardless of case as well.
  EXPECT_EQ(Query(again, "NAME").data, Sz("value"));

  // Size query, then a buffer too small, then one that fits.
  DWORD type = 0, size = 0;
  EXPECT_EQ(RegQueryValueExA(again, "name", &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 6u);
  BYTE buffer[16] = {};
  size = 3;
  // A 3-byte buffer is too small for 6 bytes: the call fails with ERROR_MORE_DATA, reports the 6
  // bytes needed in size, and sets the thread's last error to match.
  EXPECT_EQ(RegQueryValueExA(again, "name", nullptr, buffer, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
  size = sizeof buffer;
  EXPECT_EQ(RegQueryValueExA(again, "name", nullptr, buffer, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 6), Sz("value"));
  // Type, buffer and size may all be null; the call then only checks that the value exists.
  EXPECT_EQ(RegQueryValueExA(again, "name", nullptr, nullptr, nullptr), ERROR_SUCCESS);

  HKEY sibling = nullptr;
  // An empty subkey path opens a second handle to the same key, so the default value written above
  // is visible through it.
  EXPECT_EQ(RegOpenKeyExA(again, "", KEY_READ, &sibling), ERROR_SUCCESS);
  EXPECT_EQ(Query(sibling, "").data, std::string("\1\0\0\0", 4));
  EXPECT_EQ(RegCloseKey(sibling), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(again), ERROR_SUCCESS);
}

// Key and value names match without regard to case, in the code page too ("\xe9" and "\xc9").
TEST_F(RegistryTest, NamesMatchWithoutRegardToCase) {
  HKEY key = nullptr;
  // The last byte of the key name lies outside ASCII; the matching below must fold its case in the
  // code page.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Caf\xe9", KEY_ALL_ACCESS, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(Set(key, "Install Dir", REG_SZ, Sz("1")), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  DWORD disposition = 0;
  // The upper-case spelling, with a different byte for the last character, reaches the existing
  // key, so only Child is new.
  ASSERT_EQ(
      RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\CAF\xc9\\Child", KEY_ALL_ACCESS, &key, &disposition),
      ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\caf\xe9", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  // Writing under another case of the name replaces the existing value instead of adding a second
  // one, so both spellings read "2".
  ASSERT_EQ(Set(key, "INSTALL DIR", REG_SZ, Sz("2")), ERROR_SUCCESS);
  EXPECT_EQ(Query(key, "install dir").data, Sz("2"));
  EXPECT_EQ(Query(key, "Install Dir").data, Sz("2"));
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Caf\xe9\\CHILD", KEY_READ, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, RefusedCallsSayWhyAndChangeNothing) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\vnta", KEY_ALL_ACCESS, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(Set(key, "kept", REG_SZ, Sz("yes")), ERROR_SUCCESS);
  HKEY read_only = nullptr, write_only = nullptr;
  // A read-only and a write-only handle to the same key, used by the refused cases below.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\vnta", KEY_READ, &read_only), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\vnta", KEY_SET_VALUE, &write_only), ERROR_SUCCESS);
  HKEY closed = nullptr;
  // Opened and closed at once to give a handle that is no longer valid.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", KEY_READ, &closed), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);

  HKEY out = nullptr;
  DWORD size = 4;
  BYTE byte = 0;
  // Each call runs while the array is initialised, left to right, before any result is checked;
  // what names the case in a failure message.
  struct Case {
    const char* what;
    LONG result;
    LONG expected;
  } cases[] = {
      {"missing key", RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\none", KEY_READ, &out),
       ERROR_FILE_NOT_FOUND},
      {"missing value", RegQueryValueExA(key, "none", nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND},
      {"delete missing value", RegDeleteValueA(key, "none"), ERROR_FILE_NOT_FOUND},
      {"leading backslash", RegCreateKeyExA(HKEY_LOCAL_MACHINE, "\\Software", KEY_READ, &out, nullptr),
       ERROR_BAD_PATHNAME},
      {"empty component", RegCreateKeyExA(HKEY_LOCAL_MACHINE, "a\\\\b", KEY_READ, &out, nullptr),
       ERROR_BAD_PATHNAME},
      {"line break in key", RegCreateKeyExA(HKEY_LOCAL_MACHINE, "a\nb", KEY_READ, &out, nullptr),
       ERROR_INVALID_PARAMETER},
      {"long key name", RegCreateKeyExA(HKEY_LOCAL_MACHINE, std::string(256, 'k'), KEY_READ, &out, nullptr),
       ERROR_INVALID_PARAMETER},
      {"line break in value name", Set(key, "a\r\nb", REG_SZ, Sz("x")), ERROR_INVALID_PARAMETER},
      {"no data but a size", RegSetValueExA(key, "x", REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER},
      {"buffer without size", RegQueryValueExA(key, "kept", nullptr, &byte, nullptr),
       ERROR_INVALID_PARAMETER},
      {"set through a read handle", Set(read_only, "x", REG_SZ, Sz("x")), ERROR_ACCESS_DENIED},
      {"create through a read handle", RegCreateKeyExA(read_only, "new", KEY_READ, &out, nullptr),
       ERROR_ACCESS_DENIED},
      {"query through a write handle", RegQueryValueExA(write_only, "kept", nullptr, &byte, &size),
       ERROR_ACCESS_DENIED},
      {"closed handle", Set(closed, "x", REG_SZ, Sz("x")), ERROR_INVALID_HANDLE},
      {"closed twice", RegCloseKey(closed), ERROR_INVALID_HANDLE},
      {"null handle", RegOpenKeyExA(nullptr, "Software", KEY_READ, &out), ERROR_INVALID_HANDLE},
  };
  // Every refused call must return its own specific error code.
  for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  // None of the refused opens or creates wrote a handle into out.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\none", KEY_READ, &out), ERROR_FILE_NOT_FOUND);
  // A refused call also sets the thread's last error to its result.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Nothing refused was made or written.
  EXPECT_EQ(Query(key, "kept").data, Sz("yes"));
  // No refused Set wrote "x" through any handle.
  EXPECT_EQ(Query(key, "x").result, ERROR_FILE_NOT_FOUND);
  // Neither "new" through the read handle nor the "a" at the start of the rejected paths was
  // created.
  for (const char* path : {"Software\\vnta\\new", "a"})
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, KEY_READ, &out), ERROR_FILE_NOT_FOUND) << path;
  EXPECT_EQ(out, nullptr);

  // Deleting through the write-only handle matches the value name regardless of case, and the
  // read-only handle then sees the value gone.
  EXPECT_EQ(RegDeleteValueA(write_only, "KEPT"), ERROR_SUCCESS);
  EXPECT_EQ(Query(read_only, "kept").result, ERROR_FILE_NOT_FOUND);
  for (HKEY open : {key, read_only, write_only}) EXPECT_EQ(RegCloseKey(open), ERROR_SUCCESS);
  // Closing a predefined root key succeeds.
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

}  // namespace
}  // namespace win
