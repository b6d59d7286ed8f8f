// The persistent settings and their load/save rules over a store: six that
// every start reads strictly, and Displays, read on its own after them.
#pragma once

#include <cstdint>
#include <string>

namespace velorin {

struct SaverSettings {
  std::int32_t Speed = 0;     // 0..100
  std::int32_t Bright = 0;    // 1..10, shown as "Effects"
  std::int32_t Algoritm = 0;  // 1..30, shown as "Fractal N"
  std::int32_t Detail = 0;    // 1..20, shown as "Detailed"
  std::int32_t Color = 0;     // 1..10
  bool Rands = false;         // shown as "Random"
  std::int32_t Displays = 0;  // kEveryDisplay or kPrimaryDisplayOnly
};

// Which monitors a full-screen saver draws on; the others are plain black.
enum DisplaysChoice : std::int32_t { kEveryDisplay = 0, kPrimaryDisplayOnly = 1 };

// Field order is also the read/write order and the value names in the store.
enum SettingsField : int {
  kFieldSpeed = 0,
  kFieldBright,
  kFieldAlgoritm,
  kFieldDetail,
  kFieldColor,
  kFieldRands,
  kFieldDisplays,  // read alone, after the six
  kFieldCount
};

// The first-run values.
SaverSettings DefaultSettings();

// The preview's fixed values: Speed 40, Detail 18, Rands, Color 3, Bright 4.
// Algoritm is left 0: Rands draws it when the preview starts.
SaverSettings PreviewSettings();

// The store's name of a field ("Speed", ...).
const char* ValueName(int field);

enum class StoreRead { Ok, Failed, WrongType };

// A key of 32-bit values with the semantics of a registry key opened with
// full access. Implemented by the Windows registry and by an in-memory store.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // Opens the settings key; with create, makes it when it is missing.
  virtual bool OpenKey(bool create) = 0;
  // Failed: the value is missing or larger than 4 bytes.
  // WrongType: 4 bytes or less, but not a 32-bit integer value.
  virtual StoreRead ReadDword(const char* name, std::uint32_t& value) = 0;
  virtual bool WriteDword(const char* name, std::uint32_t value) = 0;
  virtual void CloseKey() = 0;
};

struct SettingsOutcome {
  bool ok = true;
  std::string message;  // the exact text for the error box, empty when ok
  int failedField = -1;  // SettingsField that failed, -1 when ok
};

// Reads the six values in order, stopping at the first failure; applies and
// writes the six defaults on a first run (Speed, Bright, Algoritm, Detail
// all 0). Then, whatever became of the six, Displays on its own: missing,
// unreadable, of another type or out of range, it takes its default
// silently and nothing is written, so a key from before it behaves as it did.
SettingsOutcome LoadSettings(SaverSettings& settings, SettingsStore& store);

// Writes the six values and then Displays in order, stopping at the first
// failure. A key that cannot be opened or created writes nothing and
// reports nothing.
SettingsOutcome SaveSettings(const SaverSettings& settings, SettingsStore& store);

// Recovery after a failed load: the failing field and those of the six
// after it take their defaults in memory; fields read before it keep what
// was read, and Displays, read on its own, keeps what it read.
void ApplyDefaultsFrom(SaverSettings& settings, int firstField);

}  // namespace velorin
