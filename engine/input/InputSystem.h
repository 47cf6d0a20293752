#pragma once
// The input service of the frame: owns the input state and the source that fills it.
#include "engine/core/World.h"
#include "engine/input/InputState.h"

#include <memory>

namespace engine {

// Where input comes from: the window's events, or a script in headless runs.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Called once at the start of each frame of `world` with its real (unscaled) time since
    // start; reports everything that happened up to then.
    virtual void Poll(const World& world, double realTime, InputState& state) = 0;
};

class InputSystem : public System {
public:
    // Without a source the state stays at rest (nothing held) unless code sets it.
    explicit InputSystem(std::unique_ptr<InputSource> source = nullptr);
    ~InputSystem() override;

    InputState& State() { return state_; }
    const InputState& State() const { return state_; }
    void SetSource(std::unique_ptr<InputSource> source) { source_ = std::move(source); }
    // The source, handed over (to be wrapped, say); the state then stays at rest.
    std::unique_ptr<InputSource> TakeSource() { return std::move(source_); }

    void BeginFrame(float unscaledDt) override;

private:
    InputState state_;
    std::unique_ptr<InputSource> source_;
};

}  // namespace engine
