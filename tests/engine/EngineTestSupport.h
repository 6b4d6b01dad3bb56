// Helpers of the engine tests: temporary folders, files, zip packages made with minizip's writer,
// the encryption that the game's tool chain applies to scripts, the log, and a Lua stack whose
// key fields can be read.
#pragma once

#include "lua/LuaStack.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TempFolder.h"

namespace enginetest {

using testsupport::TempFolder;

std::string readFile(const std::string& path);

// The content encrypted as the engine's script tool does: zero-padded to words, a length word
// appended, XXTEA over the first 16 key bytes. Content must not be empty.
std::string xxteaEncrypt(const std::string& content, const std::string& key);
// XXTEA over the given words as they stand (for crafting malformed data).
std::string xxteaEncryptWords(std::vector<std::uint32_t> words, const std::string& key);
// The sign "ombrel" followed by the encrypted content.
std::string signChunk(const std::string& content, const std::string& key);

// A zip archive at path holding the entries (name, content) in order; names ending with "/" are
// folders. Written with minizip's zip writer.
void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries);

// MD5 of the text as 32 hexadecimal digits, computed by the md5sum program.
std::string md5sumOf(const std::string& text);

// The script key the default key settings give, derived with md5sum.
std::string expectedScriptKey();

// A named pipe that nobody writes to. Opening it to read waits for a writer, so code that opens it would
// hang the test; after a few seconds a watchdog opens it itself (and again every moment until the pipe
// goes), which lets such an open return and reads end, and records that it had to.
class NamedPipe {
  public:
    explicit NamedPipe(std::string path);
    ~NamedPipe();
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;
    const std::string& path() const { return _path; }
    // Whether something waited on the pipe long enough for the watchdog to step in.
    bool waitedOn() const { return _fired; }

  private:
    std::string _path;
    std::mutex _mutex;
    std::condition_variable _stop;
    bool _stopping = false;
    std::atomic<bool> _fired{false};
    std::thread _watchdog;
};

// Everything written to standard error while it lives.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    std::string text();

  private:
    bool _active = true;
};

// A stack whose key fields the tests can read; counts the calls of storeXXTEAKeyAndSign.
class InspectableLuaStack : public LuaStack {
  public:
    static InspectableLuaStack* createInitialised();

    bool keyEnabled() const { return _keyEnabled; }
    std::string key() const { return _key != nullptr ? std::string(_key, _keyLength) : std::string(); }
    bool hasKeyBuffer() const { return _key != nullptr; }
    std::string sign() const { return _sign != nullptr ? std::string(_sign, _signLength) : std::string(); }
    bool hasSignBuffer() const { return _sign != nullptr; }
    const std::string& keyText() const { return scriptKeyText; }
    int storeCalls() const { return _storeCalls; }

    bool storeXXTEAKeyAndSign(const char* key, int keyLen, const char* sign, int signLen) override;

  private:
    int _storeCalls = 0;
};

} // namespace enginetest
