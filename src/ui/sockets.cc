/*
 * Runs one client TCP connection over Windows Sockets, either through blocking calls or through
 * one-shot socket watches registered with the application. SConnect parses Port, resolves IPAddr,
 * makes a socket and connects; FinishConnect moves state_ to Connected or Failed and then arms the
 * read watch. SetText queues bytes in unsent_, and SendPending drains them, registering a write
 * watch for whatever the system does not take at once. Readable peeks one byte to tell data from
 * the peer's end, and ReceiveText reads and re-arms the watch. In nonblocking mode every failure
 * reaches Fail through Later, and watch callbacks are skipped once the component is gone; watches_
 * holds the ids that are still registered, so they can be cancelled.
 */
#include "ui/sockets.h"

#include <algorithm>
#include <cstdlib>

#include "ui/application.h"
#include "ui/exceptions.h"
#include "ui/layout_value.h"

namespace ui {
namespace {

// One row of the table ErrorText searches. A code that is not listed gets the generic text.
struct ErrorDescription {
  int error;
  const char* text;
};

constexpr ErrorDescription kErrorTexts[] = {
    {win::WSAEINTR, "Interrupted function call"},
    {win::WSAEBADF, "Bad file handle"},
    {win::WSAEACCES, "Permission denied"},
    {win::WSAEFAULT, "Bad address"},
    {win::WSAEINVAL, "Invalid argument"},
    {win::WSAEMFILE, "Too many open sockets"},
    {win::WSAEWOULDBLOCK, "Resource temporarily unavailable"},
    {win::WSAEINPROGRESS, "Operation now in progress"},
    {win::WSAEALREADY, "Operation already in progress"},
    {win::WSAENOTSOCK, "Socket operation on a non-socket"},
    {win::WSAEAFNOSUPPORT, "Address family not supported"},
    {win::WSAEADDRINUSE, "Address already in use"},
    {win::WSAEADDRNOTAVAIL, "Cannot assign requested address"},
    {win::WSAENETDOWN, "Network is down"},
    {win::WSAENETUNREACH, "Network is unreachable"},
    {win::WSAECONNABORTED, "Connection aborted"},
    {win::WSAECONNRESET, "Connection reset by peer"},
    {win::WSAENOBUFS, "No buffer space available"},
    {win::WSAEISCONN, "Socket is already connected"},
    {win::WSAENOTCONN, "Socket is not connected"},
    {win::WSAESHUTDOWN, "Cannot send after socket shutdown"},
    {win::WSAETIMEDOUT, "Connection timed out"},
    {win::WSAECONNREFUSED, "Connection refused"},
    {win::WSAEHOSTUNREACH, "No route to host"},
    {win::WSASYSNOTREADY, "Network subsystem is unavailable"},
    {win::WSAVERNOTSUPPORTED, "Windows Sockets version not supported"},
    {win::WSANOTINITIALISED, "Windows Sockets not started"},
    {win::WSAHOST_NOT_FOUND, "Host not found"},
    {win::WSATRY_AGAIN, "Host not found, try again"},
    {win::WSANO_RECOVERY, "Non-recoverable lookup failure"},
    {win::WSANO_DATA, "No address for the name"},
};

// "9000" -> 9000; false for anything but a decimal number from 1 to 65535.
bool ParsePort(const std::string& text, std::uint16_t& port) {
  // Anything longer than five digits is out of range anyway. This also caps `value` at 99999, so
  // the arithmetic below cannot overflow.
  if (text.empty() || text.size() > 5) return false;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  // "0" and "65536".."99999" pass the digit check but are rejected here. For example, "65536"
  // gives false and leaves `port` untouched.
  if (value < 1 || value > 65535) return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

// Waits up to `timeout_seconds` (0: no limit) for `events` on `s`. 0 when ready, else a WSA error.
int WaitFor(win::SOCKET s, short events, int timeout_seconds) {
  win::WSAPOLLFD fd{s, events, 0};
  // Seconds are converted to the milliseconds WSAPoll takes, so 60 becomes 60000; -1 makes WSAPoll
  // wait with no limit.
  int ready = win::WSAPoll(&fd, 1, timeout_seconds > 0 ? timeout_seconds * 1000 : -1);
  if (ready == win::SOCKET_ERROR) return win::WSAGetLastError();
  // No ready socket means the time ran out. That is turned into WSAETIMEDOUT so callers handle it
  // like any other error.
  return ready == 0 ? win::WSAETIMEDOUT : 0;
}

}  // namespace

std::string TSockets::ErrorText(int error) {
  for (const auto& e : kErrorTexts)
    if (e.error == error) return std::string(e.text) + " (" + std::to_string(error) + ")";
  return "Windows Sockets error (" + std::to_string(error) + ")";
}

TSockets::TSockets(TComponent* owner, StartSockets start_sockets) : TControl(owner) {
  win::WSADATA data;
  // `start_sockets` is win::WSAStartup unless the caller supplies another function.
  int error = start_sockets(win::MAKEWORD(1, 1), &data);
  // If the library starts but settles on another version, that start is undone with WSACleanup and
  // reported as WSAVERNOTSUPPORTED.
  if (error == 0 && data.wVersion != win::MAKEWORD(1, 1)) {
    win::WSACleanup();
    error = win::WSAVERNOTSUPPORTED;
  }
  if (error != 0) {
    // Without the socket library the program cannot go on: it tells the user and ends, whichever
    // button is pressed.
    if (Application)
      Application->MessageBox("Could not start Windows Sockets 1.1 (WSAStartup): " + ErrorText(error),
                              "WINSOCK ERROR", MB_OKCANCEL);
    // The exit code is 0 whether OK or Cancel was pressed, because the button's result is not
    // looked at.
    std::exit(0);
  }
}

// Cancelling the registered watches first means that no later callback can reach this object.
// WSACleanup balances the successful start in the constructor.
TSockets::~TSockets() {
  if (Application)
    for (int id : watches_) Application->CancelSocketWatch(id);
  if (socket_ != win::INVALID_SOCKET) win::closesocket(socket_);
  win::WSACleanup();
}

// The work is posted through the application tied to this component, so it runs from the message
// loop and never inside the caller.
void TSockets::Later(std::function<void()> work) { Application->PostFor(this, std::move(work)); }

void TSockets::Watch(short events, std::function<void(short)> ready) {
  // The callback needs its own id to remove it from watches_, but the id exists only after
  // WatchSocket returns. The shared int is filled in after registration and read when the callback
  // runs.
  auto id = std::make_shared<int>(0);
  *id = Application->WatchSocket(
      socket_, events, [this, alive = Lifetime(), id, ready = std::move(ready)](short revents) {
        // `alive` comes from Lifetime(). Once it has expired, the component is destroyed and
        // `this` must not be touched.
        if (alive.expired()) return;
        // Watches are one-shot, so a fired watch is no longer registered. Its id leaves watches_
        // before the handler runs, and the handler is then free to register a new one.
        watches_.erase(std::remove(watches_.begin(), watches_.end(), *id), watches_.end());
        ready(revents);
      });
  watches_.push_back(*id);
}

void TSockets::Fail(win::SOCKET socket, int error) {
  std::string message = ErrorText(error);
  // An assigned OnErrorOccurred takes the place of the application's error display; the display is
  // used only when no handler is set.
  if (OnErrorOccurred)
    OnErrorOccurred(this, socket, error, message);
  else
    Application->ShowException(message);
}

// ---- connecting

void TSockets::SConnect() {
  // This is the only failure raised at once, as an exception, rather than reported later through
  // Fail.
  if (state_ == State::Connecting || state_ == State::Connected)
    throw Exception(Name + ": a connection is already " + (Connected() ? "open" : "being made"));
  if (state_ == State::Failed) {
    // A socket whose connect failed is of no further use; a new attempt needs a new one.
    for (int id : watches_) Application->CancelSocketWatch(id);
    watches_.clear();
    write_watched_ = read_watched_ = false;
    if (socket_ != win::INVALID_SOCKET) win::closesocket(socket_);
    socket_ = win::INVALID_SOCKET;
  }
  // Bytes queued for an earlier attempt never go out on the new connection. Clearing peer_closed_
  // lets the read watch start again.
  unsent_.clear();
  peer_closed_ = false;
  state_ = State::Connecting;

  // Failures before the connect is under way are reported like the connect's own: later, as messages.
  auto fail_early = [this](int error) {
    // Marking the attempt Failed first is what lets a later SConnect close this socket and retry.
    state_ = State::Failed;
    // socket_ is captured now. It is INVALID_SOCKET when the failure came before any socket was
    // made, as with a bad port or a failed lookup.
    win::SOCKET s = socket_;
    if (NonBlocking)
      Later([this, s, error] { Fail(s, error); });
    else
      Fail(s, error);
  };
  std::uint16_t port = 0;
  // For example, "90x0", "" or "65536" ends the attempt here with WSAEINVAL.
  if (!ParsePort(Port, port)) return fail_early(win::WSAEINVAL);
  std::uint32_t address = 0;
  if (!win::ResolveHostName(IPAddr, address)) return fail_early(win::WSAGetLastError());
  socket_ = win::TcpSocket();
  if (socket_ == win::INVALID_SOCKET) return fail_early(win::WSAGetLastError());

  int error = win::Connect(socket_, address, port) == 0 ? 0 : win::WSAGetLastError();
  if (!NonBlocking) {
    // In blocking mode, a connect that would block waits for writability for up to Timeout
    // seconds; an expired wait becomes WSAETIMEDOUT.
    if (error == win::WSAEWOULDBLOCK) error = WaitFor(socket_, win::POLLWRNORM, Timeout);
    // Writability alone does not say whether the connect succeeded. The socket's own error value
    // decides.
    if (error == 0) error = win::SocketError(socket_);
    FinishConnect(error);
  } else if (error == win::WSAEWOULDBLOCK) {
    // The write watch fires once the connect has settled either way, and SocketError tells
    // FinishConnect which way.
    Watch(win::POLLWRNORM, [this](short) { FinishConnect(win::SocketError(socket_)); });
  } else {
    // Connected (or refused) at once: still told as a message, never from inside SConnect.
    Later([this, error] { FinishConnect(error); });
  }
}

void TSockets::FinishConnect(int error) {
  if (error != 0) {
    state_ = State::Failed;
    return Fail(socket_, error);
  }
  state_ = State::Connected;
  if (OnSessionConnected) OnSessionConnected(this, socket_);
  // WatchReadable looks at the handlers only now, so handlers assigned inside OnSessionConnected
  // still count.
  WatchReadable();
}

// ---- sending

void TSockets::SetText(const std::string& text) {
  // Text sent while not Connected (Idle, Connecting or Failed) is reported as WSAENOTCONN and not
  // kept for later.
  if (state_ != State::Connected) {
    win::SOCKET s = socket_;
    if (NonBlocking)
      Later([this, s] { Fail(s, win::WSAENOTCONN); });
    else
      Fail(s, win::WSAENOTCONN);
    return;
  }
  unsent_ += text;
  if (!NonBlocking) return BlockingSend();
  // While a write watch is pending, earlier bytes are still queued. Sending now could put the new
  // bytes ahead of them, so the new bytes wait and the watch's callback sends everything in order.
  if (!write_watched_) SendPending();
}

void TSockets::SendPending() {
  while (!unsent_.empty()) {
    // send may take only part of the queue; whatever it leaves stays at the front of unsent_.
    int sent = win::send(socket_, unsent_.data(), static_cast<int>(unsent_.size()), 0);
    if (sent == win::SOCKET_ERROR) {
      int error = win::WSAGetLastError();
      // The system buffers are full for now. The loop stops, and the write watch below sends the
      // rest later.
      if (error == win::WSAEWOULDBLOCK) break;
      // What could not be sent is dropped: the connection that was to carry it has failed.
      unsent_.clear();
      win::SOCKET s = socket_;
      // Even from a watch callback the failure goes through Later, so each failed SetText produces
      // one posted error.
      Later([this, s, error] { Fail(s, error); });
      return;
    }
    // For example, with 10 bytes queued and 4 taken, 6 remain and the loop tries to send them.
    unsent_.erase(0, static_cast<std::size_t>(sent));
  }
  if (unsent_.empty() || write_watched_) return;
  // The flag keeps at most one write watch alive, and SetText checks it before sending.
  write_watched_ = true;
  Watch(win::POLLWRNORM, [this](short) {
    write_watched_ = false;
    SendPending();
  });
}

void TSockets::BlockingSend() {
  while (!unsent_.empty()) {
    int sent = win::send(socket_, unsent_.data(), static_cast<int>(unsent_.size()), 0);
    int error = sent == win::SOCKET_ERROR ? win::WSAGetLastError() : 0;
    // A full buffer waits for up to Timeout seconds, then the loop sends again; an expired wait
    // becomes an error.
    if (error == win::WSAEWOULDBLOCK) error = WaitFor(socket_, win::POLLWRNORM, Timeout);
    if (error != 0) {
      unsent_.clear();
      return Fail(socket_, error);
    }
    // After a wait, `sent` is still SOCKET_ERROR (-1), so nothing may be erased on that pass.
    if (sent > 0) unsent_.erase(0, static_cast<std::size_t>(sent));
  }
}

// ---- receiving

void TSockets::WatchReadable() {
  // Nobody listens for bytes or the peer's end: nothing is watched and such news is dropped.
  if (!OnDataAvailable && !OnSessionClosed) return;
  // There is at most one read watch, and none once the peer has ended or outside the Connected
  // state.
  if (read_watched_ || peer_closed_ || state_ != State::Connected) return;
  read_watched_ = true;
  Watch(win::POLLRDNORM, [this](short) {
    read_watched_ = false;
    Readable();
  });
}

void TSockets::Readable() {
  char probe;
  // Peeking one byte tells data from the end of stream without consuming anything; the bytes stay
  // for ReceiveText.
  int peeked = win::recv(socket_, &probe, 1, win::MSG_PEEK);
  // A recv result of 0 is the peer's orderly end. No watch is re-armed, so OnSessionClosed is
  // raised only once.
  if (peeked == 0) {
    peer_closed_ = true;
    if (OnSessionClosed) OnSessionClosed(this, socket_);
    return;
  }
  if (peeked == win::SOCKET_ERROR) {
    int error = win::WSAGetLastError();
    // Readiness with nothing to read yet is simply watched again.
    if (error == win::WSAEWOULDBLOCK) return WatchReadable();
    // Any other error ends reading. peer_closed_ stops both further watches and further reads.
    peer_closed_ = true;
    return Fail(socket_, error);
  }
  if (!OnDataAvailable) {
    ReceiveText();  // bytes nobody asked for are dropped; ReceiveText watches again
    return;
  }
  // The next notice comes once the handler (now or later) has called ReceiveText.
  OnDataAvailable(this, socket_);
}

std::string TSockets::ReceiveText() {
  if (state_ != State::Connected || peer_closed_) return "";
  // The buffer is at least one byte long, so a setting of 0 or less still reads something.
  std::string bytes(static_cast<std::size_t>(std::max(1, MaximumReceiveLength)), '\0');
  int received = win::recv(socket_, bytes.data(), static_cast<int>(bytes.size()), 0);
  // An error (-1) or an end (0) gives an empty result. With MaximumReceiveLength 4 and "welcome"
  // waiting, the first call returns "welc" and the next returns "ome".
  bytes.resize(received > 0 ? static_cast<std::size_t>(received) : 0);
  // An end of stream or an error is left in place for the watch to find and report.
  WatchReadable();
  return bytes;
}

// ---- layouts

bool TSockets::ApplyProperty(const std::string& name, const LayoutValue& v, FormSite& form) {
  auto missing = [&v] {
    return Exception("layout line " + std::to_string(v.line) + ": no handler " + v.text);
  };
  // The handler is looked up by name with the two-argument notify signature. A name registered
  // with another signature is not found, and the layout raises.
  auto bind = [&](TSocketNotifyEvent& event) {
    event = form.FindHandler<void(TObject*, win::SOCKET)>(v.AsIdentifier());
    if (!event) throw missing();
  };
  if (name == "Port")
    Port = v.kind == LayoutValue::Integer ? std::to_string(v.number) : v.AsString();
  else if (name == "IPAddr")
    IPAddr = v.AsString();
  else if (name == "NonBlocking")
    NonBlocking = v.AsBool();
  else if (name == "Timeout")
    Timeout = v.AsInt();
  else if (name == "MaximumReceiveLength")
    MaximumReceiveLength = v.AsInt();
  else if (name == "OnSessionConnected")
    bind(OnSessionConnected);
  else if (name == "OnDataAvailable")
    bind(OnDataAvailable);
  else if (name == "OnDataNeeded")
    bind(OnDataNeeded);
  else if (name == "OnSessionAvailable")
    bind(OnSessionAvailable);
  else if (name == "OnSessionClosed")
    bind(OnSessionClosed);
  else if (name == "OnErrorOccurred") {
    // The error handler has its own four-argument signature, so it cannot go through `bind`.
    OnErrorOccurred =
        form.FindHandler<void(TObject*, win::SOCKET, int, const std::string&)>(v.AsIdentifier());
    if (!OnErrorOccurred) throw missing();
  } else
    return TControl::ApplyProperty(name, v, form);
  return true;
}

}  // namespace ui
