// velorin.scr: the entry point reads the screen-saver request from the
// command line and starts one mode.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/session.h"
#include "app/shell_rules.h"
#include "platform/win32/forms.h"
#include "platform/win32/password.h"
#include "platform/win32/preview_window.h"
#include "platform/win32/registry_store.h"
#include "platform/win32/saver_desk.h"
#include "platform/win32/settings_window.h"
#include "platform/win32/system_gl.h"
#include "platform/win32/system_library.h"

using namespace velorin;
using namespace velorin::win32;

namespace {

// Libraries that the driver, the common controls or an input method load by
// plain name come from the system folder, never from the saver's own (a
// Downloads folder, say). Unpatched Windows 7 lacks the first call.
void KeepLibrarySearchInSystemFolder() {
  using SetDefaultDirs = BOOL(WINAPI*)(DWORD);
  const auto set = SystemFunction<SetDefaultDirs>("kernel32.dll", "SetDefaultDllDirectories");
  if (set == nullptr || !set(LOAD_LIBRARY_SEARCH_SYSTEM32)) SetDllDirectoryW(L"");
}

// What the forms of a mode refer to: the full-screen desk or the settings
// window's session, on the process's worker threads and the settings store.
struct ModeParts {
  std::unique_ptr<WorkerPool> pool;
  RegistryStore store;
  std::unique_ptr<SaverDesk> desk;
  std::unique_ptr<SaverSession> settingsSession;

  // In a stated order, whatever the order of the members: the desk closes
  // its windows (the main one last), every other form and its window goes,
  // and only then what they referred to.
  void End() {
    desk.reset();
    Application::Get().DestroyForms();
    settingsSession.reset();
    pool.reset();
  }
};

// Starts the mode's windows and runs until they end; the exit status.
int RunMode(SaverMode mode, HWND handle, ModeParts& parts) {
  Application& app = Application::Get();
  // The process's worker threads, for the modes that draw; the full-screen
  // desk or the settings window's session borrow them.
  if (mode != SaverMode::Password) {
    parts.pool = std::make_unique<WorkerPool>(WorkerPool::HardwareThreads());
  }
  switch (mode) {
    // A form whose window could not be made has said why; the process ends
    // with a failure.
    case SaverMode::FullScreen: {
      // A window on every monitor, the primary's the main one.
      const SaverSettings settings =
          LoadOrRecover(parts.store, [&app](const std::string& m) { app.ShowError(m); });
      parts.desk = std::make_unique<SaverDesk>(*parts.pool);
      if (!parts.desk->Start(settings, ClockSeed())) return 1;
      break;
    }
    case SaverMode::Settings:
      parts.settingsSession = std::make_unique<SaverSession>(*parts.pool);
      if (app.CreateForm<SettingsWindow>(*parts.settingsSession, parts.store) == nullptr) return 1;
      break;
    case SaverMode::Preview:
      RunPreviewMode(handle, *parts.pool);
      break;
    case SaverMode::Password:
      ChangeSaverPassword(handle);
      break;
  }
  app.Run();
  return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  KeepLibrarySearchInSystemFolder();

  // The command line, read once here: the C runtime's splitting at blanks.
  // The second argument names the preview area or the password dialog's
  // owner; a handle travels as a sign-extended 32-bit number.
  const std::vector<std::string> arguments(__argv + 1, __argv + (__argc > 1 ? __argc : 1));
  const std::string second = arguments.size() > 1 ? arguments[1] : "";
  const SaverMode mode = ModeOfCommandLine(arguments);
  const HWND handle = reinterpret_cast<HWND>(static_cast<INT_PTR>(StrToIntOrZero(second)));

  Application& app = Application::Get();
  app.Initialize(instance);
  app.SetTitle("Velorin Screensaver");

  // OpenGL before any window or pixel format (system_gl.h). The password
  // change draws nothing and runs without it.
  if (mode != SaverMode::Password) {
    std::string error;
    if (!LoadSystemGl(error)) {
      // The display dialog starts a preview whenever the saver is picked
      // and drops it by destroying the area, which a process waiting in a
      // box would not notice: boxes would pile up behind the dialog. The
      // empty area says enough there; the other modes say why.
      if (mode != SaverMode::Preview) app.ShowError(error);
      return 1;
    }
  }

  ModeParts parts;
  const int status = RunMode(mode, handle, parts);
  parts.End();
  return status;
}
