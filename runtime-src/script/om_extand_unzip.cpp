// om_extand::uncompressDir: a zip file extracted entry by entry below a destination prefix.
#include "ZipEntryName.h"
#include "ZipExtraction.h"
#include "om_extand.h"

#include "base/FileUtils.h"
#include "base/Log.h"
#include "zip/Unzip.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t nameBufferSize = 512;
constexpr std::size_t readBufferSize = 8192;

// Minizip looks for the end-of-directory record only after a file's first byte, so it cannot open an
// archive that is nothing but that record, which is what zip writers make of an archive without entries.
bool isEmptyZipArchive(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    unsigned char record[22];
    const std::size_t got = std::fread(record, 1, sizeof record, file);
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    std::fclose(file);
    if (got != sizeof record) return false;
    static const unsigned char signature[4] = {'P', 'K', 5, 6};
    for (int i = 0; i < 4; ++i) {
        if (record[i] != signature[i]) return false;
    }
    // Disk numbers, entry counts, directory size and offset all zero.
    for (int i = 4; i < 20; ++i) {
        if (record[i] != 0) return false;
    }
    const long commentLength = record[20] | record[21] << 8;
    return size == 22 + commentLength;
}

// A path that exists as something other than a regular file (a named pipe, a device, a folder): opening
// a named pipe would wait for a writer or a reader, however long that takes.
bool isSpecialFile(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    return fs::exists(status) && !fs::is_regular_file(status);
}

// What one extraction has written so far, against its bound.
struct WriteBudget {
    std::uint64_t limit;
    std::uint64_t written = 0;
};

// Writes the current entry, whose folders exist, to path. False when it cannot be opened, read or
// written whole, its bytes differ from its declared size or checksum, or the output file cannot be
// created or closed; the entry is closed on every path.
bool extractCurrentFile(cocos2d::unzFile zip, const std::string& path, std::uint64_t declaredSize,
                        WriteBudget& budget) {
    if (declaredSize > budget.limit - budget.written) {
        cocos2d::log("uncompressDir: %s would take the extraction beyond its %llu bytes", path.c_str(),
                     static_cast<unsigned long long>(budget.limit));
        return false;
    }
    if (isSpecialFile(path)) return false;
    if (cocos2d::unzOpenCurrentFile(zip) != UNZ_OK) return false;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        cocos2d::unzCloseCurrentFile(zip);
        return false;
    }
    char buffer[readBufferSize];
    std::uint64_t entryBytes = 0;
    bool ok = true;
    bool oversized = false;
    int got;
    while ((got = cocos2d::unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
        entryBytes += static_cast<std::uint64_t>(got);
        // The reader stops at the declared size; this holds the bound should it not.
        if (entryBytes > declaredSize) {
            oversized = true;
            break;
        }
        if (std::fwrite(buffer, 1, static_cast<std::size_t>(got), out) != static_cast<std::size_t>(got)) {
            ok = false;
            break;
        }
    }
    if (got < 0 || oversized || entryBytes != declaredSize) ok = false;
    // Buffered bytes that cannot be written (a full disk) show up here.
    if (std::fclose(out) != 0) ok = false;
    // Closing is where the reader reports a checksum mismatch, once the whole entry was read.
    if (cocos2d::unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
    if (oversized) {
        std::remove(path.c_str());
        return false;
    }
    budget.written += entryBytes;
    if (!ok) cocos2d::log("uncompressDir: %s was not written whole", path.c_str());
    return ok;
}

// Extracts the current entry. False stops the extraction.
bool extractCurrentEntry(cocos2d::unzFile zip, const std::string& destination, WriteBudget& budget) {
    char name[nameBufferSize];
    cocos2d::unz_file_info info;
    if (cocos2d::unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
        return false;
    }
    // A longer name would be cut short, and so name some other file.
    if (info.size_filename >= sizeof name) return false;
    const std::string entryName(name);
    if (!isSafeZipEntryName(entryName)) return false;

    auto* files = cocos2d::FileUtils::getInstance();
    for (std::size_t slash = entryName.find('/'); slash != std::string::npos;
         slash = entryName.find('/', slash + 1)) {
        // A folder that cannot be made shows up as an output file that cannot be created.
        files->createDirectory(destination + entryName.substr(0, slash));
    }
    if (!entryName.empty() && entryName.back() == '/') {
        cocos2d::unzCloseCurrentFile(zip);
        return true;
    }
    return extractCurrentFile(zip, destination + entryName, info.uncompressed_size, budget);
}

} // namespace

const std::uint64_t uncompressTotalLimit = HOST_UNZIP_TOTAL_LIMIT;

bool extractZipFile(const std::string& zipPath, const std::string& destination, std::uint64_t totalLimit) {
    if (isSpecialFile(zipPath)) return false;
    cocos2d::unzFile zip = cocos2d::unzOpen(zipPath.c_str());
    if (zip == nullptr) return isEmptyZipArchive(zipPath);
    WriteBudget budget{totalLimit};
    cocos2d::unz_global_info global;
    bool ok = cocos2d::unzGetGlobalInfo(zip, &global) == UNZ_OK;
    for (uLong i = 0; ok && i < global.number_entry; ++i) {
        ok = extractCurrentEntry(zip, destination, budget) &&
             (i + 1 == global.number_entry || cocos2d::unzGoToNextFile(zip) == UNZ_OK);
    }
    cocos2d::unzClose(zip);
    return ok;
}

bool om_extand::uncompressDir(const std::string& zipPath, const std::string& destination) {
    return extractZipFile(zipPath, destination, uncompressTotalLimit);
}
