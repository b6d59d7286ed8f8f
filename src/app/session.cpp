/*
 * Drives a SaverState through generation, setting changes, resizes and frames, using a worker pool
 * it does not own. Start must come first: it sets the sizing rule, settings and seed that later
 * calls build on. `generated_` keeps the context of the last full generation, so Resize can
 * rebuild the pattern from it while the live animation moves on.
 */
#include "app/session.h"

#include "settings/settings_table.h"

namespace velorin {

SaverSession::SaverSession(WorkerPool& pool) : state_(SaverState::Create()), pool_(pool) {}

GridSize SaverSession::SizeFor(std::int32_t w, std::int32_t h) const {
  switch (rule_) {
    case SizingRule::FullScreen: return SaverGridSize(w, h, state_->Settings.Detail);
    case SizingRule::SettingsWindow: return SettingsGridSize(w, h, state_->Settings.Detail);
    case SizingRule::Preview: return PreviewGridSize(w, h);
    case SizingRule::Explicit: break;
  }
  return explicitGrid_;
}

// The view size is stored so that ChangeSetting can size the grid again for a new Detail without
// being told the size.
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
  explicitGrid_ = start.grid;
  s.Settings = start.settings;
  // Seeded before the pattern draw and the steps after it, so that those draws follow from the
  // given seed.
  s.Rng->Seed(start.seed);
  if (s.Settings.Rands) s.Settings.Algoritm = s.Random(30) + 1;
  SizeGrid(start.viewWidth, start.viewHeight);
  BaseFill(s);
  DrawAnimation(s);
  // The overrides come after DrawAnimation, which would otherwise replace them, and before
  // ContextOf, so the pattern pass sees them.
  if (start.waves) {
    s.WaveA = (*start.waves)[0];
    s.WaveB = (*start.waves)[1];
  }
  if (start.phases) {
    s.Animation.PhaseA = (*start.phases)[0];
    s.Animation.PhaseB = (*start.phases)[1];
    s.Animation.PhaseC = (*start.phases)[2];
  }
  if (start.rates) {
    s.Animation.RateA = (*start.rates)[0];
    s.Animation.RateB = (*start.rates)[1];
    s.Animation.RateC = (*start.rates)[2];
  }
  generated_ = ContextOf(s);
  PatternPass(s, s.Settings.Algoritm, generated_, pool_);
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
  // SizeFor reads Detail from the state, so the new value must already be stored here.
  if (field == kFieldDetail) SizeGrid(s.ViewWidth, s.ViewHeight);
  GenerateSurface(s, pool_);
  generated_ = ContextOf(s);
  return true;
}

void SaverSession::Resize(std::int32_t w, std::int32_t h) {
  SaverState& s = *state_;
  SizeGrid(w, h);
  BaseFill(s);
  PatternPass(s, s.Settings.Algoritm, generated_, pool_);
}

void SaverSession::PrepareFrame() { PrepareFrameFast(*state_, pool_); }

}  // namespace velorin
