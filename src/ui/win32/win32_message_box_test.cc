// The Win32 backend's message boxes under Wine: the system's own dialog, whose modal loop keeps the
// framework's ticks and sockets going and ends on the quit request, and the framework's box laid out to
// fit the work area.
#include "support/win32/backend_fixture.h"

namespace ui {
namespace {

// The system's message box open now with this caption, or null.
HWND SystemBox(const char* caption) { return ::FindWindowA("#32770", caption); }

// Message boxes are the system's: its dialog with the buttons asked for. While one is open its modal
// loop keeps the framework going: timer ticks and a socket's readiness arrive, and input queued for the
// form below is dropped, as it would be under the framework's own box.
TEST_F(Win32BackendTest, TheSystemsMessageBoxKeepsTicksAndSocketsGoing) {
  testing_support::Watchdog watchdog(std::chrono::seconds(60), "the system's message box to close");
  Show();
  testing_support::LoopbackServer server("127.0.0.1");
  win::WSADATA data;
  ASSERT_EQ(win::WSAStartup(0x0101, &data), 0);  // version 1.1
  win::SOCKET client = win::TcpSocket();
  ASSERT_NE(client, win::INVALID_SOCKET);
  std::uint32_t loopback = 0x7F000001;
  win::Connect(client, loopback, server.port());
  bool connected = false;
  app.WatchSocket(client, win::POLLWRNORM, [&](short) { connected = true; });

  auto* timer = new TTimer(form);
  timer->SetInterval(30);
  int ticks = 0;
  bool form_enabled = true, ok = false, cancel = false;
  timer->OnTimer = [&](TObject*) {
    HWND box = SystemBox("Box test");
    if (!box || ++ticks < 3 || !connected) return;
    form_enabled = ::IsWindowEnabled(FormWindow());
    ok = ::GetDlgItem(box, IDOK) != nullptr;
    cancel = ::GetDlgItem(box, IDCANCEL) != nullptr;
    timer->SetEnabled(false);
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  };
  app.InputClick(form->Go);  // queued before the box: it reaches the form only under it
  int answer = app.MessageBox("Ticks and sockets go on.", "Box test", MB_OKCANCEL | MB_ICONERROR);
  EXPECT_EQ(answer, IDOK);
  EXPECT_GE(ticks, 3);
  EXPECT_TRUE(connected);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(cancel);
  EXPECT_FALSE(form_enabled);
  EXPECT_EQ(form->clicks, 0);
  Settle();
  EXPECT_EQ(SystemBox("Box test"), nullptr);
  EXPECT_TRUE(::IsWindowEnabled(FormWindow()));
  win::closesocket(client);
  win::WSACleanup();
}

// A quit request taken inside the box (a timer closes the main form) ends the box as cancelled; a box
// opened afterwards ends at once.
TEST_F(Win32BackendTest, TheQuitRequestEndsTheSystemsMessageBox) {
  testing_support::Watchdog watchdog(std::chrono::seconds(60), "the quit request to end the box");
  Show();
  auto* timer = new TTimer(form);
  timer->SetInterval(30);
  bool box_seen = false;
  timer->OnTimer = [&](TObject*) {
    if (!SystemBox("Quit test")) return;
    box_seen = true;
    form->Close();  // the main form: the application terminates
  };
  EXPECT_EQ(app.MessageBox("The program ends.", "Quit test", MB_OKCANCEL), IDCANCEL);
  EXPECT_TRUE(box_seen);
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(app.MessageBox("Never shown.", "Quit test", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(app.MessageBox("Never shown.", "Quit test", MB_OK), IDOK);
}

// A box laid out for this screen fits on it at any DPI: its long line is wrapped, not cut off.
TEST_F(Win32BackendTest, AMessageBoxWithALongLineFitsOnTheWorkArea) {
  RECT work;
  ASSERT_TRUE(::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  int work_width = work.right - work.left;
  EXPECT_LE(Scaled(backend.WorkAreaWidth()), work_width);
  EXPECT_GT(Scaled(backend.WorkAreaWidth() + 2), work_width);
  std::string text = "There was an error installing Vantiro.\r\r";
  for (int i = 0; i < 8; ++i) text += "Be sure that you have closed any previous version that is running. ";
  TMessageForm box(nullptr, text, "Setup", MB_OK | MB_ICONERROR);
  EXPECT_LE(Scaled(box.Width()), work_width);
  EXPECT_LE(box.Message->Left() + box.Message->Width(), box.Width());
  EXPECT_NE(box.Message->Caption(), text);
}

}  // namespace
}  // namespace ui
