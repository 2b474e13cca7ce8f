#pragma once

namespace engine {

/// Process-wide controls over all game audio, as one listener hears it. Main thread only.
/// Each setter reaches the running engine's AudioSystem at once; sources read them too, so
/// they hold without an audio system (headless runs).
class AudioListener {
 public:
  /// Master volume, 0..1, over every source.
  static float volume();
  static void SetVolume(float volume);
  /// Pauses every source and the mixer; their clocks stop until resumed. For the game's own
  /// pauses (full-screen ads): Play while paused starts a source that waits for the resume.
  static bool pause();
  static void SetPause(bool paused);
  /// Silences and holds the output while the application is away: the mixer's voices stop
  /// where they are and go on from there on return. AudioSystem sets it on application pause
  /// and resume (the window going away and coming back); hosts without that report may call
  /// it directly. Independent of pause, so coming back never resumes a game pause.
  static bool focusMuted();
  static void SetFocusMuted(bool muted);
  /// Back to volume 1, not paused, not muted (tests and a fresh run).
  static void Reset();
};

}  // namespace engine
