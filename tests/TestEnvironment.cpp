// Linked into every test program: a test that falls back to the default store folder
// writes under the build tree, never into the player's own save in the home folder.
#include <cstdlib>

namespace {

// $CARMERGE_TEST_DATA_HOME moves it: a run of a whole program beside the runs of its
// single tests must not share their store.
const bool kIsolatedDataHome = [] {
    const char* chosen = std::getenv("CARMERGE_TEST_DATA_HOME");
    setenv("XDG_DATA_HOME", chosen && *chosen ? chosen : CARMERGE_BINARY_DIR "/test-data-home", 1);
    return true;
}();

}  // namespace
