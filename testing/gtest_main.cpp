#include <gtest/gtest.h>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>

namespace {

// Not 0, and not a multiple of 256: Wine hands the low byte to the shell.
constexpr UINT kCrashExitCode = 3;

// MinGW's GoogleTest catches no structured exceptions, and a crash would
// otherwise end in a debugger or, under Wine, possibly with exit code 0.
LONG WINAPI EndOnCrash(EXCEPTION_POINTERS* info) {
  char text[96];
  const int length = std::snprintf(
      text, sizeof text, "crash: exception 0x%08lx at %p\n",
      static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode),
      info->ExceptionRecord->ExceptionAddress);
  DWORD written = 0;
  if (length > 0) {
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), text,
                static_cast<DWORD>(length), &written, nullptr);
  }
  ::TerminateProcess(::GetCurrentProcess(), kCrashExitCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  ::SetUnhandledExceptionFilter(EndOnCrash);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
