/*
 * Holds the one context, built at the first call.
 */
#include "common/program_context.h"

ProgramContext& programContext() {
  static ProgramContext context;
  return context;
}
