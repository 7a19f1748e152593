#pragma once
// The executable's command line: options, then the run it asks for.
namespace carmerge {

int RunMain(int argc, char** argv);

}  // namespace carmerge
