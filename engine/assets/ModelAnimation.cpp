/*
 * Turns one glTF animation into a clip whose curves address nodes by path. Each channel becomes at
 * most one curve: its indices, times, values and interpolation are checked, then every key is
 * converted to the game's frame before it is stored. Nodes must already have their path and parent
 * filled in, and `turned` needs an entry per node, since it is indexed without a check. Malformed
 * channels end in Refuse, which the code after it relies on not to return; channels with nothing
 * to drive are logged and skipped.
 */
#include "engine/assets/ModelRead.h"

#include "engine/platform/Log.h"

#include <algorithm>
#include <cmath>

namespace engine::ModelRead {

// A clip of our animator from a glTF animation. Linear and step keys are kept as keys
// (a step holds its value until just before the next key); cubic splines keep their
// values and lose their tangents.
std::shared_ptr<const AnimationClip> ReadAnimation(const Reader& r, std::size_t index, const std::vector<ModelNode>& nodes,
                                                   const std::vector<char>& turned, const std::string& file) {
    const tg::Animation& a = r.g.animations[index];
    const std::string what = "animation " + std::to_string(index);
    auto clip = std::make_shared<AnimationClip>();
    clip->name = a.name.empty() ? "Animation " + std::to_string(index) : a.name;
    float last = 0;
    for (std::size_t ci = 0; ci < a.channels.size(); ++ci) {
        const tg::AnimationChannel& ch = a.channels[ci];
        const std::string cw = what + " channel " + std::to_string(ci);
        if (ch.sampler < 0 || static_cast<std::size_t>(ch.sampler) >= a.samplers.size()) Refuse(cw + " names a sampler that does not exist");
        if (ch.target_node < 0 || static_cast<std::size_t>(ch.target_node) >= nodes.size()) Refuse(cw + " names a node that does not exist");
        const tg::AnimationSampler& s = a.samplers[static_cast<std::size_t>(ch.sampler)];
        AnimationCurve curve;
        // Numbers per value; the key conversion below also uses it to tell vectors from rotations.
        int size = 0;
        if (ch.target_path == "translation") curve.property = CurveProperty::Position, size = 3;
        else if (ch.target_path == "rotation") curve.property = CurveProperty::Rotation, size = 4;
        else if (ch.target_path == "scale") curve.property = CurveProperty::Scale, size = 3;
        else if (ch.target_path == "weights") {
            Log::Warning("{}: {} animates morph weights, which we do not draw", file, cw);
            continue;
        } else {
            Refuse(cw + " animates \"" + ch.target_path + "\"");
        }
        const View times = r.Read(s.input, cw + " times", 1, {TINYGLTF_COMPONENT_TYPE_FLOAT});
        const View values = r.Read(s.output, cw + " values", size,
                                   {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_BYTE, TINYGLTF_COMPONENT_TYPE_SHORT,
                                    TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT});
        const bool cubic = s.interpolation == "CUBICSPLINE";
        const bool step = s.interpolation == "STEP";
        if (!cubic && !step && s.interpolation != "LINEAR") Refuse(cw + " has the unknown interpolation \"" + s.interpolation + "\"");
        if (times.count == 0) Refuse(cw + " has no keys");
        // A cubic spline stores in-tangent, value and out-tangent for each key, so 4 keys need 12
        // values; the other modes need one each.
        if (values.count != times.count * (cubic ? 3 : 1)) Refuse(cw + " has " + std::to_string(values.count) + " values for " + std::to_string(times.count) + " keys");
        const int node = ch.target_node;
        const ModelNode& target = nodes[static_cast<std::size_t>(node)];
        if (target.path.empty()) {
            // Not under the scene's roots: it has no object to move.
            Log::Warning("{}: {} animates node {}, which is not in the scene", file, cw, node);
            continue;
        }
        curve.path = target.path;
        // The node's own turn goes on the right of its rotation. The parent's goes on the left of
        // both rotation and position. With both set a rotation becomes HalfTurn * q * HalfTurn,
        // while scale keys ignore the two flags.
        const bool ownTurn = turned[static_cast<std::size_t>(node)] != 0;
        const bool parentTurn = target.parent >= 0 && turned[static_cast<std::size_t>(target.parent)] != 0;
        auto key = [&](float t, std::size_t i) {
            AnimationKey k;
            k.time = t;
            // The middle of each group of three is the value itself: key 2 of a cubic channel is
            // element 7.
            const std::size_t e = cubic ? i * 3 + 1 : i;
            if (size == 3) {
                Vec3 v(values.F(e, 0), values.F(e, 1), values.F(e, 2));
                if (curve.property == CurveProperty::Position) {
                    v = Point(v);
                    if (parentTurn) v = HalfTurn * v;
                }
                k.numbers = {v.x, v.y, v.z};
            } else {
                Quat q = Rotation(values.Get(e, 0), values.Get(e, 1), values.Get(e, 2), values.Get(e, 3));
                if (ownTurn) q = q * HalfTurn;
                if (parentTurn) q = HalfTurn * q;
                k.numbers = {q.x, q.y, q.z, q.w};
            }
            return k;
        };
        float previous = 0;
        for (std::size_t i = 0; i < times.count; ++i) {
            const float t = times.F(i, 0);
            // Equal neighbouring times are allowed; only going backwards is refused.
            if (t < 0 || (i > 0 && t < previous)) Refuse(cw + " key times must start at 0 or later and never go back");
            if (step && i > 0) {
                // The hold repeats the old value at the largest float below t, so interpolation
                // has almost no time to blend. Keys A at 0 and B at 1 become A at 0, A just under
                // 1, B at 1. The max keeps the times in order when two keys share one time, where
                // the float below t would fall before the previous key.
                AnimationKey hold = key(std::max(previous, std::nextafter(t, 0.f)), i - 1);
                curve.keys.push_back(std::move(hold));
            }
            curve.keys.push_back(key(t, i));
            previous = t;
        }
        // The clip lasts as long as its latest key: channels ending at 1.5 and 2 give 2. Skipped
        // channels never reach this line and do not count.
        last = std::max(last, previous);
        clip->curves.push_back(std::move(curve));
    }
    clip->length = last;
    return clip;
}

}  // namespace engine::ModelRead
