/*
 * Implements the directory list and the drive box as two views of the process's current directory.
 * A move succeeds only when the system resolves and enters the path; after that, the list stores
 * the directory the system reports, rebuilds its path entries and sorted subfolders, and tells a
 * linked box when the drive changed. The box and the list point at each other through raw
 * pointers, and each destructor and SetDirList clear the other side, so either can be destroyed
 * first. User input is posted through Application->PostFor and checked again at dispatch, and any
 * failure to enter a directory raises EInOutError with the system's last error.
 */
#include "ui/file_controls.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/exceptions.h"
#include "ui/layout_value.h"
#include "win/codepage.h"
#include "win/files.h"
#include "win/paths.h"

namespace ui {

namespace {

// Reads the error code first, so nothing called in between can replace it, and carries both its
// text and its number.
[[noreturn]] void RaiseLastError() {
  unsigned long code = win::GetLastError();
  throw EInOutError(InOutErrorText(code), static_cast<int>(code));
}

// Only ASCII lowercase letters are shifted, 0x20 being the distance from 'a' to 'A': 'd' becomes
// 'D', and 'D' or any other character stays as it is.
char UpperDrive(char letter) {
  return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 0x20) : letter;
}

}  // namespace

// A code with no case of its own falls back to its number, so 123 gives "I/O error 123".
std::string InOutErrorText(unsigned long error_code) {
  switch (error_code) {
    case win::ERROR_FILE_NOT_FOUND:
      return "File not found";
    case win::ERROR_PATH_NOT_FOUND:
      return "Invalid filename";
    case win::ERROR_ACCESS_DENIED:
      return "File access denied";
    default:
      return "I/O error " + std::to_string(error_code);
  }
}

// ---- TDirectoryListBox

TDirectoryListBox::TDirectoryListBox(TComponent* owner) : TWinControl(owner) {
  TabStop = true;
  SetColor(clWindow);
  // The list starts on whatever directory is current when it is built; it is read again only when
  // the list moves.
  directory_ = win::GetCurrentDirectoryA();
  BuildList();
}

TDirectoryListBox::~TDirectoryListBox() {
  if (drive_box_) drive_box_->dir_list_ = nullptr;
}

void TDirectoryListBox::SetDirectory(const std::string& path) {
  // The case-blind compare only catches the same spelling: "C:\Temp\Setup\..\Setup" differs as
  // text, so it is resolved, entered and read again, and OnChange fires once even though the
  // folder is the same.
  if (path.empty() || win::EqualNoCase(path, directory_)) return;
  std::string full;
  // Resolving and entering must both succeed before any member changes; on failure nothing has
  // been assigned, so the directory, the entries and the linked box stay as they were.
  if (!win::GetFullPathName(path, full) || !win::SetCurrentDirectoryA(full)) RaiseLastError();
  // Taken back from the system rather than from `full`, so a bare "C:" becomes drive C's
  // remembered directory.
  directory_ = win::GetCurrentDirectoryA();
  // ListMoved returns at once when the drive letter is unchanged, so a move within one drive
  // leaves the box alone.
  if (drive_box_) drive_box_->ListMoved(directory_[0]);
  Update();
}

void TDirectoryListBox::Update() {
  BuildList();
  if (OnChange) OnChange(this);
}

void TDirectoryListBox::BuildList() {
  items_.clear();
  // The first three characters are the root, and the rest gives one entry per level:
  // "C:\Temp\Setup" yields "C:\", "Temp" and "Setup", a path level count of 3, and the selection
  // on index 2.
  items_.push_back(directory_.substr(0, 3));
  for (const std::string& level : win::PathComponents(directory_.substr(3))) items_.push_back(level);
  path_levels_ = static_cast<int>(items_.size());
  item_index_ = path_levels_ - 1;

  std::vector<win::FindData> entries;
  std::vector<std::string> folders;
  // A folder that can be entered but not read shows no subfolders, as an empty one would: there is
  // nothing the user could do about it here.
  if (win::ListDirectory(directory_, entries))
    for (const win::FindData& e : entries)
      if (e.attributes & win::FILE_ATTRIBUTE_DIRECTORY) folders.push_back(e.name);
  // Names are ordered by their uppercase form, and names that differ only in case are ordered by
  // their raw bytes, so the order is fixed: "Alpha", "beta", "Beta2", "gamma".
  std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
    std::string fa = win::CharUpperA(a), fb = win::CharUpperA(b);
    return fa != fb ? fa < fb : a < b;
  });
  items_.insert(items_.end(), folders.begin(), folders.end());
  Changed();
}

std::string TDirectoryListBox::EntryPath(int index) const {
  if (index < 0 || index >= static_cast<int>(items_.size())) return "";
  // A subfolder is joined to the directory, with a backslash added only when the directory lacks
  // one, as at a root: "C:\" + "Temp" gives "C:\Temp".
  if (index >= path_levels_) {
    return directory_ + (win::EndsWithSeparator(directory_) ? "" : "\\") + items_[static_cast<size_t>(index)];
  }
  // An ancestor is rebuilt from the root entry, which already ends in a backslash, so level 1 adds
  // none: index 2 gives "C:\" + "Temp" + "\Setup".
  std::string path = items_[0];
  for (int i = 1; i <= index; ++i) path += (i > 1 ? "\\" : "") + items_[static_cast<size_t>(i)];
  return path;
}

void TDirectoryListBox::OpenCurrent() {
  // For the directory's own entry, EntryPath rebuilds the directory's path, which SetDirectory
  // ignores as unchanged.
  if (item_index_ >= 0) SetDirectory(EntryPath(item_index_));
}

void TDirectoryListBox::SetItemIndex(int index) {
  // -1 is accepted and means no selection; an index out of range or equal to the current one is
  // ignored, without Changed.
  if (index < -1 || index >= static_cast<int>(items_.size()) || index == item_index_) return;
  item_index_ = index;
  Changed();
}

int TDirectoryListBox::PageSize() const {
  // With a height of 185 and ItemHeight 16, (185 - 4) / 16 gives 11 rows, so a page moves 10; the
  // result is never below 1.
  int rows = ItemHeight > 0 ? (Height() - 4) / ItemHeight : 1;
  return std::max(1, rows - 1);
}

void TDirectoryListBox::UserMoveTo(int index) {
  // The selection is checked here as well as in SetItemIndex so that Click, and with it OnClick,
  // runs only when the selection really moves; -1 is refused here.
  if (index < 0 || index >= static_cast<int>(items_.size()) || index == item_index_) return;
  SetItemIndex(index);
  Click();
}

void TDirectoryListBox::UserSelect(int index) {
  // The index is captured now and used only at dispatch, when the list may have been disabled or
  // hidden; an index out of range then does nothing.
  Application->PostFor(this, [this, index] {
    if (!IsReachable()) return;
    if (CanFocus()) SetFocus();
    UserMoveTo(index);
  });
}

void TDirectoryListBox::UserDoubleClick(int index) {
  Application->PostFor(this, [this, index] {
    if (!IsReachable()) return;
    if (CanFocus()) SetFocus();
    UserMoveTo(index);
    // Runs even when UserMoveTo did nothing, so double-clicking the entry already selected still
    // opens it.
    OpenCurrent();
  });
}

void TDirectoryListBox::KeyDown(Key key) {
  // With no selection (`at` -1), Up, PageUp and Down all land on 0, and PageDown starts from 0;
  // `last` is at least 0 because the root entry is always present.
  int last = static_cast<int>(items_.size()) - 1;
  int at = item_index_;
  switch (key) {
    case Key::Up:
      return UserMoveTo(std::max(0, at - 1));
    case Key::Down:
      return UserMoveTo(std::min(last, at + 1));
    case Key::Home:
      return UserMoveTo(0);
    case Key::End:
      return UserMoveTo(last);
    case Key::PageUp:
      return UserMoveTo(std::max(0, at - PageSize()));
    case Key::PageDown:
      return UserMoveTo(std::min(last, at < 0 ? 0 : at + PageSize()));
    case Key::Enter:
      return OpenCurrent();
    default:
      return;
  }
}

bool TDirectoryListBox::ApplyProperty(const std::string& name, const LayoutValue& v, FormSite& form) {
  if (name == "ItemHeight")
    ItemHeight = v.AsInt();
  else if (name == "OnChange")
    OnChange = form.FindHandler<void(TObject*)>(v.AsIdentifier());
  else
    return TWinControl::ApplyProperty(name, v, form);
  // Each property handled here marks the control changed; any other name goes to the base class,
  // and its result is returned.
  Changed();
  return true;
}

void TDirectoryListBox::Loaded() {
  // Only components of the same owner are searched. The check for an empty name stops a box with
  // nothing pending from linking to a list whose Name is empty.
  if (!Owner()) return;
  for (TComponent* c : Owner()->Components()) {
    auto* box = dynamic_cast<TDriveComboBox*>(c);
    if (box && !box->dir_list_name_.empty() && box->dir_list_name_ == Name) box->SetDirList(this);
  }
}

// ---- TDriveComboBox

TDriveComboBox::TDriveComboBox(TComponent* owner) : TWinControl(owner) {
  TabStop = true;
  SetColor(clWindow);
  UpdateDrives();
  // Read after UpdateDrives and not checked against the drives found; ItemIndex gives -1 when the
  // letter is not among them.
  drive_ = win::GetCurrentDirectoryA()[0];
}

TDriveComboBox::~TDriveComboBox() {
  // Clears the list's back pointer, so a list that outlives the box never calls ListMoved on it.
  if (dir_list_) dir_list_->drive_box_ = nullptr;
}

void TDriveComboBox::UpdateDrives() {
  drives_.clear();
  win::DWORD mask = win::GetLogicalDrives();
  // Bit i of the mask stands for drive 'A' + i, so a mask with bits 2 and 3 set gives 'C' and 'D'.
  for (int i = 0; i < 26; ++i)
    if (mask & (win::DWORD{1} << i)) drives_.push_back(static_cast<char>('A' + i));
  Changed();
}

std::vector<std::string> TDriveComboBox::Items() const {
  std::vector<std::string> labels;
  // The labels are lowercase: 'D' gives "d:".
  for (char d : drives_) labels.push_back(std::string{static_cast<char>(d - 'A' + 'a'), ':'});
  return labels;
}

int TDriveComboBox::ItemIndex() const {
  auto it = std::find(drives_.begin(), drives_.end(), drive_);
  return it == drives_.end() ? -1 : static_cast<int>(it - drives_.begin());
}

void TDriveComboBox::SetDirList(TDirectoryListBox* list) {
  // Any pending name is dropped first, so a list loaded later under that name cannot relink over
  // an explicit choice.
  dir_list_name_.clear();
  if (dir_list_ == list) return;
  // Both old pairings are undone, this box's old list and the new list's old box, so each list has
  // at most one box and each box at most one list.
  if (dir_list_) dir_list_->drive_box_ = nullptr;
  dir_list_ = list;
  if (!list) return;
  if (list->drive_box_) list->drive_box_->dir_list_ = nullptr;
  list->drive_box_ = this;
  ListMoved(list->Directory()[0]);
}

void TDriveComboBox::ListMoved(char letter) {
  if (drive_ == letter) return;
  drive_ = letter;
  // A drive missing from the cached list, for example one mapped after the list was read, makes
  // the box read the system's drives again.
  if (ItemIndex() < 0) UpdateDrives();
  Changed();
}

void TDriveComboBox::ChooseDrive(char letter) {
  letter = UpperDrive(letter);
  if (letter == drive_) return;
  drive_ = letter;
  Changed();
  // The directory moves only when a list is linked and sits on another drive; without a list, the
  // box just shows the letter.
  if (!dir_list_ || dir_list_->Directory()[0] == letter) return;
  try {
    // "X:" is the drive's current directory, as the system remembers it.
    dir_list_->SetDirectory(std::string{letter, ':'});
  } catch (...) {
    // The box showed the choice before the move; on failure SetDirectory changed nothing, so the
    // list's drive is the right one to go back to, and the error is passed on.
    drive_ = dir_list_->Directory()[0];
    Changed();
    throw;
  }
}

void TDriveComboBox::UserSelect(int index) {
  Application->PostFor(this, [this, index] {
    if (!IsReachable()) return;
    if (CanFocus()) SetFocus();
    if (index >= 0 && index < static_cast<int>(drives_.size()))
      ChooseDrive(drives_[static_cast<size_t>(index)]);
  });
}

void TDriveComboBox::KeyDown(Key key) {
  int at = ItemIndex();
  int last = static_cast<int>(drives_.size()) - 1;
  // Up on the first drive and Down on the last do nothing; with the shown drive not in the list
  // (`at` -1), Down picks the first drive.
  if (key == Key::Up && at > 0)
    ChooseDrive(drives_[static_cast<size_t>(at - 1)]);
  else if (key == Key::Down && at < last)
    ChooseDrive(drives_[static_cast<size_t>(at + 1)]);
}

bool TDriveComboBox::ApplyProperty(const std::string& name, const LayoutValue& v, FormSite& form) {
  if (name != "DirList") return TWinControl::ApplyProperty(name, v, form);
  const std::string& list_name = v.AsIdentifier();
  // A name that is not found means the list comes later in the same layout.
  TComponent* found = Owner() ? Owner()->FindComponent(list_name) : nullptr;
  if (!found) {
    dir_list_name_ = list_name;  // not made yet: the list links itself once loaded
    return true;
  }
  auto* list = dynamic_cast<TDirectoryListBox*>(found);
  // The name exists but belongs to another kind of control, which is an error in the layout,
  // reported with its line.
  if (!list)
    throw Exception("layout line " + std::to_string(v.line) + ": " + list_name + " is not a directory list");
  SetDirList(list);
  return true;
}

}  // namespace ui
