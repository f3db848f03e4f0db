/*
 * Turns failed component-object calls into EOleSysError carrying the system's message or the code
 * in hex, and creates objects through that check.
 */
#include "ui/ole.h"

#include <cstdint>

#include "win/hex.h"

namespace ui {

std::string OleErrorMessage(win::HRESULT hr) {
  std::string message = win::SystemErrorMessage(hr);
  // The code is printed unsigned in eight hex digits, so 0x8000DEAD gives "OLE error 8000dead".
  if (message.empty()) message = "OLE error " + win::Hex(static_cast<std::uint32_t>(hr), 8);
  return message;
}

void OleCheck(win::HRESULT hr) {
  if (win::SUCCEEDED(hr)) return;
  throw EOleSysError(OleErrorMessage(hr), hr);
}

ComPtr<win::IUnknown> CreateComObject(const win::CLSID& class_id) {
  ComPtr<win::IUnknown> object;
  OleCheck(win::CoCreateInstance(class_id, nullptr, win::CLSCTX_INPROC_SERVER | win::CLSCTX_LOCAL_SERVER,
                                 win::IID_IUnknown, object.put()));
  return object;
}

}  // namespace ui
