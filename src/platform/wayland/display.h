// The Wayland connection as the saver sees it: the globals it binds, the
// outputs with their logical places (xdg-output) and scales, and the seat's
// pointer and keyboard. What it hears goes to a Listener as plain facts;
// it decides nothing.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/desk_layout.h"

struct xdg_wm_base;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace velorin {
namespace wayland {

class Display;

struct Output {
  Display* owner = nullptr;
  std::uint32_t name = 0;  // the registry's
  wl_output* output = nullptr;
  zxdg_output_v1* xdgOutput = nullptr;
  DeskRect logical;  // global logical coordinates, from xdg-output
  bool placed = false;
  int scale = 1;
};

class Listener {
 public:
  virtual ~Listener() = default;
  // Outputs came, went or changed place or scale.
  virtual void OutputsChanged() = 0;
  // The pointer over `surface` at surface-local logical (x, y); `entered`
  // on an enter. `surface` is one of ours.
  virtual void PointerAt(wl_surface* surface, double x, double y, bool entered) = 0;
  virtual void PointerLeft(wl_surface* surface) = 0;
  virtual void ButtonPressed() = 0;
  virtual void KeyPressed() = 0;
};

class Display {
 public:
  explicit Display(wl_display* display) : display_(display) {}
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // Binds the globals and reads the outputs (two round trips). False, with
  // a line on stderr, when the compositor lacks what the saver needs.
  bool Connect(Listener* listener);

  wl_display* display() const { return display_; }
  wl_compositor* compositor() const { return compositor_; }
  xdg_wm_base* wmBase() const { return wmBase_; }
  // Outputs are placed in one space only through xdg-output.
  bool placesOutputs() const { return outputManager_ != nullptr; }
  // The outputs in the order the compositor announced them.
  const std::vector<std::unique_ptr<Output>>& outputs() const { return outputs_; }
  const Output* FindOutput(std::uint32_t name) const;
  // The outputs with a known place, the first announced as the primary.
  std::vector<DeskRect> Rects() const;
  // Hides the pointer over our surfaces (full screen), from its next enter.
  void HidePointer();
  void SetHidePointer(bool hide) { hidePointer_ = hide; }

  // Listener callbacks (C).
  static const wl_registry_listener kRegistry;

 private:
  void Global(wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version);
  void GlobalRemove(std::uint32_t name);
  void WatchOutput(Output& out);
  void SeatCapabilities(std::uint32_t caps);
  void Notice() {
    if (listener_) listener_->OutputsChanged();
  }
  friend struct Callbacks;

  wl_display* display_;
  Listener* listener_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  xdg_wm_base* wmBase_ = nullptr;
  zxdg_output_manager_v1* outputManager_ = nullptr;
  wl_seat* seat_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  wl_keyboard* keyboard_ = nullptr;
  std::uint32_t enterSerial_ = 0;
  wl_surface* current_ = nullptr;  // under the pointer
  bool hidePointer_ = false;
  std::vector<std::unique_ptr<Output>> outputs_;
};

}  // namespace wayland
}  // namespace velorin
