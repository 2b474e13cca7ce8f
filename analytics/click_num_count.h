#pragma once

/// Counters shared by the cross-promotion player (clicks, videos played, its timers).
class ClickNumCount {
 public:
  static inline int clicknum = 0;
  static inline int clicknum_2 = 0;
  static inline int clicknum_3 = 0;
  static inline int _playgamecount = 0;
  static inline int vidonum = 0;
  static inline float timers = -1.0f;
  static inline float magic_num = 10.0f;
  static inline bool timgo = false;
};
