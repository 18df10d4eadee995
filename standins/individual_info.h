// The entry record that the archiver stand-ins' find calls fill, laid out as the program reads it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace standin {

struct INDIVIDUALINFO {
  std::uint32_t dwOriginalSize;
  std::uint32_t dwCompressedSize;
  std::uint32_t dwCRC;
  std::uint32_t uFlag;
  std::uint32_t uOSType;
  std::uint16_t wRatio;
  std::uint16_t wDate;
  std::uint16_t wTime;
  char szFileName[513];
  char dummy1[3];
  char szAttribute[8];
  char szMode[8];
};

static_assert(sizeof(INDIVIDUALINFO) == 560);
static_assert(offsetof(INDIVIDUALINFO, wRatio) == 20);
static_assert(offsetof(INDIVIDUALINFO, wDate) == 22);
static_assert(offsetof(INDIVIDUALINFO, wTime) == 24);
static_assert(offsetof(INDIVIDUALINFO, szFileName) == 26);
static_assert(offsetof(INDIVIDUALINFO, szAttribute) == 542);
static_assert(offsetof(INDIVIDUALINFO, szMode) == 550);

}  // namespace standin
