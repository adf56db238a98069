#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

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

namespace {

// A test that skips (no tmpfs to mount, no user to become) has not run;
// under CI (CI=true) it fails, so a green run means every case ran.
class SkipFailsUnderCi : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo& test) override {
    if (test.result()->Skipped()) {
      ADD_FAILURE() << "skipped under CI=true: the case did not run";
    }
  }
};

bool UnderCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  ::SetUnhandledExceptionFilter(EndOnCrash);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  if (UnderCi()) {
    // Appended last, it sees the end of a test before the printer does.
    ::testing::UnitTest::GetInstance()->listeners().Append(
        new SkipFailsUnderCi);
  }
  return RUN_ALL_TESTS();
}
