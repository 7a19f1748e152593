#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/CommandLine.h"

int main(int argc, char** argv) { return carmerge::RunMain(argc, argv); }
