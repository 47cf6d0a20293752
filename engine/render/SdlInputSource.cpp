/*
 * Turns queued SDL events into changes of the game's input state. Events and window sizes are
 * stored as they come in, and nothing reaches the state until Poll, which runs in a fixed order: a
 * pending release of everything, then the queue from oldest to newest, then the sticks. What is
 * held down is remembered between polls, because a release of everything must know what to let go.
 * Window sizes have to be set before the poll that converts positions, since events are scaled
 * with the size known at that moment and not at the time they were queued.
 */
#include "engine/render/SdlInputSource.h"

#include "engine/input/Cursor.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace engine {

namespace {

// Scancodes name the place of a key on the keyboard, not the letter printed on it, so bindings
// keep their position on other layouts. The three ranges are mapped by offset, which needs Key to
// list its letters, digits 1 to 9 and F1 to F12 consecutively in the same order. Keys without a
// match give nullopt, and Poll ignores them.
std::optional<Key> KeyFromScancode(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
    switch (s) {
    // Apart from the digit range above because SDL places 0 after 9, while the offset there starts
    // at Digit1.
    case SDL_SCANCODE_0: return Key::Digit0;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return Key::Enter;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftControl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    default: return std::nullopt;
    }
}

// SDL numbers the middle button 2 and the right one 3; here right is 1 and middle is 2. Other
// buttons give -1, which Poll must skip before indexing heldMouse.
int MouseButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

}  // namespace

struct SdlInputSource::Impl {
    std::vector<SDL_Event> queue;
    int width = 1, height = 1, pixelWidth = 1, pixelHeight = 1;
    bool releaseAll = false;
    // Keys set through SetKey and not yet released, each at most once.
    std::vector<Key> heldKeys;
    bool heldMouse[InputState::MouseButtonCount] = {};
    std::map<SDL_FingerID, int> fingers;  // SDL's finger -> the small id the game sees
    Vec2 lookPointer{0, 0};               // where the pointer "is" while the mouse is captured
    std::map<SDL_JoystickID, SDL_GameController*> pads;
    float stick[4] = {};  // left x, left y, right x, right y in -1..1
    bool stickMoveSet = false, stickLookSet = false;
    double lastTime = -1;

    // Converts window coordinates, with y growing downwards, to pixels with y growing upwards. In
    // an 800 x 600 window with 1600 x 1200 pixels, (100, 50) becomes (200, 1100). The max keeps a
    // window of zero size from dividing by zero.
    Vec2 ToPixels(float x, float y) const {
        const float sx = static_cast<float>(pixelWidth) / std::max(width, 1);
        const float sy = static_cast<float>(pixelHeight) / std::max(height, 1);
        return {x * sx, static_cast<float>(pixelHeight) - y * sy};
    }

    // Only a finger going down may create an id; a motion or release of an unknown finger gets -1
    // and is dropped. With ids 0 and 1 in use, lifting 0 makes the next new finger 0 again.
    int FingerId(SDL_FingerID id, bool create) {
        if (auto it = fingers.find(id); it != fingers.end()) return it->second;
        if (!create) return -1;
        int next = 0;  // the lowest id not in use, as phones number their touches
        while (std::any_of(fingers.begin(), fingers.end(), [&](auto& f) { return f.second == next; })) ++next;
        fingers[id] = next;
        return next;
    }

    void SetKey(InputState& s, Key k, bool down) {
        s.SetKey(k, down);
        // Erased before it is added, so the repeated key-down events of a held key leave a single
        // entry.
        std::erase(heldKeys, k);
        if (down) heldKeys.push_back(k);
    }
};

SdlInputSource::SdlInputSource() : impl_(std::make_unique<Impl>()) {}

SdlInputSource::~SdlInputSource() {
    // The controllers were opened in Poll and are owned here until they are unplugged or this
    // object goes.
    for (auto& [id, pad] : impl_->pads) SDL_GameControllerClose(pad);
}

// Copies the event, so the caller may reuse its own at once.
void SdlInputSource::QueueEvent(const SDL_Event& event) { impl_->queue.push_back(event); }

void SdlInputSource::SetWindowSize(int width, int height, int pixelWidth, int pixelHeight) {
    impl_->width = width;
    impl_->height = height;
    impl_->pixelWidth = pixelWidth;
    impl_->pixelHeight = pixelHeight;
}

// Only a flag, as the input state to change is at hand only in Poll.
void SdlInputSource::ReleaseAll() { impl_->releaseAll = true; }

void SdlInputSource::Poll(const World& world, double realTime, InputState& state) {
    world_ = &world;
    Impl& m = *impl_;
    // Zero on the first poll, which has no earlier time to measure from.
    const float dt = m.lastTime < 0 ? 0.f : static_cast<float>(realTime - m.lastTime);
    m.lastTime = realTime;

    if (m.releaseAll) {
        m.releaseAll = false;
        // Loops over a copy because SetKey erases from heldKeys.
        for (Key k : std::vector<Key>(m.heldKeys)) m.SetKey(state, k, false);
        for (int b = 0; b < InputState::MouseButtonCount; ++b)
            if (m.heldMouse[b]) {
                state.SetMouseButton(b, false);
                m.heldMouse[b] = false;
            }
        // A copy again, so that SetTouch can change the state's touches during the loop.
        for (const Touch& t : std::vector<Touch>(state.Touches()))
            if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
                state.SetTouch(t.fingerId, t.position, TouchPhase::Canceled);
        // Later motion or release events of these fingers find no id and are ignored, so a
        // cancelled touch does not come back to life.
        m.fingers.clear();
        std::fill(std::begin(m.stick), std::end(m.stick), 0.f);
        state.SetButton("Jump", false);
        state.SetButton("Cancel", false);
        // Events queued before focus went are stale.
        std::erase_if(m.queue, [](const SDL_Event& e) {
            return e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN;
        });
    }

    for (const SDL_Event& e : m.queue) {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (auto k = KeyFromScancode(e.key.keysym.scancode)) m.SetKey(state, *k, e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION:
            // SDL also reports every touch as a mouse; the touch itself is what counts, or
            // one tap would press a button twice.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // Movement is added to the last known place, so the pointer does not jump when capture
            // begins. SDL's y grows downwards, hence the minus.
            if (Cursor::Locked()) {
                // Captured: the pointer has no place on screen, only movement.
                m.lookPointer += Vec2(static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel));
                state.SetPointer(m.lookPointer);
            } else {
                // Kept in lookPointer too, as the starting point of the next capture.
                m.lookPointer = m.ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                state.SetPointer(m.lookPointer);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const int b = MouseButtonIndex(e.button.button);
            if (b < 0) break;
            // A click while captured must not pull the pointer away from the accumulated look
            // position.
            if (!Cursor::Locked())
                state.SetPointer(m.ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            state.SetMouseButton(b, down);
            m.heldMouse[b] = down;
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const int id = m.FingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            // Finger positions are fractions of the window.
            const Vec2 p{e.tfinger.x * static_cast<float>(m.pixelWidth),
                         (1.f - e.tfinger.y) * static_cast<float>(m.pixelHeight)};
            const TouchPhase phase = e.type == SDL_FINGERDOWN   ? TouchPhase::Began
                                     : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                              : TouchPhase::Moved;
            state.SetTouch(id, p, phase);
            // Freed only after the Ended touch has been reported under this id.
            if (e.type == SDL_FINGERUP) m.fingers.erase(e.tfinger.fingerId);
            break;
        }
        case SDL_TEXTINPUT: state.AddText(e.text.text); break;
        case SDL_CONTROLLERDEVICEADDED:
            // On arrival `which` is a device index, but on removal it is an instance id, so the
            // map is keyed by the instance id.
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
                m.pads[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = m.pads.find(e.cdevice.which); it != m.pads.end()) {
                SDL_GameControllerClose(it->second);
                m.pads.erase(it);
                // An unplugged controller sends no event that centres its sticks, and the last
                // push would go on driving the axes. All controllers share these four values.
                std::fill(std::begin(m.stick), std::end(m.stick), 0.f);
            }
            break;
        case SDL_CONTROLLERAXISMOTION: {
            // SDL's range is -32768 to 32767, so a full push to the negative side comes out just
            // below -1 and is clamped.
            const float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.f, -1.f, 1.f);
            switch (e.caxis.axis) {
            case SDL_CONTROLLER_AXIS_LEFTX: m.stick[0] = v; break;
            case SDL_CONTROLLER_AXIS_LEFTY: m.stick[1] = v; break;
            case SDL_CONTROLLER_AXIS_RIGHTX: m.stick[2] = v; break;
            case SDL_CONTROLLER_AXIS_RIGHTY: m.stick[3] = v; break;
            default: break;
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            // A jumps in play and presses the highlighted button in the menus; the d-pad is
            // the arrow keys, which move that highlight.
            switch (e.cbutton.button) {
            case SDL_CONTROLLER_BUTTON_A:
                state.SetButton("Jump", down);
                state.SetButton("Submit", down);
                break;
            case SDL_CONTROLLER_BUTTON_B: state.SetButton("Cancel", down); break;
            case SDL_CONTROLLER_BUTTON_DPAD_UP: state.SetKey(Key::Up, down); break;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN: state.SetKey(Key::Down, down); break;
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT: state.SetKey(Key::Left, down); break;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: state.SetKey(Key::Right, down); break;
            default: break;
            }
            break;
        }
        default: break;
        }
    }
    // Each event is applied once; the sticks below work from stored values instead, since a stick
    // held still sends no further events.
    m.queue.clear();

    // Sticks drive the axes only while pushed past the dead zone; at rest the keys and
    // the mouse have them back.
    auto dead = [&](float v) { return std::abs(v) < stickDeadZone ? 0.f : v; };
    // Values past the dead zone are passed on unscaled: with the default 0.2, a push of 0.19 gives
    // 0 and one of 0.2 gives 0.2.
    const float lx = dead(m.stick[0]), ly = dead(m.stick[1]), rx = dead(m.stick[2]), ry = dead(m.stick[3]);
    if (lx != 0 || ly != 0) {
        state.SetAxis("Horizontal", lx);
        state.SetAxis("Vertical", -ly);  // the stick's Y grows downwards
        m.stickMoveSet = true;
    } else if (m.stickMoveSet) {
        // Cleared once, on the first poll after the stick comes to rest, and then left alone.
        state.ClearAxis("Horizontal");
        state.ClearAxis("Vertical");
        m.stickMoveSet = false;
    }
    if (rx != 0 || ry != 0) {
        // Scaled by the frame time so that turning speed does not depend on the frame rate: at the
        // default rate of 60, a full push over 1/60 s gives 1 unit.
        state.SetAxis("Mouse X", rx * stickLookRate * dt);
        state.SetAxis("Mouse Y", -ry * stickLookRate * dt);
        m.stickLookSet = true;
    } else if (m.stickLookSet) {
        state.ClearAxis("Mouse X");
        state.ClearAxis("Mouse Y");
        m.stickLookSet = false;
    }
}

}  // namespace engine
