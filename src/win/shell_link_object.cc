/*
 * Counts live shell-link objects in a process-wide atomic, raised by each constructor and lowered
 * by each destructor. It also gives the shared QueryInterface, which adds a reference on success,
 * and Release, which deletes the object when the count reaches zero.
 */
#include "win/shell_link_object.h"

namespace win {
namespace {

std::atomic<int> live_objects{0};

}  // namespace

ShellLinkObject::ShellLinkObject() { ++live_objects; }
ShellLinkObject::~ShellLinkObject() { --live_objects; }

HRESULT ShellLinkObject::QueryInterface(const IID& iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IShellLinkA) {
    *object = static_cast<IShellLinkA*>(this);
  } else if (iid == IID_IPersist || iid == IID_IPersistFile) {
    *object = static_cast<IPersistFile*>(this);
  } else {
    *object = nullptr;
    // On failure *object is set to null and no reference is added.
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG ShellLinkObject::AddRef() { return ++references_; }

ULONG ShellLinkObject::Release() {
  ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

int LiveComObjects() { return live_objects.load(); }

}  // namespace win
