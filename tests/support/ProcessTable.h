// The processes of the machine as /proc lists them, for tests that end what they started.
#pragma once

#include <sys/types.h>

#include <vector>

namespace testsupport {

struct ProcessEntry {
    pid_t pid;
    pid_t parent;
    char state; // 'Z' for a zombie
};

// Every process /proc lists at the moment of the call.
std::vector<ProcessEntry> listProcesses();

} // namespace testsupport
