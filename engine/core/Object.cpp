/*
 * Numbers objects from 1 upwards and clears the anchor on destruction, which makes handles to the
 * object read as null.
 */
#include "engine/core/Object.h"

namespace engine {

namespace {
int gNextInstanceId = 1;
}

Object::Object(std::string name)
    : anchor_(std::make_shared<ObjectAnchor>()), name_(std::move(name)), instanceId_(gNextInstanceId++) {
    anchor_->target = this;
}

Object::~Object() { anchor_->target = nullptr; }

}  // namespace engine
