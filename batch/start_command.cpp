// The Start command.
#include "batch/form1.h"

void Form1::Btn_Start_Click() {
  // Placeholder until the extraction batch lands.
}
