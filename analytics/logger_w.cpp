/*
 * Forwards a message to the engine log only while open.
 */
#include "analytics/logger_w.h"

#include "engine/core/log.h"

void LoggerW::Log(std::string_view message) const {
  if (open) {
    engine::Log(message);
  }
}
