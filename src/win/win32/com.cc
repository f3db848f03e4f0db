// Component objects are ole32's, and the shell-link object is the system's own (CLSID_ShellLink): our
// interfaces wrap its IShellLinkA and IPersistFile, whose calling convention and table layout are the
// system's, not ours. Save keeps the mend of the emulation: the system writes the link under a temporary
// name beside the target, which then replaces the target in one step, so a failed save leaves nothing;
// a killed save's leftover is swept by the next save of the same name.
#include "win/com.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "win/paths.h"
#include "win/shell_link.h"
#include "win/shell_link_object.h"
#include "win/win32/temporary_files.h"

// clang-format off: the Windows headers come last, then the undef header (see undef_windows.h)
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>

#include "win/win32/undef_windows.h"
// clang-format on

namespace win {
namespace {

::GUID ToSystem(const GUID& g) {
  ::GUID out;
  static_assert(sizeof out == sizeof g);
  std::memcpy(&out, &g, sizeof out);
  return out;
}

std::wstring Wide(const char16_t* text) {
  return std::wstring(text, text + std::char_traits<char16_t>::length(text));
}

class ShellLink final : public ShellLinkObject {
 public:
  ShellLink(::IShellLinkA* link, ::IPersistFile* file) : link_(link), file_(file) {}

  // The contract's argument checks come first: the system object crashes on some of these (Wine's on
  // a null path) and takes targets no shortcut can hold.
  HRESULT GetPath(char* buffer, int size, void*, DWORD flags) override {
    if (!buffer || size <= 0) return E_INVALIDARG;
    // Through a buffer of full size: Wine fills a short buffer to its end without the closing zero.
    char whole[MAX_PATH + 1] = {};
    HRESULT hr = link_->GetPath(whole, sizeof whole, nullptr, flags);
    std::size_t length = std::min(std::strlen(whole), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, whole, length);
    buffer[length] = '\0';
    if (hr >= 0 && whole[0] == '\0') return S_FALSE;  // no target
    return hr;
  }
  HRESULT SetPath(const char* path) override {
    std::string full;
    if (!path || !GetFullPathName(path, full) || full.size() > kMaxLinkPathLength) return E_INVALIDARG;
    HRESULT hr = Changed(link_->SetPath(full.c_str()));
    return hr == S_FALSE ? S_OK : hr;
  }
  HRESULT SetArguments(const char* arguments) override {
    return Fits(arguments) ? Changed(link_->SetArguments(arguments)) : E_INVALIDARG;
  }
  HRESULT SetDescription(const char* text) override {
    return Fits(text) ? Changed(link_->SetDescription(text)) : E_INVALIDARG;
  }
  HRESULT SetWorkingDirectory(const char* folder) override {
    return Fits(folder) ? Changed(link_->SetWorkingDirectory(folder)) : E_INVALIDARG;
  }
  HRESULT SetShowCmd(int show_command) override { return Changed(link_->SetShowCmd(show_command)); }

  HRESULT GetClassID(CLSID* class_id) override {
    if (!class_id) return E_POINTER;
    ::CLSID id;
    HRESULT hr = file_->GetClassID(&id);
    if (hr >= 0) std::memcpy(class_id, &id, sizeof id);
    return hr;
  }
  HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
  HRESULT Load(const char16_t* file_name, DWORD mode) override {
    if (!file_name) return E_POINTER;
    HRESULT hr = file_->Load(Wide(file_name).c_str(), mode);
    if (hr >= 0) {
      current_ = Wide(file_name);
      dirty_ = false;
    }
    return hr;
  }
  HRESULT Save(const char16_t* file_name, bool remember) override {
    std::wstring target = file_name ? Wide(file_name) : current_;
    if (target.empty()) return E_INVALIDARG;
    win32::RemoveAbandonedTemporaries(target);
    const std::wstring temp = win32::TemporaryPathBeside(target);
    HRESULT hr = file_->Save(temp.c_str(), FALSE);
    if (hr >= 0 &&
        !::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      hr = HRESULT_FROM_WIN32(::GetLastError());
    if (hr < 0) {
      ::DeleteFileW(temp.c_str());
      return hr;
    }
    if (remember || !file_name) {
      current_ = target;
      dirty_ = false;
    }
    return S_OK;
  }
  HRESULT SaveCompleted(const char16_t*) override { return S_OK; }
  HRESULT GetCurFile(char16_t** file_name) override {
    if (!file_name) return E_POINTER;
    std::wstring name = current_.empty() ? L"*.lnk" : current_;
    auto* copy = static_cast<char16_t*>(CoTaskMemAlloc((name.size() + 1) * sizeof(char16_t)));
    if (!copy) return E_OUTOFMEMORY;
    std::memcpy(copy, name.c_str(), (name.size() + 1) * sizeof(char16_t));
    *file_name = copy;
    return current_.empty() ? S_FALSE : S_OK;
  }

 private:
  ~ShellLink() override {
    file_->Release();
    link_->Release();
  }
  // A string the link file can hold (its lengths are 16 bits).
  static bool Fits(const char* text) { return text && std::strlen(text) <= kMaxShellLinkString; }
  HRESULT Changed(HRESULT hr) {
    if (hr >= 0) dirty_ = true;
    return hr;
  }

  ::IShellLinkA* link_;
  ::IPersistFile* file_;
  std::wstring current_;
  bool dirty_ = false;
};

}  // namespace

HRESULT CoInitialize(void* reserved) { return ::CoInitialize(reserved); }

void CoUninitialize() { ::CoUninitialize(); }

HRESULT CoCreateInstance(const CLSID& class_id, IUnknown* outer, DWORD class_context, const IID& iid,
                         void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  ::IUnknown* created = nullptr;
  // The interface ids are our own constants, not the system's: its ids come from libuuid, whose one
  // object file holds every id the SDK names and would add 40 KB to the program.
  const ::CLSID system_class = ToSystem(class_id);
  const ::IID unknown_id = ToSystem(IID_IUnknown);
  const ::IID link_id = ToSystem(IID_IShellLinkA);
  const ::IID file_id = ToSystem(IID_IPersistFile);
  HRESULT hr = ::CoCreateInstance(system_class, nullptr, class_context, unknown_id,
                                  reinterpret_cast<void**>(&created));
  if (hr < 0) return hr;
  // Only the shell-link object has interfaces of ours to be handed out through.
  if (!(class_id == CLSID_ShellLink)) {
    created->Release();
    return REGDB_E_CLASSNOTREG;
  }
  if (outer != nullptr) {
    created->Release();
    return CLASS_E_NOAGGREGATION;
  }
  ::IShellLinkA* link = nullptr;
  ::IPersistFile* file = nullptr;
  hr = created->QueryInterface(link_id, reinterpret_cast<void**>(&link));
  if (hr >= 0) hr = created->QueryInterface(file_id, reinterpret_cast<void**>(&file));
  created->Release();
  if (hr < 0) {
    if (link) link->Release();
    return hr;
  }
  auto* wrapper = new ShellLink(link, file);
  hr = wrapper->QueryInterface(iid, object);
  wrapper->Release();
  return hr;
}

void* CoTaskMemAlloc(std::size_t size) { return ::CoTaskMemAlloc(size == 0 ? 1 : size); }
void CoTaskMemFree(void* memory) { ::CoTaskMemFree(memory); }

}  // namespace win
