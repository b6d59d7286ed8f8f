// The session: the one object a shell drives. The shell owns the window, the
// context, the input and the clock; the session owns everything the saver
// does in between: settings in use, grid sizing, generation and the CPU side
// of every frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "render/frame.h"
#include "render/saver_state.h"
#include "render/frame_pipeline.h"
#include "settings/grid_sizing.h"
#include "settings/saver_settings.h"
#include "surface/worker_pool.h"

namespace velorin {

// How a window sizes its grid from its picture and Detail.
enum class SizingRule {
  FullScreen,      // rows = Round(h / (23 - Detail)), capped at 600
  SettingsWindow,  // rows = Round(h / (21 - Detail))
  Preview,         // 50 rows whatever the size
  Explicit,        // the grid the caller gives (tools)
};

struct SessionStart {
  SaverSettings settings;  // as loaded; the preview passes PreviewSettings()
  SizingRule rule = SizingRule::FullScreen;
  std::int32_t viewWidth = 0;
  std::int32_t viewHeight = 0;
  std::uint64_t seed = 0;
  GridSize grid{0, 0};  // SizingRule::Explicit only
  // Tools only: an explicit animation state in place of what the animation
  // draw gave, set before the pattern pass (patterns 21 and 22 read the
  // waves, some the third phase).
  std::optional<std::array<ext, 3>> phases;
  std::optional<std::array<ext, 3>> rates;
  std::optional<std::array<ext, 2>> waves;
};

class SaverSession {
 public:
  // The session borrows the process's worker pool for generation and the
  // CPU side of its frames; several sessions may share one (one at a time).
  // Any number of threads gives the same values.
  explicit SaverSession(WorkerPool& pool);
  SaverSession(const SaverSession&) = delete;
  SaverSession& operator=(const SaverSession&) = delete;

  // Seeds the random source, draws the pattern when Rands is set (in memory
  // only), sizes the grid by the rule and generates.
  void Start(const SessionStart& start);

  // One setting as a window's control sets it. Only a new Algoritm or Detail
  // regenerates (returns true); the others show from the next frame, and
  // Rands changes nothing in the picture.
  bool ChangeSetting(SettingsField field, std::int32_t value);

  // A new picture size: a grid sized for it and the same pattern built on
  // it (from the animation as generated, so patterns reading it come out as
  // they first did), while the running animation flows on.
  void Resize(std::int32_t viewWidth, std::int32_t viewHeight);

  // The CPU side of a frame: phases, rotation, the per-point pass (the fast
  // form, split across the session's threads).
  void PrepareFrame();

  // PrepareFrame and the stream in one, as vertex chunks: each band of
  // chunks goes to draw(chunk), in stream order, while the session's
  // workers compute and record the next band.
  template <class Draw>
  void FrameInChunks(Draw&& draw) {
    pipeline_.Run(*state_, pool_, draw);
  }

  const SaverState& State() const { return *state_; }
  SaverState& State() { return *state_; }
  const SaverSettings& Settings() const { return state_->Settings; }

 private:
  GridSize SizeFor(std::int32_t viewWidth, std::int32_t viewHeight) const;
  void SizeGrid(std::int32_t viewWidth, std::int32_t viewHeight);

  std::unique_ptr<SaverState> state_;
  WorkerPool& pool_;
  FramePipeline pipeline_;
  SizingRule rule_ = SizingRule::FullScreen;
  GridSize explicitGrid_{0, 0};
  // What the last pattern pass read; a rebuild for a new size reads it again.
  PatternContext generated_{};
};

}  // namespace velorin
