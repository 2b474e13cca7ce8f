#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

/// Designer keys in development runs (--dev): F5 reads the current level file again and
/// restarts the level; F6 writes the last drawn stroke, with the stars it earned, into the
/// level file as its reference solution. Outside development runs it does nothing.
class LevelDevTools final : public engine::Component {
 public:
  /// Points of a saved stroke closer than this to the last kept one are dropped (world
  /// units), so the file stays short; the last point is always kept.
  static constexpr float kSavedPointSpacing = 0.15f;
  /// Lines of a written solution stay within this many columns where they can.
  static constexpr int kLineWidth = 96;

  /// Reads the level file again and restarts the level with it; false (and the level kept)
  /// when the file cannot be read.
  bool ReloadLevel();
  /// Writes the last stroke and the stars into the level file; false when there is no
  /// stroke or the file cannot be changed.
  bool SaveSolution();

  /// The level file's text with its "solution" and "solutionStars" values replaced, the
  /// rest as it was; empty with error set when the text has no such entries.
  static std::string WithSolution(const std::string& text,
                                  const std::vector<engine::Vector2>& stroke, int stars,
                                  std::string& error);
  /// The stroke thinned to kSavedPointSpacing and rounded to hundredths.
  static std::vector<engine::Vector2> Thinned(const std::vector<engine::Vector2>& stroke);

  void Update() override;

 private:
  /// The asset path of the level being played, or empty.
  std::string LevelPath() const;
};
