// Linked into every test program: a test that falls back to the default store folder
// writes under the build tree, never into the player's own save in the home folder.
#include <cstdlib>

namespace {

const bool kIsolatedDataHome = [] {
    setenv("XDG_DATA_HOME", CARMERGE_BINARY_DIR "/test-data-home", 1);
    return true;
}();

}  // namespace
