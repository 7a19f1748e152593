/*
 * Sets up the run signals before RunMain, whose result becomes the exit status.
 */
#include "app/CommandLine.h"
#include "app/RunSignals.h"

int main(int argc, char** argv) {
    carmerge::InstallRunSignals();
    return carmerge::RunMain(argc, argv);
}
