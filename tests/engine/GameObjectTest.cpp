/*
 * Checks that an object's effective active state always equals its own flag combined with those of
 * all its parents, whatever order of changes led there. A long random run compares the engine's
 * answer with one worked out from the flags alone. Smaller tests then pin what component hooks see
 * during a change and how moving a subtree under a hidden object affects it and lookup by name.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Whether an object and every parent up to its root are active, read off the flags.
bool ActiveUpTheChain(const GameObject* o) {
    // The walk starts at the object's own transform and ends at a null parent. It reads activeSelf
    // on purpose: using activeInHierarchy would compare the engine's answer with itself.
    for (const Transform* t = o->transform(); t; t = t->parent())
        if (!t->gameObject()->activeSelf()) return false;
    return true;
}

bool IsUnder(const Transform* t, const Transform* ancestor) {
    // A transform counts as under itself. The random test relies on that, both to refuse an object
    // as its own parent and to drop a destroyed object along with its children.
    for (; t; t = t->parent())
        if (t == ancestor) return true;
    return false;
}

struct GameObjectTest : ::testing::Test {
    // The backend takes a reference to the world, so the world has to be declared, and therefore
    // constructed, first.
    World world;
    HeadlessBackend backend{world, 0.01};
};

// Random hide, show, reparent, create and destroy on a forest; after every step each
// object's activeInHierarchy agrees with its chain of active flags.
TEST_F(GameObjectTest, ActiveInHierarchyFollowsEveryFlagAndParentChange) {
    // The fixed seed makes a failing step repeatable with the same standard library.
    std::mt19937 random(1234);
    // `count` must be at least 1, since 0 - 1 would wrap to a huge upper bound.
    auto pick = [&random](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); };
    std::vector<GameObject*> objects;
    for (int i = 0; i < 8; ++i) objects.push_back(GameObject::Create("root" + std::to_string(i)));

    for (int step = 0; step < 3000; ++step) {
        // Destroying one root can empty the list, so an object is added before the pick whenever
        // fewer than 4 are left.
        if (objects.size() < 4) objects.push_back(GameObject::Create("root", nullptr, pick(2) == 0));
        GameObject* o = objects[pick(objects.size())];
        std::string what;
        switch (pick(6)) {
            case 0:
            case 1:
                o->SetActive(!o->activeSelf());
                what = "toggle";
                break;
            case 2: {
                GameObject* parent = objects[pick(objects.size())];
                if (IsUnder(parent->transform(), o->transform())) {  // no loops
                    o->transform()->SetParent(nullptr, pick(2) == 0);
                    what = "to root";
                } else {
                    o->transform()->SetParent(parent->transform(), pick(2) == 0);
                    what = "reparent";
                }
                break;
            }
            case 3:
            case 4:
                if (objects.size() < 60) {
                    objects.push_back(GameObject::Create("made", o->transform(), pick(3) != 0));
                    what = "create";
                }
                break;
            case 5:
                // Its children go with it, once the frame ends.
                if (objects.size() > 10) {
                    // The pointers leave the list before the frame runs. Afterwards the subtree is
                    // gone, and both IsUnder and the check below would read dead objects.
                    std::erase_if(objects, [o](GameObject* x) { return IsUnder(x->transform(), o->transform()); });
                    GameObject::Destroy(o);
                    backend.RunFrame();
                    what = "destroy";
                }
                break;
        }
        // Every object is checked and not just the changed one, because the likely failure is a
        // descendant that missed the change.
        for (const GameObject* x : objects)
            ASSERT_EQ(x->activeInHierarchy(), ActiveUpTheChain(x)) << "step " << step << " (" << what << ")";
    }
}

// What a component's hooks read of its own subtree when an ancestor is hidden or shown.
class Observer : public Component {
public:
    explicit Observer(GameObject* watchedObject) : watched(watchedObject) {}
    GameObject* watched;
    std::vector<std::string> seen;
    void OnEnable() override { seen.push_back(std::string("enable:") + (watched->activeInHierarchy() ? "on" : "off")); }
    void OnDisable() override {
        seen.push_back(std::string("disable:") + (watched->activeInHierarchy() ? "on" : "off"));
    }
};

TEST_F(GameObjectTest, HooksReadTheSubtreesNewState) {
    GameObject* root = GameObject::Create("root");
    GameObject* middle = GameObject::Create("middle", root->transform());
    GameObject* leaf = GameObject::Create("leaf", middle->transform());
    // The observer sits on `middle` but watches `leaf` below it, so its hooks reveal whether the
    // whole subtree was updated before any hook ran.
    auto* observer = middle->AddComponent<Observer>(leaf);

    struct Change {
        GameObject* object;
        bool active;
        std::vector<std::string> seen;
    };
    // The rows run in order, each from the state the last one left. "disable:off" means the leaf
    // already read as inactive inside OnDisable, and the single entry means the hook ran once.
    const std::vector<Change> changes = {
        {root, false, {"disable:off"}},
        {root, true, {"enable:on"}},
        {middle, false, {"disable:off"}},
        {middle, true, {"enable:on"}},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.object->name() + (c.active ? " shown" : " hidden"));
        // Drops whatever was recorded when the component was added or by the previous row.
        observer->seen.clear();
        c.object->SetActive(c.active);
        EXPECT_EQ(observer->seen, c.seen);
    }
}

TEST_F(GameObjectTest, ReparentingUnderAHiddenObjectHidesTheSubtreeAndBackShowsIt) {
    GameObject* hidden = GameObject::Create("hidden", nullptr, false);
    GameObject* shown = GameObject::Create("shown");
    GameObject* car = GameObject::Create("car", shown->transform());
    GameObject* wheel = GameObject::Create("wheel", car->transform());
    GameObject* hub = GameObject::Create("hub", wheel->transform(), false);

    car->transform()->SetParent(hidden->transform());
    EXPECT_FALSE(car->activeInHierarchy());
    EXPECT_FALSE(wheel->activeInHierarchy());
    // Find passes over objects that are inactive in the hierarchy, even though wheel's own flag is
    // still on.
    EXPECT_EQ(GameObject::Find("wheel"), nullptr);

    car->transform()->SetParent(shown->transform());
    EXPECT_TRUE(wheel->activeInHierarchy());
    EXPECT_FALSE(hub->activeInHierarchy()) << "its own flag still holds it";
    EXPECT_EQ(GameObject::Find("wheel"), wheel);
}

}  // namespace
