// What every implementation's shell-link object shares: the interfaces it hands out (IShellLinkA, and
// IPersistFile; IUnknown and IPersist through them), its reference count, and the count of live objects
// that LiveComObjects reports. An implementation derives from it and supplies the interfaces' own
// calls; the object deletes itself at its last Release. No blocking.
#pragma once

#include <atomic>

#include "win/com.h"

namespace win {

class ShellLinkObject : public IShellLinkA, public IPersistFile {
 public:
  ShellLinkObject(const ShellLinkObject&) = delete;
  ShellLinkObject& operator=(const ShellLinkObject&) = delete;

  HRESULT QueryInterface(const IID& iid, void** object) final;
  ULONG AddRef() final;
  ULONG Release() final;

 protected:
  ShellLinkObject();  // made with one reference, the maker's
  virtual ~ShellLinkObject();

 private:
  std::atomic<ULONG> references_{1};
};

}  // namespace win
