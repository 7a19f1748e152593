/*
 * Looks up tutorial keys by number; the enum overload casts and shares the range check, so -1 or
 * 10 gives an empty string.
 */
#include "engagement/TutorialEnums.h"

namespace TutorialEnums {

std::string GetTutorialKey(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= TutorialString.size()) return {};
    return std::string(TutorialString[static_cast<std::size_t>(id)]);
}

std::string GetTutorialKey(TutorialId id) { return GetTutorialKey(static_cast<int>(id)); }

int GetSizeTutorial() { return static_cast<int>(TutorialString.size()); }

}  // namespace TutorialEnums
