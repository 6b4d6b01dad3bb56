// getOuts and getWinRate against a script's finalizers: every Lua allocation of a call can run one, and
// it may raise, collect, or change the game table being read. The call must answer as without it or let
// the finalizer's error through, and leak nothing (a LeakSanitizer report under the sanitizers).
#include "FinalizerTrap.h"
#include "OmExtandTestFixture.h"

namespace {

using omextandtest::OmExtandTest;

class BindingFinalizerTest : public OmExtandTest {
  protected:
    void SetUp() override {
        OmExtandTest::SetUp();
        testsupport::installFinalizerTrap(L);
    }
};

// Number keys in the inner tables (the cards written as lists) are read as texts, which the reader must
// do without allocating in Lua. "rehash" empties the game table and rehashes it, so that a walk still
// under way would lose its key ("invalid key to 'next'").
TEST_F(BindingFinalizerTest, FinalizersThatRaiseCollectOrRehashTheTableLeakNothing) {
    EXPECT_EQ(call(R"(
        local function dump(v)
            if type(v) ~= 'table' then return tostring(v) end
            local keys = {}
            for k in pairs(v) do keys[#keys + 1] = k end
            table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
            local parts = {}
            for _, k in ipairs(keys) do parts[#parts + 1] = tostring(k) .. '=' .. dump(v[k]) end
            return '{' .. table.concat(parts, ',') .. '}'
        end
        local function newGame()
            return { board = { 0x10E, 0x20D, 0x30C }, game_status = { is_flop = 1 },
                     first = { uid = 1, 0x10B, 0x20A }, second = { uid = 2, 0x40E, 0x409 },
                     third = { uid = 3, 0x302, 0x403 } }
        end
        local game
        local actions = {
            error = function() error('finalizer says no') end,
            collect = function() collectgarbage() end,
            rehash = function()
                for key in pairs(game) do game[key] = nil end
                for i = 1, 64 do game['filler' .. i] = {} end
                for i = 1, 64 do game['filler' .. i] = nil end
            end,
        }
        for _, name in ipairs({ 'getOuts', 'getWinRate' }) do
            local binding = om_extand[name]
            local full = dump(binding(newGame()))
            local empty = dump(binding({}))
            for action, finalizer in pairs(actions) do
                local fired = 0
                for skip = 0, 2000 do
                    game = newGame()
                    armFinalizer(finalizer, skip)
                    collectgarbage('restart')
                    local ok, answer = pcall(binding, game)
                    local didFire = disarmFinalizer()
                    local where = name .. ' ' .. action .. ' at ' .. skip .. ': '
                    if not didFire then
                        assert(ok and dump(answer) == full, where .. tostring(answer))
                        break
                    end
                    fired = fired + 1
                    if action == 'error' then
                        assert(not ok and answer:find('finalizer says no'), where .. tostring(answer))
                    elseif action == 'collect' then
                        assert(ok and dump(answer) == full, where .. tostring(answer))
                    else
                        -- Emptied before the table was read, or after.
                        assert(ok and (dump(answer) == full or dump(answer) == empty), where .. tostring(answer))
                    end
                end
                assert(fired >= 3, name .. ' ' .. action .. ': the finalizer reached only ' .. fired .. ' points')
            end
        end
        collectgarbage()
    )"),
              "");
}

} // namespace
