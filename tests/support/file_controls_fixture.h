// The fixture of the directory list and drive box tests: a fresh system root, the application on the
// headless backend and a form to put the controls on. Shared by src/ui/file_controls_test.cc and the
// tests that only the emulation can make (src/ui/posix_tests/file_controls_test.cc).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_root.h"
#include "ui/application.h"
#include "ui/file_controls.h"
#include "ui/forms.h"
#include "ui/headless/headless_backend.h"
#include "ui/message_box.h"

namespace ui {

struct FileControls : ::testing::Test {
  using Items = std::vector<std::string>;

  testing_support::TempRoot root;
  VirtualClock clock;
  HeadlessBackend backend{clock};
  TApplication app{backend, clock};
  TForm* form = nullptr;

  void SetUp() override {
    app.CreateForm(form);
    form->SetBounds(0, 0, 303, 265);
  }

  // Makes folders under drive C (paths relative to its root, '/' separated).
  void MakeFolders(std::initializer_list<const char*> folders) {
    for (const char* f : folders) std::filesystem::create_directories(root.drive_c() + "/" + f);
  }
  TDirectoryListBox* NewList() {
    auto* list = new TDirectoryListBox(form);
    list->SetParent(form);
    list->SetBounds(0, 26, 297, 185);
    list->TabOrder = 0;
    return list;
  }
  TDriveComboBox* NewBox(TDirectoryListBox* list) {
    auto* box = new TDriveComboBox(form);
    box->SetParent(form);
    box->SetBounds(2, 3, 157, 19);
    box->TabOrder = 1;
    box->SetDirList(list);
    return box;
  }
  int IndexOf(const TDirectoryListBox* list, const std::string& item) const {
    const Items& items = list->Items();
    auto it = std::find(items.begin(), items.end(), item);
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
  }
  int DriveIndex(const TDriveComboBox* box, char drive) const {
    const auto& drives = box->Drives();
    auto it = std::find(drives.begin(), drives.end(), drive);
    return it == drives.end() ? -1 : static_cast<int>(it - drives.begin());
  }
  // Dispatches what the input posted; returns the text of the error box that came up ("" for none),
  // after pressing its OK.
  std::string ErrorShown() {
    auto text = std::make_shared<std::string>();
    backend.When([] { return dynamic_cast<TMessageForm*>(Application->TopModalForm()) != nullptr; },
                 [text] {
                   auto* box = dynamic_cast<TMessageForm*>(Application->TopModalForm());
                   *text = box->Message->Caption();
                   HeadlessBackend::Click(box->OkButton);
                 });
    app.ProcessMessages();
    return *text;
  }
};

}  // namespace ui
