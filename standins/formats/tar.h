// TAR (ustar, GNU and pax headers), GZ and TGZ (gzip around a tar), read only: the stand-ins never
// add to nor delete from these.
//
// A gzip whose content begins with a sound tar header lists the tar's members; any other gzip is
// one member. The whole gzip stream is unpacked at Open, so a corrupted or cut-short .gz or .tgz
// gives no reader at all. Tar members are listed with the method "-----", a lone gzip member with
// "-gz-". Links, devices and FIFOs are not members: a stand-in must not make them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "standins/formats/format.h"

namespace standin::formats::tar {

// A gzip header, or a tar header ("ustar" magic or a sound checksum in the first block).
bool Recognises(std::string_view bytes);

// `archiveFileName` (no folder) names a lone gzip member whose header carries no name: the archive's
// name without ".gz", and "x.tgz" gives "x.tar". Nothing when the headers are broken or cut short,
// a gzip stream fails its checks or a size is over 1 GiB; a tar member whose data is cut short is
// listed and gives no data.
std::unique_ptr<Reader> Open(std::string bytes, std::wstring_view archiveFileName = {});

}  // namespace standin::formats::tar
