// velorin.scr: the entry point reads the screen-saver request from the
// command line and starts one mode.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/win32/forms.h"
#include "platform/win32/password.h"
#include "platform/win32/preview_window.h"
#include "platform/win32/registry_store.h"
#include "platform/win32/saver_window.h"
#include "platform/win32/settings_window.h"
#include "platform/win32/system_gl.h"
#include "app/session.h"

using namespace velorin;
using namespace velorin::win32;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // The command line, read once here: the C runtime's splitting at blanks.
  // The second argument names the preview area or the password dialog's
  // owner; a handle travels as a sign-extended 32-bit number.
  const std::string first = __argc > 1 ? __argv[1] : "";
  const std::string second = __argc > 2 ? __argv[2] : "";
  const SaverMode mode = ModeFromLetter(ModeLetter(first));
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

  // The process's worker threads, the session that borrows them and the
  // settings store, for the modes that draw.
  std::unique_ptr<WorkerPool> pool;
  if (mode != SaverMode::Password) pool = std::make_unique<WorkerPool>(WorkerPool::HardwareThreads());
  std::vector<std::unique_ptr<SaverSession>> sessions;
  const auto newSession = [&]() -> SaverSession& {
    sessions.push_back(std::make_unique<SaverSession>(*pool));
    return *sessions.back();
  };
  RegistryStore store;
  Desk desk;

  switch (mode) {
    // A form whose window could not be made has said why; the process ends
    // with a failure.
    case SaverMode::FullScreen: {
      // A window on every monitor, each with its own session; the primary
      // monitor's is the main window.
      const std::vector<RECT> areas = MonitorAreas();
      SaverWindow* main = app.CreateForm<SaverWindow>(newSession(), store, desk, areas[0]);
      if (main == nullptr) return 1;
      // Monitors that appear while it runs get windows of their own too.
      desk.open = [&app, &newSession, &store, &desk, main](const RECT& area) {
        return app.CreateForm<SaverWindow>(newSession(), store, desk, area, main);
      };
      for (std::size_t k = 1; k < areas.size(); ++k) {
        if (app.CreateForm<SaverWindow>(newSession(), store, desk, areas[k], main) == nullptr) {
          return 1;
        }
      }
      break;
    }
    case SaverMode::Settings:
      if (app.CreateForm<SettingsWindow>(newSession(), store) == nullptr) return 1;
      break;
    case SaverMode::Preview:
      RunPreviewMode(handle, *pool);
      break;
    case SaverMode::Password:
      ChangeSaverPassword(handle);
      break;
  }
  app.Run();
  return 0;
}
