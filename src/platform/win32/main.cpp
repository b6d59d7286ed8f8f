// velorin.scr: the entry point reads the screen-saver request from the
// command line and starts one mode.
#include <windows.h>

#include <memory>
#include <string>

#include "app/command_line.h"
#include "platform/win32/forms.h"
#include "platform/win32/registry_store.h"
#include "platform/win32/saver_window.h"
#include "app/session.h"

using namespace velorin;
using namespace velorin::win32;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // The C runtime's splitting of the command line at blanks.
  const std::string first = __argc > 1 ? __argv[1] : "";
  const SaverMode mode = ModeFromLetter(ModeLetter(first));

  Application& app = Application::Get();
  app.Initialize(instance);
  app.SetTitle("Velorin Screensaver");

  // The session and the settings store, for the modes that draw.
  std::unique_ptr<SaverSession> session;
  RegistryStore store;

  switch (mode) {
    case SaverMode::FullScreen:
      session = std::make_unique<SaverSession>();
      app.CreateForm<TForm1>(*session, store);
      break;
    case SaverMode::Settings:
      // The settings window is not built yet: the request opens nothing.
      break;
    case SaverMode::Preview:
    case SaverMode::Password:
      // Preview and password change are not built yet. Neither may draw on
      // whatever the handle after the letter names (it may be garbage, the
      // desktop or someone else's window), so both end here, quietly.
      break;
  }
  app.Run();
  return 0;
}
