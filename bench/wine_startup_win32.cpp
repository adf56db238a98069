// The Win32 floors of wine_startup_bench.sh, without Qt, both of the
// form's size, place and frame (title bar, close and minimize buttons):
// "word", a window drawing one word in the dialog font; "controls", a
// window with the form's native controls, of the same kinds and number in
// the same places (2 group boxes, 17 radio buttons, 8 edits, a button, 6
// scroll bars and 9 static texts, all in an 8-point "MS Sans Serif"), and
// its two swatches drawn on the window itself. The controls are Common
// Controls 6, drawn by the visual theme, as a Windows program that asks for
// the system's look gets them (and as Qt's Windows style draws the form).
//
//   wine_startup_win32 word|controls RESULT_FILE
//
// Writes what wine_startup_child writes: the times, in ms from the
// process's creation, to the window's first WM_PAINT (it is on screen) and
// to the end of the first paint of the window and every control, and the
// peak working set.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "bench/wine_startup_common.h"

namespace {

double exposedMs = -1;
bool painted = false;
bool controls = false;
HFONT font = nullptr;

struct TControl {
  const wchar_t* windowClass;
  const wchar_t* text;
  DWORD style;
  int left, top, width, height;
  int value = 0;  // a radio button checked (1), a scroll bar's position
};

constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_TABSTOP;
constexpr DWORD kBar = SBS_HORZ | WS_TABSTOP;

// In the order the form stacks them, bottom first. Each group's buttons sit in
// one column 8 pixels inside it, in 40-pixel rows; the boot default is on the
// first, the selection default on "European firmware", the background
// color's bars at 31.
constexpr TControl kControls[] = {
    {L"BUTTON", L"Boot default", BS_GROUPBOX, 8, 8, 329, 385},
    {L"BUTTON", L"", kRadio | WS_GROUP | WS_TABSTOP, 16, 25, 319, 40, 1},
    {L"BUTTON", L"", kRadio, 16, 65, 319, 40},
    {L"BUTTON", L"", kRadio, 16, 105, 319, 40},
    {L"BUTTON", L"", kRadio, 16, 145, 319, 40},
    {L"BUTTON", L"", kRadio, 16, 185, 319, 40},
    {L"BUTTON", L"", kRadio, 16, 225, 319, 40},
    {L"BUTTON", L"", kRadio, 16, 265, 319, 40},
    {L"BUTTON", L"", kRadio, 16, 305, 319, 40},
    {L"BUTTON", L"", kRadio, 16, 345, 319, 40},
    {L"BUTTON", L"Selection default", BS_GROUPBOX, 40, 48, 297, 345},
    {L"BUTTON", L"", kRadio | WS_GROUP | WS_TABSTOP, 48, 65, 287, 40},
    {L"BUTTON", L"", kRadio, 48, 105, 287, 40},
    {L"BUTTON", L"", kRadio, 48, 145, 287, 40},
    {L"BUTTON", L"", kRadio, 48, 185, 287, 40},
    {L"BUTTON", L"European firmware", kRadio, 48, 225, 287, 40, 1},
    {L"BUTTON", L"Drannet 0.31", kRadio, 48, 265, 287, 40},
    {L"BUTTON", L"Kelpie 0.99", kRadio, 48, 305, 287, 40},
    {L"BUTTON", L"SMC Recovery", kRadio, 48, 345, 287, 40},
    {L"EDIT", L"Fennick 1.5b", kEdit, 72, 72, 121, 21},
    {L"EDIT", L"Tethra", kEdit, 72, 112, 121, 21},
    {L"EDIT", L"Lumo", kEdit, 72, 152, 121, 21},
    {L"EDIT", L"Orvalis", kEdit, 72, 192, 121, 21},
    {L"EDIT", L"gp:\\gpmm\\fennick.fxe", kEdit, 200, 72, 121, 21},
    {L"EDIT", L"gp:\\gpmm\\tethra.fxe", kEdit, 200, 112, 121, 21},
    {L"EDIT", L"gp:\\gpmm\\lumo.fxe", kEdit, 200, 152, 121, 21},
    {L"EDIT", L"gp:\\gpmm\\orvalis.fxe", kEdit, 200, 192, 121, 21},
    {L"BUTTON", L"Make boot.ini", BS_PUSHBUTTON | WS_TABSTOP, 400, 240, 129,
     25},
    {L"SCROLLBAR", L"", kBar, 352, 48, 121, 17},
    {L"SCROLLBAR", L"", kBar, 352, 72, 121, 17},
    {L"SCROLLBAR", L"", kBar, 352, 96, 121, 17},
    {L"SCROLLBAR", L"", kBar, 352, 144, 121, 17, 31},
    {L"SCROLLBAR", L"", kBar, 352, 168, 121, 17, 31},
    {L"SCROLLBAR", L"", kBar, 352, 192, 121, 17, 31},
    {L"STATIC", L"Boot selector", SS_LEFT, 40, 32, 66, 17},
    {L"STATIC", L"Text color :", SS_LEFT, 352, 32, 53, 13},
    {L"STATIC", L"Red", SS_LEFT, 480, 56, 20, 13},
    {L"STATIC", L"Green", SS_LEFT, 480, 80, 29, 13},
    {L"STATIC", L"Blue", SS_LEFT, 480, 104, 21, 13},
    {L"STATIC", L"Background color :", SS_LEFT, 352, 128, 90, 13},
    {L"STATIC", L"Red", SS_LEFT, 480, 144, 20, 13},
    {L"STATIC", L"Green", SS_LEFT, 480, 168, 29, 13},
    {L"STATIC", L"Blue", SS_LEFT, 480, 192, 21, 13},
};

void CreateControls(HWND window, HINSTANCE instance) {
  for (const TControl& control : kControls) {
    const bool edit = std::wcscmp(control.windowClass, L"EDIT") == 0;
    HWND child = CreateWindowExW(
        edit ? WS_EX_CLIENTEDGE : 0, control.windowClass, control.text,
        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | control.style, control.left,
        control.top, control.width, control.height, window, nullptr, instance,
        nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (std::wcscmp(control.windowClass, L"SCROLLBAR") == 0) {
      SCROLLINFO info{sizeof info,
                      SIF_RANGE | SIF_POS | SIF_PAGE,
                      0,
                      31,
                      0,
                      control.value,
                      0};
      SetScrollInfo(child, SB_CTL, &info, FALSE);
    } else if (control.value) {
      SendMessageW(child, BM_SETCHECK, BST_CHECKED, 0);
    }
  }
}

// A swatch: a one-pixel black outline around its color.
void PaintSwatch(HDC dc, int left, int top, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  Rectangle(dc, left, top, left + 33, top + 33);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam,
                            LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      if (exposedMs < 0) exposedMs = quillon::bench::MsSinceProcessStart();
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      FillRect(dc, &paint.rcPaint, GetSysColorBrush(COLOR_BTNFACE));
      if (controls) {
        PaintSwatch(dc, 528, 72, RGB(0, 0, 0));
        PaintSwatch(dc, 528, 152, RGB(255, 255, 255));
      } else {
        SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        TextOutW(dc, 8, 8, L"Bare", 4);
      }
      EndPaint(window, &paint);
      painted = true;
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 ||
      (std::string(argv[1]) != "word" && std::string(argv[1]) != "controls")) {
    std::fprintf(stderr,
                 "usage: wine_startup_win32 word|controls RESULT_FILE\n");
    return 2;
  }
  controls = std::string(argv[1]) == "controls";
  const std::string resultFile = argv[2];
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  font = controls ? CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif")
                  : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor =
      LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.lpszClassName = L"BareWin32";
  RegisterClassW(&windowClass);
  // The client area of the form's size, with the form's fixed frame.
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT frame{0, 0, 580, 446};
  AdjustWindowRect(&frame, style, FALSE);
  HWND window =
      CreateWindowExW(0, windowClass.lpszClassName, L"Bare", style, 194, 115,
                      frame.right - frame.left, frame.bottom - frame.top,
                      nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  if (controls) {
    // Common Controls 6 for the controls of this thread: the manifest of
    // resource 2 (common_controls6.manifest), active from here on, makes
    // user32 take the controls' classes from it, loading it then.
    ACTCTXW context{};
    context.cbSize = sizeof context;
    context.dwFlags =
        ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
    context.hModule = instance;
    context.lpResourceName = MAKEINTRESOURCEW(2);
    HANDLE activation = CreateActCtxW(&context);
    ULONG_PTR cookie = 0;
    if (activation == INVALID_HANDLE_VALUE ||
        !ActivateActCtx(activation, &cookie)) {
      return 1;
    }
    CreateControls(window, instance);
  }
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  // The first paint is over once the window has painted and no window of
  // this thread (a control) waits to paint.
  MSG message;
  for (;;) {
    if (painted &&
        !PeekMessageW(&message, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE)) {
      GdiFlush();
      const double now = quillon::bench::MsSinceProcessStart();
      return quillon::bench::WriteResult(resultFile, exposedMs, now) ? 0 : 1;
    }
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) break;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 1;
}
