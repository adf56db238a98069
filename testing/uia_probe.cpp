#include "testing/uia_probe.h"

#include <oleauto.h>

#include <cstring>
#include <cwchar>

namespace quillon::testing {

namespace {

using TGetProcAddress = FARPROC(WINAPI*)(HMODULE, LPCSTR);

// Null until the import is patched, which is also how InstallUiaProbe() knows that it has run.
TGetProcAddress realGetProcAddress = nullptr;
// Owns one reference while set; UiaRootProvider() passes that reference on to its caller.
IRawElementProviderSimple* root = nullptr;

std::vector<TUiaEvent>& Events() {
  static std::vector<TUiaEvent> events;
  return events;
}

std::wstring AutomationId(IRawElementProviderSimple* element) {
  return element == nullptr ? L"" : UiaText(element, kUiaAutomationIdProperty);
}

BOOL WINAPI ClientsAreListening() { return TRUE; }

LRESULT WINAPI ReturnRawElementProvider(HWND, WPARAM, LPARAM lParam,
                                        IRawElementProviderSimple* element) {
  // The cast keeps the low 32 bits, so 0xFFFFFFE7 matches -25 whether or not the upper half of
  // lParam was sign-extended.
  if (static_cast<long>(lParam) == kUiaRootObjectId && element != nullptr) {
    // AddRef comes before Release, as `element` may be the very provider that `root` already
    // holds.
    element->AddRef();
    if (root != nullptr) root->Release();
    root = element;
  }
  return 0;
}

// Wine's would build its own client-side nodes; a screen reader needs none.
HRESULT WINAPI HostProviderFromHwnd(HWND, IRawElementProviderSimple** host) {
  *host = nullptr;
  return S_OK;
}

HRESULT WINAPI RaiseAutomationEvent(IRawElementProviderSimple* element,
                                    int id) {
  Events().push_back(
      {TUiaEvent::kAutomation, int(id), AutomationId(element), L""});
  return S_OK;
}

HRESULT WINAPI RaisePropertyChanged(IRawElementProviderSimple* element,
                                    PROPERTYID id, VARIANT, VARIANT now) {
  std::wstring text;
  // Only text is kept: a number or a boolean is recorded as an event with empty text. The VARIANT
  // stays the caller's, so the string is copied and not freed.
  if (now.vt == VT_BSTR && now.bstrVal != nullptr) {
    text.assign(now.bstrVal, SysStringLen(now.bstrVal));
  }
  Events().push_back(
      {TUiaEvent::kPropertyChanged, int(id), AutomationId(element), text});
  return S_OK;
}

HRESULT WINAPI RaiseNotification(IRawElementProviderSimple* element, int, int,
                                 BSTR text, BSTR) {
  Events().push_back({TUiaEvent::kNotification, 0, AutomationId(element),
                      text == nullptr
                          ? std::wstring()
                          : std::wstring(text, SysStringLen(text))});
  return S_OK;
}

// What GetProcAddress returns, from any function.
template <typename F>
FARPROC Generic(F* function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

bool IsUiaModule(HMODULE module) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  // A length of MAX_PATH means a truncated path, whose last part cannot be relied on.
  if (length == 0 || length >= MAX_PATH) return false;
  const wchar_t* name = std::wcsrchr(path, L'\\');
  return _wcsicmp(name == nullptr ? path : name + 1, L"uiautomationcore.dll") ==
         0;
}

FARPROC WINAPI ProbeGetProcAddress(HMODULE module, LPCSTR name) {
  // An ordinal is no name.
  if (HIWORD(reinterpret_cast<ULONG_PTR>(name)) != 0 && IsUiaModule(module)) {
    struct TStandIn {
      const char* name;
      FARPROC function;
    };
    static const TStandIn kStandIns[] = {
        {"UiaClientsAreListening", Generic(&ClientsAreListening)},
        {"UiaReturnRawElementProvider", Generic(&ReturnRawElementProvider)},
        {"UiaHostProviderFromHwnd", Generic(&HostProviderFromHwnd)},
        {"UiaRaiseAutomationEvent", Generic(&RaiseAutomationEvent)},
        {"UiaRaiseAutomationPropertyChangedEvent",
         Generic(&RaisePropertyChanged)},
        {"UiaRaiseNotificationEvent", Generic(&RaiseNotification)},
    };
    // A name that is not in the table falls through to the real lookup, even for this module.
    for (const TStandIn& standIn : kStandIns) {
      if (std::strcmp(name, standIn.name) == 0) return standIn.function;
    }
  }
  return realGetProcAddress(module, name);
}

// Points the program's import of `function` from `dll` at `replacement`.
bool PatchImport(const char* dll, const char* function, void* replacement,
                 void** original) {
  // The executable's own import table; each DLL has a separate one, which stays as it is.
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt =
      reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(
           base + imports.VirtualAddress);
       entry->Name != 0; ++entry) {
    // Without OriginalFirstThunk there are no names left to search, since the loader has
    // overwritten FirstThunk with addresses.
    if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), dll) != 0 ||
        entry->OriginalFirstThunk == 0) {
      continue;
    }
    // The two arrays run in parallel: the name at index i belongs to the address in slot i, so
    // both pointers must advance together.
    auto* names =
        reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      // An import by ordinal holds a number here, not the offset of a name.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(
          base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) !=
          0) {
        continue;
      }
      DWORD protection = 0;
      if (!VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function),
                          PAGE_READWRITE, &protection)) {
        return false;
      }
      *original = reinterpret_cast<void*>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      // VirtualProtect fails without a place for the old protection, so the variable is reused for
      // it.
      VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function),
                     protection, &protection);
      return true;
    }
  }
  return false;
}

}  // namespace

bool InstallUiaProbe() {
  if (realGetProcAddress != nullptr) return true;
  void* original = nullptr;
  if (!PatchImport("kernel32.dll", "GetProcAddress",
                   reinterpret_cast<void*>(&ProbeGetProcAddress), &original)) {
    return false;
  }
  realGetProcAddress = reinterpret_cast<TGetProcAddress>(original);
  return true;
}

IRawElementProviderSimple* UiaRootProvider(HWND hwnd) {
  // Drops a provider left by an earlier WM_GETOBJECT, so that a window that does not answer yields
  // null and not a stale root.
  if (root != nullptr) root->Release();
  root = nullptr;
  // SendMessageW returns only after the window has handled the message, so `root` is already set
  // on the next line if it answered.
  SendMessageW(hwnd, WM_GETOBJECT, 0, static_cast<LPARAM>(kUiaRootObjectId));
  IRawElementProviderSimple* found = root;
  root = nullptr;
  return found;
}

// The reference is to the live list: later events extend it and ClearUiaEvents() empties it, so
// copy what must outlast that.
const std::vector<TUiaEvent>& UiaEvents() { return Events(); }

void ClearUiaEvents() { Events().clear(); }

std::wstring UiaText(IRawElementProviderSimple* element, int property) {
  VARIANT value;
  VariantInit(&value);
  std::wstring text;
  if (SUCCEEDED(element->GetPropertyValue(property, &value)) &&
      value.vt == VT_BSTR && value.bstrVal != nullptr) {
    text.assign(value.bstrVal, SysStringLen(value.bstrVal));
  }
  VariantClear(&value);
  return text;
}

int UiaNumber(IRawElementProviderSimple* element, int property) {
  VARIANT value;
  VariantInit(&value);
  int number = -1;
  // Only VT_I4 counts; a double or a boolean gives -1 too, which cannot be told from a property
  // whose value is -1.
  if (SUCCEEDED(element->GetPropertyValue(property, &value)) &&
      value.vt == VT_I4) {
    number = value.lVal;
  }
  VariantClear(&value);
  return number;
}

bool UiaHasPattern(IRawElementProviderSimple* element, int pattern) {
  IUnknown* provider = nullptr;
  // Success alone is not enough: a provider reports an unsupported pattern as S_OK with a null
  // pointer.
  if (FAILED(element->GetPatternProvider(pattern, &provider)) ||
      provider == nullptr) {
    return false;
  }
  provider->Release();
  return true;
}

}  // namespace quillon::testing
