#pragma once
// The game's command line read from a list of words, as main() gets them after the
// program's name.
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace carmerge::testing {

inline bool ParseWords(std::vector<std::string> words, CommandLineOptions& options, std::string& error) {
    std::vector<char*> argv;
    static std::string program = "carmerge";
    argv.push_back(program.data());
    for (std::string& word : words) argv.push_back(word.data());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, error);
}

}  // namespace carmerge::testing
