#pragma once
// Templates: object hierarchies kept as data and copied into the scene on demand.
// Files live in <assets>/templates/<Name>.json and hold one object in scene-file form.
#include "engine/scene/Reflect.h"

#include <memory>
#include <string>

namespace engine {

class Template {
public:
    Template() = default;
    // From a template file by name (cached); an empty template, with an error logged (or
    // put in `error` when given), when it does not exist or is not valid.
    static Template Load(const std::string& name, std::string* error = nullptr);
    // From an object in scene-file form (tests, tools).
    static Template FromJson(std::string name, Json object);
    static void ClearCache();

    bool Valid() const { return static_cast<bool>(data_); }
    explicit operator bool() const { return Valid(); }
    const std::string& Name() const;
    const Json& Object() const;  // the root object

private:
    struct Data {
        std::string name;
        Json object;
    };
    std::shared_ptr<const Data> data_;
};

template <>
struct Codec<Template> {
    static Json Write(const Template& v, WriteContext&);
    static void Read(const Json& j, Template& v, ReadContext& r);
};

}  // namespace engine
