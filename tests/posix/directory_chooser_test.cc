// The install directory chooser where only the emulated root can set the scene: a drive that is not
// ready (its link in dosdevices points at nothing), a folder an ordinary POSIX user may not enter, and
// drive C's current directory removed while it is current (which Windows refuses).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "setup/Unit1.h"
#include "support/chooser_run.h"
#include "support/unprivileged.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ChooserRun;
using testing_support::ChooserUp;
using testing_support::Items;
using testing_support::View;

TEST(DirectoryChooser, DriveNotReadyShowsItsTextAndChangesNothing) {
  ChooserRun run;
  fs::create_directory_symlink("../nowhere", run.h.root.host() + "/dosdevices/e:");
  run.ExpectRefusedWithNothingChanged([&run] { run.ChooseDrive('E'); }, "I/O error 21.");
}

TEST(DirectoryChooser, FolderWithoutAccessShowsFileAccessDenied) {
  ChooserRun run;
  fs::create_directories(run.h.source + "/Locked");
  ASSERT_EQ(chmod((run.h.source + "/Locked").c_str(), 0), 0);
  testing_support::GiveToUnprivilegedUser(run.h.root.host());
  std::string outcome = testing_support::RunUnprivileged([&run] {
    run.h.AgreeWhenShown();
    run.Browse();
    run.Look();
    run.Click("Locked");
    run.h.AnswerBox();
    run.Look();
    run.Ok();
    run.LookAtMainField();
    run.Quit();
    int code = run.h.Run();
    std::ostringstream out;
    out << "exit " << code;
    for (const auto& box : run.h.boxes) out << "|box " << box.text;
    for (const View& v : run.views) out << "|" << v.directory << " " << v.field << " " << v.current;
    for (const auto& f : run.install_to) out << "|to " << f;
    return out.str();
  });
  EXPECT_EQ(outcome,
            "exit 0|box File access denied.|C:\\Temp\\Setup C:\\Temp\\Setup\\Vantiro C:\\Temp\\Setup"
            "|C:\\Temp\\Setup C:\\Temp\\Setup\\Vantiro C:\\Temp\\Setup|to C:\\Temp\\Setup\\Vantiro");
}

TEST(DirectoryChooser, FailingStartOfAShowingIsShownAndTheDialogStillComesUp) {
  ChooserRun run;
  fs::create_directories(run.h.source + "/Sub");
  run.h.AgreeWhenShown();
  run.Browse();
  run.Click("Sub");
  run.Ok();
  // Drive C's current directory disappears between two showings.
  run.Meanwhile([&run] { fs::remove(run.h.source + "/Sub"); });
  run.h.Click([] { return setup::Form1->BitBtn1; });
  run.h.AnswerBox();
  run.h.backend.When(ChooserUp, [] {});
  run.Look();  // the rest of the showing's start was skipped: the last showing's state
  run.Click("Setup");
  run.Look();
  run.Ok();
  run.LookAtMainField();
  run.Quit();
  EXPECT_EQ(run.h.Run(), 0);
  ASSERT_EQ(run.h.boxes.size(), 1u);
  EXPECT_EQ(run.h.boxes[0].text, "File not found.");
  ASSERT_EQ(run.views.size(), 2u);
  EXPECT_EQ(run.views[0].directory, "C:\\Temp\\Setup\\Sub");
  EXPECT_EQ(run.views[0].field, "C:\\Temp\\Setup\\Sub\\Vantiro");
  EXPECT_EQ(run.views[1].directory, "C:\\Temp\\Setup");
  EXPECT_EQ(run.views[1].field, "C:\\Temp\\Setup\\Vantiro");
  EXPECT_EQ(run.install_to, (Items{"C:\\Temp\\Setup\\Vantiro"}));
}

}  // namespace
