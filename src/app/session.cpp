#include "app/session.h"

#include "settings/settings_table.h"

namespace velorin {

SaverSession::SaverSession()
    : state_(SaverState::Create()), pool_(std::make_unique<WorkerPool>(1)) {}

GridSize SaverSession::SizeFor(std::int32_t w, std::int32_t h) const {
  switch (rule_) {
    case SizingRule::FullScreen: return SaverGridSize(w, h, state_->Settings.Detail);
    case SizingRule::SettingsWindow: return SettingsGridSize(w, h, state_->Settings.Detail);
    case SizingRule::Preview: return PreviewGridSize(w, h);
    case SizingRule::Explicit: break;
  }
  return explicitGrid_;
}

void SaverSession::SizeGrid(std::int32_t w, std::int32_t h) {
  SaverState& s = *state_;
  s.ViewWidth = w;
  s.ViewHeight = h;
  const GridSize g = SizeFor(w, h);
  s.SizeGrid(g.rows, g.cols);
}

void SaverSession::Start(const SessionStart& start) {
  SaverState& s = *state_;
  rule_ = start.rule;
  const int threads = start.threads > 0 ? start.threads : WorkerPool::HardwareThreads();
  if (threads != pool_->Threads()) pool_ = std::make_unique<WorkerPool>(threads);
  explicitGrid_ = start.grid;
  s.Settings = start.settings;
  s.Rng->Seed(start.seed);
  if (s.Settings.Rands) s.Settings.Algoritm = s.Random(30) + 1;
  SizeGrid(start.viewWidth, start.viewHeight);
  BaseFill(s);
  DrawAnimation(s);
  if (start.beforePatternPass) start.beforePatternPass(s);
  PatternPass(s, *pool_);
  generatedAnimation_ = s.Animation;
  generatedWaveA_ = s.WaveA;
  generatedWaveB_ = s.WaveB;
}

bool SaverSession::ChangeSetting(SettingsField field, std::int32_t value) {
  SaverState& s = *state_;
  const bool regenerates = field == kFieldAlgoritm || field == kFieldDetail;
  if (!regenerates) {
    SetSetting(s.Settings, field, value);
    return false;
  }
  if (GetSetting(s.Settings, field) == value) return false;
  SetSetting(s.Settings, field, value);
  if (field == kFieldDetail) SizeGrid(s.ViewWidth, s.ViewHeight);
  GenerateSurface(s, *pool_);
  generatedAnimation_ = s.Animation;
  generatedWaveA_ = s.WaveA;
  generatedWaveB_ = s.WaveB;
  return true;
}

void SaverSession::Resize(std::int32_t w, std::int32_t h) {
  SaverState& s = *state_;
  SizeGrid(w, h);
  const AnimationState running = s.Animation;
  const ext waveA = s.WaveA, waveB = s.WaveB;
  s.Animation = generatedAnimation_;
  s.WaveA = generatedWaveA_;
  s.WaveB = generatedWaveB_;
  BaseFill(s);
  PatternPass(s, *pool_);
  s.Animation = running;
  s.WaveA = waveA;
  s.WaveB = waveB;
}

void SaverSession::PrepareFrame() { PrepareFrameFast(*state_, *pool_); }

}  // namespace velorin
