// A UI Automation client inside the program's own process, for the tests of
// what Windows screen readers get. Wine cannot be the client: its UIA client
// is mostly stubs, says no client listens (so Qt raises no events), and its
// navigation of a Qt window hangs both for good.
//
// The probe takes the place of the functions that Qt looks up in
// UIAutomationCore.dll, through the program's own import of GetProcAddress
// (InstallUiaProbe() must come before the first WM_GETOBJECT):
// UiaClientsAreListening answers TRUE, as Windows does while a screen
// reader runs; UiaReturnRawElementProvider hands the window's root provider
// to the probe instead of to a client; the events Qt raises are recorded.
// Everything runs on the window's own thread, where Qt's providers answer.

#ifndef QUILLON_TESTING_UIA_PROBE_H_
#define QUILLON_TESTING_UIA_PROBE_H_

// windows.h first; not uiautomation.h, whose function declarations name a
// parameter "new".
// clang-format off
#include <windows.h>
#include <uiautomationcore.h>
// clang-format on

#include <string>
#include <vector>

namespace quillon::testing {

// The identifiers this probe's users need, which MinGW's headers lack.
enum : int {
  kUiaRootObjectId = -25,
  kUiaInvokePattern = 10000,
  kUiaValuePattern = 10002,
  kUiaRangeValuePattern = 10003,
  kUiaSelectionItemPattern = 10010,
  kUiaTextPattern = 10014,
  kUiaFocusChangedEvent = 20005,
  kUiaTextSelectionChangedEvent = 20014,
  kUiaTextChangedEvent = 20015,
  kUiaControlTypeProperty = 30003,
  kUiaNameProperty = 30005,
  kUiaAutomationIdProperty = 30011,
  kUiaHelpTextProperty = 30013,
  kUiaRangeValueValueProperty = 30047,
  kUiaPositionInSetProperty = 30152,
  kUiaSizeOfSetProperty = 30153,
  kUiaFullDescriptionProperty = 30159,
  kUiaButtonControl = 50000,
  kUiaEditControl = 50004,
  kUiaImageControl = 50006,
  kUiaRadioButtonControl = 50013,
  kUiaSliderControl = 50015,
  kUiaGroupControl = 50026,
  kUiaWindowControl = 50032,
};

// An event as Qt raised it.
struct TUiaEvent {
  enum Kind { kAutomation, kPropertyChanged, kNotification };
  Kind kind;
  int id;                // the event's or the property's; 0: a notification
  std::wstring element;  // the raising element's AutomationId
  std::wstring text;     // a property's new text, a notification's text
};

// False when the program imports no GetProcAddress to stand in for.
bool InstallUiaProbe();

// The root provider of the top-level window `hwnd`, as its WM_GETOBJECT
// answers a client; null when it answers none. The caller releases it.
IRawElementProviderSimple* UiaRootProvider(HWND hwnd);

// Every event raised since the last ClearUiaEvents().
const std::vector<TUiaEvent>& UiaEvents();
void ClearUiaEvents();

// A property of `element` as text (empty when it has none, or no text)
// and as a number (-1 when it has none).
std::wstring UiaText(IRawElementProviderSimple* element, int property);
int UiaNumber(IRawElementProviderSimple* element, int property);
// Whether `element` offers the control pattern `pattern`.
bool UiaHasPattern(IRawElementProviderSimple* element, int pattern);

}  // namespace quillon::testing

#endif  // QUILLON_TESTING_UIA_PROBE_H_
