// Result codes' texts on Windows are the system's, whose wording varies with its version and language
// (Wine words some differently and has none for some result codes): checked against the system's own
// message tables, not against a wording.
#include "win/com.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "win/win32/windows_api.h"

namespace {

// What the system's tables hold for `code`, as they hold it (line end and all), or "".
std::string RawSystemText(DWORD code) {
  char text[1024];
  DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                  0, text, sizeof text, nullptr);
  return std::string(text, length);
}

TEST(ComMessagesWin32, TheSystemsTextWithoutItsLineEnd) {
  for (DWORD code : std::initializer_list<DWORD>{ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
                                                 ERROR_ACCESS_DENIED, ERROR_DISK_FULL}) {
    SCOPED_TRACE(code);
    std::string raw = RawSystemText(code);
    ASSERT_FALSE(raw.empty()) << "the system names its own basic errors";
    std::string text = win::SystemErrorMessage(static_cast<win::HRESULT>(code));
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(raw.compare(0, text.size(), text), 0) << raw;
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '\r');
    // A result code that wraps a Win32 error says what the error says.
    EXPECT_EQ(win::SystemErrorMessage(win::MakeHresult(0x80070000u | code)), text);
  }
}

TEST(ComMessagesWin32, ResultCodesTheSystemHasNoTextForHaveNone) {
  for (auto code : {0x8000DEADu, 0x8007DEADu, 0xA0BEEF01u}) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(RawSystemText(code).empty());
    EXPECT_EQ(win::SystemErrorMessage(win::MakeHresult(code)), "");
  }
}

}  // namespace
