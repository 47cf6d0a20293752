#include "engine/math/Math.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace engine {
namespace Math {

namespace {

constexpr double DoubleRad2Deg = 180.0 / std::numbers::pi;

// Wraps into [0, 360). Rounding the double to float can land on 360 itself, which
// would break the range callers rely on, so that case becomes 0.
float WrapDegrees(double degrees) {
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0) wrapped += 360.0;
    const float result = static_cast<float>(wrapped);
    return result >= 360.0f ? 0.0f : result + 0.0f;  // + 0 turns -0 into 0
}

}  // namespace

Quat Euler(const Vec3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

Quat Euler(float x, float y, float z) {
    return AngleAxis(y, Up) * AngleAxis(x, Right) * AngleAxis(z, Forward);
}

Vec3 EulerAngles(const Quat& q) {
    // Done in double: near straight up or down the roll and yaw terms are tiny
    // differences, and float would leave visible error in the rebuilt rotation.
    const glm::dquat d = glm::normalize(glm::dquat(q));
    const glm::dvec3 f = d * glm::dvec3(0, 0, 1);
    const glm::dvec3 r = d * glm::dvec3(1, 0, 0);
    const glm::dvec3 u = d * glm::dvec3(0, 1, 0);

    const double pitch = std::asin(std::clamp(-f.y, -1.0, 1.0));
    double yaw = 0;
    double roll = 0;
    // Within about 0.0006 degrees of straight up or down, yaw and roll turn about
    // the same axis; put it all in yaw.
    if (std::hypot(f.x, f.z) < 1e-5) {
        yaw = std::atan2(-r.z, r.x);
    } else {
        yaw = std::atan2(f.x, f.z);
        roll = std::atan2(r.y, u.y);
    }
    return {WrapDegrees(pitch * DoubleRad2Deg), WrapDegrees(yaw * DoubleRad2Deg),
            WrapDegrees(roll * DoubleRad2Deg)};
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    const Vec3 n = Normalized(axis);
    if (n == Vec3(0)) return Quat(1, 0, 0, 0);  // no axis, no turn
    return glm::angleAxis(degrees * Deg2Rad, n);
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    const Vec3 f = Normalized(forward);
    if (f == Vec3(0)) return Quat(1, 0, 0, 0);
    Vec3 r = Normalized(glm::cross(up, f));
    if (r == Vec3(0)) {
        // Up gives no direction (parallel or zero): use world right, or world back
        // when looking along X, made perpendicular to forward.
        const Vec3 guess = std::abs(f.x) < 0.9f ? Right : -Forward;
        r = Normalized(guess - f * glm::dot(guess, f));
    }
    const Vec3 u = glm::cross(f, r);
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

Quat Nlerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    const Quat end = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(a * (1 - t) + end * t);
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, Clamp01(t)); }

float Angle(const Quat& a, const Quat& b) {
    // In float, acos near 1 cannot see anything under about 0.04 degrees, and a
    // quaternion a rounding step off unit length would differ from itself.
    const glm::dquat da = glm::normalize(glm::dquat(a));
    const glm::dquat db = glm::normalize(glm::dquat(b));
    const double dot = std::min(std::abs(glm::dot(da, db)), 1.0);
    return static_cast<float>(2.0 * std::acos(dot) * DoubleRad2Deg);
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle == 0) return to;
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

float Angle(const Vec3& a, const Vec3& b) {
    if (glm::length(a) < Epsilon || glm::length(b) < Epsilon) return 0;
    // atan2 stays accurate for nearly parallel vectors, where acos of the dot does not.
    return std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b)) * Rad2Deg;
}

float SignedAngle(const Vec3& a, const Vec3& b, const Vec3& axis) {
    const float angle = Angle(a, b);
    return glm::dot(axis, glm::cross(a, b)) < 0 ? -angle : angle;
}

float Distance(const Vec3& a, const Vec3& b) { return glm::distance(a, b); }

Vec3 Normalized(const Vec3& v) {
    const float length = glm::length(v);
    return length < Epsilon ? Vec3(0) : v / length;
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    const Vec3 toTarget = target - current;
    const float distance = glm::length(toTarget);
    if (distance <= maxDelta || distance == 0) return target;
    return current + toTarget / distance * maxDelta;
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    t = Clamp01(t);
    return {LerpUnclamped(a.x, b.x, t), LerpUnclamped(a.y, b.y, t), LerpUnclamped(a.z, b.z, t)};
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    if (std::abs(delta) <= maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

float DeltaAngle(float current, float target) {
    const float delta = Repeat(target - current, 360.0f);
    return delta > 180.0f ? delta - 360.0f : delta;
}

float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

// std::lerp hits both ends exactly, so a finished tween lands on its target.
float LerpUnclamped(float a, float b, float t) { return std::lerp(a, b, t); }

float InverseLerp(float a, float b, float value) {
    if (a == b) return 0;
    return Clamp01((value - a) / (b - a));
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

// A length of zero (or less) has nothing to repeat over and gives 0, which PingPong relies on.
float Repeat(float t, float length) {
    if (length <= 0) return 0;
    const float r = t - std::floor(t / length) * length;
    // Rounding can push a value just below a multiple of length out of [0, length).
    if (r < 0 || r >= length) return 0;
    return r;
}

float PingPong(float t, float length) {
    return length - std::abs(Repeat(t, 2 * length) - length);
}

float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    return LerpUnclamped(from, to, t * t * (3 - 2 * t));
}

bool Approximately(float a, float b) {
    return std::abs(a - b) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 8 * FLT_EPSILON);
}

float LinearToGammaSpace(float linear) {
    if (linear <= 0) return 0;
    if (linear <= 0.0031308f) return 12.92f * linear;
    return 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
}

float GammaToLinearSpace(float gamma) {
    if (gamma <= 0.04045f) return gamma / 12.92f;
    return std::pow((gamma + 0.055f) / 1.055f, 2.4f);
}

}  // namespace Math

Color Color::Gamma() const {
    return {Math::LinearToGammaSpace(r), Math::LinearToGammaSpace(g), Math::LinearToGammaSpace(b), a};
}

Color Color::Linear() const {
    return {Math::GammaToLinearSpace(r), Math::GammaToLinearSpace(g), Math::GammaToLinearSpace(b), a};
}

Color Color::Lerp(const Color& from, const Color& to, float t) {
    return {Math::Lerp(from.r, to.r, t), Math::Lerp(from.g, to.g, t), Math::Lerp(from.b, to.b, t),
            Math::Lerp(from.a, to.a, t)};
}

}  // namespace engine
