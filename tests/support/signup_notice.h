// What the sign-up server receives (the product, its version, the local time and the address typed,
// checked as the bytes that arrived), and a run that stops on an error box while the notice goes out.
// Shared by the sign-up notice's tests.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "setup/Unit1.h"
#include "support/installer_harness.h"
#include "support/loopback_server.h"

namespace testing_support {

// "Vantiro <VERSION> - 2026-12-11 14:05:09 - " and the address, nothing else.
inline void ExpectNotice(const std::string& bytes, const std::string& email) {
  static const std::regex kStamp("Vantiro " + std::regex_replace(SETUP_VERSION, std::regex("\\."), "\\.") +
                                 " - \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d - ");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(bytes, m, kStamp) && m.position(0) == 0) << bytes;
  EXPECT_EQ(bytes.substr(static_cast<size_t>(m.length(0))), email);
}

struct NoticeUnderError {
  std::string box_text;  // the error box's message
  std::string received;  // what the server had received while the box was up
};

// Runs `h`, whose installation is arranged to stop on an error box, until the box is up and the notice
// has reached `server`; then presses the box's OK and closes the main window.
inline NoticeUnderError RunUntilNoticeArrivesUnderTheError(InstallerHarness& h, LoopbackServer& server) {
  NoticeUnderError seen;
  auto box_open_and_notice_in = [&] {
    if (!OpenMessageBox()) return false;
    if (server.ConnectionPending()) server.Accept();
    seen.received += server.ReadAvailable();
    return !seen.received.empty();
  };
  h.backend.When(box_open_and_notice_in, [&] {
    seen.box_text = OpenMessageBox()->Message->Caption();
    ui::HeadlessBackend::Click(OpenMessageBox()->OkButton);
  });
  h.backend.Then([] { ui::HeadlessBackend::CloseBox(setup::Form1); });
  EXPECT_EQ(h.Run(), 0);
  return seen;
}

}  // namespace testing_support
