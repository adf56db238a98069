// A test helper for atomic_file_win_test.cpp: another program that holds a
// file open for a moment, sharing nothing, as a virus scanner or the search
// indexer does.
//
//   file_holder <file> <take event> <held event> <release event>
//
// Once the test sets the take event, it opens the file, sets the held
// event, and keeps the file until the test sets the release event (a
// release before the take ends it at once). Exit
// code 0, or: 2 the file did not open, 3 an event is missing, 4 no release
// came within a minute (the test is gone).

#include "config/long_path_win.h"

#include <shellapi.h>

namespace {

HANDLE OpenNamedEvent(const wchar_t* name) {
  return ::OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, name);
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 5) return 3;
  HANDLE take = OpenNamedEvent(argv[2]);
  HANDLE held = OpenNamedEvent(argv[3]);
  HANDLE release = OpenNamedEvent(argv[4]);
  if (take == nullptr || held == nullptr || release == nullptr) return 3;
  constexpr DWORD kMinute = 60 * 1000;
  // Let go before it took the file: nothing to hold.
  const HANDLE first[] = {take, release};
  const DWORD started = ::WaitForMultipleObjects(2, first, FALSE, kMinute);
  if (started == WAIT_OBJECT_0 + 1) return 0;
  if (started != WAIT_OBJECT_0) return 4;
  HANDLE file = quillon::win32::Open(quillon::TWin32Path(argv[1]), GENERIC_READ,
                                     0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (file == INVALID_HANDLE_VALUE) return 2;
  ::SetEvent(held);
  const DWORD waited = ::WaitForSingleObject(release, kMinute);
  ::CloseHandle(file);
  return waited == WAIT_OBJECT_0 ? 0 : 4;
}
