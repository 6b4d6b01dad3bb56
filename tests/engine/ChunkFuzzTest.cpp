// Randomised input for the chunk loader, the XXTEA decoder and the zip package loader: whatever
// arrives, they answer and never touch memory they should not (this also runs under the sanitizers).
#include "EngineTestSupport.h"
#include "base/FileUtils.h"
#include "crypto/Xxtea.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

using enginetest::InspectableLuaStack;

std::string mutate(std::string bytes, std::mt19937& random) {
    std::uniform_int_distribution<int> kind(0, 3);
    switch (kind(random)) {
    case 0: // cut
        bytes.resize(std::uniform_int_distribution<std::size_t>(0, bytes.size())(random));
        break;
    case 1: { // flip a few bytes, the sign included
        int flips = std::uniform_int_distribution<int>(1, 4)(random);
        for (int i = 0; i < flips && !bytes.empty(); ++i) {
            bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random)] ^=
                static_cast<char>(std::uniform_int_distribution<int>(1, 255)(random));
        }
        break;
    }
    case 2: { // random tail behind the sign
        std::size_t length = std::uniform_int_distribution<std::size_t>(0, 64)(random);
        bytes.resize(6);
        for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<char>(random()));
        break;
    }
    default: // extra bytes
        bytes.append(std::uniform_int_distribution<std::size_t>(1, 7)(random), '\0');
        break;
    }
    return bytes;
}

TEST(ChunkFuzz, DecoderAnswersEveryShapeWithinItsBounds) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 20000; ++round) {
        std::size_t size = std::uniform_int_distribution<std::size_t>(0, 80)(random);
        std::vector<unsigned char> data(size);
        for (auto& byte : data) byte = static_cast<unsigned char>(random());
        std::size_t keyLength = std::uniform_int_distribution<std::size_t>(0, 40)(random);
        std::vector<unsigned char> key(keyLength);
        for (auto& byte : key) byte = static_cast<unsigned char>(random());
        std::vector<unsigned char> content;
        bool ok = cocos2d::xxteaDecrypt(data.data(), data.size(), key.data(), key.size(), content);
        if (ok) {
            ASSERT_TRUE(size >= 8 && size % 4 == 0);
            ASSERT_LE(content.size(), size - 4);
            ASSERT_GE(content.size() + 7, size - 4);
        } else {
            ASSERT_TRUE(content.empty());
        }
    }
}

TEST(ChunkFuzz, LoaderAndZipPackagesSurviveMutatedInput) {
    enginetest::TempFolder dir;
    cocos2d::FileUtils::destroyInstance();
    cocos2d::FileUtils::getInstance()->setDefaultResourceRootPath(dir.path());
    cocos2d::FileUtils::getInstance()->setPopupNotify(false);
    std::unique_ptr<InspectableLuaStack, void (*)(InspectableLuaStack*)> stack(
        InspectableLuaStack::createInitialised(), [](InspectableLuaStack* s) { s->release(); });
    ASSERT_TRUE(stack->applyScriptKey());
    lua_State* L = stack->getLuaState();
    const std::string key = stack->key();

    const std::string script =
        enginetest::signChunk("local t = {} for i = 1, 3 do t[i] = i end return #t", key);
    enginetest::writeZip(dir.path() + "seed.zip", {{"a/b.lua", "return 1"}, {"c.luac", script}});
    const std::string zip = enginetest::readFile(dir.path() + "seed.zip");
    const std::string signedZip = enginetest::signChunk(zip, key);

    std::mt19937 random(7);
    testing::internal::CaptureStderr();
    for (int round = 0; round < 3000; ++round) {
        std::string chunk = mutate(script, random);
        int before = lua_gettop(L);
        // Loaded only, never run: a mutated chunk that still compiles is not meant to be executed.
        int status = stack->luaLoadBuffer(L, chunk.data(), static_cast<int>(chunk.size()), "=fuzz");
        ASSERT_EQ(lua_gettop(L), before + 1);
        ASSERT_TRUE(status == 0 ? lua_isfunction(L, -1) : lua_isstring(L, -1));
        lua_pop(L, 1);
    }
    for (int round = 0; round < 300; ++round) {
        dir.write("fuzz.zip", mutate(round % 2 == 0 ? zip : signedZip, random));
        int before = lua_gettop(L);
        ASSERT_EQ(stack->loadChunksFromZIP("fuzz.zip"), 1);
        ASSERT_EQ(lua_gettop(L), before + 1);
        ASSERT_TRUE(lua_isboolean(L, -1));
        lua_pop(L, 1);
    }
    testing::internal::GetCapturedStderr();
    cocos2d::FileUtils::destroyInstance();
}

} // namespace
