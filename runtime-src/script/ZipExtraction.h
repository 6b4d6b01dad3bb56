// Extracting a zip file below a destination prefix, as om_extand::uncompressDir does, with the bound on
// what one extraction may write given explicitly.
#pragma once

#include <cstdint>
#include <string>

// The build setting HOST_UNZIP_TOTAL_LIMIT: the most bytes one extraction writes, over all its entries.
extern const std::uint64_t uncompressTotalLimit;

// Extracts every entry of the zip file to destination + entry name. True when every entry was written
// whole: its bytes as declared, its checksum right, its file written and closed without error. Stops at
// the first failure, keeping the entries written before it. Refused with nothing written for it: an
// entry whose name is absolute or climbs out with "..", an entry whose declared size would take the
// extraction's total beyond totalLimit, an entry whose output path names something other than a regular
// file, and a zip path that names something other than a regular file (so a named pipe never blocks
// the caller). An entry that fails while it is written leaves what was written, except one that grows
// beyond its declared size, which is removed.
bool extractZipFile(const std::string& zipPath, const std::string& destination, std::uint64_t totalLimit);
