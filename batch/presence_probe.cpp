// Which archivers are installed.
#include "batch/form1.h"

void Form1::LoadArchiverDLLStatus() {
  // Placeholder until the presence probe lands: the flags keep what they hold (all false at start).
}
