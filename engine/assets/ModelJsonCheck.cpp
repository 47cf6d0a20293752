/*
 * Vets a glTF file's JSON before it is loaded. GlbJson cuts the JSON text out of a .glb by the
 * container's own sizes; Check then takes the parsed tree through three passes: non-finite
 * numbers, member kinds, and buffer view ranges. The kinds are table-driven: CheckObject starts at
 * "root" and follows the table names down through nested objects and lists. The range pass must
 * come last, because it walks `bufferViews` and `buffers` as lists of objects without testing that
 * itself. The first failure stops the work and fills `error`.
 */
#include "engine/assets/ModelJsonCheck.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

namespace engine::ModelJson {

namespace {

using nlohmann::json;

// Int means 0 or more, as it serves for indices, counts and offsets. The list kinds accept an
// empty list.
enum class Kind { Int, Number, Bool, String, Object, Any, IntList, NumberList, StringList, ObjectList };

// Members of one kind of glTF object: name -> kind, and for objects nested by name the
// table that describes them.
struct Member {
    const char* name;
    Kind kind;
    // Null leaves the object's contents unchecked beyond being an object, as for an accessor's
    // "sparse".
    const char* table = nullptr;  // for Object / ObjectList members: the table of their members
};

// Built once, on first use. Each table named by a member must exist as a key here, or the lookup
// in CheckObject throws. Members that are not listed are passed over by the kind check, so a newly
// read member needs an entry to be covered.
const std::map<std::string, std::vector<Member>>& Tables() {
    static const std::map<std::string, std::vector<Member>> tables = {
        {"root",
         {{"asset", Kind::Object, "asset"},
          {"scene", Kind::Int},
          {"scenes", Kind::ObjectList, "scene"},
          {"nodes", Kind::ObjectList, "node"},
          {"meshes", Kind::ObjectList, "mesh"},
          {"accessors", Kind::ObjectList, "accessor"},
          {"bufferViews", Kind::ObjectList, "bufferView"},
          {"buffers", Kind::ObjectList, "buffer"},
          {"materials", Kind::ObjectList, "material"},
          {"textures", Kind::ObjectList, "texture"},
          {"images", Kind::ObjectList, "image"},
          {"samplers", Kind::ObjectList, "sampler"},
          {"skins", Kind::ObjectList, "skin"},
          {"animations", Kind::ObjectList, "animation"},
          {"cameras", Kind::ObjectList, "camera"},
          {"extensionsUsed", Kind::StringList},
          {"extensionsRequired", Kind::StringList},
          {"extensions", Kind::Object, "rootExtensions"}}},
        {"asset", {{"version", Kind::String}, {"generator", Kind::String}, {"minVersion", Kind::String}}},
        {"scene", {{"name", Kind::String}, {"nodes", Kind::IntList}}},
        {"node",
         {{"name", Kind::String},
          {"camera", Kind::Int},
          {"skin", Kind::Int},
          {"mesh", Kind::Int},
          {"children", Kind::IntList},
          {"translation", Kind::NumberList},
          {"rotation", Kind::NumberList},
          {"scale", Kind::NumberList},
          {"matrix", Kind::NumberList},
          {"weights", Kind::NumberList},
          {"extras", Kind::Any},
          {"extensions", Kind::Object, "nodeExtensions"}}},
        {"nodeExtensions", {{"KHR_lights_punctual", Kind::Object, "nodeLight"}}},
        {"nodeLight", {{"light", Kind::Int}}},
        {"mesh", {{"name", Kind::String}, {"primitives", Kind::ObjectList, "primitive"}, {"weights", Kind::NumberList}}},
        {"primitive",
         {{"attributes", Kind::Object, "attributes"},
          {"indices", Kind::Int},
          {"material", Kind::Int},
          {"mode", Kind::Int}}},
        {"attributes", {}},  // every member an index: checked below
        {"accessor",
         {{"bufferView", Kind::Int},
          {"byteOffset", Kind::Int},
          {"componentType", Kind::Int},
          {"normalized", Kind::Bool},
          {"count", Kind::Int},
          {"type", Kind::String},
          {"max", Kind::NumberList},
          {"min", Kind::NumberList},
          {"sparse", Kind::Object}}},
        {"bufferView",
         {{"buffer", Kind::Int},
          {"byteOffset", Kind::Int},
          {"byteLength", Kind::Int},
          {"byteStride", Kind::Int},
          {"target", Kind::Int}}},
        {"buffer", {{"byteLength", Kind::Int}, {"uri", Kind::String}}},
        {"material",
         {{"name", Kind::String},
          {"pbrMetallicRoughness", Kind::Object, "pbr"},
          {"normalTexture", Kind::Object, "textureInfo"},
          {"occlusionTexture", Kind::Object, "textureInfo"},
          {"emissiveTexture", Kind::Object, "textureInfo"},
          {"emissiveFactor", Kind::NumberList},
          {"alphaMode", Kind::String},
          {"alphaCutoff", Kind::Number},
          {"doubleSided", Kind::Bool},
          {"extensions", Kind::Object, "materialExtensions"}}},
        {"materialExtensions", {{"KHR_materials_emissive_strength", Kind::Object, "emissiveStrength"}}},
        {"emissiveStrength", {{"emissiveStrength", Kind::Number}}},
        {"pbr",
         {{"baseColorFactor", Kind::NumberList},
          {"baseColorTexture", Kind::Object, "textureInfo"},
          {"metallicFactor", Kind::Number},
          {"roughnessFactor", Kind::Number},
          {"metallicRoughnessTexture", Kind::Object, "textureInfo"}}},
        {"textureInfo", {{"index", Kind::Int}, {"texCoord", Kind::Int}, {"scale", Kind::Number}, {"strength", Kind::Number}}},
        {"texture", {{"sampler", Kind::Int}, {"source", Kind::Int}}},
        {"image", {{"uri", Kind::String}, {"mimeType", Kind::String}, {"bufferView", Kind::Int}}},
        {"sampler", {{"magFilter", Kind::Int}, {"minFilter", Kind::Int}, {"wrapS", Kind::Int}, {"wrapT", Kind::Int}}},
        {"skin", {{"inverseBindMatrices", Kind::Int}, {"skeleton", Kind::Int}, {"joints", Kind::IntList}}},
        {"animation",
         {{"name", Kind::String},
          {"channels", Kind::ObjectList, "channel"},
          {"samplers", Kind::ObjectList, "animationSampler"}}},
        {"channel", {{"sampler", Kind::Int}, {"target", Kind::Object, "channelTarget"}}},
        {"channelTarget", {{"node", Kind::Int}, {"path", Kind::String}}},
        {"animationSampler", {{"input", Kind::Int}, {"output", Kind::Int}, {"interpolation", Kind::String}}},
        {"camera",
         {{"type", Kind::String},
          {"perspective", Kind::Object, "perspective"},
          {"orthographic", Kind::Object, "orthographic"}}},
        {"perspective",
         {{"yfov", Kind::Number}, {"znear", Kind::Number}, {"zfar", Kind::Number}, {"aspectRatio", Kind::Number}}},
        {"orthographic", {{"xmag", Kind::Number}, {"ymag", Kind::Number}, {"znear", Kind::Number}, {"zfar", Kind::Number}}},
        {"rootExtensions", {{"KHR_lights_punctual", Kind::Object, "lightsPunctual"}}},
        {"lightsPunctual", {{"lights", Kind::ObjectList, "light"}}},
        {"light",
         {{"name", Kind::String},
          {"type", Kind::String},
          {"color", Kind::NumberList},
          {"intensity", Kind::Number},
          {"range", Kind::Number},
          {"spot", Kind::Object, "spot"}}},
        {"spot", {{"innerConeAngle", Kind::Number}, {"outerConeAngle", Kind::Number}}},
    };
    return tables;
}

// The texts are worded to follow "must be" in the error messages.
const char* KindName(Kind k) {
    switch (k) {
        case Kind::Int: return "a whole number of 0 or more";
        case Kind::Number: return "a number";
        case Kind::Bool: return "true or false";
        case Kind::String: return "a string";
        case Kind::Object: return "an object";
        case Kind::Any: return "anything";
        case Kind::IntList: return "a list of whole numbers of 0 or more";
        case Kind::NumberList: return "a list of numbers";
        case Kind::StringList: return "a list of strings";
        case Kind::ObjectList: return "a list of objects";
    }
    return "?";
}

// The parser stores whole numbers of 0 or more as unsigned; the signed test covers values held as
// signed integers. A number written 2.0 is a float and does not count as an index.
bool IsIndex(const json& v) { return v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0); }

bool Fits(const json& v, Kind k) {
    // False for anything but an array, true for an empty one.
    auto all = [&](auto pred) {
        if (!v.is_array()) return false;
        for (const json& e : v)
            if (!pred(e)) return false;
        return true;
    };
    switch (k) {
        case Kind::Int: return IsIndex(v);
        case Kind::Number: return v.is_number();
        case Kind::Bool: return v.is_boolean();
        case Kind::String: return v.is_string();
        case Kind::Object: return v.is_object();
        case Kind::Any: return true;
        case Kind::IntList: return all(IsIndex);
        case Kind::NumberList: return all([](const json& e) { return e.is_number(); });
        case Kind::StringList: return all([](const json& e) { return e.is_string(); });
        case Kind::ObjectList: return all([](const json& e) { return e.is_object(); });
    }
    return false;
}

// Any number that is not finite, anywhere (extras included: hints are numbers too).
bool FindNonFinite(const json& v, std::string& where) {
    // Only floats can be infinite or NaN, so integers need no test.
    if (v.is_number_float() && !std::isfinite(v.get<double>())) return true;
    if (v.is_object()) {
        // The path is put together on the way back out, each level adding its step in front:
        // "[1]", then ".scale[1]", then "[3].scale[1]", then ".nodes[3].scale[1]". `where` must
        // therefore be empty when the search starts.
        for (auto it = v.begin(); it != v.end(); ++it)
            if (FindNonFinite(it.value(), where)) {
                where = "." + it.key() + where;
                return true;
            }
    } else if (v.is_array()) {
        for (std::size_t i = 0; i < v.size(); ++i)
            if (FindNonFinite(v[i], where)) {
                where = "[" + std::to_string(i) + "]" + where;
                return true;
            }
    }
    return false;
}

// An external file named by a buffer or an image: a relative path that stays inside the
// model's folder.
bool SafeUri(const std::string& uri) {
    // A data URI carries its bytes inline and names no file.
    if (uri.rfind("data:", 0) == 0) return true;
    // Ruling out the colon covers both schemes and drive letters.
    if (uri.empty() || uri.front() == '/' || uri.find('\\') != std::string::npos || uri.find(':') != std::string::npos)
        return false;
    std::size_t start = 0;
    // Running on while start equals the size lets a trailing slash show up as an empty last part:
    // "tex/" gives "tex" and then "", and is refused, as is "tex//a.png".
    while (start <= uri.size()) {
        const std::size_t end = std::min(uri.find('/', start), uri.size());
        const std::string part = uri.substr(start, end - start);
        if (part.empty() || part == "..") return false;
        start = end + 1;
    }
    // Without the cast, bytes of 0x80 and above in UTF-8 names would be negative where char is
    // signed, and would be refused as control characters.
    for (char c : uri)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

// Checks one object against its table and recurses into nested ones. `where` is the object's path
// for messages and is empty at the root, which keeps a leading dot out of names like
// "meshes[0].primitives[1].indices".
bool CheckObject(const json& o, const std::string& table, const std::string& where, std::string& error) {
    const auto& tables = Tables();
    const auto& members = tables.at(table);
    // Attribute names are open-ended (TEXCOORD_1, names of the file's own), so every value present
    // is tested instead of a fixed list.
    if (table == "attributes") {
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!IsIndex(it.value())) {
                error = where + "." + it.key() + " must be " + KindName(Kind::Int);
                return false;
            }
        return true;
    }
    for (const Member& m : members) {
        auto it = o.find(m.name);
        // A missing member is not an error here; only what is present has to have the right kind.
        if (it == o.end()) continue;
        const std::string at = where.empty() ? m.name : where + "." + m.name;
        if (!Fits(*it, m.kind)) {
            error = at + " must be " + KindName(m.kind);
            return false;
        }
        if (m.table && m.kind == Kind::Object && !CheckObject(*it, m.table, at, error)) return false;
        if (m.table && m.kind == Kind::ObjectList)
            for (std::size_t i = 0; i < it->size(); ++i)
                if (!CheckObject((*it)[i], m.table, at + "[" + std::to_string(i) + "]", error)) return false;
        // Fits has already confirmed a string, so get cannot throw.
        if ((table == "buffer" || table == "image") && std::strcmp(m.name, "uri") == 0 && !SafeUri(it->get<std::string>())) {
            error = at + " \"" + it->get<std::string>() + "\" must be a file in the model's folder";
            return false;
        }
    }
    return true;
}

// The caller makes sure that four bytes are there from `at`. Copying them avoids an unaligned
// read.
std::uint32_t U32(std::string_view b, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);  // glb is little-endian, as is every machine we run on
    return v;
}

}  // namespace

// The layout is a 12-byte header (magic, version, total length), then the first chunk's length at
// 12, its type at 16 and its data at 20; hence the minimum of 20 bytes. `out` is a view into
// `bytes`, so it is valid only as long as they are.
bool GlbJson(std::string_view bytes, std::string_view& out, std::string& error) {
    if (bytes.size() < 20) {
        error = "the .glb container is cut short";
        return false;
    }
    if (U32(bytes, 4) != 2) {
        error = "the .glb container is version " + std::to_string(U32(bytes, 4)) + ", not 2";
        return false;
    }
    // An exact match is required, so extra bytes at the end are refused as well as a truncated
    // file.
    if (U32(bytes, 8) != bytes.size()) {
        error = "the .glb container says it is " + std::to_string(U32(bytes, 8)) + " bytes long but the file has " +
                std::to_string(bytes.size());
        return false;
    }
    const std::uint32_t length = U32(bytes, 12);
    if (U32(bytes, 16) != 0x4E4F534Au) {  // "JSON"
        error = "the .glb container does not start with its JSON chunk";
        return false;
    }
    // The subtraction cannot wrap, since at least 20 bytes are known to be there.
    if (length > bytes.size() - 20) {
        error = "the .glb JSON chunk runs past the end of the file";
        return false;
    }
    std::size_t next = 20 + static_cast<std::size_t>(length);
    // The next chunk starts on a multiple of four: a JSON length of 10 ends at 30, so the chunk
    // begins at 32.
    next = (next + 3) & ~std::size_t(3);
    // Reaching the end here means there is no binary chunk, which is allowed.
    if (next < bytes.size()) {
        // The 8-byte chunk header is tested first, so its length is read only when it is present
        // and the second subtraction cannot wrap.
        if (bytes.size() - next < 8 || U32(bytes, next) > bytes.size() - next - 8) {
            error = "the .glb binary chunk runs past the end of the file";
            return false;
        }
    }
    out = bytes.substr(20, length);
    return true;
}

namespace {

// Buffer views inside the buffers they name, as declared. tinygltf hands an embedded image's
// view to the image reader while it loads, before anything of ours can look at it, and takes
// the view's range on trust there.
bool CheckViews(const json& gltf, std::string& error) {
    const auto views = gltf.find("bufferViews");
    if (views == gltf.end()) return true;
    const auto buffers = gltf.find("buffers");
    // Without a buffer list the count is 0, and any view then fails as naming no buffer.
    const std::size_t bufferCount = buffers == gltf.end() ? 0 : buffers->size();
    for (std::size_t i = 0; i < views->size(); ++i) {
        const json& view = (*views)[i];
        const std::string name = "buffer view " + std::to_string(i);
        const auto buffer = view.find("buffer");
        // The kind pass lets a missing "buffer" through, so its presence is tested here before it
        // is used as an index.
        if (buffer == view.end() || !buffer->is_number_integer() || buffer->get<long long>() < 0 ||
            static_cast<std::size_t>(buffer->get<long long>()) >= bufferCount) {
            error = name + " names no buffer of the file";
            return false;
        }
        const json& b = (*buffers)[buffer->get<std::size_t>()];
        // A missing number counts as 0: a view without an offset starts at its buffer's first
        // byte, and a buffer without a length has no room for any view that is not empty.
        const auto number = [](const json& o, const char* key) {
            const auto it = o.find(key);
            return it != o.end() && it->is_number_integer() ? it->get<long long>() : 0LL;
        };
        const long long size = number(b, "byteLength"), offset = number(view, "byteOffset"),
                        length = number(view, "byteLength");
        // Comparing with size - offset avoids an overflow in offset + length: with size 100,
        // offset 96 and length 8, 8 exceeds the 4 bytes left. The negative tests still matter
        // after the kind pass, because an unsigned value too large for long long comes out
        // negative.
        if (offset < 0 || length < 0 || offset > size || length > size - offset) {
            error = name + " runs past the end of its buffer";
            return false;
        }
    }
    return true;
}

}  // namespace

bool Check(const json& gltf, std::string& error) {
    // Both later steps need an object at the top: CheckObject looks up members in it, and the path
    // of a bad number then has at least one key, so dropping its first character is valid.
    if (!gltf.is_object()) {
        error = "the JSON must be an object";
        return false;
    }
    std::string where;
    if (FindNonFinite(gltf, where)) {
        error = where.substr(1) + " is not a finite number";  // the path starts with its first "."
        return false;
    }
    if (!CheckObject(gltf, "root", "", error)) return false;
    return CheckViews(gltf, error);
}

}  // namespace engine::ModelJson
