// The lowest floor of wine_startup_bench.sh: a plain Win32 window (no Qt)
// of the form's size and place, with a title bar, close and minimize
// buttons, drawing one word in the dialog font.
//
//   wine_startup_win32 RESULT_FILE
//
// Writes what wine_startup_child writes: the times, in ms from the
// process's creation, to the first WM_PAINT (the window is on screen) and
// to the end of it, and the peak working set.

#include <windows.h>

#include <cstdio>
#include <string>

#include "bench/wine_startup_common.h"

namespace {

std::string resultFile;
double exposedMs = -1;
bool painted = false;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam,
                            LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      if (exposedMs < 0) exposedMs = quillon::bench::MsSinceProcessStart();
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      FillRect(dc, &paint.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
      SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
      SetBkMode(dc, TRANSPARENT);
      TextOutW(dc, 8, 8, L"Bare", 4);
      EndPaint(window, &paint);
      GdiFlush();
      if (!painted) {
        painted = true;
        const double now = quillon::bench::MsSinceProcessStart();
        PostQuitMessage(
            quillon::bench::WriteResult(resultFile, exposedMs, now) ? 0 : 1);
      }
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: wine_startup_win32 RESULT_FILE\n");
    return 2;
  }
  resultFile = argv[1];
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.lpszClassName = L"BareWin32";
  RegisterClassW(&windowClass);
  // The client area of the form's size, with the form's fixed frame.
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT frame{0, 0, 580, 446};
  AdjustWindowRect(&frame, style, FALSE);
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Bare", style,
                                194, 115, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr,
                                instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
