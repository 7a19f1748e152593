#pragma once
// Scenes are registered by name with a builder that creates their objects. Loading a
// scene destroys the current scene's objects (except persistent ones) and runs the
// builder. An asynchronous load reports progress and, like the engine's, stops at 0.9
// until activation is allowed.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class World;

using SceneBuilder = std::function<void()>;

class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;

private:
    friend class SceneState;
    float progress_ = 0;
    bool done_ = false;
};

// Scene bookkeeping of one world.
class SceneState {
public:
    explicit SceneState(World& world) : world_(world) {}

    void Register(const std::string& name, SceneBuilder builder);
    bool IsRegistered(const std::string& name) const;
    // Replaces the current scene: at once outside a frame, at the end of the frame inside one.
    void Load(const std::string& name);
    std::shared_ptr<AsyncOperation> LoadAsync(const std::string& name);
    const std::string& activeScene() const { return active_; }
    // Frames an asynchronous load needs to reach 0.9 (tests may change it).
    int asyncLoadFrames = 3;

    // Called by the world at the end of each frame.
    void EndFrame();

private:
    struct AsyncLoad {
        std::string name;
        std::shared_ptr<AsyncOperation> op;
        int frames = 0;
    };
    void Replace(const std::string& name);

    World& world_;
    std::map<std::string, SceneBuilder> builders_;
    std::string active_;
    std::vector<std::string> pendingLoads_;
    std::vector<AsyncLoad> asyncLoads_;
};

// Static entry points on the current world.
class SceneManager {
public:
    static void RegisterScene(const std::string& name, SceneBuilder builder);
    static void LoadScene(const std::string& name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    static const std::string& GetActiveSceneName();
};

}  // namespace engine
