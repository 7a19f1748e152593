/*
 * Hands the designer's scene to the loader without callbacks or a message.
 */
#include "frame/GameInstance.h"

#include "frame/LoadingManagerExtension.h"

void GameInstance::Start() { LoadingManagerExtension::ExecuteLoading(this, sceneID); }
