/*
 * Links each object to the life block its Refs share.
 */
#include "engine/core/Object.h"

namespace engine {

Object::Object() : life_(new detail::Life{this, 0}) {}

Object::~Object() {
    life_->target = nullptr;
    // Otherwise the last Ref to go deletes the block.
    if (life_->refs == 0) delete life_;
}

}  // namespace engine
