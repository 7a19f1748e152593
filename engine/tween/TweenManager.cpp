#include "engine/tween/TweenManager.h"

namespace engine {

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;
void TweenManager::Update(double, double) {}
size_t TweenManager::ActiveCount() const { return 0; }

}  // namespace engine
