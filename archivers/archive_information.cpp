#include "archivers/archive_information.h"

namespace ArchiveInformation {

int16_t CheckArchiveByExt(const std::wstring&) {
  return 999;  // placeholder until the archive check lands: no decision
}

}  // namespace ArchiveInformation
