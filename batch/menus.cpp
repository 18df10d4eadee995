// The main window's menu commands.
#include "batch/form1.h"

void Form1::MnuOptExtract_Click() {
  // Placeholder until the menus and the extraction settings window land.
}
