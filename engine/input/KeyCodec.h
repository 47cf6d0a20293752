#pragma once
// Keys in scene files, written by name ("F1", "LeftShift").
#include "engine/input/Key.h"
#include "engine/scene/Reflect.h"

#include <string>

namespace engine {

template <>
struct Codec<Key> {
    static Json Write(const Key& v, WriteContext&) { return std::string(KeyName(v)); }
    static void Read(const Json& j, Key& v, ReadContext& r) {
        if (!j.is_string()) return r.Fail("expected a key name");
        if (auto k = KeyFromName(j.get<std::string>()))
            v = *k;
        else
            r.Fail("unknown key \"" + j.get<std::string>() + "\"");
    }
};

}  // namespace engine
