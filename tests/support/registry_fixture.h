// The fixture of the TRegistry tests: a fresh system root, what a call raised, and values set through
// the registry's own calls. Shared by src/ui/registry_test.cc and the tests that only the emulation
// can make (src/ui/posix_tests/registry_test.cc).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/temp_root.h"
#include "ui/registry.h"
#include "win/registry.h"

namespace ui {

class TRegistryTest : public testing::Test {
 protected:
  // What a call raised, or "" when it raised nothing.
  template <class F>
  static std::string Raised(F&& call) {
    try {
      call();
    } catch (const ERegistryException& e) {
      return e.what();
    }
    return "";
  }

  static void SetRaw(win::HKEY root, const std::string& path, const std::string& name, win::DWORD type,
                     const std::string& data) {
    win::HKEY key = nullptr;
    ASSERT_EQ(win::RegCreateKeyExA(root, path, win::KEY_ALL_ACCESS, &key, nullptr), win::ERROR_SUCCESS);
    ASSERT_EQ(win::RegSetValueExA(key, name, type, reinterpret_cast<const win::BYTE*>(data.data()),
                                  static_cast<win::DWORD>(data.size())),
              win::ERROR_SUCCESS);
    win::RegCloseKey(key);
  }

  testing_support::TempRoot root_;
};

}  // namespace ui
