// How many game windows may run at once: a tester's code word in config/client.lua raises the limit.
#pragma once

#include <string>

class LuaEngine;

// The number of game windows the code word allows; 1 for a word that is not in the table (compared
// byte for byte, case-sensitive).
int gameWindowsAllowedFor(const std::string& codeWord);

// Runs config/client.lua. When it returns a non-zero number or true the limit is 1; otherwise the
// global client_num names the code word (a number in its text form; any other type counts as empty).
// The global is read as scripts read it, through a metatable on the globals; a read that raises counts
// as no value and is logged.
int readGameWindowLimit(LuaEngine* engine);
