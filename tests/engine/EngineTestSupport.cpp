#include "EngineTestSupport.h"

#include "ScriptKeySettings.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace enginetest {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

namespace {

constexpr std::uint32_t delta = 0x9E3779B9;

// The encryption direction, written out round by round as the cipher's authors give it.
void encryptWords(std::vector<std::uint32_t>& v, const std::uint32_t k[4]) {
    const std::size_t n = v.size();
    std::uint32_t rounds = static_cast<std::uint32_t>(6 + 52 / n);
    std::uint32_t sum = 0;
    std::uint32_t z = v[n - 1];
    do {
        sum += delta;
        std::uint32_t e = (sum >> 2) & 3;
        for (std::size_t p = 0; p < n; ++p) {
            std::uint32_t y = v[(p + 1) % n];
            std::uint32_t mx =
                (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
            v[p] += mx;
            z = v[p];
        }
    } while (--rounds != 0);
}

void keyWords(const std::string& key, std::uint32_t k[4]) {
    unsigned char bytes[16] = {};
    for (std::size_t i = 0; i < 16 && i < key.size(); ++i) bytes[i] = static_cast<unsigned char>(key[i]);
    for (int i = 0; i < 4; ++i) {
        k[i] = std::uint32_t(bytes[4 * i]) | std::uint32_t(bytes[4 * i + 1]) << 8 |
               std::uint32_t(bytes[4 * i + 2]) << 16 | std::uint32_t(bytes[4 * i + 3]) << 24;
    }
}

} // namespace

std::string xxteaEncryptWords(std::vector<std::uint32_t> words, const std::string& key) {
    std::uint32_t k[4];
    keyWords(key, k);
    encryptWords(words, k);
    std::string out;
    for (std::uint32_t w : words) {
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>((w >> (8 * b)) & 0xFF));
    }
    return out;
}

std::string xxteaEncrypt(const std::string& content, const std::string& key) {
    std::vector<std::uint32_t> words((content.size() + 3) / 4 + 1, 0);
    for (std::size_t i = 0; i < content.size(); ++i) {
        words[i / 4] |= std::uint32_t(static_cast<unsigned char>(content[i])) << (8 * (i % 4));
    }
    words.back() = static_cast<std::uint32_t>(content.size());
    return xxteaEncryptWords(std::move(words), key);
}

std::string signChunk(const std::string& content, const std::string& key) {
    return "ombrel" + xxteaEncrypt(content, key);
}

void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) throw std::runtime_error("zipOpen64 failed for " + path);
    for (const auto& [name, content] : entries) {
        zip_fileinfo info{};
        if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 0) != ZIP_OK ||
            (!content.empty() &&
             zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())) != ZIP_OK) ||
            zipCloseFileInZip(zip) != ZIP_OK) {
            zipClose(zip, nullptr);
            throw std::runtime_error("can't add " + name + " to " + path);
        }
    }
    if (zipClose(zip, nullptr) != ZIP_OK) throw std::runtime_error("zipClose failed for " + path);
}

std::string md5sumOf(const std::string& text) {
    TempFolder dir;
    std::string file = dir.write("text", text);
    std::string command = "md5sum '" + file + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("can't run md5sum");
    char digest[33] = {};
    std::size_t got = std::fread(digest, 1, 32, pipe);
    ::pclose(pipe);
    if (got != 32) throw std::runtime_error("md5sum gave no digest");
    return std::string(digest, 32);
}

std::string expectedScriptKey() {
    std::string first = md5sumOf(std::string(scriptKeySeedText) + scriptKeyPieceA + scriptKeyPieceB);
    std::string second = md5sumOf(scriptKeyPieceC + first + scriptKeyPieceD);
    return scriptKeyPieceC + second + scriptKeyPieceD;
}

NamedPipe::NamedPipe(std::string path) : _path(std::move(path)) {
    if (::mkfifo(_path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed for " + _path);
    _watchdog = std::thread([this] {
        std::unique_lock<std::mutex> lock(_mutex);
        std::chrono::milliseconds wait = std::chrono::seconds(5);
        while (!_stop.wait_for(lock, wait, [this] { return _stopping; })) {
            // Opening for reading and writing never waits; it lets a waiting reader's open return, and
            // closing it at once makes that reader see the end of the data.
            const int fd = ::open(_path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
            _fired = true;
            wait = std::chrono::milliseconds(50);
        }
    });
}

NamedPipe::~NamedPipe() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _stop.notify_all();
    _watchdog.join();
    ::unlink(_path.c_str());
}

LogCapture::LogCapture() {
    testing::internal::CaptureStderr();
}

LogCapture::~LogCapture() {
    if (_active) testing::internal::GetCapturedStderr();
}

std::string LogCapture::text() {
    if (!_active) return {};
    _active = false;
    return testing::internal::GetCapturedStderr();
}

InspectableLuaStack* InspectableLuaStack::createInitialised() {
    auto* stack = new InspectableLuaStack();
    if (!stack->init()) throw std::runtime_error("LuaStack::init failed");
    return stack;
}

bool InspectableLuaStack::storeXXTEAKeyAndSign(const char* key, int keyLen, const char* sign, int signLen) {
    ++_storeCalls;
    return LuaStack::storeXXTEAKeyAndSign(key, keyLen, sign, signLen);
}

} // namespace enginetest
