/*
 * Binds the compositor's globals as the registry announces them and passes what they report to the
 * one Listener. The static callbacks recover the Display or the Output from the data pointer,
 * update its state and then notify. Each Output collects its scale from wl_output and its place
 * from xdg-output, and Rects hands out only those whose place is known. Connect must run first: it
 * sets the listener that the later callbacks use. Outputs and input devices can come and go
 * afterwards, so their proxies are created and destroyed as events arrive.
 */
#include "platform/wayland/display.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "xdg-output-client.h"
#include "xdg-shell-client.h"

namespace velorin {
namespace wayland {

// The protocol's listeners, forwarding to the Display given as data.
struct Callbacks {
  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version) {
    static_cast<Display*>(data)->Global(registry, name, interface, version);
  }
  static void GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
    static_cast<Display*>(data)->GlobalRemove(name);
  }

  static void Ping(void*, xdg_wm_base* base, std::uint32_t serial) {
    xdg_wm_base_pong(base, serial);
  }

  static void OutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t,
                             const char*, const char*, int32_t) {}
  static void OutputMode(void*, wl_output*, std::uint32_t, int32_t, int32_t, int32_t) {}
  // The compositor sends this after a batch of output properties, so the listener hears once, when
  // the new scale is already stored.
  static void OutputDone(void* data, wl_output*) { static_cast<Output*>(data)->owner->Notice(); }
  static void OutputScale(void* data, wl_output*, int32_t factor) {
    // Never below 1, because window sizes are multiplied by this to get pixels.
    static_cast<Output*>(data)->scale = std::max(1, static_cast<int>(factor));
  }

  static void LogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    Output* out = static_cast<Output*>(data);
    out->logical.x = x;
    out->logical.y = y;
  }
  static void LogicalSize(void* data, zxdg_output_v1*, int32_t w, int32_t h) {
    Output* out = static_cast<Output*>(data);
    out->logical.width = w;
    out->logical.height = h;
    // An empty size leaves the output unplaced, and Rects skips it.
    out->placed = w > 0 && h > 0;
  }
  // Ends a batch of position and size events, so a half-updated rectangle is not announced.
  static void XdgDone(void* data, zxdg_output_v1*) { static_cast<Output*>(data)->owner->Notice(); }
  static void XdgName(void*, zxdg_output_v1*, const char*) {}
  static void XdgDescription(void*, zxdg_output_v1*, const char*) {}

  static void SeatCaps(void* data, wl_seat*, std::uint32_t caps) {
    static_cast<Display*>(data)->SeatCapabilities(caps);
  }
  static void SeatName(void*, wl_seat*, const char*) {}

  static void PointerEnter(void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface,
                           wl_fixed_t x, wl_fixed_t y) {
    Display* d = static_cast<Display*>(data);
    // Stored before HidePointer, which must quote the serial of the latest enter.
    d->enterSerial_ = serial;
    d->HidePointer();
    // The surface is null when we destroyed it while the event was on its way.
    if (surface) d->listener_->PointerAt(surface, wl_fixed_to_double(x), wl_fixed_to_double(y), true);
    d->current_ = surface;
  }
  static void PointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
    Display* d = static_cast<Display*>(data);
    if (surface) d->listener_->PointerLeft(surface);
    d->current_ = nullptr;
  }
  static void PointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    Display* d = static_cast<Display*>(data);
    // A motion event names no surface, so it is credited to the one last entered; with none, it is
    // dropped.
    if (d->current_) {
      d->listener_->PointerAt(d->current_, wl_fixed_to_double(x), wl_fixed_to_double(y), false);
    }
  }
  static void PointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t,
                            std::uint32_t state) {
    // Only the press counts; the release that follows would otherwise report a second input.
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) static_cast<Display*>(data)->listener_->ButtonPressed();
  }
  // A wheel turn is a button on X11: it ends the saver here too.
  static void PointerAxis(void* data, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {
    static_cast<Display*>(data)->listener_->ButtonPressed();
  }
  static void PointerFrame(void*, wl_pointer*) {}
  static void PointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
  static void PointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
  static void PointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, int32_t) {}

  // The descriptor is ours once received. The keymap is not needed, but without the close each
  // keymap event would leak one.
  static void Keymap(void*, wl_keyboard*, std::uint32_t, int32_t fd, std::uint32_t) { close(fd); }
  // Keys already held when focus arrives are listed here and not sent as presses, so they do not
  // count as input.
  static void KeyEnter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
  static void KeyLeave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
  static void Key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t,
                  std::uint32_t state) {
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED) static_cast<Display*>(data)->listener_->KeyPressed();
  }
  static void Modifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t,
                        std::uint32_t, std::uint32_t) {}
  static void RepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
};

namespace {
const xdg_wm_base_listener kWmBase = {Callbacks::Ping};
// The two null entries belong to events from wl_output version 4; Global binds at most version 2,
// so they are not called.
const wl_output_listener kOutput = {Callbacks::OutputGeometry, Callbacks::OutputMode,
                                    Callbacks::OutputDone, Callbacks::OutputScale, nullptr, nullptr};
const zxdg_output_v1_listener kXdgOutput = {Callbacks::LogicalPosition, Callbacks::LogicalSize,
                                            Callbacks::XdgDone, Callbacks::XdgName,
                                            Callbacks::XdgDescription};
const wl_seat_listener kSeat = {Callbacks::SeatCaps, Callbacks::SeatName};
// The null entry is for an event newer than version 5, the highest the seat is bound at. Raising
// that cap means filling it in first.
const wl_pointer_listener kPointer = {
    Callbacks::PointerEnter,      Callbacks::PointerLeave,    Callbacks::PointerMotion,
    Callbacks::PointerButton,     Callbacks::PointerAxis,     Callbacks::PointerFrame,
    Callbacks::PointerAxisSource, Callbacks::PointerAxisStop, Callbacks::PointerAxisDiscrete, nullptr};
const wl_keyboard_listener kKeyboard = {Callbacks::Keymap, Callbacks::KeyEnter,
                                        Callbacks::KeyLeave, Callbacks::Key,
                                        Callbacks::Modifiers, Callbacks::RepeatInfo};
}  // namespace

const wl_registry_listener Display::kRegistry = {Callbacks::Global, Callbacks::GlobalRemove};

// Objects go before the globals they were made from. The closing flush sends the destroy requests;
// the wl_display itself stays open, since the caller disconnects it.
Display::~Display() {
  for (auto& out : outputs_) {
    if (out->xdgOutput) zxdg_output_v1_destroy(out->xdgOutput);
    wl_output_destroy(out->output);
  }
  if (pointer_) wl_pointer_destroy(pointer_);
  if (keyboard_) wl_keyboard_destroy(keyboard_);
  if (seat_) wl_seat_destroy(seat_);
  if (outputManager_) zxdg_output_manager_v1_destroy(outputManager_);
  if (wmBase_) xdg_wm_base_destroy(wmBase_);
  if (compositor_) wl_compositor_destroy(compositor_);
  if (registry_) wl_registry_destroy(registry_);
  wl_display_flush(display_);
}

bool Display::Connect(Listener* listener) {
  // Set before the round trips, because outputs bound during them already call Notice.
  listener_ = listener;
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &kRegistry, this);
  // The globals, then what the bound ones send at once (scales, places).
  wl_display_roundtrip(display_);
  wl_display_roundtrip(display_);
  if (!compositor_ || !wmBase_) {
    std::fprintf(stderr, "velorin: the Wayland compositor offers no %s\n",
                 compositor_ ? "xdg_wm_base (xdg-shell)" : "wl_compositor");
    return false;
  }
  return true;
}

void Display::Global(wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version) {
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    // The version is the lower of what is offered and what this code handles: an offer of 6 binds
    // 4, an offer of 3 binds 3. Asking for more than is offered is a protocol error.
    compositor_ = static_cast<wl_compositor*>(
        wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u)));
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
    wmBase_ = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    xdg_wm_base_add_listener(wmBase_, &kWmBase, this);
  } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
    outputManager_ = static_cast<zxdg_output_manager_v1*>(
        wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, std::min(version, 2u)));
    // Globals come in no fixed order, so outputs announced before the manager get their xdg-output
    // here.
    for (auto& out : outputs_) WatchOutput(*out);
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !seat_) {
    // Only the first seat is used; later ones fail the test above and are ignored.
    seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
    wl_seat_add_listener(seat_, &kSeat, this);
  } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
    // Held by pointer because its address is the listeners' data and must not move when the vector
    // grows.
    auto out = std::make_unique<Output>();
    out->name = name;
    out->owner = this;
    out->output = static_cast<wl_output*>(
        wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 2u)));
    wl_output_add_listener(out->output, &kOutput, out.get());
    WatchOutput(*out);
    outputs_.push_back(std::move(out));
    // The output has no place yet, so Rects still leaves it out; the done events notify again once
    // its details are in.
    Notice();
  }
}

void Display::WatchOutput(Output& out) {
  // Called both when an output appears and when the manager does; whichever comes second does the
  // work, and a repeat changes nothing.
  if (!outputManager_ || out.xdgOutput) return;
  out.xdgOutput = zxdg_output_manager_v1_get_xdg_output(outputManager_, out.output);
  zxdg_output_v1_add_listener(out.xdgOutput, &kXdgOutput, &out);
}

void Display::GlobalRemove(std::uint32_t name) {
  auto it = std::find_if(outputs_.begin(), outputs_.end(),
                         [name](const std::unique_ptr<Output>& o) { return o->name == name; });
  // The name may belong to a global other than an output, which needs no action here.
  if (it == outputs_.end()) return;
  if ((*it)->xdgOutput) zxdg_output_v1_destroy((*it)->xdgOutput);
  wl_output_destroy((*it)->output);
  // This frees the Output, so pointers from FindOutput or outputs() must not be kept across event
  // dispatch.
  outputs_.erase(it);
  listener_->OutputsChanged();
}

// Each event carries the full set of capabilities, so devices are compared with it and created or
// dropped. With pointer as 1 and keyboard as 2, caps 3 creates both, and a later 2 drops just the
// pointer.
void Display::SeatCapabilities(std::uint32_t caps) {
  if ((caps & WL_SEAT_CAPABILITY_POINTER) && !pointer_) {
    pointer_ = wl_seat_get_pointer(seat_);
    wl_pointer_add_listener(pointer_, &kPointer, this);
  } else if (!(caps & WL_SEAT_CAPABILITY_POINTER) && pointer_) {
    wl_pointer_destroy(pointer_);
    pointer_ = nullptr;
    // The destroyed pointer will send no leave event, so the surface is forgotten here.
    current_ = nullptr;
  }
  if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !keyboard_) {
    keyboard_ = wl_seat_get_keyboard(seat_);
    wl_keyboard_add_listener(keyboard_, &kKeyboard, this);
  } else if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) && keyboard_) {
    wl_keyboard_destroy(keyboard_);
    keyboard_ = nullptr;
  }
}

void Display::HidePointer() {
  // A null surface as the cursor image makes the pointer invisible.
  if (pointer_ && hidePointer_) wl_pointer_set_cursor(pointer_, enterSerial_, nullptr, 0, 0);
}

const Output* Display::FindOutput(std::uint32_t name) const {
  for (const auto& out : outputs_) {
    if (out->name == name) return out.get();
  }
  return nullptr;
}

std::vector<DeskRect> Display::Rects() const {
  std::vector<DeskRect> rects;
  for (const auto& out : outputs_) {
    if (!out->placed) continue;
    DeskRect r = out->logical;
    // True just for the first rectangle kept: if the first output announced has no place yet, the
    // second one becomes the primary.
    r.primary = rects.empty();
    rects.push_back(r);
  }
  return rects;
}

}  // namespace wayland
}  // namespace velorin
